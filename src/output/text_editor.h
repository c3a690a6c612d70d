#pragma once

// The text editor's record view and safe saving: one record of the data table at a time, in the
// current order, with the text of a chosen text variable, the fields pane, the note field and the
// navigation, and the rules by which an edited text goes back into the table.
//
// The editor holds the shown text of the text variable and of the note field in code page 1252
// with "\n" line ends (as a text widget shows them). A text is written back only when it changed,
// when the record changes or the editor closes:
// - line ends go back as the memo had them (CR LF, or LF alone when it used LF alone);
// - the new text goes to new memo blocks, the memo file is flushed, and only then does the record
//   take the new block number and get posted, so a crash or failure leaves the old or the new
//   text, never a damaged one; a failure leaves the old text in the table, is shown naming the
//   record and the field, and keeps the edited text in the editor;
// - a text a dBase III memo cannot hold (byte 0x1A) and a character field's text longer than the
//   field are refused, the text staying in the editor.
// An untouched text is never rewritten.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xbase/rich_text.h"

namespace kelvanor::app {
struct Session;
struct Options;
class UserInterface;
}  // namespace kelvanor::app

namespace kelvanor::xbase {
class Table;
}

namespace kelvanor::output {

// The text of `utf8` in code page 1252, or the characters that code page cannot hold (each once,
// in UTF-8, in order of appearance) when there are some.
struct Cp1252Text {
  std::string Text;
  std::string Unstorable;
  bool Ok() const { return Unstorable.empty(); }
};
Cp1252Text ToCp1252Strict(std::string_view utf8);

// Stored text <-> shown text: CR LF and lone CR become "\n"; back, "\n" becomes the line end the
// stored text used (LF when it held LF but no CR LF, else CR LF).
std::string ShownText(std::string_view stored);
std::string StoredText(std::string_view shown, std::string_view originalStored);

// `SearchFirst`: where the caret goes when the editor opens on a KWIC row: right after the first
// occurrence of `keyword` (matched exactly) whose following word characters (letters and digits)
// match, in order, the word characters of `after`, other characters being passed over on both
// sides. 0 (the start) when no occurrence matches or no keyword is given.
std::size_t SearchFirst(std::string_view text, std::string_view keyword, std::string_view after);

// "Data Editing": stores `input` into `field` of the table's current record and posts it. An
// empty value stores -214748364 in fields that can hold it (I, Y, and N/F of width 10 or more
// without decimals), -1.66e308 in DOUBLE fields, and blanks in every other field; a value the
// field cannot take (not a number, not a date, more characters than a character field holds, a
// number wider than the field) is refused. Returns "" when stored, else the refusal (naming the
// field and its limit), with the record left as it was.
std::string StoreFieldValue(xbase::Table &table, int field, const std::string &input);

// A field's value as the fields pane and "Data Editing" show it: MissingValue and -214748364 as
// empty, other values as FieldText gives them.
std::string ShownFieldValue(const xbase::Table &table, int field);

class TextEditor {
 public:
  // Opens on the current order's first record (or none for an empty order) with the first text
  // variable. The table must stay open while the editor lives.
  TextEditor(app::Session &session, const app::Options &options, app::UserInterface &ui);

  // --- Record view ---------------------------------------------------------------------------
  std::size_t Count() const;     // records in the current order
  std::size_t Position() const;  // 1-based position, 0 for an empty order
  uint32_t RecNo() const;        // the physical record, 0 for an empty order
  bool Empty() const { return Count() == 0; }
  // "Panel10": the physical record (with a content filter) or the position, " / ", the count.
  std::string PanelText() const;
  // "Text Editor" and, for every crosstab variable, two blanks, its name, ": " and its value (as
  // a value label when it has one).
  std::string Caption() const;
  // The fields pane: "NAME:" and the shown value, one row per field of the table.
  std::vector<std::pair<std::string, std::string>> FieldRows() const;

  // Moves, after saving the texts as the header says. False (and no move) when a text could not
  // be saved (the refusal or error has been shown).
  bool GoToPosition(std::size_t position);
  bool First() { return GoToPosition(1); }
  bool Prior() { return Position() > 1 && GoToPosition(Position() - 1); }
  bool Next() { return Position() < Count() && GoToPosition(Position() + 1); }
  bool Last() { return GoToPosition(Count()); }
  // Opens on a physical record (the KWIC row's record); false when the order does not hold it.
  bool GoToRecord(uint32_t recno);

