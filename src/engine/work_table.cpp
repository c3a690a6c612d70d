#include "engine/work_table.h"

#include <algorithm>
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

void WorkTableWriter::Append(std::string_view item, uint32_t recordNo, int32_t frequency,
                             int32_t unit, const xbase::Table &data, int variable) {
  if (static_cast<int>(item.size()) > Width && Width < MaxWordsWidth)
    Widen(std::min<int>(MaxWordsWidth, std::max<int>(static_cast<int>(item.size()), 2 * Width)));
  Work->Append();
  Work->SetFieldNumber(RecordNoField, recordNo);
  Work->SetFieldText(WordsField, item);
  Work->SetFieldNumber(FreqField, frequency);
  for (std::size_t k = 0; k < CrossFields.size(); ++k)
    CopyFieldValue(data, CrossFields[k], *Work, static_cast<int>(k) + 3);
  Work->SetFieldNumber(WordNoField(), unit);
  if (TextVariables > 1) Work->SetFieldNumber(TextVarField(), variable);
  Work->Post();
}

}  // namespace kelvanor::engine
