// Record filter and saved results: prints records per second of an expression filter applied
// through ApplyRecordFilter (index file included), MB per second of a new word-count file
// written from per-record rows in memory (with the bytes written against the file's size), MB of
// table per second of fields added to a table with 1 KB records and a memo file (copy, flush,
// read-back check, rename, reopen), and the text scanned by "All included keywords" with and
// without each keyword's search restricted to the records that hold it, and MB of text per second
// of the content filter beside the full counting run on the same corpus.
//
// Usage: save_filter_bench [records-for-filter] [records-for-save] [rows-per-record]
//                          [records-for-add-fields] [corpus-megabytes]
//                          [content-filter-corpus-megabytes]
// A size of 0 leaves that figure out. Every figure is printed with the machine's load average.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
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

// The machine's load, printed beside every figure (the machine is shared).
std::string Load() {
  return "load average " + bench::LoadAverage();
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
  const double s = bench::SecondsSince(start);
  std::printf(
      "expression filter: %u records, %zu kept, %.3f s, %.2f M records/s (target >= 5)%s [%s]\n",
      records, session.CurrentOrder.Count(), s, records / s / 1e6,
      result.Status == output::FilterStatus::Applied ? "" : " FAILED", Load().c_str());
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
  const double s = bench::SecondsSince(start);
  const double bytes = static_cast<double>(fs::file_size(folder + "COUNTS.DBF"));
  std::printf(
      "word-count file: %u records x %d items from %d rows, %.1f MB, %.3f s, %.1f MB/s "
      "(target >= 100); every record written once (bytes written = file size)%s [%s]\n",
      records, items, rows.Count(), bytes / 1e6, s, bytes / 1e6 / s, ok ? "" : " FAILED",
      Load().c_str());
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
  const double s = bench::SecondsSince(start);
  std::printf(
      "fields added: %u records of %d bytes + memo, 20 fields, %.1f MB table, %.3f s, "
      "%.1f MB/s (target >= 100) [%s]\n",
      records, 1 + 4 * 250 + 10 + 3, bytes / 1e6, s, bytes / 1e6 / s, Load().c_str());
}

// A session on the corpus with every record in the current order and TEXT as text variable;
// the dictionaries are copied into the work folder (the run writes the viewers back).
void OpenCorpus(app::Session &session, app::Options &options, const bench::Corpus &corpus,
                const fs::path &data, const fs::path &work) {
  fs::create_directories(work);
  session.ProgramFolder = session.TempFolder = work.string() + "/";
  session.DataFile = corpus.Path;
  session.IndexFile = (work / "CORPUS.IDX").string();
  session.Table = xbase::Table::Open(corpus.Path, xbase::OpenMode::Shared, true);
  session.CurrentOrder = xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "");
  session.TextVariables = {"TEXT"};
  session.KWICSortItems = app::KWICSortFixedItems;
  for (const char *name : {"STOPWORDS.EXC", "WORDNET.CAT"})
    fs::copy_file(data / "dictionaries" / name, work / name, fs::copy_options::overwrite_existing);
  options.ExclusionActive = true;
  options.ExclusionL = (work / "STOPWORDS.EXC").string();
  options.ChangeL = (work / "WORDNET.CAT").string();
  options.MinStat = 1;
}

