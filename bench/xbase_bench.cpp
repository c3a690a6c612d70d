// Figures of the data engine: sequential reading of memo text (MB of memo text per second),
// appending records, and building a conditional order over 1,000,000 records (records per
// second). The tables are
// written to a private scratch folder first and removed afterwards.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "xbase/index_order.h"
#include "xbase/table.h"

using namespace kelvanor::xbase;
namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Paragraph(uint32_t i) {
  static const char *words[] = {"the",  "morning", "was",   "fine", "and",   "Elinor",
                                "said", "nothing", "about", "it",   "until", "dinner"};
  std::string s;
  std::size_t length = 200 + (i * 7919) % 1800;  // 200..2000 bytes, like paragraphs of a novel
  for (uint32_t w = i; s.size() < length; ++w) {
    s += words[w % 12];
    s += (w % 17 == 0) ? ".\r\n" : " ";
  }
  return s;
}

}  // namespace

int main() {
  fs::path dir = fs::temp_directory_path() / ("kelvanor_xbase_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);

  // 1. Memo text, read sequentially.
  {
    const uint32_t records = 100000;
    std::string path = (dir / "MEMO.DBF").string();
    {
      auto t = Table::Create(path, ParseFieldList("ID,N,6,0;TEXT,M"));
      for (uint32_t i = 1; i <= records; ++i) {
        t->Append();
        t->SetFieldNumber(0, i);
        t->SetMemo(1, Paragraph(i));
        t->Post();
      }
      t->Close();
    }
    for (OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
      auto t = Table::Open(path, mode, true);
      double best = 0;
      uint64_t bytes = 0;
      for (int run = 0; run < 3; ++run) {
        auto start = std::chrono::steady_clock::now();
        bytes = 0;
        for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
          t->GoTo(r);
          bytes += t->FieldText(1).size();
        }
        best = std::max(best, double(bytes) / 1e6 / Seconds(start));
      }
      std::printf(
          "memo text read sequentially (%s): %.1f MB in %u records, %.0f MB/s "
          "(target >= 200)\n",
          mode == OpenMode::Exclusive ? "exclusive" : "shared", double(bytes) / 1e6, records, best);
    }
  }

  // 2. A conditional order over 1,000,000 records.
  {
    const uint32_t records = 1000000;
    std::string path = (dir / "PEOPLE.DBF").string();
    {
      auto start = std::chrono::steady_clock::now();
      auto t = Table::Create(path, ParseFieldList("NAME,C,10,0;AGE,N,3,0;SEX,N,1,0;INCOME,N,9,2"));
      for (uint32_t i = 1; i <= records; ++i) {
        t->Append();
        t->SetFieldText(0, "P" + std::to_string(i));
        t->SetFieldNumber(1, (i * 37) % 90);
        t->SetFieldNumber(2, 1 + i % 2);
        t->SetFieldNumber(3, (i % 1000) * 12.5);
        t->Post();
      }
      t->Close();
      std::printf("appending records (append, set 4 fields, post): %.2f million records/s\n",
                  records / Seconds(start) / 1e6);
    }
    auto t = Table::Open(path, OpenMode::Exclusive, true);
    double best = 0;
    std::size_t kept = 0;
    for (int run = 0; run < 3; ++run) {
      auto start = std::chrono::steady_clock::now();
      IndexOrder order = IndexOrder::Build(*t, "FILTER", "RECNO()", "AGE > 30 .AND. SEX = 1");
      kept = order.Count();
      best = std::max(best, records / Seconds(start));
    }
    std::printf(
        "conditional order 'AGE > 30 .AND. SEX = 1' over %u records (%zu kept): "
        "%.2f million records/s (target >= 5)\n",
        records, kept, best / 1e6);
  }

  fs::remove_all(dir);
  return 0;
}
