#pragma once

// TS_StringList: the list of every word, category and dictionary list of the program. Each entry
// is a text (code page 1252) and an optional record: the counters of a counting list
// (WordCounts) or the weight and category of an inclusion-dictionary entry (ItemTypeS). A list
// never mixes the two kinds.
//
// Ordering and lookup use core::CompareText (case-sensitive, a total order: "the" and "The" are
// two entries and "the" sorts first); a list may be switched to core::CompareTextNoCase.
// Indexes count from 0, counter slots from 1.
//
// Ownership: the list owns the records of its entries. Delete, Clear, ClearAll, ClearAllData and
// the destructor free them; copying a list, or copying an entry into another list (AddFrom,
// InsertFrom, AddStrings, Assign), copies the record, so two lists never share one.
//
// Cost: a sorted list finds, adds and deletes in O(log n) and still reports positions (Find gives
// the sorted index); reading the entries by index in sequence costs O(1) each. An unsorted list
// inserts and deletes at any position in O(log n); IndexOf and IndexOfData scan linearly.
//
// Pointers and references into entries (Strings, Counts, Item) stay valid until the next Add,
// Insert, Delete, Exchange, Move, sort or clear of the list.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/counted_tree.h"

namespace kelvanor::core {

// Counter slot numbers of WordCounts.
inline constexpr int FrequencySlot = 1;
inline constexpr int RecordOccurrenceSlot = 2;
inline constexpr int LastRecordSlot = 3;
inline constexpr int InsertionOrderSlot = 4;
inline constexpr int DictionaryOrderSlot = 5;

// Five signed 32-bit counters of a list entry, addressed by slot 1-5. After a counting run other
// users reuse slots 3 and 4 for their own values; the slots are plain integers.
struct WordCounts {
  int32_t Frequency = 0;         // slot 1: sum of the amounts added
  int32_t RecordOccurrence = 0;  // slot 2: number of record changes between additions
  int32_t LastRecord = 0;        // slot 3: record number of the last addition
  int32_t InsertionOrder = 0;    // slot 4: list count just after the entry was created
  int32_t DictionaryOrder = 0;   // slot 5: order given by the dictionary loader

  // slot is 1-5 (asserted).
  int32_t &Slot(int slot);
  int32_t Slot(int slot) const;

  bool operator==(const WordCounts &) const = default;
};

// The record of an inclusion-dictionary entry. Weight is slot 1 for GetValue/SetValue.
struct ItemTypeS {
  int32_t Weight = 0;    // added to the category's Frequency per occurrence of the entry
  std::string Category;  // category name the entry codes to

  bool operator==(const ItemTypeS &) const = default;
};

enum class Duplicates {
  Ignore,  // adding an equal text of a sorted list returns the existing entry
  Accept,  // equal texts are kept; Find reports the first of them
  Error    // adding an equal text of a sorted list throws std::invalid_argument
};

class TS_StringList {
 public:
  explicit TS_StringList(bool sorted = false, Duplicates duplicates = Duplicates::Ignore);
  TS_StringList(const TS_StringList &other);             // copies entries, records and modes
  TS_StringList &operator=(const TS_StringList &other);  // same
  TS_StringList(TS_StringList &&other) noexcept;
  TS_StringList &operator=(TS_StringList &&other) noexcept;
  virtual ~TS_StringList();

  // --- Base string-list operations ----------------------------------------------------------

  int Count() const;
  // Text of entry index; throws std::out_of_range unless 0 <= index < Count().
  const std::string &Strings(int index) const;
  const std::string &operator[](int index) const { return Strings(index); }
  // Replaces the text of an entry, keeping its record. Not allowed on a sorted list
  // (std::logic_error), as it would break the order.
  void SetString(int index, std::string_view text);

