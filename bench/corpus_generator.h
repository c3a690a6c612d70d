#pragma once

// Builds the benchmark corpus: the memo texts of the fixture corpora (fortunes and Austen, records
// not deleted) replicated in turn into a FoxPro table "CORPUS.DBF" (TEXT memo, SOURCE N(1): 1
// fortunes, 2 Austen) until the memo text reaches the wanted size. An existing corpus of the
// same size is reused.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace kelvanor::bench
