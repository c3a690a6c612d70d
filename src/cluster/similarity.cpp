/*
 * Turns the included items and their per-record rows into the files of the concept map:
 * BuildItemList picks and orders the items, CountPairs groups the rows (in memory or from the work
 * table) by record and feeds each record to PairCounter::AddRecord, then calls Finish to mirror
 * the counts. Coefficients turns the finished counts into a dense matrix, and CrossFileText and
 * MapFileText write it out. FirstItemWithoutRows should be checked before Coefficients, which
 * divides by the items' own counts and norms. For the cosine index Coefficients takes the
 * counter's products over, so they cannot be read from the counter afterwards.
 */
#include "cluster/similarity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "core/numbers.h"
#include "engine/record_rows.h"
#include "xbase/table.h"

namespace kelvanor::cluster {

std::vector<std::string> BuildItemList(const core::TS_StringList &includedWords,
                                       SimilarityCoefficient code) {
  // Slot 1 holds the frequency and slot 2 the record occurrence; an item whose chosen value is 0
  // or below is left out.
  const int slot = code == SimilarityCoefficient::CosineFrequency ? 1 : 2;
  // Duplicates are accepted, so a text listed twice in includedWords takes part twice.
  core::TS_StringList items(false, core::Duplicates::Accept);
  for (int i = 0; i < includedWords.Count(); ++i) {
    if (includedWords.GetValue(i, slot) <= 0) continue;
    const int added = items.Add(includedWords.Strings(i));
    items.SetValue(added, 2, 1);
  }
  // Every item has the same value here, so this orders them by their texts read backwards.
  items.SortByValueOfReversed(2, false);
  return items.ToVector();
}

// A negative window is clamped to 0, which pairs only entries of the same unit.
PairCounter::PairCounter(int n, SimilarityCoefficient code, int window)
    : N(n), Cosine(code == SimilarityCoefficient::CosineFrequency), Window(std::max(window, 0)) {
  Counts.assign(std::size_t(n) * std::size_t(n), 0);
  Norm2.assign(std::size_t(n), 0.0);
  if (Cosine) Products.assign(std::size_t(n) * std::size_t(n), 0.0);
}

void PairCounter::AddRecord(std::vector<UnitEntry> &entries) {
  if (entries.empty()) return;
  // Sorting by unit and then item puts equal (unit, item) entries next to each other for the
  // merge, and lets the pair loop stop at the first entry beyond the window.
  std::sort(entries.begin(), entries.end(), [](const UnitEntry &a, const UnitEntry &b) {
    return a.Unit != b.Unit ? a.Unit < b.Unit : a.Item < b.Item;
  });
  // One entry per (item, unit): the rows of several text variables merge.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (kept > 0 && entries[kept - 1].Unit == entries[i].Unit &&
        entries[kept - 1].Item == entries[i].Item)
      entries[kept - 1].Frequency += entries[i].Frequency;
    else
      entries[kept++] = entries[i];
  }
  entries.resize(kept);

  const std::size_t n = std::size_t(N);
  uint32_t *counts = Counts.data();
  for (std::size_t p = 0; p < kept; ++p) {
    const std::size_t r = std::size_t(entries[p].Item - 1);
    const int64_t unit = entries[p].Unit;
    // Each entry counts itself once on the diagonal. Example with window 1: item 3 in units 1 and
    // 2 gives 1 + 1 for the entries plus 2 for their pair, so Counts[3,3] = 4. With window 0 the
    // merge leaves no self-pairs, so the diagonal is the number of units holding the item.
    counts[r * n + r] += 1;
    if (Cosine) {
      const double f = entries[p].Frequency;
      Norm2[r] += f * f;
      Products[r * n + r] += f * f;
    } else {
      // For the occurrence indexes Norm2 is only the number of entries, which FirstItemWithoutRows
      // tests against 0.
      Norm2[r] += 1;
    }
    // The difference is taken in 64 bits so large unit numbers cannot overflow; because entries
    // are sorted by unit, the first entry past the window ends the inner loop.
    for (std::size_t q = p + 1; q < kept && int64_t(entries[q].Unit) - unit <= Window; ++q) {
      const std::size_t c = std::size_t(entries[q].Item - 1);
      // Both orders of the pair count: twice on the diagonal, once in the upper triangle.
      const std::size_t lo = std::min(r, c), hi = std::max(r, c);
      // Only the upper triangle is written here, and a same-item pair adds 2 since (p, q) and (q,
      // p) fall into the same diagonal cell.
      const uint32_t add = r == c ? 2 : 1;
      counts[lo * n + hi] += add;
      if (Cosine)
        Products[lo * n + hi] += add * double(entries[p].Frequency) * entries[q].Frequency;
    }
  }
}

void PairCounter::Finish() {
  const std::size_t n = std::size_t(N);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      // Run once after the last record; records added after this would leave the lower triangle
      // stale.
      Counts[j * n + i] = Counts[i * n + j];
      if (Cosine) Products[j * n + i] = Products[i * n + j];
    }
}

int FirstItemWithoutRows(const PairCounter &counter) {
  for (int i = 1; i <= counter.Size(); ++i)
    if (counter.Count(i, i) == 0 || counter.NormSquared(i) == 0) return i;
  return 0;
}

