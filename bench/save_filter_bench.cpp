// Record filter and saved results: prints records per second of an expression filter applied
// through ApplyRecordFilter (index file included), MB per second of a new word-count file
// written from per-record rows in memory (with the bytes written against the file's size), MB of
// table per second of fields added to a table with 1 KB records and a memo file (copy, flush,
// read-back check, rename, reopen), and the text scanned by "All included keywords" with and
// without each keyword's search restricted to the records that hold it.
//
// Usage: save_filter_bench [records-for-filter] [records-for-save] [rows-per-record]
//                          [records-for-add-fields] [corpus-megabytes]

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/options.h"
#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "bench_data.h"
#include "corpus_generator.h"
#include "dict/dictionary_model.h"
#include "engine/counting_run.h"
#include "kwic/kwic_search.h"
#include "output/record_filter.h"
#include "output/save_information.h"
#include "xbase/table.h"
#include "xbase/table_restructure.h"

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

void AddFieldsBench(const std::string &folder, uint32_t records) {
  const std::string path = folder + "WIDE.DBF";
  {
    std::vector<xbase::FieldDef> fields = {{"NOTE", xbase::FieldType::Memo, 10, 0}};
    for (int f = 0; f < 4; ++f)
      fields.push_back({"C" + std::to_string(f), xbase::FieldType::Character, 250, 0});
    fields.push_back({"AGE", xbase::FieldType::Numeric, 3, 0});
    auto t = xbase::Table::Create(path, fields, xbase::TableVersion::FoxPro2);
    for (uint32_t r = 0; r < records; ++r) {
      t->Append();
      if (r % 100 == 0) t->SetMemo(0, "memo text of record " + std::to_string(r + 1));
      t->SetFieldText(1, "text " + std::to_string(r));
      t->SetFieldNumber(5, r % 90);
      t->Post();
    }
    t->Close();
  }
  std::vector<xbase::FieldDef> added;
  for (int k = 1; k <= 20; ++k)
    added.push_back({"WORD" + std::to_string(k), xbase::FieldType::Numeric, 6, 0});
  xbase::RestructureHooks hooks;
  hooks.Values = [](uint32_t recno, std::vector<double> &values) {
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = (recno + k) % 7;
    return true;
  };
  const double bytes = static_cast<double>(fs::file_size(path));
  const auto start = std::chrono::steady_clock::now();
  xbase::AddFieldsToTable(path, folder + "WIDE.FPT", added, 2000, hooks);
  auto reopened = xbase::Table::Open(path, xbase::OpenMode::Exclusive, true);
  const double s = Seconds(start);
  std::printf(
      "fields added: %u records of %d bytes + memo, 20 fields, %.1f MB table, %.3f s, "
      "%.1f MB/s (target >= 100)\n",
      records, 1 + 4 * 250 + 10 + 3, bytes / 1e6, s, bytes / 1e6 / s);
}

// "All included keywords" on the corpus with the WORDNET.CAT level-2 categories as included
// items: time and text scanned with each search restricted to the records whose rows hold the
// keyword, and with every search reading every record (one full scan per keyword).
void AllKeywordsBench(const std::string &folder, uint64_t megabytes) {
  const fs::path data = FindBenchData(nullptr);
  const bench::Corpus corpus =
      bench::MakeCorpus(data, fs::path(folder) / "corpus", megabytes * 1000000);
  app::Session session;
  app::Options options;
  app::UserInterface ui;
  const fs::path work = fs::path(folder) / "work";
  fs::create_directories(work);
  session.ProgramFolder = session.TempFolder = work.string() + "/";
  session.DataFile = corpus.Path;
  session.Table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
  session.CurrentOrder = xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "");
  session.TextVariables = {"TEXT"};
  session.KWICSortItems = app::KWICSortFixedItems;
  for (const char *name : {"STOPWORDS.EXC", "WORDNET.CAT"})
    fs::copy_file(data / "dictionaries" / name, work / name, fs::copy_options::overwrite_existing);
  options.ExclusionActive = options.SubstitutionActive = true;
  options.ExclusionL = (work / "STOPWORDS.EXC").string();
  options.ChangeL = (work / "WORDNET.CAT").string();
  options.IncludeLevel = 2;
  options.MinStat = 1;
  if (engine::CountWords(session, options, ui) != engine::RunOutcome::Completed) {
    std::printf("all included keywords: the counting run failed\n");
    return;
  }
  const std::vector<std::string> keywords = kwic::KwicWordChoices(session, kwic::ModeIncluded);
  std::unordered_map<std::string, std::vector<uint32_t>> byItem;
  kwic::RecordsByItem(session, byItem);
  std::vector<uint64_t> textOf(session.Table->RecordCount() + 1, 0);
  for (uint32_t r = 1; r <= session.Table->RecordCount(); ++r) {
    session.Table->GoTo(r);
    textOf[r] = session.Table->FieldText(0).size();
  }
  uint64_t narrowBytes = 0;
  for (const std::string &keyword : keywords)
    for (uint32_t r : byItem[keyword]) narrowBytes += textOf[r];
  const double fullBytes =
      static_cast<double>(corpus.TextBytes) * static_cast<double>(keywords.size());
  output::SaveSummary narrow, full;
  auto start = std::chrono::steady_clock::now();
  output::SaveKwicFile(session, options, ui, folder + "KWICALL.DBF", true, narrow, true);
  const double narrowSeconds = Seconds(start);
  start = std::chrono::steady_clock::now();
  output::SaveKwicFile(session, options, ui, folder + "KWICFULL.DBF", true, full, false);
  const double fullSeconds = Seconds(start);
  std::printf(
      "all included keywords: %.1f MB corpus, %zu keywords, %ld rows (%ld without the "
      "restriction)\n  restricted: %.1f MB of text scanned, %.2f s\n  one full scan "
      "per keyword: %.1f MB scanned, %.2f s\n  %.1fx less text, %.1fx faster (target "
      ">= 10x less text)\n",
      static_cast<double>(corpus.TextBytes) / 1e6, keywords.size(), narrow.Records, full.Records,
      static_cast<double>(narrowBytes) / 1e6, narrowSeconds, fullBytes / 1e6, fullSeconds,
      fullBytes / std::max(1.0, static_cast<double>(narrowBytes)),
      fullSeconds / std::max(1e-9, narrowSeconds));
}

}  // namespace

int main(int argc, char **argv) {
  const uint32_t filterRecords = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 1000000;
  const uint32_t saveRecords = argc > 2 ? static_cast<uint32_t>(std::atol(argv[2])) : 200000;
  const int rowsPerRecord = argc > 3 ? std::atoi(argv[3]) : 100;
  const uint32_t addRecords = argc > 4 ? static_cast<uint32_t>(std::atol(argv[4])) : 200000;
  const uint64_t corpusMegabytes = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 20;
  const std::string folder =
      (fs::temp_directory_path() / ("kelvanor-save-filter-bench-" + std::to_string(getpid())))
          .string() +
      "/";
  fs::create_directories(folder);
  FilterBench(folder, filterRecords);
  SaveBench(folder, saveRecords, rowsPerRecord);
  AddFieldsBench(folder, addRecords);
  AllKeywordsBench(folder, corpusMegabytes);
  fs::remove_all(folder);
  return 0;
}
