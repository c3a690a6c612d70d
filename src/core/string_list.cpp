#include "core/string_list.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "core/file_io.h"
#include "core/text.h"

namespace kelvanor::core {

int32_t &WordCounts::Slot(int slot) {
  assert(slot >= 1 && slot <= 5 && "WordCounts slot must be 1-5");
  switch (slot) {
    case FrequencySlot:
      return Frequency;
    case RecordOccurrenceSlot:
      return RecordOccurrence;
    case LastRecordSlot:
      return LastRecord;
    case InsertionOrderSlot:
      return InsertionOrder;
    default:
      return DictionaryOrder;
  }
}

namespace {

// Counters are 32-bit and wrap like the counters of the files they come from, without the
// undefined behaviour of a signed overflow.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t WordCounts::Slot(int slot) const {
  return const_cast<WordCounts *>(this)->Slot(slot);
}

TS_StringList::TS_StringList(bool sorted, Duplicates duplicates)
    : sorted_(sorted), duplicates_(duplicates) {}
TS_StringList::TS_StringList(const TS_StringList &other) = default;
TS_StringList &TS_StringList::operator=(const TS_StringList &other) = default;
TS_StringList::TS_StringList(TS_StringList &&other) noexcept = default;
TS_StringList &TS_StringList::operator=(TS_StringList &&other) noexcept = default;
TS_StringList::~TS_StringList() = default;

int TS_StringList::Count() const {
  return static_cast<int>(entries_.Size());
}

void TS_StringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
}

void TS_StringList::CheckUnsorted(const char *operation) const {
  if (sorted_) {
    throw std::logic_error(std::string(operation) + " is not allowed on a sorted list");
  }
}

TS_StringList::Entry &TS_StringList::At(int index) {
  CheckIndex(index);
  return entries_.At(static_cast<size_t>(index));
}

const TS_StringList::Entry &TS_StringList::At(int index) const {
  CheckIndex(index);
  return entries_.At(static_cast<size_t>(index));
}

const std::string &TS_StringList::Strings(int index) const {
  return At(index).text;
}

void TS_StringList::SetString(int index, std::string_view text) {
  CheckUnsorted("Changing a text");
  At(index).text = std::string(text);
}

int TS_StringList::CompareStrings(std::string_view a, std::string_view b) const {
  return caseSensitive_ ? CompareText(a, b) : CompareTextNoCase(a, b);
}

void TS_StringList::SortEntries() {
  std::vector<Entry> all = entries_.Release();
  std::stable_sort(all.begin(), all.end(), [this](const Entry &a, const Entry &b) {
    return CompareStrings(a.text, b.text) < 0;
  });
  entries_.Assign(std::move(all));
}

void TS_StringList::AssignItems(std::vector<std::string> texts, std::vector<ItemTypeS> items) {
  assert(texts.size() == items.size());
  std::vector<Entry> all;
  all.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    all.push_back(Entry{std::move(texts[i]), ItemBox(std::move(items[i]))});
  entries_.Assign(std::move(all), true);
}

void TS_StringList::AssignCounts(std::vector<std::string> texts,
                                 const std::vector<WordCounts> &counts) {
  assert(texts.size() == counts.size());
  std::vector<Entry> all;
  all.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    all.push_back(Entry{std::move(texts[i]), counts[i]});
  entries_.Assign(std::move(all), true);
}

void TS_StringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) SortEntries();
  sorted_ = sorted;
}

void TS_StringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  if (sorted_) SortEntries();
}

int TS_StringList::LowerBound(std::string_view text) const {
  return static_cast<int>(entries_.LowerBound(
      text, [this](std::string_view a, std::string_view b) { return CompareStrings(a, b); }));
}

bool TS_StringList::Find(std::string_view text, int &index) const {
  if (!sorted_) {
    index = IndexOf(text);
    return index >= 0;
  }
  index = LowerBound(text);
  return index < Count() && CompareStrings(entries_.At(index).text, text) == 0;
}

int TS_StringList::IndexOf(std::string_view text) const {
  if (sorted_) {
    int index = 0;
    return Find(text, index) ? index : -1;
  }
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    if (CompareStrings(entries_.At(static_cast<size_t>(i)).text, text) == 0) return i;
  }
  return -1;
}

int TS_StringList::AddEntry(Entry entry) {
  if (!sorted_) {
    entries_.InsertAt(entries_.Size(), std::move(entry));
    return Count() - 1;
  }
  if (duplicates_ != Duplicates::Accept) {
    int index = 0;
    if (Find(entry.text, index)) {
      if (duplicates_ == Duplicates::Ignore) return index;
      throw std::invalid_argument("String list does not allow duplicates (\"" + entry.text + "\")");
    }
  }
  // Inserting by key (not by position) keeps the tree's separators true at leaf boundaries.
  return static_cast<int>(entries_.InsertSorted(
      std::move(entry),
      [this](std::string_view a, std::string_view b) { return CompareStrings(a, b); }));
}

