#include "kwic/kwic_sort.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "app/variable_info.h"
#include "core/text.h"

namespace kelvanor::kwic {

namespace {

constexpr std::size_t KeyLength = 100;
// The after text a key can use: the key is cut to 100 characters anyway.
constexpr std::size_t AfterKeep = KeyLength;

std::string Hex(unsigned long long value, int digits) {
  // Upper-case digits, at least `digits` of them, as printf's "%0*llX" writes them.
  char buffer[32];
  int used = 0;
  do {
    buffer[sizeof buffer - 1 - used++] = "0123456789ABCDEF"[value & 15];
    value >>= 4;
  } while (value != 0);
  while (used < digits && used < static_cast<int>(sizeof buffer))
    buffer[sizeof buffer - 1 - used++] = '0';
  return std::string(buffer + sizeof buffer - used, static_cast<std::size_t>(used));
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

namespace {

// The first level of the case-insensitive comparison as bytes: each character becomes the rank of
// its primary weight among all characters' weights, from 1 up. Two keys so written compare byte by
// byte (a shorter equal start first) exactly as that level compares them; 0 never occurs, so the
// eight bytes a key is sorted by first may be padded with it.
class PrimaryBytes {
 public:
  PrimaryBytes() {
    std::array<unsigned, 256> weights{};
    for (int c = 0; c < 256; ++c)
      weights[static_cast<std::size_t>(c)] = core::PrimaryWeight(static_cast<char>(c));
    std::array<unsigned, 256> sorted = weights;
    std::sort(sorted.begin(), sorted.end());
    const auto last = std::unique(sorted.begin(), sorted.end());
    Usable = last - sorted.begin() < 256;
    for (int c = 0; c < 256; ++c)
      Rank[static_cast<std::size_t>(c)] = static_cast<uint8_t>(
          1 + (std::lower_bound(sorted.begin(), last, weights[static_cast<std::size_t>(c)]) -
               sorted.begin()));
  }
  bool Usable = false;
  std::array<uint8_t, 256> Rank{};
};

const PrimaryBytes &Primary() {
  static const PrimaryBytes primary;
  return primary;
}

// Sorts rows by their keys in the case-insensitive comparison. The keys' first levels are
// written as bytes (PrimaryBytes); rows are sorted by eight of those bytes at a time, kept beside
// each row, past the start all keys share, so that the comparisons read no key text. Keys with
// equal first levels (rare: the row number ends every key) are compared in full.
class KeySorter {
 public:
  template <typename KeyOf>
  void Sort(std::vector<int>::iterator begin, std::vector<int>::iterator end, const KeyOf &keyOf) {
    const std::size_t n = static_cast<std::size_t>(end - begin);
    const PrimaryBytes &primary = Primary();
    Bytes.clear();
    Offsets.assign(1, 0);
    for (std::size_t k = 0; k < n; ++k) {
      keyOf(begin[static_cast<std::ptrdiff_t>(k)], Key);
      for (const char c : Key) Bytes.push_back(primary.Rank[static_cast<unsigned char>(c)]);
      Offsets.push_back(Bytes.size());
    }
    // The start all keys share decides nothing.
    std::size_t shared = Length(0);
    for (std::size_t k = 1; k < n && shared > 0; ++k) {
      const uint8_t *a = Bytes.data() + Offsets[0];
      const uint8_t *b = Bytes.data() + Offsets[k];
      const std::size_t limit = std::min(shared, Length(k));
      std::size_t same = 0;
      while (same < limit && a[same] == b[same]) ++same;
      shared = same;
    }
    Items.resize(n);
    for (std::size_t k = 0; k < n; ++k)
      Items[k] = Item{HeadAt(k, shared), static_cast<uint32_t>(k)};
    SortItems(0, n, shared, [&](uint32_t a, uint32_t b) {
      std::string x, y;
      keyOf(begin[a], x);
      keyOf(begin[b], y);
      const int d = core::CompareTextNoCase(x, y);
      return d != 0 ? d < 0 : a < b;
    });
    Rows.assign(begin, end);
    for (std::size_t k = 0; k < n; ++k) begin[static_cast<std::ptrdiff_t>(k)] = Rows[Items[k].Slot];
  }

 private:
  // Eight bytes of a key's first level from `at`, padded with 0 past its end.
  uint64_t HeadAt(std::size_t slot, std::size_t at) const {
    uint64_t head = 0;
    const std::size_t length = Length(slot);
    const uint8_t *bytes = Bytes.data() + Offsets[slot];
    for (std::size_t i = at; i < at + 8; ++i) head = head << 8 | (i < length ? bytes[i] : 0u);
    return head;
  }
  // Sorts Items[lo, hi), whose keys agree on their first `at` bytes, by the eight bytes from
  // there, then each run that agrees on those too by the next eight. A run whose keys all ended
  // (the last byte read is padding) holds keys with equal first levels: `tie` orders it.
  template <typename Tie>
  void SortItems(std::size_t lo, std::size_t hi, std::size_t at, const Tie &tie) {
    const auto first = Items.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto last = Items.begin() + static_cast<std::ptrdiff_t>(hi);
    std::sort(first, last, [](const Item &a, const Item &b) { return a.Head < b.Head; });
    for (std::size_t run = lo; run < hi;) {
      std::size_t end = run + 1;
      while (end < hi && Items[end].Head == Items[run].Head) ++end;
      if (end - run > 1) {
        if ((Items[run].Head & 0xFF) == 0) {
          std::sort(Items.begin() + static_cast<std::ptrdiff_t>(run),
                    Items.begin() + static_cast<std::ptrdiff_t>(end),
                    [&](const Item &a, const Item &b) { return tie(a.Slot, b.Slot); });
        } else {
          for (std::size_t k = run; k < end; ++k) Items[k].Head = HeadAt(Items[k].Slot, at + 8);
          SortItems(run, end, at + 8, tie);
        }
      }
      run = end;
    }
  }
  std::size_t Length(std::size_t slot) const { return Offsets[slot + 1] - Offsets[slot]; }
  struct Item {
    uint64_t Head;  // eight bytes of the key's first level after the shared start
    uint32_t Slot;
  };
  std::string Key;                   // the key being written
  std::vector<uint8_t> Bytes;        // the keys' first levels, one after another
  std::vector<std::size_t> Offsets;  // where each begins, and the end
  std::vector<Item> Items;
  std::vector<int> Rows;
};

}  // namespace

void SortKwicRows(KwicState &state, int sortIndex) {
  state.KwicSortIndex = sortIndex;
  KwicList &list = state.List;
  const int n = list.Count();
  if (n < 2) return;
  // The key of a row (cut to 100 characters, a TAB, the row number), into `key`.
  const auto keyOf = [&](int row, std::string &key) {
    key = KwicSortKey(list, row, sortIndex);
    if (key.size() > KeyLength) key.resize(KeyLength);
    key += '\t';
    key += std::to_string(row + 1);
  };
  KeySorter sorter;
  const auto sortByKeys = [&](std::vector<int>::iterator begin, std::vector<int>::iterator end,
                              const auto &keyOf) {
    if (Primary().Usable) {
      sorter.Sort(begin, end, keyOf);
      return;
    }
    std::vector<std::string> keys(static_cast<std::size_t>(end - begin));
    std::vector<int> slots(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
      keyOf(begin[static_cast<std::ptrdiff_t>(k)], keys[k]);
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
    // (all different) are needed only among the rows of one record, where those digits are the
    // same and the rest decides: the keyword cut to 93 characters, a TAB, the row number.
    const auto byRecord = [&](int a, int b) { return list.RecordNumber(a) < list.RecordNumber(b); };
    if (!std::is_sorted(order.begin(), order.end(), byRecord))
      std::stable_sort(order.begin(), order.end(), byRecord);
    // Appends the rest of a row's key to `key`.
    const auto appendRestOfKey = [&](int row, std::string &key) {
      const KwicRow &r = list.Row(row);
      const std::string_view keyword =
          r.Phrase != KwicRow::NoPhrase
              ? std::string_view(list.Phrases[r.Phrase])
              : std::string_view(list.TextOf(row).Text).substr(r.Start, r.End - r.Start);
      key.append(keyword.substr(0, KeyLength - 7));
      key += '\t';
      char digits[16];
      const auto [end, error] = std::to_chars(digits, digits + sizeof digits, row + 1);
      key.append(digits, end);
    };
    const auto restOfKey = [&](int row, std::string &key) {
      key.clear();
      appendRestOfKey(row, key);
    };
    // A few rows (most records hold one or two) are sorted in place by the comparison itself.
    std::string keys;
    std::vector<std::size_t> starts;
    std::vector<int> rows;
    std::vector<std::size_t> slots;
    const auto sortFew = [&](std::vector<int>::iterator begin, std::vector<int>::iterator end) {
      keys.clear();
      starts.assign(1, 0);
      rows.assign(begin, end);
      for (const int row : rows) {
        appendRestOfKey(row, keys);
        starts.push_back(keys.size());
      }
      const auto keyAt = [&](std::size_t k) {
        return std::string_view(keys).substr(starts[k], starts[k + 1] - starts[k]);
      };
      slots.resize(rows.size());
      std::iota(slots.begin(), slots.end(), std::size_t{0});
      for (std::size_t k = 1; k < slots.size(); ++k) {
        const std::size_t slot = slots[k];
        std::size_t at = k;
        for (; at > 0 && core::CompareTextNoCase(keyAt(slot), keyAt(slots[at - 1])) < 0; --at)
          slots[at] = slots[at - 1];
        slots[at] = slot;
      }
      for (std::size_t k = 0; k < slots.size(); ++k)
        begin[static_cast<std::ptrdiff_t>(k)] = rows[slots[k]];
    };
    for (auto run = order.begin(); run != order.end();) {
      const uint32_t record = list.RecordNumber(*run);
      auto end = run;
      while (end != order.end() && list.RecordNumber(*end) == record) ++end;
      if (end - run > 16)
        sortByKeys(run, end, restOfKey);
      else if (end - run > 1)
        sortFew(run, end);
      run = end;
    }
  } else {
    sortByKeys(order.begin(), order.end(), keyOf);
  }
  std::vector<KwicRow> sorted;
  sorted.reserve(list.Rows.size());
  for (int i : order) sorted.push_back(list.Rows[static_cast<std::size_t>(i)]);
  list.Rows.swap(sorted);
}

}  // namespace kelvanor::kwic
