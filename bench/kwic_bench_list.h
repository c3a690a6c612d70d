#pragma once

// The keyword-in-context list the report and print benchmarks share: texts of 4,000 characters
// of words with line breaks, five crosstab variables, rows spread evenly over each text.

#include <cstdint>
#include <random>
#include <string>

#include "kwic/kwic_list.h"

namespace kelvanor::bench {

// Texts of 4,000 characters of words, each holding many occurrences; every row reads 2,000
// characters on either side at most.
inline kelvanor::kwic::KwicList MakeKwicBenchList(int rows) {
  using namespace kelvanor::kwic;
  KwicList list;
  list.CrossNames = {"AGE", "SEX", "REGION", "GROUP", "YEAR"};
  list.CrossHasLabels = {false, true, true, true, false};
  list.TextVariableNames = {"TEXT"};
  list.Settings.Delimiter = DelimiterNone;
  std::mt19937 random(7);
  const char *words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  const int rowsPerText = 200;
  const int textCount = (rows + rowsPerText - 1) / rowsPerText;
  for (int t = 0; t < textCount; ++t) {
    KwicText text;
    while (text.Text.size() < 4000) {
      text.Text += words[random() % 8];
      text.Text += random() % 13 == 0 ? "\r\n" : " ";
    }
    text.RecordNumber = static_cast<uint32_t>(t * 3 + 1);
    text.Cross = static_cast<uint32_t>(list.CrossCells.size());
    for (const char *cell : {"34", "Female", "North-west", "Control group", "2026"})
      list.CrossCells.emplace_back(cell);
    list.Texts.push_back(std::move(text));
  }
  for (int r = 0; r < rows; ++r) {
    const uint32_t t = static_cast<uint32_t>(r / rowsPerText);
    const std::string &text = list.Texts[t].Text;
    // A word start near an even spread over the text.
    std::size_t start = 1000 + (static_cast<std::size_t>(r % rowsPerText) * 10);
    while (start < text.size() && text[start - 1] != ' ') ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\r') ++end;
    KwicRow row;
    row.Text = t;
    row.Start = static_cast<uint32_t>(start);
    row.End = static_cast<uint32_t>(end);
    row.Phrase = KwicRow::NoPhrase;
    row.SearchOrder = static_cast<uint32_t>(r + 1);
    list.Rows.push_back(row);
  }
  return list;
}

}  // namespace kelvanor::bench
