#include "engine/work_table.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/engine_lists.h"

namespace kelvanor::engine {

namespace fs = std::filesystem;

xbase::FieldDef CopyFieldDef(const xbase::Field &field) {
  using xbase::FieldType;
  xbase::FieldDef def;
  def.name = field.name;
  switch (field.type) {
    case FieldType::Numeric:
    case FieldType::Float:
      def.type = FieldType::Numeric;
      def.length = field.length;
      def.decimals = field.decimals;
      // A definition with no room for "0." before its decimals (N(1,5)) cannot be written as
      // it stands; the copy gets room for any value the field's text can hold: its digits, the
      // point and the decimals, within the 20 characters of a numeric field.
      if (def.decimals > 0 && def.decimals + 2 > def.length) {
        def.length = std::min(20, field.length + 1 + field.decimals);
        def.decimals = std::max(0, std::min(field.decimals, def.length - field.length - 1));
        def.length = std::max(def.length, field.length);
      }
      break;
    case FieldType::Integer:
      def.type = FieldType::Numeric;
      def.length = 11;
      break;
    case FieldType::Double:
      def.type = FieldType::Double;
      def.length = 8;
      break;
    case FieldType::Currency:
      def.type = FieldType::Numeric;
      def.length = 20;
      def.decimals = 4;
      break;
    case FieldType::Date:
    case FieldType::DateTime:
      def.type = FieldType::Date;
      def.length = 8;
      break;
    case FieldType::Logical:
      def.type = FieldType::Logical;
      def.length = 1;
      break;
    case FieldType::Memo:
    case FieldType::BinaryMemo:
      def.type = FieldType::Character;
      def.length = MaxWordsWidth;
      break;
    default:
      def.type = FieldType::Character;
      def.length = std::clamp(field.length, 1, MaxWordsWidth);
      break;
  }
  return def;
}

void CopyFieldValue(const xbase::Table &source, int sourceField, xbase::Table &target,
                    int targetField) {
  using xbase::FieldType;
  const xbase::Field &f = source.Fields().at(std::size_t(sourceField));
  if (source.FieldIsBlank(sourceField)) {
    target.SetFieldText(targetField, "");
    return;
  }
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
      target.SetFieldNumber(targetField, source.FieldNumber(sourceField));
      break;
    case FieldType::Date:
    case FieldType::DateTime:
      target.SetFieldDate(targetField, source.FieldDate(sourceField));
      break;
    case FieldType::Logical:
      target.SetFieldLogical(targetField, source.FieldLogical(sourceField));
      break;
    default:
      target.SetFieldText(targetField, source.FieldText(sourceField));
      break;
  }
}

std::string TextVarFieldName(const xbase::Table &data, const std::vector<int> &crossFields) {
  for (int field : crossFields)
    if (data.Fields().at(std::size_t(field)).name == "TEXTVAR") return "TEXTVAR_";
  return "TEXTVAR";
}

WorkTableWriter::WorkTableWriter(const std::string &folder, const xbase::Table &data,
                                 const std::vector<int> &crossFields, int wordsWidth,
                                 int textVariables)
    : Path(folder + WorkTableName),
      Data(data),
      CrossFields(crossFields),
      Width(std::clamp(wordsWidth, MinWordsWidth, MaxWordsWidth)),
      TextVariables(textVariables) {
  for (const char *name : {"WORDREC.DBF", "WORDREC.IDX", "WORDREC.CDX"}) {
    std::error_code ec;
    fs::remove(folder + name, ec);
  }
  Work = xbase::Table::Create(Path, FieldList(Width));
}

std::vector<xbase::FieldDef> WorkTableWriter::FieldList(int wordsWidth) const {
  using xbase::FieldType;
  // The numbers are as wide as their counters: any record number (32 bits unsigned), any
  // frequency (32 bits signed, as weights may be negative) and any unit number.
  std::vector<xbase::FieldDef> fields = {{"RECORDNO", FieldType::Numeric, RecordNoWidth, 0},
                                         {"WORDS", FieldType::Character, wordsWidth, 0},
                                         {"FREQ", FieldType::Numeric, FreqWidth, 0}};
  for (int field : CrossFields)
    fields.push_back(CopyFieldDef(Data.Fields().at(std::size_t(field))));
  fields.push_back({"WORDNO", FieldType::Numeric, RecordNoWidth, 0});
  // The text variable of a row: without it "<variables>" could not place a row read from disk.
  if (TextVariables > 1)
    fields.push_back({TextVarFieldName(Data, CrossFields), FieldType::Numeric, 3, 0});
  return fields;
}

