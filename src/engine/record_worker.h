#pragma once

// The per-record work of a counting run: scanning a record's texts, dropping excluded words,
// coding words and tallying what the record adds, in a form the run merges in record order.
//
// A run hands consecutive records to its workers in chunks. A worker learns each distinct word
// once (its exclusion and coding results, its item), keeps its own item numbers, and returns per
// record the items counted (in order of first appearance, with the sum of their weights), the
// record's rows in key order, its word totals and the texts it coded through patterns. The run
// adds them to its lists in record order, which gives exactly the counts, first-appearance
// order and rows of one pass over the records, whatever the number of workers.
//
// A worker only reads the dictionary model and the plan; it never touches the data table, the
// user interface or the program's random generator.

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "dict/dictionary_model.h"
#include "dict/lookup.h"
#include "engine/scanner.h"
#include "engine/word_cache.h"

namespace kelvanor::engine {

// An inclusion-dictionary entry as the run codes with it.
struct CodedEntry {
  std::string_view Category;  // views the entry's own record
  int32_t Weight = 0;
  bool CategoryExcluded = false;  // its category is in the exclusion list
  // An earlier equal entry codes to the same category: with overlaps, an occurrence adds to each
  // category once, with the weight of the first such entry in the file.
  bool RepeatsCategory = false;
};

// What the run decided before the first record; read by every worker, changed by none.
struct RunPlan {
  const dict::DictionaryModel *Model = nullptr;
  TextScanner Scanner;  // configured by the model build; each worker scans with its own copy
  bool Exclusion = false;
  bool Inclusion = false;
  bool AllowOverlaps = false;
  bool AddAllWords = false;
  bool ExcludeCName = false;
  bool UncodedInfo = false;       // "Don't process uncoded words"
  bool KeepRows = true;           // per-record rows wanted
  bool Phrases = false;           // a list has phrase entries
  bool WildFirstPhrases = false;  // a list in use has phrases beginning with a wildcard
  int OccIndicator = 0;           // the unit of the rows
  int TextCount = 1;              // text variables
  std::vector<CodedEntry> Coded;  // by inclusion-dictionary index
  // The included items known before the first record (the categories).
  dict::WordIndex IncludedNames;
};

// One record to count: its number, position in the reading order, "{TAB cross value}" and the
// texts of its text variables (upper-cased in place by the worker; the run reads the next
// chunk's texts into the same strings).
struct RecordInput {
  uint32_t RecordNumber = 0;
  std::size_t Position = 0;
  std::string CrossText;
  std::vector<std::string> CaseValues;  // the cross values, trimmed (the record's case)
  std::vector<std::string> Texts;
};

// An item a record counted: the worker's item number and the sum of the record's weights for it.
struct ItemUse {
  int32_t Item;
  int64_t Frequency;
};

// A per-record row: item (worker's number, or the marker), text variable, unit, frequency and
// its creation order in the record (from 1, the marker first).
struct RowOut {
  int32_t Item;
  int32_t Variable;
  int32_t Unit;
  int32_t Frequency;
  int32_t InsertionOrder;
};

// An item a worker met for the first time, in the order of its numbers.
struct NewItem {
  std::string Text;
  bool Included;  // counted among the included items too
};

// What one record gave; the ranges end at these positions of the chunk's arrays.
struct RecordOutput {
  int32_t Words = 0;
  int64_t Excluded = 0;
  int64_t Changed = 0;
  std::size_t ItemsEnd = 0;
  std::size_t RowsEnd = 0;
  std::size_t MatchesEnd = 0;
};

// Consecutive records and what a worker made of them. The run reads the inputs, a worker fills
// the rest and sets Done.
struct Chunk {
  std::vector<RecordInput> Inputs;
  // Reading stopped after Inputs with this error, raised once they are merged; ReadRecordCounted:
  // the failing record had started (it counts as processed).
  std::exception_ptr ReadError;
  bool ReadRecordCounted = false;

  int Worker = -1;
  std::vector<NewItem> NewItems;
  std::vector<RecordOutput> Records;  // one per input counted (fewer after a stop or an error)
  std::vector<ItemUse> Items;
  std::vector<RowOut> Rows;
  std::vector<std::string> Matches;  // texts coded through a pattern or phrase, noted first here
  std::exception_ptr Error;          // raised after Records have been merged
  bool Done = false;
};

class RecordWorker {
 public:
  RecordWorker(const RunPlan &plan, int id);