namespace {

std::unordered_map<std::string, int32_t> IndexOfItems(const std::vector<std::string> &items) {
  std::unordered_map<std::string, int32_t> index;
  index.reserve(items.size() * 2);
  for (std::size_t i = 0; i < items.size(); ++i)
    index.emplace(items[i], static_cast<int32_t>(i + 1));
  return index;
}

// The order in which to visit the rows so that each record's rows come together: the list's
// own order when every record already forms one run of rows, else the rows stably sorted by
// record number (through a permutation; the list stays as it is).
std::vector<uint32_t> RecordOrder(const engine::RecordRowList &rows) {
  const std::size_t total = std::size_t(rows.Count());
  uint32_t maxRecord = 0;
  std::vector<bool> seen;
  bool grouped = true;
  for (std::size_t i = 0; i < total; ++i) {
    const uint32_t record = rows.RecordNumber(int(i));
    maxRecord = std::max(maxRecord, record);
    // Consecutive rows of the same record are one run and need no check; once a record reappears
    // after another, only maxRecord is still tracked.
    if (!grouped || (i > 0 && record == rows.RecordNumber(int(i - 1)))) continue;
    if (record >= seen.size()) seen.resize(std::size_t(record) * 2 + 1, false);
    if (seen[record]) grouped = false;
    seen[record] = true;
  }
  // An empty order tells CountPairs to visit the rows in list order; this also covers an empty
  // list.
  if (grouped) return {};
  // A counting sort by record number, stable within a record. Example: records 2, 1, 2 give prefix
  // starts [0, 0, 1, 3] and the order 1, 0, 2.
  std::vector<uint32_t> start(std::size_t(maxRecord) + 2, 0);
  for (std::size_t i = 0; i < total; ++i) ++start[rows.RecordNumber(int(i)) + 1];
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  std::vector<uint32_t> order(total);
  for (std::size_t i = 0; i < total; ++i)
    order[start[rows.RecordNumber(int(i))]++] = static_cast<uint32_t>(i);
  return order;
}

}  // namespace

bool CountPairs(const engine::RecordRowList &rows, const std::vector<std::string> &items,
                PairCounter &counter, const RowProgress &progress) {
  const auto index = IndexOfItems(items);
  // Item ids of the rows mapped to item indexes once: -2 unknown yet, 0 not an item.
  std::vector<int32_t> itemOfId;
  auto itemOf = [&](int row) {
    const int32_t id = rows.ItemId(row);
    // A negative id marks a row that is not an item, such as a marker row.
    if (id < 0) return 0;
    if (std::size_t(id) >= itemOfId.size()) itemOfId.resize(std::size_t(id) + 1, -2);
    int32_t &known = itemOfId[std::size_t(id)];
    if (known == -2) {
      // The text lookup runs only once per id; later rows with that id read the cached result.
      const auto found = index.find(std::string(rows.Item(row)));
      known = found == index.end() ? 0 : found->second;
    }
    return known;
  };

  const std::size_t total = std::size_t(rows.Count());
  const std::vector<uint32_t> order = RecordOrder(rows);
  std::vector<UnitEntry> entries;
  uint32_t current = 0;
  for (std::size_t k = 0; k < total; ++k) {
    const int row = order.empty() ? int(k) : int(order[k]);
    const uint32_t record = rows.RecordNumber(row);
    // At k == 0 the entry list is still empty, and AddRecord returns at once on an empty list.
    if (k == 0 || record != current) {
      counter.AddRecord(entries);
      entries.clear();
      current = record;
    }
    if (const int32_t item = itemOf(row); item > 0)
      entries.push_back({item, rows.Unit(row), rows.GetValue(row, 1)});
    // When progress returns false, the counter is left partly filled and Finish is not called.
    if ((k + 1) % 50 == 0 && progress && !progress(k + 1, total)) return false;
  }
  counter.AddRecord(entries);
  counter.Finish();
  return true;
}

bool CountPairs(xbase::Table &workTable, const std::vector<std::string> &items,
                PairCounter &counter, const RowProgress &progress) {
  const auto index = IndexOfItems(items);
  // WORDNO is the table's last field.
  const int wordNoField = static_cast<int>(workTable.Fields().size()) - 1;
  const std::size_t total = workTable.RecordCount();
  struct DiskRow {
    uint32_t Record;
    UnitEntry Entry;
  };
  // Only the rows of items are kept; the table was written record by record, but a record
  // found again later still joins its first rows.
  std::vector<DiskRow> kept;
  std::unordered_map<std::string, int32_t> seenTexts;
  for (std::size_t k = 0; k < total; ++k) {
    workTable.GoTo(static_cast<uint32_t>(k + 1));
    std::string text = workTable.FieldText(1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const auto found = index.find(text);
    if (found != index.end()) {
      const auto record = static_cast<uint32_t>(workTable.FieldNumber(0));
      kept.push_back({record,
                      {found->second, static_cast<int32_t>(workTable.FieldNumber(wordNoField)),
                       static_cast<int32_t>(workTable.FieldNumber(2))}});
    }
    if ((k + 1) % 50 == 0 && progress && !progress(k + 1, total)) return false;
  }
  // The stable sort keeps each record's rows in table order while bringing a record's scattered
  // rows together.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const DiskRow &a, const DiskRow &b) { return a.Record < b.Record; });
  std::vector<UnitEntry> entries;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k > 0 && kept[k].Record != kept[k - 1].Record) {
      counter.AddRecord(entries);
      entries.clear();
    }
    entries.push_back(kept[k].Entry);
  }
  counter.AddRecord(entries);
  counter.Finish();
  return true;
}

