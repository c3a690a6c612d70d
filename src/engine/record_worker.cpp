#include "engine/record_worker.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "core/text.h"
#include "engine/engine_lists.h"
#include "engine/record_rows.h"
#include "engine/word_tally.h"

namespace kelvanor::engine {

namespace {

std::size_t RowHash(int32_t item, int32_t variable, int32_t unit) {
  uint64_t h = static_cast<uint32_t>(item) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(unit)) << 8 | static_cast<uint8_t>(variable)) *
       0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

using dict::DictionaryList;

// Integer collation labels of row keys. A row's key begins with its item and a TAB; the label
// packs the primary weights (plus one) of the first characters of "item TAB", highest first,
// with 0 past its end. Where two labels differ at a position both hold, the keys' primary
// weights differ there first, which decides CompareText; otherwise (equal labels, or one ended)
// the keys themselves are compared.
class CollationLabels {
 public:
  CollationLabels() {
    unsigned top = 0;
    for (int c = 0; c < 256; ++c) top = std::max(top, core::PrimaryWeight(static_cast<char>(c)));
    Bits = static_cast<unsigned>(std::bit_width(top + 1));
    Chars = 64 / Bits;
  }
  uint64_t Of(std::string_view item) const {
    uint64_t label = 0;
    for (unsigned i = 0; i < Chars; ++i) {
      uint64_t weight = 0;
      if (i < item.size())
        weight = core::PrimaryWeight(item[i]) + 1;
      else if (i == item.size())
        weight = core::PrimaryWeight('\t') + 1;
      label |= weight << (64 - Bits * (i + 1));
    }
    return label;
  }
  // <0 or >0 as the keys compare, 0 when the labels leave it open.
  int Compare(uint64_t a, uint64_t b) const {
    if (a == b) return 0;
    const unsigned shift = 64 - Bits * (static_cast<unsigned>(std::countl_zero(a ^ b)) / Bits + 1);
    const uint64_t mask = (uint64_t(1) << Bits) - 1;
    if ((a >> shift & mask) == 0 || (b >> shift & mask) == 0) return 0;
    return a < b ? -1 : 1;
  }

