#include "app/session.h"

namespace kelvanor::app {

Session::Session() = default;
Session::~Session() = default;

void MarkRecountNeeded(Session &session) {
  session.RecountPending = true;
  session.RecountEnabled = true;
}

bool IsMissingValue(const Session &session, int variableIndex, double x) {
  return IsMissingValue(session.VariableInfoList.at(static_cast<size_t>(variableIndex)), x);
}

std::string ValueLabel(const Session &session, int variableIndex, const std::string &valueText) {
  return ValueLabel(session.VariableInfoList.at(static_cast<size_t>(variableIndex)), valueText);
}

}  // namespace kelvanor::app
