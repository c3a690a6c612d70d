// Reads a dictionary of another program (".dic", YAML or CSV) from memory and writes what it
// read in every format. Input layout: one byte choosing the format (its value modulo 3: ".dic",
// YAML, CSV), then the file's bytes. Only crashes, hangs and leaks count: DictionaryError is the
// expected answer to a file that is not of its format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dict/csv_dictionary.h"
#include "dict/dictionary_files.h"
#include "dict/liwc_dictionary.h"
#include "dict/yaml_dictionary.h"

using namespace kelvanor::dict;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  ConversionLog log("FUZZ");
  try {
    std::vector<OutlineLine> lines;
    switch (data[0] % 3) {
      case 0:
        lines = ReadLiwcDictionary(text, log);
        break;
      case 1:
        lines = ReadYamlDictionary(text, log);
        break;
      default:
        lines = ReadCsvDictionary(text, log);
        break;
    }
    lines = WithinOutlineLimits(std::move(lines), log);
    OutlineTextOf(lines, log);
    WriteLiwcDictionary(lines, log);
    WriteYamlDictionary(lines, log);
    WriteCsvDictionary(lines, log);
  } catch (const DictionaryError &) {
  }
  return 0;
}