int TS_StringList::Add(std::string_view text) {
  return AddEntry(Entry{std::string(text), {}});
}

void TS_StringList::Insert(int index, std::string_view text) {
  CheckUnsorted("Insert");
  if (index < 0 || index > Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  entries_.InsertAt(static_cast<size_t>(index), Entry{std::string(text), {}});
}

void TS_StringList::Delete(int index) {
  CheckIndex(index);
  entries_.EraseAt(static_cast<size_t>(index));
}

void TS_StringList::Clear() {
  entries_.Clear();
}

void TS_StringList::Exchange(int index1, int index2) {
  CheckUnsorted("Exchange");
  Entry &a = At(index1);
  Entry &b = At(index2);
  std::swap(a, b);
}

void TS_StringList::Move(int currentIndex, int newIndex) {
  CheckUnsorted("Move");
  CheckIndex(currentIndex);
  CheckIndex(newIndex);
  if (currentIndex == newIndex) return;
  Entry entry = std::move(At(currentIndex));
  entries_.EraseAt(static_cast<size_t>(currentIndex));
  entries_.InsertAt(static_cast<size_t>(newIndex), std::move(entry));
}

void TS_StringList::Assign(const TS_StringList &source) {
  if (this == &source) return;
  Clear();
  AddStrings(source);
}

void TS_StringList::AddStrings(const TS_StringList &source) {
  if (this == &source) {
    const TS_StringList copy(source);
    AddStrings(copy);
    return;
  }
  source.entries_.ForEach([this](const Entry &entry) { AddEntry(entry); });
}

int TS_StringList::AddFrom(const TS_StringList &source, int sourceIndex) {
  Entry copy = source.At(sourceIndex);
  return AddEntry(std::move(copy));
}

void TS_StringList::InsertFrom(int index, const TS_StringList &source, int sourceIndex) {
  CheckUnsorted("Insert");
  if (index < 0 || index > Count()) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }
  Entry copy = source.At(sourceIndex);
  entries_.InsertAt(static_cast<size_t>(index), std::move(copy));
}

void TS_StringList::LoadFromFile(const std::string &fileName) {
  const std::vector<std::string> lines = ReadTextLines(fileName);
  Clear();
  for (const std::string &line : lines) Add(line);
}

void TS_StringList::SaveToFile(const std::string &fileName) const {
  std::string content;
  entries_.ForEach([&](const Entry &entry) {
    content += entry.text;
    content += "\r\n";
  });
  WriteFileReplacing(fileName, content);
}

std::vector<std::string> TS_StringList::ToVector() const {
  std::vector<std::string> out;
  out.reserve(entries_.Size());
  entries_.ForEach([&](const Entry &entry) { out.push_back(entry.text); });
  return out;
}

bool TS_StringList::HasRecord(int index) const {
  return !std::holds_alternative<std::monostate>(At(index).record);
}

WordCounts *TS_StringList::Counts(int index) {
  return std::get_if<WordCounts>(&At(index).record);
}

const WordCounts *TS_StringList::Counts(int index) const {
  return std::get_if<WordCounts>(&At(index).record);
}

ItemTypeS *TS_StringList::Item(int index) {
  ItemBox *box = std::get_if<ItemBox>(&At(index).record);
  return box ? box->item.get() : nullptr;
}

const ItemTypeS *TS_StringList::Item(int index) const {
  const ItemBox *box = std::get_if<ItemBox>(&At(index).record);
  return box ? box->item.get() : nullptr;
}

void TS_StringList::SetCounts(int index, const WordCounts &counts) {
  At(index).record = counts;
}

void TS_StringList::SetItem(int index, ItemTypeS item) {
  At(index).record = ItemBox(std::move(item));
}

void TS_StringList::FreeRecord(int index) {
  At(index).record = std::monostate{};
}

void TS_StringList::AddCount(std::string_view text, int32_t recordNumber, int32_t amount) {
  int index = 0;
  if (!Find(text, index)) {
    // A new entry starts with its counts already in place: one record, this one.
    WordCounts counts;
    counts.Frequency = amount;
    counts.RecordOccurrence = 1;
    counts.LastRecord = recordNumber;
    counts.InsertionOrder = Count() + 1;
    Entry entry{std::string(text), counts};
    if (sorted_) {
      entries_.InsertSorted(std::move(entry), [this](std::string_view a, std::string_view b) {
        return CompareStrings(a, b);
      });
    } else {
      entries_.InsertAt(entries_.Size(), std::move(entry));
    }
    return;
  }
  Entry &entry = At(index);
  WordCounts *counts = std::get_if<WordCounts>(&entry.record);
  if (!counts) counts = &entry.record.emplace<WordCounts>();
  counts->Frequency = WrapAdd(counts->Frequency, amount);
  if (recordNumber != counts->LastRecord || recordNumber == 0) ++counts->RecordOccurrence;
  counts->LastRecord = recordNumber;
}

