#include "app/field_choice.h"

namespace kelvanor::app {

namespace {

std::string KindOf(const xbase::Field &field) {
  switch (field.code) {
    case 'C':
      return "character";
    case 'M':
      return "memo";
    case 'N':
    case 'F':
      return "numeric";
    case 'L':
      return "logical";
    case 'D':
      return "date";
    case 'I':
      return "integer";
    case 'B':
      return field.IsMemo() ? "memo" : "double";
    case 'T':
      return "date-time";
    case 'Y':
      return "currency";
    default:
      return field.IsMemo() ? "memo" : std::string("type ") + field.code;
  }
}

std::string Joined(const std::vector<std::string> &names) {
  std::string text;
  for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

}  // namespace

bool IsTextField(const xbase::Field &field) {
  return field.type == xbase::FieldType::Character || field.IsMemo();
}

FieldOffers OfferFields(const xbase::Table &table) {
  FieldOffers offers;
  for (const xbase::Field &field : table.Fields())
    (IsTextField(field) ? offers.Text : offers.Cross).push_back({field.name, KindOf(field)});
  return offers;
}

std::vector<std::string> CommandLineFor(const std::string &dataFile,
                                        const std::vector<std::string> &textVariables,
                                        const std::vector<std::string> &crossVariables) {
  std::vector<std::string> line{dataFile};
  line.insert(line.end(), textVariables.begin(), textVariables.end());
  if (!crossVariables.empty()) {
    line.push_back("/");
    line.insert(line.end(), crossVariables.begin(), crossVariables.end());
  }
  return line;
}

std::string CheckVariables(const xbase::Table &table, const std::string &tableName,
                           const std::vector<std::string> &textVariables,
                           const std::vector<std::string> &crossVariables) {
  std::vector<std::string> all, text;
  for (const xbase::Field &field : table.Fields()) {
    all.push_back(field.name);
    if (IsTextField(field)) text.push_back(field.name);
  }
  auto missing = [&](const std::string &name) {
    return "The variable " + name + " is not a field of " + tableName +
           ". Its fields are: " + Joined(all) + ".";
  };
  for (const std::string &name : textVariables) {
    const int at = table.FieldIndex(name);
    if (at < 0) return missing(name);
    const xbase::Field &field = table.Fields()[static_cast<std::size_t>(at)];
    if (!IsTextField(field))
      return "The text variable " + name + " is a " + KindOf(field) +
             " field; text variables must be character or memo fields. Those of " + tableName +
             " are: " + Joined(text) + ".";
  }
  for (const std::string &name : crossVariables)
    if (table.FieldIndex(name) < 0) return missing(name);
  return {};
}

}  // namespace kelvanor::app
