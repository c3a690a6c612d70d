/*
 * Edits the data table's text for the Text Editor and for writers that fill one field over many
 * records. Text is held three ways: as stored (CR LF or LF only), as shown (LF only) and as
 * loaded. UTF-8 input is turned into code page 1252, and characters that page cannot hold are
 * refused. TextEditor moves through the records of the current order by 1-based position, loading
 * one text variable and an optional note field. It saves changed text before every move, variable
 * switch or close. GroupedWriter collects many field writes and posts them in groups, so memo
 * blocks are synced once per group.
 */
#include "output/text_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/options.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/user_interface.h"
#include "app/variable_info.h"
#include "core/missing_value.h"
#include "core/text.h"
#include "xbase/index_order.h"
#include "xbase/rtf.h"
#include "xbase/table.h"
#include "xbase/value.h"

namespace kelvanor::output {

namespace {

// A group is written once it holds 1000 records, or 8 MiB of memo text (only memo bytes are
// counted).
constexpr std::size_t GroupRecords = 1000;
constexpr std::size_t GroupBytes = 8u << 20;

bool IsCharacterField(const xbase::Field &f) {
  return f.type == xbase::FieldType::Character;
}

bool IsTextField(const xbase::Field &f) {
  return f.IsMemo() || IsCharacterField(f);
}

// Only spaces and tabs are removed, from both ends; other whitespace such as line ends is kept.
std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

// Decodes one UTF-8 sequence at text[i]; returns its length (1 for a malformed byte, which then
// stands for itself as a code point above 0xFF that no code page byte has).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  // The sequence length comes from the lead byte's high bits: 110xxxxx gives 2, 1110xxxx gives 3,
  // 11110xxx gives 4, anything else 1. Continuation bytes are not checked.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut short by the end of the text counts as one malformed byte.
  if (i + n > text.size()) n = 1;
  return n;
}

}  // namespace

// Each UTF-8 sequence is converted on its own, so one unstorable character does not hide the rest.
// For example "a☃b" gives Text "ab" and Unstorable "☃". Each unstorable sequence is listed once,
// however often it occurs.
Cp1252Text ToCp1252Strict(std::string_view utf8) {
  Cp1252Text result;
  result.Text.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = Utf8Length(utf8, i);
    const std::string_view one = utf8.substr(i, n);
    std::string converted = core::Utf8ToCp1252(one);
    // The conversion gives "?" for what it cannot hold; a real "?" comes through as itself.
    if (converted.size() == 1 && (converted[0] != '?' || one == "?")) {
      result.Text += converted;
    } else if (result.Unstorable.find(one) == std::string::npos) {
      result.Unstorable.append(one);
    }
    i += n;
  }
  return result;
}

// Returns the offset just past the first occurrence of keyword whose following letters and digits
// are, in order, those of `after`. Non-word characters are ignored in `after` and skipped in the
// text, and the comparison is exact. For "red, blue car" with keyword "red" and after " blue", the
// result is 3. Returns 0 when nothing matches, which a real match never does, since a match ends
// past a non-empty keyword.
std::size_t SearchFirst(std::string_view text, std::string_view keyword, std::string_view after) {
  if (keyword.empty()) return 0;
  auto isWordChar = [](char c) { return core::IsLetter(c) || (c >= '0' && c <= '9'); };
  for (std::size_t at = text.find(keyword); at != std::string_view::npos;
       at = text.find(keyword, at + 1)) {
    std::size_t i = at + keyword.size();
    bool matches = true;
    for (char a : after) {
      if (!isWordChar(a)) continue;
      while (i < text.size() && !isWordChar(text[i])) ++i;
      if (i >= text.size() || text[i] != a) {
        matches = false;
        break;
      }
      ++i;
    }
    if (matches) return at + keyword.size();
  }
  return 0;
}

