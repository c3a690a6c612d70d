#pragma once

// Builds the benchmark corpus: the memo texts of the fixture corpora (fortunes and Austen, records
// not deleted) replicated in turn into a FoxPro table "CORPUS.DBF" (TEXT memo, SOURCE N(1): 1
// fortunes, 2 Austen) until the memo text reaches the wanted size. An existing corpus of the
// same size is reused. OpenTable and OpenCorpus set a session on a table as the benchmarks use
// it; CorpusCountOptions are the counting options the corpus benchmarks share, and TopItems
// chooses items from the run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::bench {

struct Corpus {
  std::string Path;        // the table
  uint64_t TextBytes = 0;  // bytes of memo text in it
  uint32_t Records = 0;
};

inline std::vector<std::string> MemoTexts(const std::filesystem::path &table) {
  std::vector<std::string> texts;
  auto source = xbase::Table::Open(table.string(), xbase::OpenMode::Shared, true);
  const int field = source->FieldIndex("TEXT");
  for (uint32_t r = 1; r <= source->RecordCount(); ++r) {
    source->GoTo(r);
    if (!source->IsDeleted()) texts.push_back(source->FieldText(field));
  }
  return texts;
}

inline Corpus MakeCorpus(const std::filesystem::path &testData, const std::filesystem::path &folder,
                         uint64_t wantedBytes) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  Corpus corpus;
  corpus.Path = (folder / "CORPUS.DBF").string();
  const fs::path stamp = folder / "CORPUS.SIZE";
  if (fs::exists(corpus.Path) && fs::exists(stamp)) {
    std::FILE *in = std::fopen(stamp.c_str(), "r");
    unsigned long long wanted = 0, bytes = 0;
    unsigned records = 0;
    const int read = in ? std::fscanf(in, "%llu %llu %u", &wanted, &bytes, &records) : 0;
    if (in) std::fclose(in);
    if (read == 3 && wanted == wantedBytes) {
      corpus.TextBytes = bytes;
      corpus.Records = records;
      return corpus;
    }
  }
  const std::vector<std::vector<std::string>> sources = {
      MemoTexts(testData / "fortunes/FORTUNE.DBF"), MemoTexts(testData / "austen/AUSTEN.DBF")};
  auto table = xbase::Table::Create(
      corpus.Path,
      {{"TEXT", xbase::FieldType::Memo, 10, 0}, {"SOURCE", xbase::FieldType::Numeric, 1, 0}},
      xbase::TableVersion::FoxPro2);
  std::size_t next[2] = {0, 0};
  for (int turn = 0; corpus.TextBytes < wantedBytes; turn = 1 - turn) {
    // Alternate blocks of 100 records from each corpus, so both kinds of text run through.
    for (int k = 0; k < 100 && corpus.TextBytes < wantedBytes; ++k) {
      const std::vector<std::string> &texts = sources[std::size_t(turn)];
      const std::string &text = texts[next[turn]++ % texts.size()];
      table->Append();
      table->SetMemo(0, text);
      table->SetFieldNumber(1, turn + 1);
      table->Post();
      corpus.TextBytes += text.size();
      ++corpus.Records;
    }
  }
  table->Close();
  std::FILE *out = std::fopen(stamp.c_str(), "w");
  if (out) {
    std::fprintf(out, "%llu %llu %u\n", static_cast<unsigned long long>(wantedBytes),
                 static_cast<unsigned long long>(corpus.TextBytes), corpus.Records);
    std::fclose(out);
  }
  return corpus;
}

// The session on the table at `path` (the one it had closed first), every record in record
// order, TEXT the text variable.
inline void OpenTable(app::Session &session, const std::string &path, xbase::OpenMode mode,
                      bool readOnly) {
  session.Table.reset();
  session.DataFile = path;
  session.Table = xbase::Table::Open(path, mode, readOnly);
  session.CurrentOrder = xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "");
  session.TextVariables = {"TEXT"};
}

// The session on the corpus, read-only and shared; the program's and temporary files in `work`.
inline void OpenCorpus(app::Session &session, const Corpus &corpus,
                       const std::filesystem::path &work) {
  session.ProgramFolder = work.string() + "/";
  session.TempFolder = session.ProgramFolder;
  OpenTable(session, corpus.Path, xbase::OpenMode::Shared, true);
}

// STOPWORDS.EXC excluded and WORDNET.CAT's substitutions at level 2 (both copied from the test
// data into `work`), overlapping, every counted word with a frequency of 1 or more an item.
inline app::Options CorpusCountOptions(const std::filesystem::path &data,
                                       const std::filesystem::path &work) {
  namespace fs = std::filesystem;
  for (const char *name : {"STOPWORDS.EXC", "WORDNET.CAT"})
    fs::copy_file(data / "dictionaries" / name, work / name, fs::copy_options::overwrite_existing);
  app::Options options;
  options.ExclusionActive = true;
  options.ExclusionL = (work / "STOPWORDS.EXC").string();
  options.SubstitutionActive = true;
  options.ChangeL = (work / "WORDNET.CAT").string();
  options.IncludeLevel = 2;
  options.Overlap = true;
  options.MinStat = 1;
  options.ForceInclude = true;
  return options;
}

// The `count` included items found in most records (the threshold that leaves that many), after
// a counting run.
inline std::vector<std::string> TopItems(const app::Session &session, std::size_t count) {
  const core::TS_StringList &included = session.Engine.Dictionary.IncludedWords;
  std::vector<std::pair<int, std::string>> ranked;
  for (int i = 0; i < included.Count(); ++i)
    ranked.emplace_back(-included.GetValue(i, 2), included.Strings(i));
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> items;
  for (std::size_t i = 0; i < ranked.size() && i < count; ++i) items.push_back(ranked[i].second);
  return items;
}

}  // namespace kelvanor::bench