  // Counts the chunk's records in order; stops before a record once `stop` is set. An error ends
  // the chunk (the records before it are complete).
  void Process(Chunk &chunk, const std::atomic<bool> &stop);

 private:
  // What the worker learnt of a distinct word (by its number in Cache), once.
  struct WordFacts {
    uint32_t Head[2] = {UINT32_MAX, UINT32_MAX};  // in HeadInfos: exclusion, inclusion
    bool Known = false;        // false: the word goes through the full lookups every time
    bool Excluded = false;     // in the exclusion list as a word of its own
    bool NotExcluded = false;  // not in the exclusion list as a word of its own
    bool NotePending = false;  // coded through a pattern: noted at its first coding
    int Coded = -1;            // inclusion entry, -1 when uncoded
    int OverlapCount = 0;      // further equal entries Coded + 1 .. Coded + OverlapCount
  };
  // What counting an occurrence takes, by word number, kept in the word cache beside the text it
  // compares: every word reads it, and the frequent words, numbered first, share cache lines.
  enum class Kind : uint8_t {
    Unlearnt,
    Full,          // the full lookups every time
    FirstCount,    // learnt; its first count (CountKnownWord) settles the kind
    ExcludedWord,  // in the exclusion list as a word of its own
    Dropped,       // uncoded while uncoded words are not processed
    CatExcluded,   // coded to a category in the exclusion list
    Coded,         // Tallies[Begin] holds the count n, Tallies[Begin + 1 .. + n] the tallies
    Uncoded,       // counts once as item Begin
  };
  struct FastFacts {
    Kind What = Kind::Unlearnt;
    // The phrases it may begin: bit ExclusionHead / InclusionHead; with the Any bit, every next
    // word may continue one (a second element with a wildcard), otherwise only the words its
    // HeadInfo (WordFacts::Head) lets through.
    uint8_t Heads = 0;
    // As the next word of another: learnt (bit SecondLearnt), and the second element of a phrase
    // beginning with a wildcard in the exclusion (WildExclusion) or inclusion list.
    uint8_t AsSecond = 0;
    uint32_t Begin = 0;
  };
  static constexpr uint8_t ExclusionHead = 1, ExclusionAny = 2, InclusionHead = 4, InclusionAny = 8;
  // SecondOfPhrase: the second element of some phrase of a list in use (its hash in
  // PhraseSeconds); any other next word continues no phrase of a literal second element.
  static constexpr uint8_t SecondLearnt = 1, WildExclusion = 2, WildInclusion = 4,
                           SecondOfPhrase = 8;
  // One tally of a coded word's occurrence: its item and weight (equal entries folded in).
  struct ItemTally {
    int32_t Item;
    int32_t Weight;
  };
  // The third elements the phrases through a (first, second) pair need: Thirds[Begin ..
  // + Count), or any third word (Count == AnyThird: a phrase of two, or a wildcard there).
  struct ThirdSet {
    uint32_t Begin = 0;
    uint32_t Count = 0;
  };
  static constexpr uint32_t AnyThird = UINT32_MAX;
  // The second words that may continue the phrases a word begins in one list, known by their
  // hashes (WordCache::HashOf), so that the words of the phrases take no numbers unless the
  // text holds them (two texts with one hash only send a word to the full lookups, which
  // decide): a filter of Bits bits at Filters[FilterBegin] rules out most next words at once,
  // then SecondHashes[SecondsBegin .. + Count) (sorted, ThirdSets parallel) is searched.
  struct HeadInfo {
    uint32_t FilterBegin = 0;
    uint32_t FilterMask = 0;  // bits - 1
    uint32_t SecondsBegin = 0;
    uint32_t Count = 0;
  };
  static constexpr uint32_t NoHead = UINT32_MAX;
  struct LocalItem {
    bool Included = false;
    int32_t RowVariable = 0;  // by the record's unit: the variable of its row Row
    uint32_t Stamp = 0;       // the record it was last counted in
    uint32_t Row = 0;         // its row in Pending in that record (the record's unit)
    int64_t Sum = 0;          // its weights in that record
  };
  struct PendingRow {
    int32_t Item;
    int32_t Variable;
    int32_t Unit;
    int64_t Frequency;
  };
  struct SortRow {
    uint64_t Label;
    int32_t Row;
  };