std::vector<double> Coefficients(PairCounter &counter, SimilarityCoefficient code) {
  const int n = counter.Size();
  const std::size_t un = std::size_t(n);
  std::vector<double> values;
  std::vector<double> norms;
  if (code == SimilarityCoefficient::CosineFrequency) {
    // For the cosine index the products buffer is reused as the result; its diagonal is
    // overwritten with the own counts below.
    values = counter.TakeProducts();
    norms.resize(un);
    for (int i = 1; i <= n; ++i) norms[std::size_t(i - 1)] = std::sqrt(counter.NormSquared(i));
  } else {
    values.assign(un * un, 0.0);
  }
  for (int i = 1; i <= n; ++i) {
    const std::size_t ri = std::size_t(i - 1);
    values[ri * un + ri] = counter.Count(i, i);
    for (int j = i + 1; j <= n; ++j) {
      const std::size_t rj = std::size_t(j - 1);
      double value = 0;
      if (code == SimilarityCoefficient::CosineFrequency) {
        // Clamping keeps rounding from pushing the cosine past ±1, which would make the square
        // root's argument negative; identical profiles give cosine 1 and distance 0.
        const double cosine = std::clamp(values[ri * un + rj] / (norms[ri] * norms[rj]), -1.0, 1.0);
        value = std::sqrt(2.0 - 2.0 * cosine);
      } else {
        const double own1 = counter.Count(i, i), own2 = counter.Count(j, j);
        // Under a word window the pair count can exceed an own count. Example: own counts 3 and 5
        // with pair count 4 give a = 3, b = 0, c = 2, so Jaccard is 3/5.
        const double a = std::min({double(counter.Count(i, j)), own1, own2});
        const double b = own1 - a, c = own2 - a;
        switch (code) {
          case SimilarityCoefficient::Jaccard:
            value = a / (a + b + c);
            break;
          case SimilarityCoefficient::Sorensen:
            value = 2 * a / (2 * a + b + c);
            break;
          case SimilarityCoefficient::Ochiai:
            value = a / std::sqrt((a + b) * (a + c));
            break;
          default:
            // Every code not matched above, the inclusion index, lands here.
            value = a / std::min(a + b, a + c);
            break;
        }
      }
      values[ri * un + rj] = value;
      values[rj * un + ri] = value;
    }
  }
  return values;
}

void AppendGeneral(std::string &out, double x) {
  const double magnitude = std::fabs(x);
  if (x == 0) {
    out += '0';
  } else if (magnitude >= 1e-4 && magnitude < 1e15) {
    // In this range the shortest form of 15 significant digits is the fixed notation, as
    // FormatGeneral writes it.
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 15);
    out.append(buffer, result.ptr);
  } else {
    out += core::FormatGeneral(x);
  }
}

namespace {

void AppendHeader(std::string &out, const std::vector<std::string> &items) {
  out += std::to_string(items.size());
  out += "\r\n";
  for (const std::string &item : items) {
    out += item;
    out += "\r\n";
  }
}

void AppendCount(std::string &out, uint32_t count) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, count);
  out.append(buffer, result.ptr);
}

}  // namespace

std::string CrossFileText(const std::vector<std::string> &items, const PairCounter &counter,
                          const std::vector<double> &coefficients) {
  const int n = counter.Size();
  std::string out;
  // The reserve is an estimate of about 16 characters per matrix line; the string still grows if
  // it is exceeded.
  out.reserve(std::size_t(n) * std::size_t(n) * 16 + items.size() * 16 + 16);
  AppendHeader(out, items);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      AppendCount(out, counter.Count(i, j));
      out += '\t';
      // The count is written on every line, while the diagonal's coefficient is always the text
      // "1".
      if (i == j)
        out += '1';
      else
        AppendGeneral(out, coefficients[std::size_t(i - 1) * std::size_t(n) + std::size_t(j - 1)]);
      out += "\r\n";
    }
  return out;
}

std::string MapFileText(const std::vector<std::string> &items,
                        const std::vector<double> &coefficients, SimilarityCoefficient code) {
  const std::size_t n = items.size();
  std::string out;
  out.reserve(n * n * 10 + n * 16 + 16);
  AppendHeader(out, items);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const double value = coefficients[i * n + j];
      // Only pairs i < j are written, n(n - 1)/2 lines in row order; the similarity indexes are
      // turned into dissimilarities by 1 minus the value.
      AppendGeneral(out, IsDistance(code) ? value : 1.0 - value);
      out += "\r\n";
    }
  return out;
}

}  // namespace kelvanor::cluster
