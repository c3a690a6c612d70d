#include "engine/word_tally.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "core/text.h"

namespace kelvanor::engine {

CountOverflow::CountOverflow(std::string_view item)
    : std::overflow_error("The frequency of \"" + std::string(item) +
                          "\" exceeds the largest count (2147483647); counting stopped.") {}

void WordTally::Clear(int baseCount) {
  // A record's tally is cleared for every record: a table grown by one long record is dropped
  // rather than wiped bucket by bucket ever after.
  if (Index.bucket_count() > 4096)
    Index = {};
  else
    Index.clear();
  Texts.clear();
  Counts.clear();
  FromList.clear();
  BaseCount = baseCount;
  Added = 0;
}

void WordTally::Seed(const core::TS_StringList &list) {
  Clear(list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    Texts.push_back(list.Strings(i));
    const core::WordCounts *counts = list.Counts(i);
    Counts.push_back(counts ? *counts : core::WordCounts{});
    FromList.push_back(1);
    Index.emplace(Texts.back(), i);
  }
}

int WordTally::Find(std::string_view text) const {
  const auto it = Index.find(text);
  return it == Index.end() ? -1 : it->second;
}

int WordTally::AddCount(std::string_view text, int32_t recordNumber, int32_t amount) {
  const auto it = Index.find(text);
  if (it != Index.end()) {
    core::WordCounts &counts = Counts[static_cast<std::size_t>(it->second)];
    counts.Frequency = AddFrequency(counts.Frequency, amount, text);
    if (recordNumber != counts.LastRecord || recordNumber == 0) ++counts.RecordOccurrence;
    counts.LastRecord = recordNumber;
    return it->second;
  }
  core::WordCounts counts;
  counts.Frequency = amount;
  counts.RecordOccurrence = 1;
  counts.LastRecord = recordNumber;
  counts.InsertionOrder = BaseCount + ++Added;
  const int at = Count();
  Texts.emplace_back(text);
  Counts.push_back(counts);
  FromList.push_back(0);
  Index.emplace(Texts.back(), at);
  return at;
}

namespace {

// The primary weights (plus one) of a text's first characters, highest first, 0 past its end.
// The comparison of texts weighs the first differing primary weight, then the shorter text
// first: so where two labels differ, they order the texts as the comparison does, and only
// equal labels leave it to the texts themselves.
struct PrimaryLabels {
  unsigned Bits = 8;
  unsigned Chars = 8;
  PrimaryLabels() {
    unsigned top = 0;
    for (int c = 0; c < 256; ++c) top = std::max(top, core::PrimaryWeight(static_cast<char>(c)));
    Bits = static_cast<unsigned>(std::bit_width(top + 1));
    Chars = 64 / Bits;
  }
  uint64_t Of(std::string_view text) const {
    uint64_t label = 0;
    const std::size_t n = std::min<std::size_t>(text.size(), Chars);
    for (std::size_t i = 0; i < n; ++i)
      label |= uint64_t(core::PrimaryWeight(text[i]) + 1) << (64 - Bits * (i + 1));
    return label;
  }
};

}  // namespace

std::vector<int> WordTally::SortedOrder() const {
  static const PrimaryLabels labels;
  std::vector<std::pair<uint64_t, int>> keyed(Texts.size());
  for (std::size_t i = 0; i < keyed.size(); ++i)
    keyed[i] = {labels.Of(Texts[i]), static_cast<int>(i)};
  std::sort(keyed.begin(), keyed.end(), [this](const auto &a, const auto &b) {
    if (a.first != b.first) return a.first < b.first;
    return core::CompareText(Texts[std::size_t(a.second)], Texts[std::size_t(b.second)]) < 0;
  });
  std::vector<int> order(keyed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = keyed[i].second;
  return order;
}

void WordTally::WriteTo(core::TS_StringList &list) const {
  const std::vector<int> order = SortedOrder();
  if (list.Count() == 0 && list.Sorted()) {
    // Into an empty sorted list (the counted words of every run), new entries whose texts stand
    // in strictly increasing order under the list's own comparison are exactly what adding them
    // one by one would leave: the list is built from them at once.
    std::vector<std::string> texts;
    std::vector<core::WordCounts> counts;
    texts.reserve(Texts.size());
    counts.reserve(Texts.size());
    bool increasing = true;
    for (int e : order) {
      if (FromList[std::size_t(e)]) continue;
      const std::string &text = Texts[std::size_t(e)];
      if (!texts.empty() && list.CompareStrings(texts.back(), text) >= 0) {
        increasing = false;
        break;
      }
      texts.push_back(text);
      counts.push_back(Counts[std::size_t(e)]);
    }
    if (increasing) {
      list.AssignCounts(std::move(texts), counts);
      return;
    }
  }
  for (std::size_t e = 0; e < Texts.size(); ++e) {
    if (!FromList[e]) continue;
    int index = -1;
    if (list.Find(Texts[e], index)) list.SetCounts(index, Counts[e]);
  }
  // New entries go in sorted, so a sorted list inserts each one at its end position quickly.
  for (int e : order) {
    if (FromList[std::size_t(e)]) continue;
    const int index = list.Add(Texts[std::size_t(e)]);
    list.SetCounts(index, Counts[std::size_t(e)]);
  }
}

}  // namespace kelvanor::engine
