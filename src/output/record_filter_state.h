#pragma once

// The record filter's state that lasts while the program runs (the Session holds one): the codes
// chosen in the "Codes:" group and whether the current order was picked record by record by the
// content test (a custom order), which a rebuild from its condition alone would lose.

#include <string>

namespace kelvanor::output {

enum class CodeOperator { Or, And, Not };

struct RecordFilterState {
  std::string Code1;  // "" when no code is chosen
  std::string Code2;
  CodeOperator CodeBoolean = CodeOperator::Or;
  bool DoNotContains = false;
  // The current order is a custom order filled by the content test.
  bool ContentOrder = false;
};

}  // namespace kelvanor::output
