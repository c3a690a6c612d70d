#include "engine/word_tally.h"

#include <algorithm>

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

std::vector<int> WordTally::SortedOrder() const {
  std::vector<int> order(Texts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [this](int a, int b) {
    return core::CompareText(Texts[std::size_t(a)], Texts[std::size_t(b)]) < 0;
  });
  return order;
}

void WordTally::WriteTo(core::TS_StringList &list) const {
  for (std::size_t e = 0; e < Texts.size(); ++e) {
    if (!FromList[e]) continue;
    int index = -1;
    if (list.Find(Texts[e], index)) list.SetCounts(index, Counts[e]);
  }
  // New entries go in sorted, so a sorted list inserts each one at its end position quickly.
  for (int e : SortedOrder()) {
    if (FromList[std::size_t(e)]) continue;
    const int index = list.Add(Texts[std::size_t(e)]);
    list.SetCounts(index, Counts[std::size_t(e)]);
  }
}

}  // namespace kelvanor::engine
