#pragma once

// Per-record rows and cases at realistic sizes, made directly in memory as a counting run would
// leave them: `records` records, `items` items with Zipf-like use, 20 distinct items a record with
// 1 or 2 rows each over two text variables, and crosstab variables with 20 and with 5,000 values.
// Shared by the crosstab, crosstab page and row statistics benchmarks.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/session.h"

namespace kelvanor::bench {

struct Data {
  uint64_t Rows = 0;
  double PairWork = 0;  // sum over records of (distinct items)^2
};

// Fills the session as a counting run would leave it: cases, rows in reading order (each record's
// rows in item order), IncludedWords with the items' counts.
// How many records to make: KELVANOR_BENCH_RECORDS, else 1,000,000.
inline uint32_t RecordsWanted() {
  const char *given = std::getenv("KELVANOR_BENCH_RECORDS");
  return given ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10)) : 1000000;
}

// The session's variables for those rows: text variables TEXT and NOTE, crosstab variables V20
// and V5000, and every kind of column to cross with.
inline void SetCrosstabVariables(app::Session &session) {
  session.TextVariables = {"TEXT", "NOTE"};
  session.CrossVariables = {"V20", "V5000"};
  session.CrossWithItems = {"<other words>", "<cases number>", "V20", "V5000", "<variables>"};
  session.VariableInfoList.assign(4, app::VariableInfo{});
}

inline Data MakeRows(app::Session &session, uint32_t records, int items) {
  engine::EngineLists &lists = session.Engine;
  std::mt19937_64 random(12345);
  // Zipf-like: item k drawn with weight 1 / (k + 10).
  std::vector<double> weights(static_cast<std::size_t>(items));
  for (int k = 0; k < items; ++k) weights[std::size_t(k)] = 1.0 / (k + 10.0);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  std::uniform_int_distribution<int> rowsOf(1, 2);
  std::vector<int32_t> frequency(static_cast<std::size_t>(items)),
      occurrence(static_cast<std::size_t>(items));
  std::vector<char> seen(std::size_t(items), 0);
  std::vector<int> inRecord;
  Data data;
  for (int k = 0; k < items; ++k) lists.RecordRows.SetItem(k, "ITEM" + std::to_string(100000 + k));
  for (uint32_t r = 1; r <= records; ++r) {
    const std::string v20 = std::to_string(r % 20 + 1);
    const std::string v5000 = std::to_string((r * 7919u) % 5000u + 1);
    lists.RecordRows.BeginRecord(r, "\t" + v20 + "\t" + v5000, 2);
    inRecord.clear();
    while (inRecord.size() < 20) {
      const int k = pick(random);
      if (!seen[std::size_t(k)]) seen[std::size_t(k)] = 1, inRecord.push_back(k);
    }
    std::sort(inRecord.begin(), inRecord.end());
    int32_t words = 0;
    lists.RecordRows.Append(engine::RecordRowList::MarkerId, 1, 0, 0, 1);
    for (int k : inRecord) {
      seen[std::size_t(k)] = 0;
      const int n = rowsOf(random);
      for (int row = 0; row < n; ++row) {
        lists.RecordRows.Append(k, row + 1, 1, 1 + row, row + 2);
        ++data.Rows;
        frequency[std::size_t(k)] += 1 + row;
        words += 1 + row;
      }
      ++occurrence[std::size_t(k)];
    }
    data.PairWork += double(inRecord.size()) * double(inRecord.size());
    lists.Cases.Add(r, words + 10, {v20, v5000});
  }
  core::TS_StringList &included = lists.Dictionary.IncludedWords;
  for (int k = 0; k < items; ++k) {
    const int i = included.Add(lists.RecordRows.ItemText(k));
    included.SetValue(i, core::FrequencySlot, frequency[std::size_t(k)]);
    included.SetValue(i, core::RecordOccurrenceSlot, occurrence[std::size_t(k)]);
  }
  lists.Totals.AllTotal = lists.Totals.TotalWords = 1;
  lists.Totals.RecordsProcessed = static_cast<int32_t>(records);
  return data;
}

}  // namespace kelvanor::bench
