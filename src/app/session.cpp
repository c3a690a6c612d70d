#include "app/session.h"

namespace kelvanor::app {

Session::Session() = default;
Session::~Session() = default;

void MarkRecountNeeded(Session &session) {
  session.RecountPending = true;
  session.RecountEnabled = true;
}

}  // namespace kelvanor::app