  bool Sorted() const { return sorted_; }
  // Switching on sorts the list (a stable sort in the list's comparison); switching off keeps
  // the current order.
  void SetSorted(bool sorted);
  Duplicates DuplicatesMode() const { return duplicates_; }
  // Takes effect for later additions; entries already in the list are left as they are.
  void SetDuplicates(Duplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  // Only for the sorts that ask for it; a sorted list is re-sorted in the new comparison.
  void SetCaseSensitive(bool caseSensitive);
  // The list's comparison (CompareText or CompareTextNoCase).
  int CompareStrings(std::string_view a, std::string_view b) const;

  // Sorted list: inserts at the sorted position (Find's index); with Duplicates::Ignore an equal
  // text is not added and the existing index is returned; with Duplicates::Error it throws
  // std::invalid_argument. Unsorted list: appends. Returns the entry's index. The new entry has
  // no record.
  int Add(std::string_view text);
  // Inserts before index (0 <= index <= Count()); std::logic_error on a sorted list.
  void Insert(int index, std::string_view text);
  // Removes the entry and frees its record.
  void Delete(int index);
  // Removes every entry (records freed).
  void Clear();
  // Unsorted list only (std::logic_error otherwise).
  void Exchange(int index1, int index2);
  void Move(int currentIndex, int newIndex);

  // Copies every entry of source (texts and record copies) into this list, which then
  // keeps its own modes: a sorted list sorts them in, following its duplicates mode.
  void Assign(const TS_StringList &source);  // Clear, then AddStrings
  void AddStrings(const TS_StringList &source);
  // Adds / inserts source's entry sourceIndex with a copy of its record; returns the index.
  // (With Duplicates::Ignore and an equal text present, nothing is added or copied and the
  // existing index is returned.)
  int AddFrom(const TS_StringList &source, int sourceIndex);
  void InsertFrom(int index, const TS_StringList &source, int sourceIndex);

  // Replaces every entry by texts[i] with the record items[i] / counts[i] (the vectors are of
  // equal length), in one O(n) build. The texts are taken in the order given: a sorted list must
  // be given them in its own order, equal texts (Duplicates::Accept) side by side. For a large
  // list built once, this saves the per-entry insertions and the sort; its storage is packed
  // (a later Add costs a little more).
  void AssignItems(std::vector<std::string> texts, std::vector<ItemTypeS> items);
  void AssignCounts(std::vector<std::string> texts, const std::vector<WordCounts> &counts);

  // Reads a text file, one entry a line; lines may end in CR LF, LF or CR. Clear()s first.
  // Throws std::runtime_error naming the file when it cannot be read.
  void LoadFromFile(const std::string &fileName);
  // Writes one entry a line, each ended by CR LF, through a temporary file in the same folder
  // renamed over the old one. Throws std::runtime_error naming the file on failure; the old file
  // is then left untouched.
  void SaveToFile(const std::string &fileName) const;
  // All texts in order.
  std::vector<std::string> ToVector() const;

  // --- Records ------------------------------------------------------------------------------

  bool HasRecord(int index) const;
  // The entry's WordCounts / ItemTypeS, or nullptr when it has none (or the other kind).
  WordCounts *Counts(int index);
  const WordCounts *Counts(int index) const;
  ItemTypeS *Item(int index);
  const ItemTypeS *Item(int index) const;
  // Calls f(text, item) for every entry in list order (item null for an entry without an item
  // record): one walk over the list instead of a search for each index.
  template <class F>
  void ForEachItem(F f) const {
    entries_.ForEach([&f](const Entry &entry) {
      const ItemBox *box = std::get_if<ItemBox>(&entry.record);
      f(entry.text, box ? static_cast<const ItemTypeS *>(box->item.get()) : nullptr);
    });
  }
  // Replaces (or sets) the entry's record.
  void SetCounts(int index, const WordCounts &counts);
  void SetItem(int index, ItemTypeS item);
  // Frees the entry's record, leaving the entry without one.
  void FreeRecord(int index);

  // --- Keyed operations ---------------------------------------------------------------------

  // Sorted list: binary search; index is the match (the first of equal entries) or the
  // insertion point. Unsorted list: as IndexOf (index -1 when not found).
  bool Find(std::string_view text, int &index) const;
  // Index of the entry equal to text in the list's comparison, or -1.
  int IndexOf(std::string_view text) const;

  // Finds text, adding it with zeroed WordCounts (slot 4 = Count() after the addition) when
  // absent; Frequency += amount; RecordOccurrence += 1 when recordNumber differs from LastRecord
  // or is 0; LastRecord := recordNumber.
  void AddCount(std::string_view text, int32_t recordNumber, int32_t amount);
  // The same on the existing entry at index (zeroed WordCounts created when it has none),
  // without the rule for record number 0.
  void AddCountAt(int index, int32_t recordNumber, int32_t amount);
  // 0 when index < 0 or the entry has no record; slot 1 of an ItemTypeS entry is its Weight (its
  // other slots read 0). index >= Count() throws std::out_of_range.
  int32_t GetValue(int index, int slot) const;
  // Creates zeroed WordCounts when the entry has no record. On an ItemTypeS entry slot 1 sets
  // the Weight; other slots of an ItemTypeS entry are a programming error (asserted, ignored).
  void SetValue(int index, int slot, int32_t value);
  // Reorders the whole list by the slot's value (ascending or descending over the whole 32-bit
  // range; no record counts as 0), equal values by text in the list's comparison, ascending;
  // the list is then unsorted.
  void SortByValue(int slot, bool ascending);
  // As SortByValue, but equal values are ordered by their texts read backwards.
  void SortByValueOfReversed(int slot, bool ascending);

  // Category of the entry's ItemTypeS; empty when index < 0 or the entry has no ItemTypeS.
  std::string GetData(int index) const;
  // Gives an entry without record a new ItemTypeS (Weight 0, Category = text); an entry that
  // already has a record is left unchanged.
  void SetData(int index, std::string_view text);
  // First entry whose ItemTypeS Category equals text byte for byte, or -1. Entries without an
  // ItemTypeS are passed over.
  int IndexOfData(std::string_view text) const;

  // Free every record, then empty the list. (Records are owned, so both equal Clear; the two
  // names stay for the callers that distinguish counting lists from dictionary lists.)
  void ClearAll();
  void ClearAllData();
  // ClearAll; then, when the file exists, Add each of its lines (so a sorted list stays sorted
  // and duplicates follow the list's mode). A file that exists but cannot be read throws
  // std::runtime_error.
  void LoadLines(const std::string &fileName);

 private:
  struct ItemBox {  // an owned ItemTypeS that copies deeply
    std::unique_ptr<ItemTypeS> item;
    ItemBox() = default;
    explicit ItemBox(ItemTypeS value) : item(std::make_unique<ItemTypeS>(std::move(value))) {}
    ItemBox(const ItemBox &other)
        : item(other.item ? std::make_unique<ItemTypeS>(*other.item) : nullptr) {}
    ItemBox &operator=(const ItemBox &other) {
      if (this != &other) item = other.item ? std::make_unique<ItemTypeS>(*other.item) : nullptr;
      return *this;
    }
    ItemBox(ItemBox &&) noexcept = default;
    ItemBox &operator=(ItemBox &&) noexcept = default;
  };
  struct Entry {
    std::string text;
    std::variant<std::monostate, WordCounts, ItemBox> record;
  };
  struct EntryKey {
    static std::string_view Key(const Entry &entry) { return entry.text; }
  };
  using Tree = CountedTree<Entry, EntryKey>;

  Entry &At(int index);
  const Entry &At(int index) const;
  void CheckIndex(int index) const;
  void CheckUnsorted(const char *operation) const;
  int AddEntry(Entry entry);
  int LowerBound(std::string_view text) const;
  void SortEntries();
  template <class TieLess>
  void SortByValueWith(int slot, bool ascending, TieLess tieLess);

  Tree entries_;
  bool sorted_ = false;
  Duplicates duplicates_ = Duplicates::Ignore;
  bool caseSensitive_ = true;
};

}  // namespace kelvanor::core
