// Reads a table and its memo file from memory and visits every field of every record.
// Input layout: 4 bytes (little-endian) giving the length of the DBF part, the DBF bytes, then
// the memo file bytes. Only crashes, hangs and leaks count: XbaseError is the expected answer to
// bad input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xbase/table.h"
#include "xbase/xbase_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  uint32_t dbfLength = uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) |
                       (uint32_t(data[3]) << 24);
  const char *rest = reinterpret_cast<const char *>(data + 4);
  std::size_t restSize = size - 4;
  if (dbfLength > restSize) dbfLength = uint32_t(restSize);
  try {
    auto table =
        kelvanor::xbase::Table::OpenFromMemory("FUZZ.DBF", std::string(rest, dbfLength),
                                               std::string(rest + dbfLength, restSize - dbfLength));
    const uint32_t records = std::min<uint32_t>(table->RecordCount(), 2000);
    for (uint32_t r = 1; r <= records; ++r) {
      try {
        table->GoTo(r);
      } catch (const kelvanor::xbase::XbaseError &) {
        if (r > table->CompleteRecordCount()) break;  // truncated: the rest is incomplete too
        continue;                                     // one damaged record
      }
      try {
        table->IsDeleted();
        for (std::size_t f = 0; f < table->Fields().size(); ++f) {
          try {
            table->FieldText(int(f));
            table->FieldValue(int(f));
            table->FieldIsBlank(int(f));
          } catch (const kelvanor::xbase::XbaseError &) {
          }
        }
      } catch (const kelvanor::xbase::XbaseError &) {
      }
    }
  } catch (const kelvanor::xbase::XbaseError &) {
  }
  return 0;
}
