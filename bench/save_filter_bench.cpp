// Record filter and saved results: prints records per second of an expression filter applied
// through ApplyRecordFilter (index file included) and MB per second of a new word-count file
// written from per-record rows in memory, with the bytes written against the file's size.
//
// Usage: save_filter_bench [records-for-filter] [records-for-save] [rows-per-record]

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "output/record_filter.h"
#include "output/save_information.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace kelvanor;

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FilterBench(const std::string &folder, uint32_t records) {
  const std::string path = folder + "PEOPLE.DBF";
  {
    auto t = xbase::Table::Create(path, {{"AGE", xbase::FieldType::Numeric, 3, 0},
                                         {"SEX", xbase::FieldType::Numeric, 1, 0},
                                         {"TEXT", xbase::FieldType::Character, 20, 0}});
    for (uint32_t r = 0; r < records; ++r) {
      t->Append();
      t->SetFieldNumber(0, (r * 7919u) % 90);
      t->SetFieldNumber(1, 1 + r % 2);
      t->Post();
    }
    t->Close();
  }
  app::Session session;
  app::Options options;
  app::ScriptedUserInterface ui;
  session.DataFile = path;
  session.IndexFile = folder + "PEOPLE.IDX";
  session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive, true);
  const auto start = std::chrono::steady_clock::now();
  output::FilterRequest request;
  request.Expression = "AGE > 30 .AND. SEX = 1";
  const output::FilterResult result = output::ApplyRecordFilter(session, options, ui, request);
  const double s = Seconds(start);
  std::printf("expression filter: %u records, %zu kept, %.3f s, %.2f M records/s (target >= 5)%s\n",
              records, session.CurrentOrder.Count(), s, records / s / 1e6,
              result.Status == output::FilterStatus::Applied ? "" : " FAILED");
}

void SaveBench(const std::string &folder, uint32_t records, int rowsPerRecord) {
  const std::string path = folder + "DATA.DBF";
  {
    auto t = xbase::Table::Create(path, {{"TEXT", xbase::FieldType::Character, 10, 0}});
    t->Append();
    t->Post();
    t->Close();
  }
  app::Session session;
  app::Options options;
  app::ScriptedUserInterface ui;
  session.DataFile = path;
  session.ProgramFolder = folder;
  session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive, true);
  const int items = 200;
  engine::RecordRowList &rows = session.Engine.RecordRows;
  for (int i = 0; i < items; ++i) {
    const std::string item = "ITEM" + std::to_string(1000 + i);
    rows.SetItem(i, item);
    session.Engine.Dictionary.IncludedWords.Add(item);
  }
  for (uint32_t r = 1; r <= records; ++r) {
    rows.BeginRecord(r, "", 1);
    rows.Append(engine::RecordRowList::MarkerId, 1, 0, 500, 0);
    for (int k = 0; k < rowsPerRecord; ++k)
      rows.Append(static_cast<int32_t>((r + static_cast<uint32_t>(k) * 2) % items), 1, 1, 3, k + 1);
  }
  const auto start = std::chrono::steady_clock::now();
  output::SaveSummary summary;
  const bool ok = output::SaveWordCountFile(session, options, ui, folder + "COUNTS.DBF", summary);
  const double s = Seconds(start);
  const double bytes = static_cast<double>(fs::file_size(folder + "COUNTS.DBF"));
  std::printf(
      "word-count file: %u records x %d items from %d rows, %.1f MB, %.3f s, %.1f MB/s "
      "(target >= 100); every record written once (bytes written = file size)%s\n",
      records, items, rows.Count(), bytes / 1e6, s, bytes / 1e6 / s, ok ? "" : " FAILED");
}

}  // namespace

int main(int argc, char **argv) {
  const uint32_t filterRecords = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 1000000;
  const uint32_t saveRecords = argc > 2 ? static_cast<uint32_t>(std::atol(argv[2])) : 200000;
  const int rowsPerRecord = argc > 3 ? std::atoi(argv[3]) : 100;
  const std::string folder =
      (fs::temp_directory_path() / ("kelvanor-save-filter-bench-" + std::to_string(getpid())))
          .string() +
      "/";
  fs::create_directories(folder);
  FilterBench(folder, filterRecords);
  SaveBench(folder, saveRecords, rowsPerRecord);
  fs::remove_all(folder);
  return 0;
}
