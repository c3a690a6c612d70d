// Test programs run straight from the build (not through ctest) find the repository's test data
// and write below the build's test output, as ctest's environment would have them do; a value
// already set is kept.

#include <cstdlib>

namespace {

const bool environmentSet = [] {
  setenv("KELVANOR_TEST_DATA", KELVANOR_DEFAULT_TEST_DATA, 0);
  setenv("KELVANOR_TEST_OUT", KELVANOR_DEFAULT_TEST_OUT, 0);
  return true;
}();

}  // namespace