void WorkTableWriter::Widen(int width) {
  // The rows written so far go into a wider table beside the old one, which then replaces it.
  const std::string widerPath = Path + ".wide";
  auto wider = xbase::Table::Create(widerPath, FieldList(width));
  const int fieldCount = static_cast<int>(Work->Fields().size());
  for (uint32_t r = 1; r <= Work->RecordCount(); ++r) {
    Work->GoTo(r);
    wider->Append();
    for (int f = 0; f < fieldCount; ++f) CopyFieldValue(*Work, f, *wider, f);
    if (Work->IsDeleted()) wider->SetDeleted(true);
    wider->Post();
  }
  wider->Close();
  Work->Close();
  Work.reset();
  fs::rename(widerPath, Path);
  Work = xbase::Table::Open(Path, xbase::OpenMode::Exclusive);
  Width = width;
}

void WorkRowItems::Add(int32_t itemId, std::string_view item) {
  const std::size_t slot = static_cast<std::size_t>(itemId + 1);
  if (slot >= Known.size()) {
    Known.resize(slot + 1, 0);
    Texts.resize(slot + 1);
  }
  if (!Known[slot]) {
    Known[slot] = 1;
    Texts[slot] = std::string(item);
  }
  if (Rows % BlockRows == 0) Blocks.emplace_back(new uint32_t[BlockRows]);
  ++Rows;
  Slot(Rows) = static_cast<uint32_t>(slot);
}

std::string_view WorkRowItems::ReadBack(int32_t itemId, const xbase::Table &work) const {
  const std::size_t width =
      static_cast<std::size_t>(work.Fields().at(std::size_t(WorkTableWriter::WordsField)).length);
  std::string_view text = std::string_view(Text(itemId)).substr(0, width);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

void WorkRowItems::Clear() {
  Blocks.clear();
  Rows = 0;
  Texts.assign(1, std::string());
  Known.assign(1, 0);
}

xbase::IndexOrder WorkRowItems::Order(xbase::Table &work, std::string tag) const {
  const xbase::Field &words = work.Fields().at(std::size_t(WorkTableWriter::WordsField));
  // A text holding a NUL byte may read back otherwise than it was written (a widened table's
  // rows are copied as text); such a table, or one that is not these rows, is read instead.
  bool fromMemory = work.RecordCount() == Rows && words.name == "WORDS" &&
                    words.type == xbase::FieldType::Character;
  for (std::size_t slot = 0; fromMemory && slot < Texts.size(); ++slot)
    if (Known[slot] && Texts[slot].find('\0') != std::string::npos) fromMemory = false;
  // A table that shows its deleted rows orders them too, by the items they held.
  for (uint32_t row = 1; fromMemory && !work.HideDeleted() && row <= Rows; ++row)
    if (Dropped(row)) fromMemory = false;
  if (!fromMemory) return xbase::IndexOrder::Build(work, std::move(tag), "WORDS", "");

  // An item's key is what its row holds: its text cut to the field, blank-padded, of which an
  // order keeps MaxKeyLength characters, compared without its trailing blanks.
  const std::size_t width = static_cast<std::size_t>(words.length);
  const std::size_t cut = std::min(width, xbase::MaxKeyLength);
  std::vector<std::string_view> keys(Texts.size());
  std::vector<uint32_t> slots;
  for (std::size_t slot = 0; slot < Texts.size(); ++slot) {
    if (!Known[slot]) continue;
    std::string_view key = std::string_view(Texts[slot]).substr(0, cut);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    keys[slot] = key;
    slots.push_back(static_cast<uint32_t>(slot));
  }
  // The index's key order (a trimmed key ends in a character other than a blank, so keys are
  // equal only when their texts are).
  const auto less = [&](uint32_t a, uint32_t b) { return xbase::KeyLess(keys[a], keys[b]); };
  std::sort(slots.begin(), slots.end(), less);
  // Items with equal keys share a rank; within a rank the rows keep their table order.
  std::vector<uint32_t> rank(Texts.size(), 0);
  std::vector<std::string_view> rankKeys;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i == 0 || less(slots[i - 1], slots[i])) rankKeys.push_back(keys[slots[i]]);
    rank[slots[i]] = static_cast<uint32_t>(rankKeys.size() - 1);
  }
  std::vector<std::size_t> next(rankKeys.size() + 1, 0);
  std::size_t kept = 0;
  const auto eachRow = [&](auto &&visit) {
    for (std::size_t b = 0; b < Blocks.size(); ++b) {
      const uint32_t *block = Blocks[b].get();
      const uint32_t first = static_cast<uint32_t>(b) * BlockRows;
      const uint32_t n = std::min(BlockRows, Rows - first);
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t slot = block[i];
        if (slot != DroppedSlot) visit(first + i + 1, rank[slot]);
      }
    }
  };
  eachRow([&](uint32_t, uint32_t r) {
    ++next[r + 1];
    ++kept;
  });
  std::vector<xbase::IndexOrder::KeyRun> runs;
  for (std::size_t r = 0; r < rankKeys.size(); ++r) {
    next[r + 1] += next[r];
    if (next[r + 1] > next[r]) runs.push_back({std::string(rankKeys[r]), next[r + 1]});
  }
  std::vector<uint32_t> records(kept);
  eachRow([&](uint32_t row, uint32_t r) { records[next[r]++] = row; });
  return xbase::IndexOrder::FromKeyRuns(std::move(tag), "WORDS", kept > 0 ? cut : 1,
                                        std::move(records), runs);
}

