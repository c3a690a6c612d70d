#pragma once

// Which fields of a table may serve as variables, and the start-up check of the variables a
// command line names. Text variables are read as words, so only character and memo fields can
// be; any field can be tabulated against.

#include <string>
#include <vector>

#include "xbase/table.h"

namespace kelvanor::app {

// A field offered by the field chooser: its name and a short type description ("character",
// "memo", "numeric", ...).
struct FieldOffer {
  std::string Name;
  std::string Kind;
};

struct FieldOffers {
  std::vector<FieldOffer> Text;   // character and memo fields, in field order
  std::vector<FieldOffer> Cross;  // every other field, in field order
};
FieldOffers OfferFields(const xbase::Table &table);

// Whether a field's text can be split into words.
bool IsTextField(const xbase::Field &field);

// The command line the chooser's answer stands for: data file, text variables and, when there
// are any, "/" and the crosstab variables in the order chosen.
std::vector<std::string> CommandLineFor(const std::string &dataFile,
                                        const std::vector<std::string> &textVariables,
                                        const std::vector<std::string> &crossVariables);

// The start-up check: every variable must be a field of the table (names compared without case),
// and every text variable a character or memo field. Returns the message for the first variable
// that fails, naming it and listing the table's fields (for a text variable, its text fields);
// empty when all are right.
std::string CheckVariables(const xbase::Table &table, const std::string &tableName,
                           const std::vector<std::string> &textVariables,
                           const std::vector<std::string> &crossVariables);

}  // namespace kelvanor::app
