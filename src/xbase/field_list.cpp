#include <cctype>
#include <charconv>
#include <set>

#include "xbase/field.h"
#include "xbase/xbase_error.h"

namespace kelvanor::xbase {

bool Field::IsNumeric() const {
  return type == FieldType::Numeric || type == FieldType::Float || type == FieldType::Integer ||
         type == FieldType::Double || type == FieldType::Currency;
}

namespace {

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string Upper(std::string s) {
  for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool ParseInt(const std::string &s, int &out) {
  if (s.empty()) {
    out = 0;
    return true;
  }
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

}  // namespace

std::vector<FieldDef> ParseFieldList(std::string_view list) {
  std::vector<FieldDef> fields;
  std::set<std::string> names;
  const std::string where = "field list";
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    std::string item = Trim(list.substr(start, end - start));
    start = end + 1;
    if (item.empty()) continue;
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (true) {
      std::size_t c = item.find(',', p);
      parts.push_back(Trim(std::string_view(item).substr(p, c == std::string::npos ? c : c - p)));
      if (c == std::string::npos) break;
      p = c + 1;
    }
    if (parts.size() < 2 || parts.size() > 4)
      throw XbaseError(where, "\"" + item + "\" is not name, type, length, decimals");
    FieldDef def;
    def.name = Upper(parts[0]);
    bool nameOk = !def.name.empty() && def.name.size() <= 10 &&
                  std::isalpha(static_cast<unsigned char>(def.name[0]));
    for (char c : def.name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') nameOk = false;
    if (!nameOk) throw XbaseError(where, "\"" + parts[0] + "\" is not a valid field name");
    if (!names.insert(def.name).second)
      throw XbaseError(where, "the field name " + def.name + " is used twice");
    int length = 0, decimals = 0;
    if (!ParseInt(parts.size() > 2 ? parts[2] : "", length) ||
        !ParseInt(parts.size() > 3 ? parts[3] : "", decimals))
      throw XbaseError(where, "bad length or decimals for the field " + def.name);
    std::string type = Upper(parts[1]);
    def.length = length;
    def.decimals = decimals;
    if (type == "C" || type == "CHARACTER" || type == "CHAR") {
      def.type = FieldType::Character;
      def.decimals = 0;
      if (length < 1 || length > 254)
        throw XbaseError(where, "the character field " + def.name + " needs a length of 1 to 254");
    } else if (type == "N" || type == "NUMERIC" || type == "F" || type == "FLOAT") {
      def.type = type[0] == 'F' ? FieldType::Float : FieldType::Numeric;
      if (length < 1 || length > 20 || (decimals > 0 && decimals > length - 2))
        throw XbaseError(where, "bad length or decimals for the numeric field " + def.name);
    } else if (type == "L" || type == "LOGICAL") {
      def = {def.name, FieldType::Logical, 1, 0};
    } else if (type == "D" || type == "DATE") {
      def = {def.name, FieldType::Date, 8, 0};
    } else if (type == "DOUBLE" || type == "B") {
      def = {def.name, FieldType::Double, 8, decimals};
    } else if (type == "I" || type == "INTEGER") {
      def = {def.name, FieldType::Integer, 4, 0};
    } else if (type == "T" || type == "TIMESTAMP" || type == "DATETIME") {
      def = {def.name, FieldType::DateTime, 8, 0};
    } else if (type == "Y" || type == "CURRENCY" || type == "MONEY") {
      def = {def.name, FieldType::Currency, 8, 4};
    } else if (type == "M" || type == "MEMO") {
      def = {def.name, FieldType::Memo, 10, 0};
    } else if (type == "BLOB" || type == "BINARY" || type == "G" || type == "GENERAL") {
      def = {def.name, FieldType::BinaryMemo, 10, 0};
    } else {
      throw XbaseError(where, "unknown type \"" + parts[1] + "\" for the field " + def.name);
    }
    fields.push_back(def);
  }
  if (fields.empty()) throw XbaseError(where, "no field given");
  return fields;
}

}  // namespace kelvanor::xbase
