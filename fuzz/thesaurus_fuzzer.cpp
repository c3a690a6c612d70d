// Opens a thesaurus file held in memory and looks up words that reach the index's every kind of
// entry. A refused file or an empty result is the expected answer to bad input; only crashes,
// hangs and leaks count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dict/thesaurus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  kelvanor::dict::Thesaurus ths;
  if (!ths.OpenThesaurusBytes(std::string(reinterpret_cast<const char *>(data), size))) return 0;
  for (const char *word : {"happy", "A", "x-ray", "ZZZZ", "o'clock", "Car", "m"})
    ths.RelatedWords(word);
  return 0;
}
