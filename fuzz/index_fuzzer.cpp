// Reads the headers and the stored record numbers of an IDX or CDX file held in memory. XbaseError
// is the expected answer to bad input; only crashes, hangs and leaks count.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xbase/index_order.h"
#include "xbase/xbase_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  try {
    kelvanor::xbase::ReadIndexHeaders("FUZZ.CDX",
                                      std::string_view(reinterpret_cast<const char *>(data), size));
  } catch (const kelvanor::xbase::XbaseError &) {
  }
  return 0;
}