  // --- The text variable and the note ----------------------------------------------------------
  const std::vector<std::string> &VarNames() const { return TextVariableNames; }
  int TextVariable() const { return Variable; }
  // `VarNamesChange`: saves the shown text, then shows the chosen variable.
  bool SetTextVariable(int index);
  int TextField() const { return Field; }  // index in the table's fields, -1 when none
  // A binary memo (rich text). Its plain text is `Text()`, which the commands that change plain
  // text (replace, spelling changes, braces, hyphens) leave alone: they could not put formatted
  // runs back. It is edited as a whole document when the reader takes all of it
  // (`RichEditable`); otherwise `RichRefusal` says what it holds and it stays read-only, so that
  // saving cannot drop what the editor cannot show.
  bool RichText() const { return Rich; }
  bool ReadOnly() const { return Rich || Field < 0; }
  bool RichEditable() const { return Rich && RichShown.has_value(); }
  const std::string &RichRefusal() const { return RichWhy; }
  const std::optional<xbase::RichDocument> &RichDocument() const { return RichShown; }
  // The rich-text pane's document after an edit; its plain text becomes `Text()`. Written back
  // (as RTF of the editable subset) only when it differs from the stored one.
  void SetRichDocument(xbase::RichDocument document);

  const std::string &Text() const { return Shown; }
  // The widget's text after an edit (code page 1252, "\n" line ends).
  void SetText(std::string text);
  bool Modified() const { return Shown != Loaded || RichShown != RichLoaded; }

  bool HasNote() const { return NoteField >= 0; }
  std::string NoteFieldName() const;
  const std::string &NoteText() const { return NoteShown; }
  void SetNoteText(std::string text);

  // The widget's texts in UTF-8: false (with the message listing the characters shown) when
  // code page 1252 cannot hold some of them; the editor keeps its texts then.
  bool SetTextUtf8(std::string_view utf8);
  bool SetNoteTextUtf8(std::string_view utf8);
  // The same refusal for characters the rich-text pane found (returns false).
  bool RefuseUnstorable(std::string_view unstorableUtf8);

  // Writes the changed texts of the current record (see the header). True when nothing needed
  // writing or everything was written.
  bool Save();
  // Cancel: the texts go back to the stored ones; the table's pending change is dropped.
  void Discard();
  // "Data Editing" on the current record (StoreFieldValue, after saving the shown texts): "" when
  // stored, else the refusal or error, which the dialog shows.
  std::string EditField(int field, const std::string &input);
  // Whether any text was written since the editor opened.
  bool Changed() const { return AnyWrite; }

  // Closing (not by Cancel): saves; after any change a conditional order is rebuilt from its
  // condition (a content filter keeps its records); then the first record. False when a text
  // could not be saved (the editor stays open).
  bool Close();

  // Re-reads the current record's texts from the table (after writes made around the editor).
  void Reload();

  // The caret and the selection in the shown text (the search and the word commands use them).
  std::size_t Caret = 0;
  std::size_t SelStart = 0;
  std::size_t SelLength = 0;
  void Select(std::size_t start, std::size_t length) {
    SelStart = start;
    SelLength = length;
    Caret = start + length;
  }

  // Words "Ignore All" has set aside for this editor.
  std::set<std::string> IgnoredWords;

  app::Session &TheSession() { return Ses; }
  const app::Options &Opts() const { return Opt; }
  app::UserInterface &Ui() { return UiRef; }

 private:
  void Load();
  bool SaveField(int field, const std::string &shown, const std::string &stored, const char *what);
  bool SaveBytes(int field, const std::string &bytes, const std::string &stored, const char *what);
  xbase::Table &Table() const;

  app::Session &Ses;
  const app::Options &Opt;
  app::UserInterface &UiRef;
  std::vector<std::string> TextVariableNames;
  int Variable = 0;
  int Field = -1;
  int NoteField = -1;
  bool Rich = false;
  std::optional<xbase::RichDocument> RichShown, RichLoaded;
  std::string RichWhy;
  std::size_t Pos = 0;
  std::string Shown, Loaded, Stored;
  std::string NoteShown, NoteLoaded, NoteStored;
  bool AnyWrite = false;
};

// Writes new texts of one memo or character field into many records with grouped writes: the
// memo blocks of up to 1,000 records (or 8 MB), one flush of the memo file, then those records'
// block numbers, so a failure or crash leaves each record with its old or its new text. Records
// are given in the order they are to be written.
class GroupedWriter {
 public:
  GroupedWriter(xbase::Table &table, int field) : Tab(table), Field(field) {}
  // Queues the record's new stored text; may write a group. Throws on failure.
  void Add(uint32_t recno, const std::string &stored);
  // Writes what is queued and flushes. Throws on failure.
  void Finish();
  // Records whose new text is in place.
  std::size_t Written() const { return Done; }

 private:
  void WriteGroup();
  xbase::Table &Tab;
  int Field;
  std::vector<std::pair<uint32_t, uint32_t>> MemoBlocks;  // record, block
  std::vector<std::pair<uint32_t, std::string>> Texts;    // record, text (character fields)
  std::size_t Bytes = 0;
  std::size_t Done = 0;
};

}  // namespace kelvanor::output