namespace {

// Writes a whole number right-aligned in a numeric field of `width` characters without decimals,
// as Table::SetFieldNumber writes it; false when it does not fit.
bool PutWhole(char *field, int width, int64_t x) {
  char digits[24];
  int n = 0;
  uint64_t v = x < 0 ? uint64_t(0) - uint64_t(x) : uint64_t(x);
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (x < 0) digits[n++] = '-';
  if (n > width) return false;
  std::memset(field, ' ', std::size_t(width - n));
  for (int i = 0; i < n; ++i) field[width - 1 - i] = digits[i];
  return true;
}

}  // namespace

void WorkTableWriter::SetFields(std::string_view item, uint32_t recordNo, int32_t frequency,
                                int32_t unit, const xbase::Table &data, int variable) {
  Work->Append();
  Work->SetFieldNumber(RecordNoField, recordNo);
  Work->SetFieldText(WordsField, item);
  Work->SetFieldNumber(FreqField, frequency);
  for (std::size_t k = 0; k < CrossFields.size(); ++k)
    CopyFieldValue(data, CrossFields[k], *Work, static_cast<int>(k) + 3);
  Work->SetFieldNumber(WordNoField(), unit);
  if (TextVariables > 1) Work->SetFieldNumber(TextVarField(), variable);
}

bool WorkTableWriter::FillRow(std::string_view item, uint32_t recordNo, int32_t frequency,
                              int32_t unit, int variable) {
  const std::vector<xbase::Field> &fields = Work->Fields();
  const auto whole = [&](int field, int64_t x) {
    const xbase::Field &f = fields[std::size_t(field)];
    return f.type == xbase::FieldType::Numeric && f.decimals == 0 &&
           PutWhole(Row.data() + f.offset, f.length, x);
  };
  const xbase::Field &words = fields[std::size_t(WordsField)];
  char *text = Row.data() + words.offset;
  const std::size_t n = std::min<std::size_t>(item.size(), std::size_t(words.length));
  std::memcpy(text, item.data(), n);
  std::memset(text + n, ' ', std::size_t(words.length) - n);
  Row[0] = ' ';
  // The numbers the row before holds already (its record, often its frequency and text
  // variable) stay as they are.
  if (recordNo != RowNumbers[0] && !whole(RecordNoField, recordNo)) return false;
  if (frequency != RowNumbers[1] && !whole(FreqField, frequency)) return false;
  if (unit != RowNumbers[2] && !whole(WordNoField(), unit)) return false;
  if (TextVariables > 1 && variable != RowNumbers[3] && !whole(TextVarField(), variable))
    return false;
  RowNumbers = {recordNo, frequency, unit, variable};
  return true;
}

void WorkTableWriter::Append(std::string_view item, int32_t itemId, uint32_t recordNo,
                             int32_t frequency, int32_t unit, const xbase::Table &data,
                             int variable) {
  if (static_cast<int>(item.size()) > Width && Width < MaxWordsWidth) {
    Widen(std::min<int>(MaxWordsWidth, std::max<int>(static_cast<int>(item.size()), 2 * Width)));
    RowValid = false;
  }
  // A row whose cross values are those of the row before is written whole from that row; the
  // first row of a record (or a number that does not fit, which then fails with the table's
  // message) goes field by field.
  const bool sameCross =
      CrossFields.empty() || (CrossRecord == recordNo && CrossDataRecord == data.RecNo());
  if (RowValid && sameCross && FillRow(item, recordNo, frequency, unit, variable)) {
    Work->AppendRecord(Row);
  } else {
    RowValid = false;
    try {
      SetFields(item, recordNo, frequency, unit, data, variable);
    } catch (...) {
      // A row that cannot be written whole is not written at all.
      Work->Cancel();
      throw;
    }
    Work->Post();
    Row.assign(Work->RecordData(), Work->RecordLength());
    RowNumbers = {recordNo, frequency, unit, variable};
    RowValid = true;
    CrossRecord = recordNo;
    CrossDataRecord = data.RecNo();
  }
  Rows.Add(itemId, item);
}

}  // namespace kelvanor::engine
