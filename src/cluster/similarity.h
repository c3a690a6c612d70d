#pragma once

// The similarity stage: which included items take part, how often each pair of them occurs in
// the same co-occurrence unit, the five coefficients, and the text of "CROSS.DAT" and
// "DATA.MAP". No Qt, no windows: the run in cluster_run.h drives these steps.
//
// Units. Every per-record row carries the unit number the counting run recorded (1 for "By
// record"; the paragraph, sentence or section counter; the word position for "Window of n
// words"). Two entries of a record co-occur when their unit numbers differ by at most w (w = n - 1
// for the word window, 0 otherwise). An entry is one (item, unit) of a record: rows of the same
// item and unit (several text variables) are merged, their frequencies summed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cluster/cluster_state.h"
#include "core/string_list.h"

namespace kelvanor::engine {
class RecordRowList;
}
namespace kelvanor::xbase {
class Table;
}

namespace kelvanor::cluster {

// The items that take part, in item order: every entry of `includedWords` whose value (its
// Frequency for the cosine index, its RecordOccurrence otherwise) is above 0, ordered by its text
// read backwards (last character first) in the list comparison.
std::vector<std::string> BuildItemList(const core::TS_StringList &includedWords,
                                       SimilarityCoefficient code);

// One entry of a record: item index (1-based), unit number and frequency.
struct UnitEntry {
  int32_t Item;
  int32_t Unit;
  int32_t Frequency;
};

// The pair counts of n items. Counts[i,j] is the number of co-occurring entry pairs of i and j
// (ordered pairs, so the matrix is symmetric; under every unit but the word window this is the
// number of units holding both, and Counts[i,i] the number of units holding i). For the cosine
// index Products[i,j] sums f_p * f_q over the same pairs and Norm2[i] sums f^2 over i's entries.
class PairCounter {
 public:
  PairCounter(int n, SimilarityCoefficient code, int window);

  int Size() const { return N; }
  // Counts the entries of one record (any order; merged and sorted here, so the vector is
  // changed). Pairs are found by unit order: each entry meets only the entries at most w units
  // after it.
  void AddRecord(std::vector<UnitEntry> &entries);
  // Mirrors the upper triangle onto the lower one; call once after the last record.
  void Finish();

  uint32_t Count(int i, int j) const { return Counts[Index(i, j)]; }
  double Product(int i, int j) const { return Products[Index(i, j)]; }
  double NormSquared(int i) const { return Norm2[std::size_t(i - 1)]; }

  // The dense values, row-major, 0-based (i - 1) * n + (j - 1). Products are empty unless the
  // index is the cosine one; TakeProducts hands them over (the coefficients may reuse them).
  const std::vector<uint32_t> &CountData() const { return Counts; }
  std::vector<double> TakeProducts() { return std::move(Products); }

 private:
  std::size_t Index(int i, int j) const {
    return std::size_t(i - 1) * std::size_t(N) + std::size_t(j - 1);
  }

  int N;
  bool Cosine;
  int32_t Window;
  std::vector<uint32_t> Counts;
  std::vector<double> Products;
  std::vector<double> Norm2;
};

// Reports the row pass: called every 50 rows with the rows done and the total; returns false to
// stop the pass.
using RowProgress = std::function<bool(std::size_t done, std::size_t total)>;

// The row pass over the per-record rows in memory. Rows are grouped by their own record number,
// whatever order the list is in (the list itself is not reordered); marker rows and rows of
// items outside `items` add nothing. Returns false when stopped.
bool CountPairs(const engine::RecordRowList &rows, const std::vector<std::string> &items,
                PairCounter &counter, const RowProgress &progress);

// The same over the rows of the work table "WORDREC.DBF" (RECORDNO, WORDS, FREQ, ..., WORDNO).
bool CountPairs(xbase::Table &workTable, const std::vector<std::string> &items,
                PairCounter &counter, const RowProgress &progress);

// The first item (1-based) that occurs in no unit, or 0.
int FirstItemWithoutRows(const PairCounter &counter);

// The coefficients as a dense n x n row-major matrix of doubles: off the diagonal the coefficient
// of the pair, on it the item's own count. For the occurrence indexes, with a the pair count
// capped by both items' own counts (a pair cannot co-occur more often than either item occurs),
// b = count(i) - a and c = count(j) - a: Jaccard a/(a+b+c), Sorensen 2a/(2a+b+c), Ochiai
// a/sqrt((a+b)(a+c)), inclusion a/min(a+b, a+c). The cosine index is the distance between the
// items' length-normalised frequency vectors, sqrt(2 - 2 cos): 0 for identical profiles, sqrt(2)
// for items that never meet. Every item must occur (FirstItemWithoutRows() == 0).
std::vector<double> Coefficients(PairCounter &counter, SimilarityCoefficient code);

// "CROSS.DAT": n, the item texts, then for i, j = 1..n the count (rounded on the diagonal), a TAB
// and the coefficient ("1" on the diagonal). Lines end with CR LF.
std::string CrossFileText(const std::vector<std::string> &items, const PairCounter &counter,
                          const std::vector<double> &coefficients);
// "DATA.MAP": n, the item texts, then for i < j the dissimilarity of the pair: 1 minus the
// coefficient for the similarity indexes, the distance itself for the cosine index.
std::string MapFileText(const std::vector<std::string> &items,
                        const std::vector<double> &coefficients, SimilarityCoefficient code);

// Appends the general number text (core::FormatGeneral) of x, quickly for the common range.
void AppendGeneral(std::string &out, double x);

}  // namespace kelvanor::cluster