// Turns CR LF and a lone CR into one LF; a lone LF stays as it is.
std::string ShownText(std::string_view stored) {
  std::string shown;
  shown.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char c = stored[i];
    if (c == '\r') {
      shown += '\n';
      if (i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string StoredText(std::string_view shown, std::string_view originalStored) {
  // Text originally stored with LF only keeps LF only. Any other original, including an empty one,
  // gets CR LF, so "a\nb" becomes "a\r\nb".
  const bool lfOnly = originalStored.find('\n') != std::string_view::npos &&
                      originalStored.find('\r') == std::string_view::npos;
  if (lfOnly) return std::string(shown);
  std::string stored;
  stored.reserve(shown.size() + shown.size() / 32);
  for (char c : shown) {
    if (c == '\n') stored += '\r';
    stored += c;
  }
  return stored;
}

std::string ShownFieldValue(const xbase::Table &table, int field) {
  const xbase::Field &f = table.Fields().at(std::size_t(field));
  // A blank numeric field is passed straight to FieldText; only the missing-value codes are shown
  // as empty.
  if (f.IsNumeric() && !table.FieldIsBlank(field)) {
    const double x = table.FieldNumber(field);
    if (x == core::MissingValue || x == app::MissingIntegerCode) return "";
  }
  return table.FieldText(field);
}

// Returns "" when the value was posted, else "field: reason" with nothing changed. An exception
// during the write cancels the record's pending edit.
std::string StoreFieldValue(xbase::Table &table, int field, const std::string &input) {
  using xbase::FieldType;
  const xbase::Field &f = table.Fields().at(std::size_t(field));
  // Text and memo values keep their spaces; all other types are trimmed before parsing.
  const std::string value = f.IsMemo() || IsCharacterField(f) ? input : Trim(input);
  auto refuse = [&](const std::string &why) { return f.name + ": " + why; };
  if (IsCharacterField(f) && value.size() > std::size_t(f.length))
    return refuse("this field holds at most " + std::to_string(f.length) + " characters (" +
                  std::to_string(value.size()) + " typed).");
  if (f.IsMemo() && table.MemoStopsAtEof() && value.find('\x1A') != std::string::npos)
    return refuse("this memo cannot hold the character 0x1A.");
  try {
    // An empty numeric entry stores a missing value by field kind: Double takes MissingValue.
    // Integer, Currency and Numeric of 10 or more digits without decimals take MissingIntegerCode.
    // Narrower numerics are left blank.
    if (value.empty() && f.IsNumeric()) {
      const bool holdsCode = f.type == FieldType::Integer || f.type == FieldType::Currency ||
                             (f.length >= 10 && f.decimals == 0);
      if (f.type == FieldType::Double)
        table.SetFieldNumber(field, core::MissingValue);
      else if (holdsCode)
        table.SetFieldNumber(field, app::MissingIntegerCode);
      else
        table.SetFieldText(field, "");
    } else if (f.IsNumeric()) {
      double x = 0;
      if (!app::ParseNumber(value, x)) return refuse("\"" + value + "\" is not a number.");
      if (f.type == FieldType::Numeric || f.type == FieldType::Float) {
        char buf[400];
        // The width check uses the field's own decimals. With length 5 and 2 decimals, 123.456
        // formats as "123.46" (6 characters) and is refused.
        const int n = std::snprintf(buf, sizeof buf, "%.*f", f.decimals, x);
        if (n < 0 || n > f.length)
          return refuse("this field holds numbers of at most " + std::to_string(f.length) +
                        " characters with " + std::to_string(f.decimals) + " decimals.");
      }
      table.SetFieldNumber(field, x);
    } else if (f.type == FieldType::Date || f.type == FieldType::DateTime) {
      // ParseDateMdy gives 0 for text it cannot read, and 0 is also what an empty entry stores,
      // clearing the date.
      if (!value.empty() && xbase::ParseDateMdy(value) == 0)
        return refuse("\"" + value + "\" is not a date (MM/DD/YY).");
      table.SetFieldDate(field, value.empty() ? 0 : xbase::ParseDateMdy(value));
    } else if (f.type == FieldType::BinaryMemo) {
      return refuse("a rich-text field is not edited here.");
    } else {
      table.SetFieldText(field, value);
    }
    table.Post();
  } catch (const std::exception &error) {
    table.Cancel();
    return refuse(error.what());
  }
  return {};
}

// ---- TextEditor ------------------------------------------------------------------------------

TextEditor::TextEditor(app::Session &session, const app::Options &options, app::UserInterface &ui)
    : Ses(session), Opt(options), UiRef(ui), TextVariableNames(session.TextVariables) {
  // A note field is used only when it names a memo or character field; any other type leaves the
  // editor without notes.
  if (Opt.NoteFields != "<none>" && !Opt.NoteFields.empty()) {
    NoteField = Table().FieldIndex(Opt.NoteFields);
    if (NoteField >= 0 && !IsTextField(Table().Fields()[std::size_t(NoteField)])) NoteField = -1;
  }
  Variable = 0;
  Field = TextVariableNames.empty() ? -1 : Table().FieldIndex(TextVariableNames[0]);
  // Pos is 1-based in the current order, and 0 means the order has no records. Every record access
  // checks Pos first.
  Pos = Count() > 0 ? 1 : 0;
  Load();
}

xbase::Table &TextEditor::Table() const {
  return *Ses.Table;
}

std::size_t TextEditor::Count() const {
  return Ses.CurrentOrder.Count();
}

std::size_t TextEditor::Position() const {
  return Pos;
}

uint32_t TextEditor::RecNo() const {
  return Pos == 0 ? 0 : Ses.CurrentOrder.RecordAt(Pos);
}

std::string TextEditor::PanelText() const {
  if (Pos == 0) return "0 / 0";
  // While a code filter is set, the panel shows the record number rather than the position.
  const std::size_t shown = Ses.CodeFilterText.empty() ? Pos : RecNo();
  return std::to_string(shown) + " / " + std::to_string(Count());
}

std::string TextEditor::Caption() const {
  std::string caption = "Text Editor";
  if (Pos == 0) return caption;
  Table().GoTo(RecNo());
  for (std::size_t i = 0; i < Ses.CrossVariables.size(); ++i) {
    const std::string &name = Ses.CrossVariables[i];
    const int field = Table().FieldIndex(name);
    if (field < 0) continue;
    std::string value = Trim(ShownFieldValue(Table(), field));
    // VariableInfoList holds the text variables first, then the crosstab variables, hence the
    // offset.
    const std::size_t info = Ses.TextVariables.size() + i;
    if (info < Ses.VariableInfoList.size()) {
      try {
        value = app::ValueLabel(Ses, int(info), value);
      } catch (const app::ValueLabelError &) {
        // A value that is not a number has no label: shown as it stands.
      }
    }
    caption += "  " + name + ": " + value;
  }
  return caption;
}

std::vector<std::pair<std::string, std::string>> TextEditor::FieldRows() const {
  std::vector<std::pair<std::string, std::string>> rows;
  const auto &fields = Table().Fields();
  if (Pos > 0) Table().GoTo(RecNo());
  for (std::size_t i = 0; i < fields.size(); ++i)
    rows.emplace_back(fields[i].name + ":", Pos > 0 ? ShownFieldValue(Table(), int(i)) : "");
  return rows;
}

void TextEditor::Load() {
  // Everything is reset before the early return, so an empty order leaves empty text and no rich
  // document.
  Shown = Loaded = Stored = {};
  NoteShown = NoteLoaded = NoteStored = {};
  Rich = Field >= 0 && Table().Fields()[std::size_t(Field)].type == xbase::FieldType::BinaryMemo;
  RichShown = RichLoaded = std::nullopt;
  RichWhy.clear();
  Caret = SelStart = SelLength = 0;
  if (Pos == 0) return;
  Table().GoTo(RecNo());
  if (Field >= 0 && Rich) {
    // The stored bytes are what a rich-text save compares with and replaces.
    Stored = Table().MemoBytes(Field);
    Shown = Loaded = ShownText(Table().FieldText(Field));
    // A rich-text field that is empty or holds only whitespace is still read, so it can be edited.
    // Other non-RTF content leaves RichShown empty and records the reason in RichWhy.
    if (!xbase::LooksLikeRtf(Stored) && Stored.find_first_not_of(" \t\r\n") != std::string::npos) {
      RichWhy = "it holds no rich text";
    } else {
      xbase::RichReadResult read = xbase::ReadRichText(Stored);
      if (read.Document)
        RichShown = RichLoaded = std::move(read.Document);
      else
        RichWhy = "it holds " + read.Unsupported;
    }
  } else if (Field >= 0) {
    Stored = Table().FieldText(Field);
    Shown = Loaded = ShownText(Stored);
  }
  if (NoteField >= 0) {
    NoteStored = Table().FieldText(NoteField);
    NoteShown = NoteLoaded = ShownText(NoteStored);
  }
}

void TextEditor::Reload() {
  Load();
}

bool TextEditor::GoToPosition(std::size_t position) {
  if (position < 1 || position > Count()) return false;
  // When the current text cannot be saved, the editor stays on its record with the edits kept.
  if (!Save()) return false;
  Pos = position;
  Load();
  return true;
}

bool TextEditor::GoToRecord(uint32_t recno) {
  // PositionOf gives 0 for a record outside the current order, so such a record is refused without
  // saving.
  const std::size_t position = Ses.CurrentOrder.PositionOf(recno);
  return position > 0 && GoToPosition(position);
}

bool TextEditor::SetTextVariable(int index) {
  if (index < 0 || std::size_t(index) >= TextVariableNames.size()) return false;
  if (!Save()) return false;
  Variable = index;
  Field = Table().FieldIndex(TextVariableNames[std::size_t(index)]);
  Load();
  return true;
}

void TextEditor::SetRichDocument(xbase::RichDocument document) {
  if (!RichEditable()) return;
  xbase::Normalize(document);
  // Shown follows the document as plain text, so Save can set Loaded from it after the rich bytes
  // are written.
  Shown = ShownText(xbase::RtfToPlainText(xbase::WriteRichText(document)));
  RichShown = std::move(document);
}

void TextEditor::SetText(std::string text) {
  if (ReadOnly()) return;
  Shown = std::move(text);
}

std::string TextEditor::NoteFieldName() const {
  return NoteField < 0 ? "" : Table().Fields()[std::size_t(NoteField)].name;
}

void TextEditor::SetNoteText(std::string text) {
  if (NoteField >= 0) NoteShown = std::move(text);
}

namespace {
// The characters as code points ("U+2603"): the message itself is code page 1252 text.
std::string CodePoints(std::string_view utf8) {
  std::string list;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = Utf8Length(utf8, i);
    uint32_t cp = static_cast<unsigned char>(utf8[i]);
    if (n > 1) {
      // The lead byte keeps 8 - (n + 1) bits: 5 for two-byte, 4 for three-byte and 3 for four-byte
      // sequences. E2 98 83 gives U+2603.
      cp &= 0xFFu >> (n + 1);
      for (std::size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    if (!list.empty()) list += ", ";
    list += buf;
    i += n;
  }
  return list;
}

// Always returns false, so the callers can return its result as their refusal.
bool Refuse(app::UserInterface &ui, const Cp1252Text &text) {
  ui.ShowError(
      "The text holds characters that the data file cannot store: " + CodePoints(text.Unstorable) +
      "\nPlease replace or remove them; the text stays in the editor until then.");
  return false;
}
}  // namespace

bool TextEditor::RefuseUnstorable(std::string_view unstorableUtf8) {
  Cp1252Text text;
  text.Unstorable = std::string(unstorableUtf8);
  return Refuse(UiRef, text);
}

bool TextEditor::SetTextUtf8(std::string_view utf8) {
  Cp1252Text text = ToCp1252Strict(utf8);
  if (!text.Ok()) return Refuse(UiRef, text);
  SetText(std::move(text.Text));
  return true;
}

bool TextEditor::SetNoteTextUtf8(std::string_view utf8) {
  Cp1252Text text = ToCp1252Strict(utf8);
  if (!text.Ok()) return Refuse(UiRef, text);
  SetNoteText(std::move(text.Text));
  return true;
}

bool TextEditor::SaveField(int field, const std::string &shown, const std::string &stored,
                           const char *what) {
  return SaveBytes(field, StoredText(shown, stored), stored, what);
}

bool TextEditor::SaveBytes(int field, const std::string &bytes, const std::string &stored,
                           const char *what) {
  const xbase::Field &f = Table().Fields()[std::size_t(field)];
  // Unchanged bytes write nothing, so the table is not reopened for writing just to move on.
  if (bytes == stored) return true;
  const std::string where =
      "Record " + std::to_string(RecNo()) + ", field " + f.name + " (" + what + "): ";
  if (f.IsMemo() && Table().MemoStopsAtEof() && bytes.find('\x1A') != std::string::npos) {
    UiRef.ShowError(where +
                    "this memo file cannot hold the character 0x1A. Please remove it; "
                    "the text stays in the editor until then.");
    return false;
  }
  if (IsCharacterField(f) && bytes.size() > std::size_t(f.length)) {
    UiRef.ShowError(where + "this field holds at most " + std::to_string(f.length) +
                    " characters; the text stays in the editor until it is shortened.");
    return false;
  }
  try {
    // The table is open for reading until the first write.
    if (Table().ReadOnly()) app::ReopenDataTableForWriting(Ses);
    Table().GoTo(RecNo());
    if (f.IsMemo()) {
      // The text goes into a new memo block, and the file is synced before the record is pointed
      // at that block.
      const uint32_t block = Table().AppendMemo(field, bytes);
      Table().Sync();
      Table().SetMemoBlock(field, block);
    } else {
      Table().SetFieldText(field, bytes);
    }
    Table().Post();
  } catch (const std::exception &error) {
    // Cancel drops the record's pending change, so the record keeps its old text; AnyWrite is left
    // as it was.
    Table().Cancel();
    UiRef.ShowError(where + "the text could not be saved: " + error.what() +
                    "\nThe record keeps its old text; the edited text stays in the editor.");
    return false;
  }
  AnyWrite = true;
  return true;
}

bool TextEditor::Save() {
  // Text is saved first, then rich text, then the note. A failure stops there and leaves the later
  // parts unsaved in the editor.
  if (Pos == 0) return true;
  if (Field >= 0 && !Rich && Shown != Loaded) {
    if (!SaveField(Field, Shown, Stored, "text")) return false;
    // Stored and Loaded move to what was written, so the next save compares against the record's
    // new content.
    Stored = StoredText(Shown, Stored);
    Loaded = Shown;
  }
  if (Field >= 0 && Rich && RichShown && RichShown != RichLoaded) {
    const std::string bytes = xbase::WriteRichText(*RichShown);
    if (!SaveBytes(Field, bytes, Stored, "text")) return false;
    Stored = bytes;
    RichLoaded = RichShown;
    Loaded = Shown;
  }
  if (NoteField >= 0 && NoteShown != NoteLoaded) {
    if (!SaveField(NoteField, NoteShown, NoteStored, "note")) return false;
    NoteStored = StoredText(NoteShown, NoteStored);
    NoteLoaded = NoteShown;
  }
  return true;
}

void TextEditor::Discard() {
  Table().Cancel();
  Shown = Loaded;
  RichShown = RichLoaded;
  NoteShown = NoteLoaded;
}

bool TextEditor::Close() {
  if (!Save()) return false;
  // Edited records may no longer meet the order's condition, so a filtered order is rebuilt after
  // any write. A failed rebuild is shown, and the old order is kept.
  if (AnyWrite && Ses.CodeFilterText.empty() && !Ses.CurrentOrder.Condition().empty()) {
    const xbase::IndexOrder &order = Ses.CurrentOrder;
    try {
      Ses.CurrentOrder =
          xbase::IndexOrder::Build(Table(), order.Tag(), order.Key(), order.Condition());
    } catch (const std::exception &error) {
      UiRef.ShowError(error.what());
    }
  }
  if (AnyWrite) app::MarkRecountNeeded(Ses);
  Ses.RecountEnabled = true;
  if (Count() > 0) Table().GoTo(Ses.CurrentOrder.RecordAt(1));
  return true;
}

std::string TextEditor::EditField(int field, const std::string &input) {
  if (Pos == 0) return "There is no record to edit.";
  // Pending text is saved first because the Load after the edit replaces the editor's text with
  // the record's.
  if (!Save()) return "The text could not be saved.";
  try {
    if (Table().ReadOnly()) app::ReopenDataTableForWriting(Ses);
  } catch (const std::exception &error) {
    return error.what();
  }
  Table().GoTo(RecNo());
  const std::string refusal = StoreFieldValue(Table(), field, input);
  if (!refusal.empty()) return refusal;
  AnyWrite = true;
  Load();
  return {};
}

// ---- GroupedWriter ---------------------------------------------------------------------------

void GroupedWriter::Add(uint32_t recno, const std::string &stored) {
  const xbase::Field &f = Tab.Fields().at(std::size_t(Field));
  if (f.IsMemo()) {
    // Checks throw before anything of this record is queued. Records added earlier stay queued and
    // are written by a later WriteGroup or Finish.
    if (Tab.MemoStopsAtEof() && stored.find('\x1A') != std::string::npos)
      throw std::runtime_error("record " + std::to_string(recno) + ": this memo file cannot hold " +
                               "the character 0x1A");
    // Memo text is appended to the memo file at once, and only its block number waits for the
    // group write.
    MemoBlocks.emplace_back(recno, Tab.AppendMemo(Field, stored));
    Bytes += stored.size();
  } else {
    if (stored.size() > std::size_t(f.length))
      throw std::runtime_error("record " + std::to_string(recno) + ": the text is longer than " +
                               "the " + std::to_string(f.length) + " characters of " + f.name);
    Texts.emplace_back(recno, stored);
  }
  if (MemoBlocks.size() + Texts.size() >= GroupRecords || Bytes >= GroupBytes) WriteGroup();
}

void GroupedWriter::WriteGroup() {
  if (MemoBlocks.empty() && Texts.empty()) return;
  // Memo blocks are synced before any record points at them.
  if (!MemoBlocks.empty()) Tab.Sync();
  for (const auto &[recno, block] : MemoBlocks) {
    Tab.GoTo(recno);
    Tab.SetMemoBlock(Field, block);
    Tab.Post();
    ++Done;
  }
  for (const auto &[recno, text] : Texts) {
    Tab.GoTo(recno);
    Tab.SetFieldText(Field, text);
    Tab.Post();
    ++Done;
  }
  MemoBlocks.clear();
  Texts.clear();
  Bytes = 0;
}

// Must be called after the last Add, or a final partial group stays unwritten.
void GroupedWriter::Finish() {
  WriteGroup();
  if (Done > 0) Tab.Sync();
}

}  // namespace kelvanor::output