void TS_StringList::AddCountAt(int index, int32_t recordNumber, int32_t amount) {
  Entry &entry = At(index);
  WordCounts *counts = std::get_if<WordCounts>(&entry.record);
  if (!counts) counts = &entry.record.emplace<WordCounts>();
  counts->Frequency = WrapAdd(counts->Frequency, amount);
  if (recordNumber != counts->LastRecord) ++counts->RecordOccurrence;
  counts->LastRecord = recordNumber;
}

int32_t TS_StringList::GetValue(int index, int slot) const {
  if (index < 0) return 0;
  const Entry &entry = At(index);
  if (const WordCounts *counts = std::get_if<WordCounts>(&entry.record)) {
    return counts->Slot(slot);
  }
  if (const ItemBox *box = std::get_if<ItemBox>(&entry.record)) {
    return slot == 1 ? box->item->Weight : 0;
  }
  return 0;
}

void TS_StringList::SetValue(int index, int slot, int32_t value) {
  Entry &entry = At(index);
  if (ItemBox *box = std::get_if<ItemBox>(&entry.record)) {
    assert(slot == 1 && "an ItemTypeS record has only slot 1 (Weight)");
    if (slot == 1) box->item->Weight = value;
    return;
  }
  WordCounts *counts = std::get_if<WordCounts>(&entry.record);
  if (!counts) counts = &entry.record.emplace<WordCounts>();
  counts->Slot(slot) = value;
}

template <class TieLess>
void TS_StringList::SortByValueWith(int slot, bool ascending, TieLess tieLess) {
  assert(slot >= 1 && slot <= 5 && "slot must be 1-5");
  std::vector<Entry> all = entries_.Release();
  auto valueOf = [slot](const Entry &entry) -> int64_t {
    if (const WordCounts *counts = std::get_if<WordCounts>(&entry.record)) {
      return counts->Slot(slot);
    }
    if (const ItemBox *box = std::get_if<ItemBox>(&entry.record)) {
      return slot == 1 ? box->item->Weight : 0;
    }
    return 0;
  };
  // Sort a vector of (value, position) keys, then move the entries into that order: the texts
  // are compared only among equal values.
  std::vector<std::pair<int64_t, size_t>> order(all.size());
  for (size_t i = 0; i < all.size(); ++i) order[i] = {valueOf(all[i]), i};
  std::sort(order.begin(), order.end(), [&](const auto &a, const auto &b) {
    if (a.first != b.first) return ascending ? a.first < b.first : a.first > b.first;
    return tieLess(all[a.second], all[b.second]);
  });
  std::vector<Entry> sortedEntries;
  sortedEntries.reserve(all.size());
  for (const auto &key : order) sortedEntries.push_back(std::move(all[key.second]));
  entries_.Assign(std::move(sortedEntries));
  sorted_ = false;
}

void TS_StringList::SortByValue(int slot, bool ascending) {
  SortByValueWith(slot, ascending, [this](const Entry &a, const Entry &b) {
    const int c = CompareStrings(a.text, b.text);
    return c != 0 ? c < 0 : a.text < b.text;
  });
}

void TS_StringList::SortByValueOfReversed(int slot, bool ascending) {
  SortByValueWith(slot, ascending, [this](const Entry &a, const Entry &b) {
    const std::string ra(a.text.rbegin(), a.text.rend());
    const std::string rb(b.text.rbegin(), b.text.rend());
    const int c = CompareStrings(ra, rb);
    return c != 0 ? c < 0 : ra < rb;
  });
}

std::string TS_StringList::GetData(int index) const {
  if (index < 0) return {};
  const ItemTypeS *item = Item(index);
  return item ? item->Category : std::string();
}

void TS_StringList::SetData(int index, std::string_view text) {
  Entry &entry = At(index);
  if (!std::holds_alternative<std::monostate>(entry.record)) return;
  entry.record = ItemBox(ItemTypeS{0, std::string(text)});
}

int TS_StringList::IndexOfData(std::string_view text) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const ItemBox *box = std::get_if<ItemBox>(&entries_.At(static_cast<size_t>(i)).record);
    if (box && box->item->Category == text) return i;
  }
  return -1;
}

void TS_StringList::ClearAll() {
  Clear();
}
void TS_StringList::ClearAllData() {
  Clear();
}

void TS_StringList::LoadLines(const std::string &fileName) {
  ClearAll();
  if (!FileExists(fileName)) return;
  for (const std::string &line : ReadTextLines(fileName)) Add(line);
}

}  // namespace kelvanor::core