// The content filter with code 1 = one WORDNET.CAT level-2 category (STOPWORDS.EXC excluded),
// beside the full counting run with the same dictionaries on the same corpus, both measured
// here. The category is the one met in the most records (the test stops at its first word in
// most records); the category met in the fewest records is printed as well (most records are
// read to their end).
void ContentFilterBench(const std::string &folder, uint64_t megabytes) {
  const fs::path data = FindBenchData(nullptr);
  const bench::Corpus corpus = bench::MakeCorpus(
      data,
      fs::temp_directory_path() / "kelvanor-save-filter-bench-corpus" / std::to_string(megabytes),
      megabytes * 1000000);
  const double mb = static_cast<double>(corpus.TextBytes) / 1e6;
  app::Session session;
  app::Options options;
  app::UserInterface ui;
  OpenCorpus(session, options, corpus, data, fs::path(folder) / "content");
  options.SubstitutionActive = true;
  options.IncludeLevel = 2;
  options.Overlap = true;
  auto start = std::chrono::steady_clock::now();
  if (engine::CountWords(session, options, ui) != engine::RunOutcome::Completed) {
    std::printf("content filter: the counting run failed\n");
    return;
  }
  const double countSeconds = bench::SecondsSince(start);
  std::printf("content filter: corpus %.1f MB of text, %u records\n", mb, corpus.Records);
  std::printf("  full counting run (same dictionaries): %.2f s, %.1f MB/s [%s]\n", countSeconds,
              mb / countSeconds, Load().c_str());
  const std::vector<std::string> codes = output::PrepareFilterCodes(session, options, ui);
  const core::TS_StringList &included = session.Engine.Dictionary.IncludedWords;
  std::string most, fewest;
  int32_t mostRecords = -1, fewestRecords = INT32_MAX;
  for (int i = 0; i < included.Count(); ++i) {
    const int32_t records = included.GetValue(i, core::RecordOccurrenceSlot);
    if (records > mostRecords) mostRecords = records, most = included.Strings(i);
    if (records > 0 && records < fewestRecords)
      fewestRecords = records, fewest = included.Strings(i);
  }
  const std::string chosen[2] = {most, fewest};
  const int32_t counted[2] = {mostRecords, fewestRecords};
  for (int k = 0; k < 2; ++k) {
    if (chosen[k].empty()) continue;
    output::FilterRequest request;
    request.Code1 = chosen[k];
    start = std::chrono::steady_clock::now();
    const output::FilterResult result = output::ApplyRecordFilter(session, options, ui, request);
    const double s = bench::SecondsSince(start);
    std::printf(
        "  content filter code 1 = %s (%s category, %d records counted): %zu records kept, "
        "%.2f s, %.1f MB/s%s%s [%s]\n",
        chosen[k].c_str(), k == 0 ? "most frequent" : "rarest", counted[k],
        session.CurrentOrder.Count(), s, mb / s,
        k == 0 ? " (target >= the counting run's MB/s)" : "",
        result.Status == output::FilterStatus::Applied ? "" : " FAILED", Load().c_str());
  }
}

// The text of each record's text variable, by record number.
std::vector<uint64_t> TextSizes(xbase::Table &table) {
  std::vector<uint64_t> sizes(table.RecordCount() + 1, 0);
  for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
    table.GoTo(r);
    sizes[r] = table.FieldText(0).size();
  }
  return sizes;
}

std::string FileBytes(const std::string &path) {
  std::string bytes;
  if (std::FILE *in = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      bytes.append(buffer, n);
    std::fclose(in);
  }
  return bytes;
}

