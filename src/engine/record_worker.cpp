#include "engine/record_worker.h"

#include <algorithm>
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

}  // namespace

RecordWorker::RecordWorker(const RunPlan &plan, int id)
    : P(plan), M(*plan.Model), Scanner(plan.Scanner) {
  (void)id;
  Cache.Clear();
  ItemIndex.Clear();
  CodedItem.assign(plan.Coded.size(), -1);
  PendingSlots.assign(1024, -1);
}

void RecordWorker::Process(Chunk &chunk, const std::atomic<bool> &stop) {
  Out = &chunk;
  Lk.NewPatternMatches = &chunk.Matches;
  try {
    for (RecordInput &input : chunk.Inputs) {
      if (stop.load(std::memory_order_relaxed)) break;
      CountRecord(input);
      // The texts are no longer needed; the merge reads the rest.
      std::vector<std::string>().swap(input.Texts);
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
  AddRow(RecordRowList::MarkerId, 0, 1);
  Scanner.ResetState();
  for (std::size_t v = 0; v < input.Texts.size(); ++v) {
    Variable = static_cast<int>(v) + 1;
    ScanText(input.Texts[v]);
  }
  FinishRecord(input);
}

int32_t RecordWorker::UnitNumber() const {
  const ScannerState &state = Scanner.State;
  switch (P.OccIndicator) {
    case 1:
      return state.ParagraphNo;
    case 2:
      return state.SentenceNo;
    case 3:
      return state.SectionNo;
    case 4:
      return state.WordNo;
    default:
      return 1;
  }
}

void RecordWorker::SkipWords(TextBuffer &buffer, int count) {
  for (int skipped = 0; skipped < count && !buffer.Empty();)
    if (!Scanner.NextWord(buffer).empty()) ++skipped;
}

void RecordWorker::ScanText(std::string &text) {
  // Scanned from the buffer the field was read into.
  Scanner.PrepareInPlace(text);
  const bool exclusion = P.Exclusion;
  const bool inclusion = P.Inclusion;
  TextBuffer buffer(text);
  while (!buffer.Empty()) {
    const std::string_view w = Scanner.NextWord(buffer);
    if (w.empty()) continue;
    ++Scanner.State.WordNo;
    ++WordsInRecord;
    bool added = false;
    const uint32_t known = Cache.FindOrAdd(w, added);
    if (added) Facts.emplace_back();
    if (!Facts[known].Learnt) Learn(Facts[known], w);
    // A phrase beginning with a wildcard may start at any word, but only when the next word is
    // its second element: one look-up of the next word decides whether the full path is needed.
    bool wildNext = false, wildNextExclusion = false;
    if (P.WildFirstPhrases) {
      LookAhead next = Scanner.StartLookAhead(buffer);
      const std::string_view second = Scanner.PeekNonEmptyWord(next);
      if (!second.empty()) {
        wildNextExclusion =
            exclusion && M.ExclusionPatterns.WildFirstBySecond.Find(second) != nullptr;
        wildNext = wildNextExclusion ||
                   (inclusion && M.InclusionPatterns.WildFirstBySecond.Find(second) != nullptr);
      }
    }
    if (Facts[known].Known && !wildNext && CountKnownWord(Facts[known], w)) continue;
    const bool notExcluded = Facts[known].NotExcluded && !wildNextExclusion;
    LookAhead ahead;
    const LookAhead *aheadPtr = nullptr;
    if (P.Phrases) {
      ahead = Scanner.StartLookAhead(buffer);
      aheadPtr = &ahead;
    }
    int32_t weight = 1;
    if (exclusion && !notExcluded &&
        dict::Lookup(M, Lk, DictionaryList::Exclusion, w, Scanner, aheadPtr, false) >= 0) {
      ++Excluded;
      SkipWords(buffer, Lk.PhraseLength - 1);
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
        SkipWords(buffer, Lk.PhraseLength - 1);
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
}

void RecordWorker::Learn(WordFacts &f, std::string_view w) {
  f.Learnt = true;
  const bool exclusion = P.Exclusion;
  const bool inclusion = P.Inclusion;
  // Only a word that could begin a phrase of a list needs the text that follows it.
  const auto mayBeginPhrase = [&](bool active, bool hasPhrases, const dict::ExactIndex &index,
                                  const dict::PatternList &patterns) {
    if (!active || !hasPhrases) return false;
    // Phrases that begin with a wildcard are found through the next word (ScanText); only those
    // whose second element has a wildcard too make every word read ahead.
    if (!patterns.PhraseWildBoth.empty()) return true;
    const dict::WordIndex::Entry *entry = index.Words.Find(w);
    return entry != nullptr && entry->PhraseGroup >= 0;
  };
  if (mayBeginPhrase(exclusion, M.HasExclusionPhrases, M.ExclusionIndex, M.ExclusionPatterns))
    return;
  // The overlap hits are empty between words.
  f.Excluded =
      exclusion && dict::Lookup(M, Lk, DictionaryList::Exclusion, w, Scanner, nullptr, false) >= 0;
  f.NotExcluded = !f.Excluded;
  Lk.OverlapHits.clear();
  Lk.PhraseLength = 1;
  // An excluded word is never looked up in the inclusion dictionary, whatever phrases it begins
  // there.
  if (f.Excluded) {
    f.Known = true;
    return;
  }
  if (mayBeginPhrase(inclusion, M.HasInclusionPhrases, M.InclusionIndex, M.InclusionPatterns))
    return;
  if (inclusion) {
    f.Coded = dict::Lookup(M, Lk, DictionaryList::Inclusion, w, Scanner, nullptr, true);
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
}

bool RecordWorker::CountKnownWord(WordFacts &f, std::string_view w) {
  if (f.Excluded) {
    ++Excluded;
    return true;
  }
  if (f.Coded >= 0) {
    const CodedEntry &entry = P.Coded[static_cast<std::size_t>(f.Coded)];
    // An excluded category takes the full path, which also drops its overlaps.
    if (entry.CategoryExcluded) return false;
    ++Changed;
    RecordWord(entry.Category, entry.Weight, false, f.Coded);
    if (P.AllowOverlaps)
      for (int k = f.Coded + 1; k <= f.Coded + f.OverlapCount; ++k) {
        const CodedEntry &item = P.Coded[static_cast<std::size_t>(k)];
        if (!item.RepeatsCategory) RecordWord(item.Category, item.Weight, false, k);
      }
    return true;
  }
  if (P.UncodedInfo && P.Inclusion) return true;
  if (f.Item < 0) f.Item = UncodedItem(w);
  Tally(f.Item, 1);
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
    Out->NewItems.push_back({std::string(text), local.Included});
  }
  return static_cast<int32_t>(item);
}

const std::string &RecordWorker::ItemText(int32_t item) const {
  return ItemTexts[static_cast<std::size_t>(item)];
}

void RecordWorker::Tally(int32_t item, int32_t weight) {
  LocalItem &local = Items[static_cast<std::size_t>(item)];
  if (local.Stamp != Serial) {
    local.Stamp = Serial;
    local.Sum = 0;
    Touched.push_back(item);
  }
  local.Sum += weight;
  if (local.Included && P.KeepRows) AddRow(item, UnitNumber(), weight);
}

void RecordWorker::AddRow(int32_t item, int32_t unit, int64_t weight) {
  // Keep the table at most half full.
  if (2 * (Pending.size() + 1) > PendingSlots.size()) {
    PendingSlots.assign(2 * PendingSlots.size(), -1);
    UsedSlots.clear();
    const std::size_t mask = PendingSlots.size() - 1;
    for (std::size_t r = 0; r < Pending.size(); ++r) {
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
  PendingSlots[slot] = static_cast<int32_t>(Pending.size());
  UsedSlots.push_back(static_cast<uint32_t>(slot));
  Pending.push_back({item, Variable, unit, weight});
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
    // The rows go out in the order of their key texts, as a sorted list would hold them.
    KeyText.clear();
    KeyEnds.clear();
    char digits[16];
    for (const PendingRow &row : Pending) {
      KeyText += row.Item == RecordRowList::MarkerId ? std::string_view(MarkerItem)
                                                     : std::string_view(ItemText(row.Item));
      KeyText += '\t';
      KeyText.append(digits, std::to_chars(digits, digits + sizeof digits, input.RecordNumber).ptr);
      KeyText += input.CrossText;
      if (P.TextCount > 1) {
        KeyText += '\t';
        KeyText.append(digits, std::to_chars(digits, digits + sizeof digits, row.Variable).ptr);
      }
      if (row.Item != RecordRowList::MarkerId) {
        KeyText += '\t';
        KeyText.append(digits, std::to_chars(digits, digits + sizeof digits, row.Unit).ptr);
      }
      KeyEnds.push_back(static_cast<uint32_t>(KeyText.size()));
    }
    const auto keyOf = [this](int r) {
      const uint32_t begin = r == 0 ? 0 : KeyEnds[std::size_t(r) - 1];
      return std::string_view(KeyText).substr(begin, KeyEnds[std::size_t(r)] - begin);
    };
    Order.resize(Pending.size());
    for (std::size_t r = 0; r < Order.size(); ++r) Order[r] = static_cast<int>(r);
    std::sort(Order.begin(), Order.end(),
              [&](int a, int b) { return core::CompareText(keyOf(a), keyOf(b)) < 0; });
    for (int r : Order) {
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
  Pending.clear();
  record.ItemsEnd = out.Items.size();
  record.RowsEnd = out.Rows.size();
  record.MatchesEnd = out.Matches.size();
  out.Records.push_back(record);
}

}  // namespace kelvanor::engine