 private:
  unsigned Bits = 16;
  unsigned Chars = 4;
};

const CollationLabels &Labels() {
  static const CollationLabels labels;
  return labels;
}

// Words read per block: their cache slots and entries are loaded while the block is read.
constexpr std::size_t WordsPerRead = 128;

void AppendNumber(std::string &out, int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

RecordWorker::RecordWorker(const RunPlan &plan, int id)
    : P(plan), M(*plan.Model), Scanner(plan.Scanner) {
  (void)id;
  Cache.Clear();
  ItemIndex.Clear();
  CodedItem.assign(plan.Coded.size(), -1);
  MarkerLabel = Labels().Of(MarkerItem);
  PendingSlots.assign(1024, -1);
  Words.reserve(WordsPerRead);
  const auto addSeconds = [&](const dict::PatternList &patterns) {
    for (std::size_t k = 0; k < patterns.SecondListOf.size(); ++k)
      PhraseSeconds.push_back(WordCache::HashOf(
          patterns.Element(patterns.SecondList(patterns.SecondListOf[k]).front(), 1)));
  };
  if (plan.Exclusion && M.HasExclusionPhrases) addSeconds(M.ExclusionPatterns);
  if (plan.Inclusion && M.HasInclusionPhrases) addSeconds(M.InclusionPatterns);
  std::sort(PhraseSeconds.begin(), PhraseSeconds.end());
  PhraseSeconds.erase(std::unique(PhraseSeconds.begin(), PhraseSeconds.end()), PhraseSeconds.end());
}

void RecordWorker::Process(Chunk &chunk, const std::atomic<bool> &stop) {
  Out = &chunk;
  Lk.NewPatternMatches = &chunk.Matches;
  try {
    for (RecordInput &input : chunk.Inputs) {
      if (stop.load(std::memory_order_relaxed)) break;
      CountRecord(input);
    }
  } catch (...) {
    chunk.Error = std::current_exception();
  }
  Lk.NewPatternMatches = nullptr;
  Out = nullptr;
}

void RecordWorker::CountRecord(RecordInput &input) {
  ++Serial;
  Touched.clear();
  WordsInRecord = 0;
  Excluded = Changed = 0;
  Variable = 1;
  // The marker is the record's first row; its count is set when the record ends.
  if (P.OccIndicator == 0)
    PushPending({RecordRowList::MarkerId, 1, 0, 1});
  else
    AddRow(RecordRowList::MarkerId, 0, 1);
  Scanner.ResetState();
  for (std::size_t v = 0; v < input.Texts.size(); ++v) {
    Variable = static_cast<int>(v) + 1;
    ScanText(input.Texts[v]);
  }
  FinishRecord(input);
}

int32_t RecordWorker::UnitNumber() const {
  switch (P.OccIndicator) {
    case 1:
    case 2:
    case 3:
      return CurrentUnit;
    case 4:
      return Scanner.State.WordNo;
    default:
      return 1;
  }
}

inline int32_t RecordWorker::UnitCounter() const {
  const ScannerState &state = Scanner.State;
  switch (P.OccIndicator) {
    case 1:
      return state.ParagraphNo;
    case 2:
      return state.SentenceNo;
    case 3:
      return state.SectionNo;
    default:
      return 1;
  }
}

LookAhead RecordWorker::AheadOf(const ScannedWord &word) const {
  // The look-ahead reads only forward: a view of the text after the word reads what the text's
  // buffer at that position would.
  return LookAhead{TextBuffer(Text.substr(word.Begin + word.Size)), word.InBracketSpan,
                   word.InBraceSpan};
}

void RecordWorker::ReadWords() {
  Words.erase(Words.begin(), Words.begin() + static_cast<std::ptrdiff_t>(Next));
  Next = 0;
  const std::size_t first = Words.size();
  while (Words.size() < WordsPerRead && !Buffer.Empty()) {
    const std::string_view w = Scanner.NextWord(Buffer);
    if (w.empty()) continue;
    ScannedWord &word = Words.emplace_back();
    word.Begin = static_cast<std::size_t>(w.data() - Text.data());
    word.Size = w.size();
    word.Key = Cache.KeyOf(w);
    Cache.PrefetchSlot(word.Key.Hash);
    word.Unit = UnitCounter();
    word.InBracketSpan = Scanner.State.InBracketSpan;
    word.InBraceSpan = Scanner.State.InBraceSpan;
  }
  TextDone = Buffer.Empty();
  for (std::size_t k = first; k < Words.size(); ++k) Cache.PrefetchFirstEntry(Words[k].Key.Hash);
  for (std::size_t k = first; k < Words.size(); ++k) {
    ScannedWord &word = Words[k];
    bool added = false;
    word.Number = Cache.FindOrAdd(Text.substr(word.Begin, word.Size), word.Key, added);
    if (added) Facts.emplace_back();
  }
}

void RecordWorker::SkipWords(int count) {
  // The words a phrase took: the unit is the counter after its last word (or at the end of the
  // text, where the text ended first).
  for (int skipped = 0; skipped < count; ++skipped) {
    if (Next >= Words.size() && !TextDone) ReadWords();
    if (Next >= Words.size()) {
      CurrentUnit = UnitCounter();
      return;
    }
    CurrentUnit = Words[Next++].Unit;
  }
}

inline uint32_t RecordWorker::Number(std::string_view w, uint64_t &hash) {
  bool added = false;
  const uint32_t number = Cache.FindOrAdd(w, added, hash);
  if (added) Facts.emplace_back();
  return number;
}

bool RecordWorker::ThirdMayFollow(uint32_t setIndex, ThirdWord &third) {
  const ThirdSet &set = ThirdSets[setIndex];
  if (set.Count == AnyThird) return true;
  // Every phrase through this pair has a literal third element: the word after the next one
  // must be one of them.
  if (!third.Read) {
    third.Read = true;
    if (third.Ahead != nullptr) {
      const std::string_view text = Scanner.PeekNonEmptyWord(*third.Ahead);
      third.Exists = !text.empty();
      if (third.Exists) third.Hash = WordCache::HashOf(text);
    } else if (Next + 1 < Words.size()) {
      third.Exists = true;
      third.Hash = Words[Next + 1].Key.Hash;
    }
  }
  if (!third.Exists) return false;
  const auto thirds = Thirds.begin() + set.Begin;
  return std::binary_search(thirds, thirds + set.Count, third.Hash);
}

bool RecordWorker::PairMayContinue(uint32_t head, uint64_t second, ThirdWord &third) {
  const HeadInfo &info = HeadInfos[head];
  const uint32_t bit = static_cast<uint32_t>(second >> 40) & info.FilterMask;
  if ((Filters[info.FilterBegin + bit / 64] >> (bit % 64) & 1) == 0) return false;
  const auto first = SecondHashes.begin() + info.SecondsBegin;
  const auto found = std::lower_bound(first, first + info.Count, second);
  if (found == first + info.Count || *found != second) return false;
  return ThirdMayFollow(static_cast<uint32_t>(found - SecondHashes.begin()), third);
}

inline bool RecordWorker::PhraseMayFollow(uint32_t number, const ScannedWord &word) {
  // The next word (Words[Next] when the look-ahead reads what the main scan reads).
  LookAhead ahead;
  ThirdWord third;
  std::string_view second;
  uint32_t secondNumber = 0;
  uint64_t secondHash = 0;
  if (Scanner.PeekMatchesScan()) {
    if (Next >= Words.size()) return false;
    const ScannedWord &next = Words[Next];
    second = Text.substr(next.Begin, next.Size);
    secondNumber = next.Number;
    secondHash = next.Key.Hash;
  } else {
    ahead = AheadOf(word);
    third.Ahead = &ahead;
    second = Scanner.PeekNonEmptyWord(ahead);
    if (second.empty()) return false;
    secondNumber = Number(second, secondHash);
  }
  FastFacts &s = Cache[secondNumber];
  if ((s.AsSecond & SecondLearnt) == 0) {
    uint8_t as = SecondLearnt;
    if (P.Exclusion && M.ExclusionPatterns.WildFirstBySecond.Find(second) != nullptr)
      as |= WildExclusion;
    if (P.Inclusion && M.InclusionPatterns.WildFirstBySecond.Find(second) != nullptr)
      as |= WildInclusion;
    if (std::binary_search(PhraseSeconds.begin(), PhraseSeconds.end(), secondHash))
      as |= SecondOfPhrase;
    s.AsSecond = as;
  }
  // A phrase beginning with a wildcard may start at any word whose next word is its second
  // element.
  if ((s.AsSecond & (WildExclusion | WildInclusion)) != 0) return true;
  const uint8_t heads = Cache[number].Heads;
  if ((heads & (ExclusionAny | InclusionAny)) != 0) return true;
  // The phrases it begins go on only through their second elements.
  if ((s.AsSecond & SecondOfPhrase) == 0) return false;
  const WordFacts &facts = Facts[number];
  if ((heads & ExclusionHead) != 0 && PairMayContinue(facts.Head[0], secondHash, third))
    return true;
  return (heads & InclusionHead) != 0 && PairMayContinue(facts.Head[1], secondHash, third);
}

void RecordWorker::ScanText(std::string &text) {
  // Scanned from the buffer the field was read into.
  Scanner.PrepareInPlace(text);
  const bool exclusion = P.Exclusion;
  const bool inclusion = P.Inclusion;
  Text = text;
  Buffer = TextBuffer(Text);
  Words.clear();
  Next = 0;
  TextDone = Buffer.Empty();
  for (;;) {
    // The word, the next one and the one after it are read (the phrase checks look at them).
    if (Next + 2 >= Words.size() && !TextDone) ReadWords();
    if (Next >= Words.size()) break;
    // Read in place: Words changes only when SkipWords reads on, after the word's last use.
    const ScannedWord &word = Words[Next++];
    const std::string_view w = Text.substr(word.Begin, word.Size);
    ++Scanner.State.WordNo;
    ++WordsInRecord;
    CurrentUnit = word.Unit;
    const uint32_t known = word.Number;
    if (Cache[known].What == Kind::Unlearnt) Learn(known, w);
    const FastFacts fast = Cache[known];
    // A word that begins a phrase (or any word, while phrases begin with a wildcard) takes the
    // full lookups only when the next words may continue one of them.
    bool full = fast.What == Kind::Full;
    if (!full && (fast.Heads != 0 || P.WildFirstPhrases)) full = PhraseMayFollow(known, word);
    if (!full) {
      switch (fast.What) {
        case Kind::ExcludedWord:
          ++Excluded;
          continue;
        case Kind::Dropped:
          continue;
        case Kind::CatExcluded:
          // Coded, and dropped with its category (its further categories too).
          ++Changed;
          ++Excluded;
          continue;
        case Kind::Coded: {
          ++Changed;
          const ItemTally *tally = Tallies.data() + fast.Begin;
          for (const ItemTally *end = tally + 1 + tally->Item; ++tally != end;)
            Tally(tally->Item, tally->Weight);
          continue;
        }
        case Kind::Uncoded:
          Tally(static_cast<int32_t>(fast.Begin), 1);
          continue;
        default:
          if (CountKnownWord(known, w)) continue;
      }
    }
    const bool notExcluded = !full && Facts[known].NotExcluded;
    LookAhead ahead;
    const LookAhead *aheadPtr = nullptr;
    if (P.Phrases) {
      ahead = AheadOf(word);
      aheadPtr = &ahead;
    }
    int32_t weight = 1;
    if (exclusion && !notExcluded &&
        dict::Lookup(M, Lk, DictionaryList::Exclusion, w, Scanner, aheadPtr, false) >= 0) {
      ++Excluded;
      SkipWords(Lk.PhraseLength - 1);
      Lk.OverlapHits.clear();
      continue;
    }
    int coded = -1;
    bool catExcluded = false;
    std::string_view item = w;
    if (inclusion) {
      coded = dict::Lookup(M, Lk, DictionaryList::Inclusion, w, Scanner, aheadPtr, true);
      if (coded >= 0) {
        ++Changed;
        const CodedEntry &entry = P.Coded[static_cast<std::size_t>(coded)];
        item = entry.Category;
        weight = entry.Weight;
        SkipWords(Lk.PhraseLength - 1);
        // An excluded category drops its further categories too.
        catExcluded = entry.CategoryExcluded;
        if (catExcluded) Lk.OverlapHits.clear();
      }
    }
    if (P.UncodedInfo && inclusion && coded == -1) {
      Lk.OverlapHits.clear();
      continue;
    }
    RecordWord(item, weight, catExcluded, coded);
    if (P.AllowOverlaps)
      for (int k : Lk.OverlapHits) {
        const CodedEntry &entry = P.Coded[static_cast<std::size_t>(k)];
        if (!entry.RepeatsCategory) RecordWord(entry.Category, entry.Weight, catExcluded, k);
      }
    Lk.OverlapHits.clear();
  }
  Text = {};
  Buffer = TextBuffer();
}

uint32_t RecordWorker::LearnHead(const dict::PatternList &patterns, int group) {
  const std::size_t g = static_cast<std::size_t>(group);
  std::vector<std::pair<uint64_t, ThirdSet>> seconds;
  for (int k = patterns.GroupBegin[g]; k < patterns.GroupBegin[g + 1]; ++k) {
    const std::span<const int> phrases = patterns.SecondList(patterns.SecondListOf[std::size_t(k)]);
    // The phrases through this second element: any third word may continue one of two
    // elements, or one whose third element has a wildcard; otherwise only their third elements.
    ThirdSet set{static_cast<uint32_t>(Thirds.size()), 0};
    for (const int position : phrases) {
      const dict::PatternList::Pattern &phrase = patterns.Patterns[std::size_t(position)];
      const std::string_view third =
          phrase.ElementCount > 2 ? patterns.Element(position, 2) : std::string_view();
      if (phrase.ElementCount <= 2 || third.find_first_of("*?") != std::string_view::npos) {
        set.Count = AnyThird;
        break;
      }
      Thirds.push_back(WordCache::HashOf(third));
    }
    if (set.Count == AnyThird) {
      Thirds.resize(set.Begin);
    } else {
      std::sort(Thirds.begin() + set.Begin, Thirds.end());
      Thirds.erase(std::unique(Thirds.begin() + set.Begin, Thirds.end()), Thirds.end());
      set.Count = static_cast<uint32_t>(Thirds.size() - set.Begin);
    }
    seconds.push_back({WordCache::HashOf(patterns.Element(phrases.front(), 1)), set});
  }
  std::sort(seconds.begin(), seconds.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  HeadInfo info;
  info.SecondsBegin = static_cast<uint32_t>(SecondHashes.size());
  // About 8 bits a second word: one in eight other next words passes the filter.
  uint32_t bits = 64;
  while (bits < 8 * seconds.size() && bits < (1u << 20)) bits *= 2;
  info.FilterBegin = static_cast<uint32_t>(Filters.size());
  info.FilterMask = bits - 1;
  Filters.resize(Filters.size() + bits / 64);
  for (const auto &[hash, set] : seconds) {
    const uint32_t bit = static_cast<uint32_t>(hash >> 40) & info.FilterMask;
    Filters[info.FilterBegin + bit / 64] |= uint64_t(1) << (bit % 64);
    if (SecondHashes.size() > info.SecondsBegin && SecondHashes.back() == hash) {
      // Two second elements with one hash: any third word may then continue.
      ThirdSets.back() = {0, AnyThird};
      continue;
    }
    SecondHashes.push_back(hash);
    ThirdSets.push_back(set);
  }
  info.Count = static_cast<uint32_t>(SecondHashes.size() - info.SecondsBegin);
  HeadInfos.push_back(info);
  return static_cast<uint32_t>(HeadInfos.size() - 1);
}

void RecordWorker::Learn(uint32_t number, std::string_view w) {
  const bool exclusion = P.Exclusion;
  const bool inclusion = P.Inclusion;
  // The phrases the word may begin, with the second elements that can continue them.
  uint8_t heads = 0;
  bool everyWordFull = false;
  const auto headOf = [&](bool active, bool hasPhrases, const dict::ExactIndex &index,
                          const dict::PatternList &patterns, uint8_t head, uint8_t any,
                          uint32_t &headIndex) {
    if (!active || !hasPhrases) return;
    // Phrases whose first and second elements both have wildcards may start at any word
    // before any word.
    if (!patterns.PhraseWildBoth.empty()) everyWordFull = true;
    const dict::WordIndex::Entry *entry = index.Words.Find(w);
    if (entry == nullptr || entry->PhraseGroup < 0) return;
    heads |= head;
    if (entry->WildSecond)
      heads |= any;
    else
      headIndex = LearnHead(patterns, entry->PhraseGroup);
  };
  uint32_t headIndex[2] = {NoHead, NoHead};
  headOf(exclusion, M.HasExclusionPhrases, M.ExclusionIndex, M.ExclusionPatterns, ExclusionHead,
         ExclusionAny, headIndex[0]);
  headOf(inclusion, M.HasInclusionPhrases, M.InclusionIndex, M.InclusionPatterns, InclusionHead,
         InclusionAny, headIndex[1]);
  WordFacts &f = Facts[number];
  f.Head[0] = headIndex[0];
  f.Head[1] = headIndex[1];
  Cache[number].Heads = heads;
  Cache[number].What = Kind::Full;
  if (everyWordFull) return;
  // The results as a word of its own; the overlap hits are empty between words.
  f.Excluded =
      exclusion && dict::Lookup(M, Lk, DictionaryList::Exclusion, w, Scanner, nullptr, false) >= 0;
  f.NotExcluded = !f.Excluded;
  Lk.OverlapHits.clear();
  Lk.PhraseLength = 1;
  // An excluded word is never looked up in the inclusion dictionary.
  if (f.Excluded) {
    f.Known = true;
    Cache[number].What = Kind::ExcludedWord;
    return;
  }
  if (inclusion) {
    // A word coded through a pattern is noted when it is first coded (CountKnownWord), not here:
    // its first occurrence may yet be excluded as part of a phrase.
    f.Coded = dict::Lookup(M, Lk, DictionaryList::Inclusion, w, Scanner, nullptr, false);
    if (f.Coded >= 0) {
      const dict::WordIndex::Entry *exact = M.InclusionIndex.Words.Find(w);
      f.NotePending = exact == nullptr || exact->First < 0;
    }
    const std::vector<int> &hits = Lk.OverlapHits;
    for (std::size_t k = 0; k < hits.size(); ++k)
      if (hits[k] != f.Coded + 1 + static_cast<int>(k)) {
        Lk.OverlapHits.clear();
        return;  // not a run of equal entries: looked up every time
      }
    f.OverlapCount = static_cast<int>(hits.size());
    Lk.OverlapHits.clear();
  }
  Lk.PhraseLength = 1;
  f.Known = true;
  Cache[number].What = Kind::FirstCount;
}

bool RecordWorker::CountKnownWord(uint32_t number, std::string_view w) {
  // The word's first count: settles how its later occurrences count.
  WordFacts &f = Facts[number];
  if (f.Coded >= 0) {
    const CodedEntry &entry = P.Coded[static_cast<std::size_t>(f.Coded)];
    // An excluded category takes the full path this once, which notes a pattern match.
    if (entry.CategoryExcluded) {
      Cache[number].What = Kind::CatExcluded;
      return false;
    }
    if (f.NotePending) {
      // Noted as the lookup of its first coding would have.
      f.NotePending = false;
      dict::Lookup(M, Lk, DictionaryList::Inclusion, w, Scanner, nullptr, true);
      Lk.OverlapHits.clear();
      Lk.PhraseLength = 1;
    }
    ++Changed;
    // One list of tallies: the entry and its equal entries, each category once.
    const std::size_t begin = Tallies.size();
    Tallies.push_back({0, 0});
    const auto add = [&](int k) {
      const CodedEntry &item = P.Coded[static_cast<std::size_t>(k)];
      int32_t &cached = CodedItem[static_cast<std::size_t>(k)];
      if (cached < 0) cached = ItemOf(item.Category);
      Tallies.push_back({cached, item.Weight});
      Tally(cached, item.Weight);
    };
    add(f.Coded);
    if (P.AllowOverlaps)
      for (int k = f.Coded + 1; k <= f.Coded + f.OverlapCount; ++k)
        if (!P.Coded[static_cast<std::size_t>(k)].RepeatsCategory) add(k);
    Tallies[begin].Item = static_cast<int32_t>(Tallies.size() - begin - 1);
    Cache[number].What = Kind::Coded;
    Cache[number].Begin = static_cast<uint32_t>(begin);
    return true;
  }
  if (P.UncodedInfo && P.Inclusion) {
    Cache[number].What = Kind::Dropped;
    return true;
  }
  const int32_t item = UncodedItem(w);
  Cache[number].What = Kind::Uncoded;
  Cache[number].Begin = static_cast<uint32_t>(item);
  Tally(item, 1);
  return true;
}

void RecordWorker::RecordWord(std::string_view w, int32_t weight, bool catExcluded, int coded) {
  if (catExcluded) {
    ++Excluded;
    return;
  }
  int32_t item;
  if (coded >= 0) {
    int32_t &cached = CodedItem[static_cast<std::size_t>(coded)];
    if (cached < 0) cached = ItemOf(w);
    item = cached;
  } else {
    item = UncodedItem(w);
  }
  Tally(item, weight);
}

int32_t RecordWorker::UncodedItem(std::string_view w) {
  // An uncoded word that equals a category name is kept apart from that category.
  if (P.ExcludeCName && !P.AddAllWords && P.IncludedNames.Find(w) != nullptr) {
    Renamed.assign("_");
    Renamed.append(w);
    return ItemOf(Renamed);
  }
  return ItemOf(w);
}

int32_t RecordWorker::ItemOf(std::string_view text) {
  bool added = false;
  const uint32_t item = ItemIndex.FindOrAdd(text, added);
  if (added) {
    LocalItem local;
    // Every counted item is included when all words are added; otherwise only the categories
    // (and the items equal to them) known before the run.
    local.Included = P.AddAllWords || P.IncludedNames.Find(text) != nullptr;
    Items.push_back(local);
    ItemTexts.emplace_back(text);
    ItemLabels.push_back(Labels().Of(text));
    Out->NewItems.push_back({std::string(text), local.Included});
  }
  return static_cast<int32_t>(item);
}

const std::string &RecordWorker::ItemText(int32_t item) const {
  return ItemTexts[static_cast<std::size_t>(item)];
}

inline void RecordWorker::Tally(int32_t item, int32_t weight) {
  LocalItem &local = Items[static_cast<std::size_t>(item)];
  const bool fresh = local.Stamp != Serial;
  if (fresh) {
    local.Stamp = Serial;
    local.Sum = 0;
    Touched.push_back(item);
  }
  local.Sum += weight;
  if (!local.Included || !P.KeepRows) return;
  if (P.OccIndicator != 0) {
    AddRow(item, UnitNumber(), weight);
    return;
  }
  // One unit per record: the item's row of this record and variable is the one it noted (the
  // variables are scanned in turn, so an earlier variable's row is never met again).
  if (fresh || local.RowVariable != Variable) {
    local.RowVariable = Variable;
    local.Row = static_cast<uint32_t>(PendingSize);
    PushPending({item, Variable, 1, weight});
  } else {
    Pending[local.Row].Frequency += weight;
  }
}

void RecordWorker::GrowPending() {
  Pending.resize(std::max<std::size_t>(64, 2 * Pending.size()));
}

void RecordWorker::AddRow(int32_t item, int32_t unit, int64_t weight) {
  // Keep the table at most half full.
  if (2 * (PendingSize + 1) > PendingSlots.size()) {
    PendingSlots.assign(2 * PendingSlots.size(), -1);
    UsedSlots.clear();
    const std::size_t mask = PendingSlots.size() - 1;
    for (std::size_t r = 0; r < PendingSize; ++r) {
      const PendingRow &row = Pending[r];
      std::size_t slot = RowHash(row.Item, row.Variable, row.Unit) & mask;
      while (PendingSlots[slot] >= 0) slot = (slot + 1) & mask;
      PendingSlots[slot] = static_cast<int32_t>(r);
      UsedSlots.push_back(static_cast<uint32_t>(slot));
    }
  }
  const std::size_t mask = PendingSlots.size() - 1;
  std::size_t slot = RowHash(item, Variable, unit) & mask;
  for (;; slot = (slot + 1) & mask) {
    const int32_t r = PendingSlots[slot];
    if (r < 0) break;
    PendingRow &row = Pending[static_cast<std::size_t>(r)];
    if (row.Item == item && row.Unit == unit && row.Variable == Variable) {
      row.Frequency += weight;
      return;
    }
  }
  PendingSlots[slot] = static_cast<int32_t>(PendingSize);
  UsedSlots.push_back(static_cast<uint32_t>(slot));
  PushPending({item, Variable, unit, weight});
}

void RecordWorker::AppendKey(std::string &out, const PendingRow &row, const RecordInput &input,
                             bool withItem) const {
  out.clear();
  if (withItem) {
    out += row.Item == RecordRowList::MarkerId ? std::string_view(MarkerItem)
                                               : std::string_view(ItemText(row.Item));
    out += '\t';
    AppendNumber(out, input.RecordNumber);
    out += input.CrossText;
  }
  if (P.TextCount > 1) {
    out += '\t';
    AppendNumber(out, row.Variable);
  }
  if (row.Item != RecordRowList::MarkerId) {
    out += '\t';
    AppendNumber(out, row.Unit);
  }
}

int RecordWorker::CompareKeys(const PendingRow &a, const PendingRow &b, const RecordInput &input) {
  // Rows of one item share "item TAB record cross values": the rest decides alone.
  const bool sameItem = a.Item == b.Item;
  AppendKey(KeyA, a, input, !sameItem);
  AppendKey(KeyB, b, input, !sameItem);
  return core::CompareText(KeyA, KeyB);
}

void RecordWorker::FinishRecord(const RecordInput &input) {
  Chunk &out = *Out;
  RecordOutput record;
  record.Words = WordsInRecord;
  record.Excluded = Excluded;
  record.Changed = Changed;
  for (int32_t item : Touched)
    out.Items.push_back({item, Items[static_cast<std::size_t>(item)].Sum});
  // The marker was the record's first row.
  Pending[0].Frequency = WordsInRecord;
  if (P.KeepRows) {
    // The rows go out in the order of their key texts, as a sorted list would hold them: by
    // the items' collation labels, and by the keys where those leave the order open.
    const CollationLabels &labels = Labels();
    // Sorted[0 .. n) holds the record's rows; the vector only grows.
    const std::size_t n = PendingSize;
    if (Sorted.size() < n) Sorted.resize(std::max(n, 2 * Sorted.size()));
    const auto sortedBegin = Sorted.begin();
    const auto sortedEnd = Sorted.begin() + static_cast<std::ptrdiff_t>(n);
    const auto byRow = [&] {
      for (std::size_t r = 0; r < PendingSize; ++r) {
        const int32_t item = Pending[r].Item;
        Sorted[r] = {item == RecordRowList::MarkerId ? MarkerLabel
                                                     : ItemLabels[static_cast<std::size_t>(item)],
                     static_cast<int32_t>(r)};
      }
    };
    byRow();
    // Most records: the labels as plain numbers already give the order, which holds when the
    // labels decide between every two neighbours (the order is then the only one the keys
    // allow).
    // The rows stand in row order, so a stable sort by label alone keeps equal labels in row
    // order; few rows are inserted in place.
    if (n <= 32) {
      for (std::size_t k = 1; k < n; ++k) {
        const SortRow moving = Sorted[k];
        std::size_t at = k;
        for (; at > 0 && Sorted[at - 1].Label > moving.Label; --at) Sorted[at] = Sorted[at - 1];
        Sorted[at] = moving;
      }
    } else {
      std::sort(sortedBegin, sortedEnd, [](const SortRow &a, const SortRow &b) {
        return a.Label < b.Label || (a.Label == b.Label && a.Row < b.Row);
      });
    }
    bool decided = true;
    for (std::size_t k = 1; k < n && decided; ++k)
      decided = labels.Compare(Sorted[k - 1].Label, Sorted[k].Label) < 0;
    if (!decided) {
      byRow();
      std::sort(sortedBegin, sortedEnd, [&](const SortRow &a, const SortRow &b) {
        const int d = labels.Compare(a.Label, b.Label);
        if (d != 0) return d < 0;
        return CompareKeys(Pending[std::size_t(a.Row)], Pending[std::size_t(b.Row)], input) < 0;
      });
    }
    for (auto sorted = sortedBegin; sorted != sortedEnd; ++sorted) {
      const int32_t r = sorted->Row;
      const PendingRow &row = Pending[std::size_t(r)];
      if (row.Frequency < INT32_MIN || row.Frequency > INT32_MAX)
        throw CountOverflow(ItemText(row.Item));  // the marker's count always fits
      const int32_t frequency = static_cast<int32_t>(row.Frequency);
      // InsertionOrder as a list of the record's rows numbers them: from 1, marker first.
      out.Rows.push_back({row.Item, row.Variable, row.Unit, frequency, r + 1});
    }
  }
  for (uint32_t slot : UsedSlots) PendingSlots[slot] = -1;
  UsedSlots.clear();
  PendingSize = 0;
  record.ItemsEnd = out.Items.size();
  record.RowsEnd = out.Rows.size();
  record.MatchesEnd = out.Matches.size();
  out.Records.push_back(record);
}

}  // namespace kelvanor::engine
