#include "kwic/kwic_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "app/variable_info.h"
#include "core/text.h"

namespace kelvanor::kwic {

namespace {

constexpr std::size_t KeyLength = 100;
// The after text a key can use: the key is cut to 100 characters anyway.
constexpr std::size_t AfterKeep = KeyLength;

std::string Hex(unsigned long long value, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits, value);
  return buffer;
}

// What a sort index names.
struct SortColumns {
  enum Kind { RecordNumber, KeywordBefore, KeywordAfter, KeywordThenColumn, ColumnThenKeyword };
  Kind What = RecordNumber;
  int Cross = -1;  // crosstab variable, or -1 for "VARIABLE"
};

SortColumns Decode(const KwicList &list, int index) {
  const int m = list.CrossCount();
  const int variable = list.SeveralTextVariables() ? 1 : 0;
  if (index <= 0) return {};
  if (index == 1) return {SortColumns::KeywordBefore};
  if (index == 2) return {SortColumns::KeywordAfter};
  int i = index - 3;
  if (i < m) return {SortColumns::KeywordThenColumn, i};
  i -= m;
  if (i < variable) return {SortColumns::KeywordThenColumn, -1};
  i -= variable;
  if (i < m) return {SortColumns::ColumnThenKeyword, i};
  i -= m;
  if (i < variable) return {SortColumns::ColumnThenKeyword, -1};
  return {};
}

std::string ColumnKey(const KwicList &list, int row, int cross) {
  if (cross < 0) return list.VariableName(row);
  const std::string &cell = list.CrossCell(row, cross);
  if (list.CrossHasLabels[static_cast<std::size_t>(cross)]) return cell;
  return NumericSortKey(cell);
}

}  // namespace

std::string NumericSortKey(std::string_view cell) {
  double x = 0;
  if (!app::ParseNumber(std::string(cell), x) || !std::isfinite(x))
    return "ZZZZZZZZZZ" + std::string(cell);
  constexpr double Offset = 549755813888.0;  // 2^39
  double shifted = std::nearbyint(x) + Offset;
  shifted = std::clamp(shifted, 0.0, 2 * Offset - 1);
  return Hex(static_cast<unsigned long long>(shifted), 10);
}

std::string ReversedContextKey(std::string_view before, const engine::TextScanner &scanner) {
  std::string key;
  std::size_t end = before.size();
  for (int words = 0; words < 16; ++words) {
    while (end > 0 && !scanner.CanStart(before[end - 1])) --end;
    if (end == 0) break;
    std::size_t begin = end;
    while (begin > 0 && scanner.CanContinue(before[begin - 1])) --begin;
    key += ' ';
    key.append(before.substr(begin, end - begin));
    end = begin;
  }
  return key;
}

std::string KwicSortKey(const KwicList &list, int row, int sortIndex) {
  const SortColumns columns = Decode(list, sortIndex);
  switch (columns.What) {
    case SortColumns::RecordNumber:
      return Hex(list.RecordNumber(row), 7) + list.Keyword(row);
    case SortColumns::KeywordBefore:
      return list.Keyword(row) + ReversedContextKey(list.Before(row), list.Scanner);
    case SortColumns::KeywordAfter:
      return list.Keyword(row) + ' ' + list.After(row, AfterKeep);
    case SortColumns::KeywordThenColumn:
      return list.Keyword(row) + ' ' + ColumnKey(list, row, columns.Cross) + ' ' +
             list.After(row, AfterKeep);
    case SortColumns::ColumnThenKeyword:
      return ColumnKey(list, row, columns.Cross) + ' ' + list.Keyword(row) + ' ' +
             list.After(row, AfterKeep);
  }
  return {};
}

namespace {

// Whether keys beginning with 7 upper-case hexadecimal digits order by those digits' values in the
// list comparison whatever follows them.
bool HexDigitsDecide() {
  static const bool decide = [] {
    const std::string digits = "0123456789ABCDEF";
    for (std::size_t k = 0; k + 1 < digits.size(); ++k)
      if (core::CompareTextNoCase(std::string(1, digits[k]) + "Z",
                                  std::string(1, digits[k + 1]) + "0") >= 0)
        return false;
    return true;
  }();
  return decide;
}

}  // namespace

void SortKwicRows(KwicState &state, int sortIndex) {
  state.KwicSortIndex = sortIndex;
  KwicList &list = state.List;
  const int n = list.Count();
  if (n < 2) return;
  const auto keyOf = [&](int row) {
    std::string key = KwicSortKey(list, row, sortIndex);
    if (key.size() > KeyLength) key.resize(KeyLength);
    key += '\t';
    key += std::to_string(row + 1);
    return key;
  };
  const auto sortByKeys = [&](std::vector<int>::iterator begin, std::vector<int>::iterator end) {
    std::vector<std::string> keys(static_cast<std::size_t>(end - begin));
    std::vector<int> slots(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
      keys[k] = keyOf(begin[static_cast<std::ptrdiff_t>(k)]);
      slots[k] = static_cast<int>(k);
    }
    std::sort(slots.begin(), slots.end(), [&](int a, int b) {
      return core::CompareTextNoCase(keys[static_cast<std::size_t>(a)],
                                     keys[static_cast<std::size_t>(b)]) < 0;
    });
    std::vector<int> rows(begin, end);
    for (std::size_t k = 0; k < slots.size(); ++k)
      begin[static_cast<std::ptrdiff_t>(k)] = rows[static_cast<std::size_t>(slots[k])];
  };
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  uint32_t highest = 0;
  for (const KwicText &text : list.Texts) highest = std::max(highest, text.RecordNumber);
  if (Decode(list, sortIndex).What == SortColumns::RecordNumber && highest < 0x10000000u &&
      HexDigitsDecide()) {
    // Keys begin with the record number in 7 digits, which decide between records: the keys
    // (all different) are needed only among the rows of one record.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return list.RecordNumber(a) < list.RecordNumber(b); });
    for (auto run = order.begin(); run != order.end();) {
      const uint32_t record = list.RecordNumber(*run);
      auto end = run;
      while (end != order.end() && list.RecordNumber(*end) == record) ++end;
      if (end - run > 1) sortByKeys(run, end);
      run = end;
    }
  } else {
    sortByKeys(order.begin(), order.end());
  }
  std::vector<KwicRow> sorted;
  sorted.reserve(list.Rows.size());
  for (int i : order) sorted.push_back(list.Rows[static_cast<std::size_t>(i)]);
  list.Rows.swap(sorted);
}

}  // namespace kelvanor::kwic