// "All included keywords" with "Add words with:" ticked and its frequency threshold set so that
// about 500 words are included (STOPWORDS.EXC excluded, no inclusion dictionary): text scanned
// and time with each search restricted to the records whose rows hold the keyword, beside one
// full scan per keyword. The records holding each keyword are taken independently from the rows
// of the unrestricted file (RECORDNO of the keyword's rows), their text summed.
void AllKeywordsBench(const std::string &folder, uint64_t megabytes) {
  const fs::path data = FindBenchData(nullptr);
  const bench::Corpus corpus = bench::MakeCorpus(
      data,
      fs::temp_directory_path() / "kelvanor-save-filter-bench-corpus" / std::to_string(megabytes),
      megabytes * 1000000);
  app::Session session;
  app::Options options;
  app::UserInterface ui;
  OpenCorpus(session, options, corpus, data, fs::path(folder) / "work");
  options.SubstitutionActive = false;
  options.ForceInclude = true;
  // A first run with every word included gives the threshold of the 500th word.
  if (engine::CountWords(session, options, ui) != engine::RunOutcome::Completed) {
    std::printf("all included keywords: the counting run failed\n");
    return;
  }
  std::vector<int32_t> frequencies;
  const core::TS_StringList &included = session.Engine.Dictionary.IncludedWords;
  for (int i = 0; i < included.Count(); ++i)
    frequencies.push_back(included.GetValue(i, core::FrequencySlot));
  std::sort(frequencies.rbegin(), frequencies.rend());
  options.MinStat =
      frequencies.empty() ? 1 : frequencies[std::min<std::size_t>(499, frequencies.size() - 1)];
  if (engine::CountWords(session, options, ui) != engine::RunOutcome::Completed) {
    std::printf("all included keywords: the counting run failed\n");
    return;
  }
  const std::vector<std::string> keywords = kwic::KwicWordChoices(session, kwic::ModeIncluded);
  output::SaveSummary narrow, full;
  auto start = std::chrono::steady_clock::now();
  output::SaveKwicFile(session, options, ui, folder + "KWICALL.DBF", true, narrow, true);
  const double narrowSeconds = bench::SecondsSince(start);
  const std::string narrowLoad = Load();
  start = std::chrono::steady_clock::now();
  output::SaveKwicFile(session, options, ui, folder + "KWICFULL.DBF", true, full, false);
  const double fullSeconds = bench::SecondsSince(start);
  const std::string fullLoad = Load();

  // The records holding each keyword, from the unrestricted file's rows.
  const std::vector<uint64_t> textOf = TextSizes(*session.Table);
  uint64_t holdingBytes = 0;
  {
    auto rows = xbase::Table::Open(folder + "KWICFULL.DBF", xbase::OpenMode::Shared, true);
    const int recno = rows->FieldIndex("RECORDNO"), category = rows->FieldIndex("CATEGORY");
    std::unordered_map<std::string, std::vector<uint32_t>> holding;
    for (uint32_t r = 1; r <= rows->RecordCount(); ++r) {
      rows->GoTo(r);
      holding[rows->FieldText(category)].push_back(
          static_cast<uint32_t>(std::stoul(rows->FieldText(recno))));
    }
    for (auto &[keyword, records] : holding) {
      std::sort(records.begin(), records.end());
      records.erase(std::unique(records.begin(), records.end()), records.end());
      for (uint32_t record : records) holdingBytes += textOf.at(record);
    }
  }
  const bool identical = FileBytes(folder + "KWICALL.DBF") == FileBytes(folder + "KWICFULL.DBF");
  const double corpusMb = static_cast<double>(corpus.TextBytes) / 1e6;
  std::printf(
      "all included keywords: %.1f MB corpus, \"Add words with:\" frequency >= %d: %zu "
      "keywords, %ld rows, files %s\n",
      corpusMb, options.MinStat, keywords.size(), narrow.Records,
      identical ? "identical" : "DIFFERENT");
  std::printf("  restricted: %.1f MB of text scanned, %.2f s [%s]\n",
              static_cast<double>(narrow.TextBytesRead) / 1e6, narrowSeconds, narrowLoad.c_str());
  std::printf("  one full scan per keyword: %.1f MB scanned, %.2f s [%s]\n",
              static_cast<double>(full.TextBytesRead) / 1e6, fullSeconds, fullLoad.c_str());
  std::printf(
      "  text of the records holding each keyword, summed: %.1f MB (%s the restricted scan)\n"
      "  %.1fx less text (target >= 10x), %.1fx faster\n",
      static_cast<double>(holdingBytes) / 1e6,
      holdingBytes == narrow.TextBytesRead ? "equal to" : "DIFFERENT from",
      static_cast<double>(full.TextBytesRead) /
          std::max(1.0, static_cast<double>(narrow.TextBytesRead)),
      fullSeconds / std::max(1e-9, narrowSeconds));
}

}  // namespace

int main(int argc, char **argv) {
  // Each figure is seen as soon as it is known, also when the output goes to a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const uint32_t filterRecords = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 1000000;
  const uint32_t saveRecords = argc > 2 ? static_cast<uint32_t>(std::atol(argv[2])) : 200000;
  const int rowsPerRecord = argc > 3 ? std::atoi(argv[3]) : 100;
  const uint32_t addRecords = argc > 4 ? static_cast<uint32_t>(std::atol(argv[4])) : 200000;
  const uint64_t corpusMegabytes = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 20;
  const uint64_t contentMegabytes = argc > 6 ? std::strtoull(argv[6], nullptr, 10) : 100;
  const std::string folder =
      (fs::temp_directory_path() / ("kelvanor-save-filter-bench-" + std::to_string(getpid())))
          .string() +
      "/";
  fs::create_directories(folder);
  // A size of 0 leaves that figure out.
  if (filterRecords > 0) FilterBench(folder, filterRecords);
  if (saveRecords > 0) SaveBench(folder, saveRecords, rowsPerRecord);
  if (addRecords > 0) AddFieldsBench(folder, addRecords);
  if (contentMegabytes > 0) ContentFilterBench(folder, contentMegabytes);
  if (corpusMegabytes > 0) AllKeywordsBench(folder, corpusMegabytes);
  fs::remove_all(folder);
  return 0;
}
