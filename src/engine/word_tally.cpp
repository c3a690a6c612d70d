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
  Entries.clear();
  BaseCount = baseCount;
  Added = 0;
}

void WordTally::Seed(const core::TS_StringList &list) {
  Clear(list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    Entry entry;
    entry.Text = list.Strings(i);
    if (const core::WordCounts *counts = list.Counts(i)) entry.Counts = *counts;
    entry.FromList = true;
    Entries.push_back(std::move(entry));
    Index.emplace(Entries.back().Text, static_cast<int>(Entries.size()) - 1);
  }
}

int WordTally::Find(std::string_view text) const {
  const auto it = Index.find(text);
  return it == Index.end() ? -1 : it->second;
}

int WordTally::AddCount(std::string_view text, int32_t recordNumber, int32_t amount) {
  const auto it = Index.find(text);
  if (it != Index.end()) {
    Entry &existing = Entries[static_cast<std::size_t>(it->second)];
    core::WordCounts &counts = existing.Counts;
    counts.Frequency = AddFrequency(counts.Frequency, amount, existing.Text);
    if (recordNumber != counts.LastRecord || recordNumber == 0) ++counts.RecordOccurrence;
    counts.LastRecord = recordNumber;
    return it->second;
  }
  Entry entry;
  entry.Text = std::string(text);
  entry.Counts.Frequency = amount;
  entry.Counts.RecordOccurrence = 1;
  entry.Counts.LastRecord = recordNumber;
  entry.Counts.InsertionOrder = BaseCount + ++Added;
  const int at = static_cast<int>(Entries.size());
  Entries.push_back(std::move(entry));
  Index.emplace(Entries.back().Text, at);
  return at;
}

void WordTally::AddCountAt(int entry, int32_t recordNumber, int32_t amount) {
  Entry &existing = Entries[static_cast<std::size_t>(entry)];
  core::WordCounts &counts = existing.Counts;
  counts.Frequency = AddFrequency(counts.Frequency, amount, existing.Text);
  if (recordNumber != counts.LastRecord) ++counts.RecordOccurrence;
  counts.LastRecord = recordNumber;
}

std::vector<int> WordTally::SortedOrder() const {
  std::vector<int> order(Entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [this](int a, int b) {
    return core::CompareText(Entries[std::size_t(a)].Text, Entries[std::size_t(b)].Text) < 0;
  });
  return order;
}

void WordTally::WriteTo(core::TS_StringList &list) const {
  for (const Entry &entry : Entries) {
    if (!entry.FromList) continue;
    int index = -1;
    if (list.Find(entry.Text, index)) list.SetCounts(index, entry.Counts);
  }
  // New entries go in sorted, so a sorted list inserts each one at its end position quickly.
  for (int e : SortedOrder()) {
    const Entry &entry = Entries[std::size_t(e)];
    if (entry.FromList) continue;
    const int index = list.Add(entry.Text);
    list.SetCounts(index, entry.Counts);
  }
}

}  // namespace kelvanor::engine
