// Parses an expression typed by a user against a small table and evaluates it on each record.
// ExpressionError and XbaseError are the expected answers to bad input; only crashes, hangs and
// leaks count.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/expression.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"

namespace {

// NAME C(10), AGE N(3), BORN D, OK L, NOTE M, built by hand: two records, the second deleted
// with blank fields.
std::unique_ptr<kelvanor::xbase::Table> MakeTable() {
  std::string h(32, '\0');
  const char *fields[][3] = {{"NAME", "C", "\x0a"},
                             {"AGE", "N", "\x03"},
                             {"BORN", "D", "\x08"},
                             {"OK", "L", "\x01"},
                             {"NOTE", "M", "\x0a"}};
  h[0] = char(0x83);
  h[4] = 2;
  const int headerLength = 32 + 32 * 5 + 1, recordLength = 1 + 10 + 3 + 8 + 1 + 10;
  h[8] = char(headerLength & 0xFF);
  h[9] = char(headerLength >> 8);
  h[10] = char(recordLength);
  for (auto &f : fields) {
    std::string d(32, '\0');
    d.replace(0, std::string_view(f[0]).size(), f[0]);
    d[11] = f[1][0];
    d[16] = f[2][0];
    h += d;
  }
  h += '\r';
  h += std::string(" Alice      3419890215T         1", recordLength);
  h += std::string("*                                ", recordLength);
  h += '\x1a';
  std::string memo(512, '\0');
  memo[0] = 2;
  memo += "some memo text\x1a\x1a";
  memo.resize(1024, '\0');
  return kelvanor::xbase::Table::OpenFromMemory("FUZZ.DBF", h, memo);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static std::unique_ptr<kelvanor::xbase::Table> table = MakeTable();
  std::string_view text(reinterpret_cast<const char *>(data), size);
  try {
    auto expr = kelvanor::xbase::Expression::Parse(text, table.get());
    for (uint32_t r = 1; r <= table->RecordCount(); ++r) {
      table->GoTo(r);
      try {
        expr.Evaluate(*table);
      } catch (const kelvanor::xbase::XbaseError &) {
      }
    }
  } catch (const kelvanor::xbase::XbaseError &) {
  }
  kelvanor::xbase::TestExpression(text, table.get());
  return 0;
}