  // A word of the text being counted, read ahead of its counting (with its number in Cache)
  // in blocks, so that the cache misses of a block's words overlap.
  struct ScannedWord {
    std::size_t Begin = 0;  // in Text
    std::size_t Size = 0;
    BasicWordCache<FastFacts>::TextKey Key{};
    uint32_t Number = 0;
    int32_t Unit = 0;  // the paragraph, sentence or section counter after the word (by the unit)
    bool InBracketSpan = false;  // the spans after the word
    bool InBraceSpan = false;
  };
  // The word after the next one, read once for the phrase checks of a word: from Words, or
  // through Ahead when the look-ahead may read other words than the main scan.
  struct ThirdWord {
    LookAhead *Ahead = nullptr;
    bool Read = false;
    bool Exists = false;
    uint64_t Hash = 0;
  };

  void CountRecord(RecordInput &input);
  void ScanText(std::string &text);
  void ReadWords();
  void SkipWords(int count);
  [[gnu::always_inline]] int32_t UnitCounter() const;
  LookAhead AheadOf(const ScannedWord &word) const;
  uint32_t Number(std::string_view w, uint64_t &hash);
  void Learn(uint32_t number, std::string_view w);
  uint32_t LearnHead(const dict::PatternList &patterns, int group);
  bool PairMayContinue(uint32_t head, uint64_t second, ThirdWord &third);
  [[gnu::always_inline]] bool PhraseMayFollow(uint32_t number, const ScannedWord &word);
  bool ThirdMayFollow(uint32_t set, ThirdWord &third);
  bool CountKnownWord(uint32_t number, std::string_view w);
  void RecordWord(std::string_view w, int32_t weight, bool catExcluded, int coded);
  int32_t ItemOf(std::string_view text);
  int32_t UncodedItem(std::string_view w);
  [[gnu::always_inline]] void Tally(int32_t item, int32_t weight);
  void AddRow(int32_t item, int32_t unit, int64_t weight);
  [[gnu::noinline]] void GrowPending();
  void PushPending(const PendingRow &row) {
    if (PendingSize == Pending.size()) [[unlikely]]
      GrowPending();
    Pending[PendingSize++] = row;
  }
  int32_t UnitNumber() const;
  void FinishRecord(const RecordInput &input);
  void AppendKey(std::string &out, const PendingRow &row, const RecordInput &input,
                 bool withItem) const;
  int CompareKeys(const PendingRow &a, const PendingRow &b, const RecordInput &input);
  const std::string &ItemText(int32_t item) const;

  const RunPlan &P;
  const dict::DictionaryModel &M;
  TextScanner Scanner;
  dict::LookupState Lk;
  Chunk *Out = nullptr;

  BasicWordCache<FastFacts> Cache;  // the words, each with its FastFacts
  std::vector<WordFacts> Facts;
  std::vector<ItemTally> Tallies;
  std::vector<HeadInfo> HeadInfos;
  std::vector<uint64_t> Filters;
  std::vector<uint64_t> SecondHashes;
  std::vector<ThirdSet> ThirdSets;
  std::vector<uint64_t> Thirds;         // hashes
  std::vector<uint64_t> PhraseSeconds;  // sorted hashes of every phrase group's second elements
  // The text being counted, scanned a block of words ahead: Words[Next ..) are read and not yet
  // counted (the word being counted is Words[Next - 1]); TextDone once Buffer is read to its end.
  std::string_view Text;
  TextBuffer Buffer;
  std::vector<ScannedWord> Words;
  std::size_t Next = 0;
  bool TextDone = true;
  int32_t CurrentUnit = 1;  // the unit counter of the word being counted (its phrase's last word)
  WordCache ItemIndex;      // item text -> item number
  std::vector<LocalItem> Items;
  std::vector<std::string> ItemTexts;
  std::vector<uint64_t> ItemLabels;  // the items' collation labels
  uint64_t MarkerLabel = 0;
  std::vector<int32_t> CodedItem;  // by inclusion entry: the item of its category, -1 until met
  std::string Renamed;

  // The current record.
  uint32_t Serial = 0;
  int Variable = 1;
  int32_t WordsInRecord = 0;
  int64_t Excluded = 0;
  int64_t Changed = 0;
  std::vector<int32_t> Touched;  // items counted, in order of first appearance
  // The record's rows are Pending[0 .. PendingSize): the vector only grows, so that adding a row
  // is a store, with the growth out of the way.
  std::vector<PendingRow> Pending;
  std::size_t PendingSize = 0;
  std::vector<int32_t> PendingSlots;  // open addressing over Pending, -1 = empty
  std::vector<uint32_t> UsedSlots;
  std::vector<SortRow> Sorted;
  std::string KeyA, KeyB;
};

}  // namespace kelvanor::engine
