#include "engine/counting_run.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "app/variable_info.h"
#include "core/random.h"
#include "core/text.h"
#include "dict/lookup.h"
#include "engine/record_rows.h"
#include "engine/word_cache.h"
#include "engine/word_table.h"
#include "engine/word_tally.h"
#include "engine/work_table.h"

namespace kelvanor::engine {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string CrossValueText(const xbase::Table &table, int field) {
  try {
    return table.FieldText(field);
  } catch (const std::exception &) {
    return {};  // a value that cannot be read counts as empty
  }
}

std::size_t RowHash(int32_t item, int32_t variable, int32_t unit) {
  uint64_t h = static_cast<uint32_t>(item) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(unit)) << 8 | static_cast<uint8_t>(variable)) *
       0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

int FieldOf(const xbase::Table &table, const std::string &name) {
  const int field = table.FieldIndex(name);
  if (field < 0) throw std::runtime_error("Field " + name + " not found in " + table.Path());
  return field;
}

// A field of a type this program does not know holds bytes of unknown meaning (block numbers,
// binary values): scanning them would count garbage as words.
int TextFieldOf(const xbase::Table &table, const std::string &name) {
  const int field = FieldOf(table, name);
  const xbase::Field &f = table.Fields()[static_cast<std::size_t>(field)];
  if (f.type == xbase::FieldType::Other)
    throw std::runtime_error("The field " + name + " cannot be analysed as text: its type" +
                             (f.code > ' ' && f.code < 0x7F ? " " + std::string(1, f.code) : "") +
                             " is not known");
  return field;
}

class CountingRun {
 public:
  CountingRun(app::Session &session, app::Options &options, app::UserInterface &ui,
              const CountingHooks &hooks)
      : S(session), O(options), Ui(ui), Hooks(hooks), L(session.Engine), M(L.Dictionary) {}

  RunOutcome Run();

 private:
  void SetUp();
  void ReadRecords();
  void ScanText(std::string_view text);
  void SkipWords(TextBuffer &buffer, int count);
  void RecordWord(std::string_view w, int32_t weight, bool catExcluded, int coded);
  struct WordFacts;
  void Learn(WordFacts &facts, std::string_view w);
  void ResolveUncoded(WordFacts &facts, std::string_view w);
  bool CountKnownWord(WordFacts &facts, std::string_view w);
  void AddRow(int32_t item, int32_t unit, int32_t weight);
  int32_t UnitNumber() const;
  void FinishRecord();
  void HandOver();
  void ApplyThresholds();
  void CleanRows();
  void CleanUp();

  app::Session &S;
  app::Options &O;
  app::UserInterface &Ui;
  const CountingHooks &Hooks;
  EngineLists &L;
  dict::DictionaryModel &M;
  RunTotals &T = L.Totals;

  std::vector<int> TextFields;
  std::vector<int> CrossFields;
  std::vector<std::string> CrossValues;
  bool KeepRows = true;
  bool Phrases = false;
  WordTally Counted;
  WordTally Included;
  // The current record's rows, tallied by (item, text variable, unit) where the item is its entry
  // in Counted (MarkerId for the marker): no key text is built or hashed per word. The marker is
  // always row 0.
  struct PendingRow {
    int32_t Item;
    int32_t Variable;
    int32_t Unit;
    int32_t Frequency;
  };
  std::vector<PendingRow> Pending;
  std::vector<int32_t> PendingSlots;  // open addressing over Pending, -1 = empty
  std::vector<uint32_t> UsedSlots;
  // The keys of the current record's rows, for ordering them.
  std::string KeyText;
  std::vector<uint32_t> KeyEnds;
  std::vector<int> Order;
  // Per inclusion-dictionary entry: its record, and the tally entries of its category once met
  // (-1 until then), so a coded word costs no list descent and no hashing of its category.
  // The category and weight are copied here (the category as a view of the entry's own text), so
  // a coded word reads one contiguous array rather than the entry's record and its string.
  struct CodedEntry {
    std::string_view Category;
    int32_t Weight = 0;
    int Included = -1;
    int Counted = -1;
    int8_t CategoryExcluded = -1;  // its category is in the exclusion list: -1 until known
  };
  std::vector<CodedEntry> Coded;
  // What the run has learnt of each distinct word whose dictionary results depend on the word
  // alone (it begins no phrase the lists could match): the results of both lookups and its
  // counting entries, so a word met again costs one hash of its text.
  struct WordFacts {
    bool Learnt = false;
    bool Known = false;        // false: the word goes through the full lookups every time
    bool Excluded = false;     // in the exclusion list
    bool NotExcluded = false;  // known not to be in the exclusion list, whatever follows it
    bool Renamed = false;      // counted as "_" + the word (an uncoded word equal to a category)
    int Coded = -1;            // inclusion entry, -1 when uncoded
    int OverlapCount = 0;      // further equal entries Coded + 1 .. Coded + OverlapCount
    int Counted = -1;          // uncoded: Counted entry of its item, -1 until counted
    int Included = -1;         // uncoded: Included entry of its item, -1 when none
    int IncludedChecked = -1;  // Included.Count() when Included was looked up
  };
  WordCache Cache;
  std::vector<WordFacts> Facts;
  int CachePreparedInclusion = -1;
  int CachePreparedExclusion = -1;
  std::unique_ptr<WorkTableWriter> Disk;
  std::string CrossText;  // "{TAB cross value}" of the current record
  int Variable = 1;       // the text variable being scanned
  std::string Renamed;
  uint32_t RecordNumber = 0;
  std::size_t Position = 0;
  int32_t WordsInRecord = 0;
  bool HandedOver = false;
};

RunOutcome CountingRun::Run() {
  app::StoppableScope stoppable(Ui);
  Ui.StopRequested = false;
  {
    app::BusyScope busy(Ui);
    try {
      SetUp();
    } catch (const std::exception &error) {
      // Nothing was counted: the lists stay empty and the results stale.
      Disk.reset();
      app::MarkRecountNeeded(S);
      Ui.ShowError(error.what());
      return RunOutcome::SetupFailed;
    }
  }
  app::BusyScope busy(Ui);
  try {
    ReadRecords();
    HandOver();
    if (Ui.StopRequested) {
      app::MarkRecountNeeded(S);
      CleanUp();
      return RunOutcome::Stopped;
    }
    ApplyThresholds();
    Ui.ShowStatus("Sorting word list");
    SortWordTable(L, O.SortWordList, O.Show);
    S.RecountEnabled = false;
    S.RecountPending = false;
    if (L.AddAllWords) {
      Ui.ShowStatus("Cleaning word list");
      CleanRows();
    }
    CleanUp();
    return RunOutcome::Completed;
  } catch (const std::exception &error) {
    std::string message = error.what();
    try {
      HandOver();
      app::MarkRecountNeeded(S);
      CleanUp();
    } catch (const std::exception &second) {
      message += std::string("\n") + second.what();
    }
    Ui.ShowError(message);
    return RunOutcome::Failed;
  }
}

void CountingRun::SetUp() {
  T = RunTotals{};
  if (Hooks.ResetComputedResults) Hooks.ResetComputedResults();
  if (!S.Table) throw std::runtime_error("No data table is open");
  for (const std::string &name : S.TextVariables) TextFields.push_back(TextFieldOf(*S.Table, name));
  for (const std::string &name : S.CrossVariables) CrossFields.push_back(FieldOf(*S.Table, name));
  KeepRows = !O.CrossInfo;

  L.ReleaseCounts();

  L.DictOptions = DictionaryOptionsFrom(O);
  dict::BuildDictionaryModel(M, L.Outlines, L.DictOptions, L.Scanner, Ui);
  CopyBackDictionaryOptions(L.DictOptions, O);
  L.AddAllWords = M.IncludedWords.Count() == 0 || O.ForceInclude;

  // The work table is made after the dictionary build so that WORDS is as wide as the longest
  // category name from the start.
  if (O.WorkOnDisk)
    Disk = std::make_unique<WorkTableWriter>(S.ProgramFolder, *S.Table, CrossFields,
                                             LongestKnownItem(M));

  L.RunStart = L.RunEnd = std::chrono::system_clock::now();
  Phrases = M.HasInclusionPhrases || M.HasExclusionPhrases;
  Counted.Clear(0);
  Included.Seed(M.IncludedWords);
  Coded.assign(static_cast<std::size_t>(M.InclusionDict.Count()), {});
  for (int k = 0; k < M.InclusionDict.Count(); ++k) {
    CodedEntry &entry = Coded[static_cast<std::size_t>(k)];
    if (const core::ItemTypeS *item = M.InclusionDict.Item(k)) {
      entry.Category = item->Category;
      entry.Weight = item->Weight;
      entry.Included = Included.Find(entry.Category);
    }
  }
  PendingSlots.assign(1024, -1);
  // The lists are indexed before the first word, so that what the run learns of the words
  // stays valid until a list changes.
  if (L.DictOptions.ExclusionActive)
    dict::Lookup(M, dict::DictionaryList::Exclusion, {}, L.Scanner);
  if (L.DictOptions.SubstitutionActive)
    dict::Lookup(M, dict::DictionaryList::Inclusion, {}, L.Scanner);
  Cache.Clear();
  Facts.clear();
  CachePreparedInclusion = M.InclusionIndex.PreparedCount;
  CachePreparedExclusion = M.ExclusionIndex.PreparedCount;

  core::RandomGenerator &random = core::ProgramRandom();
  if (L.FixedSeed)
    random.SetSeed(*L.FixedSeed);
  else
    random.SeedFromClock();
  L.SampleSeed = random.Seed();
}

void CountingRun::ReadRecords() {
  xbase::Table &table = *S.Table;
  const xbase::IndexOrder &order = S.CurrentOrder;
  const std::size_t count = order.Count();
  const double percentPerRecord =
      table.RecordCount() > 0 ? 100.0 / static_cast<double>(table.RecordCount()) : 0.0;
  core::RandomGenerator &random = core::ProgramRandom();
  const int textCount = static_cast<int>(TextFields.size());

  for (std::size_t pos = 1; pos <= count && !Ui.StopRequested; ++pos) {
    if (O.SampleOnly) {
      // On average one record in N + 0.5 is read.
      pos += static_cast<std::size_t>(random.NextBelow(2 * std::max(1, O.SkipSize)));
      if (pos > count) break;
    }
    RecordNumber = order.RecordAt(pos);
    table.GoTo(RecordNumber);
    CrossValues.clear();
    for (int field : CrossFields) CrossValues.push_back(CrossValueText(table, field));
    if (!RecordEligible(S, CrossFields)) continue;

    Position = pos;
    CrossText.clear();
    for (const std::string &value : CrossValues) {
      CrossText += '\t';
      CrossText += value;
    }
    Variable = 1;
    AddRow(RecordRowList::MarkerId, 0, 1);
    L.Scanner.ResetState();
    WordsInRecord = 0;
    ++T.RecordsProcessed;
    if (pos % 10 == 0) {
      Ui.ShowProgress(static_cast<int>(percentPerRecord * static_cast<double>(pos)));
      Ui.ProcessPendingMessages();
    }
    for (int v = 1; v <= textCount; ++v) {
      Variable = v;
      const std::string text =
          L.Scanner.PrepareText(table.FieldText(TextFields[static_cast<std::size_t>(v - 1)]));
      ScanText(text);
    }
    FinishRecord();
  }
}

int32_t CountingRun::UnitNumber() const {
  const ScannerState &state = L.Scanner.State;
  switch (O.OccIndicator) {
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

void CountingRun::SkipWords(TextBuffer &buffer, int count) {
  for (int skipped = 0; skipped < count && !buffer.Empty();)
    if (!L.Scanner.NextWord(buffer).empty()) ++skipped;
}

void CountingRun::ScanText(std::string_view text) {
  const bool exclusion = L.DictOptions.ExclusionActive;
  const bool inclusion = L.DictOptions.SubstitutionActive;
  TextBuffer buffer(text);
  while (!buffer.Empty() && !Ui.StopRequested) {
    const std::string_view w = L.Scanner.NextWord(buffer);
    if (w.empty()) continue;
    ++L.Scanner.State.WordNo;
    ++WordsInRecord;
    ++T.TotalWords;
    if (T.TotalWords % 100 == 0) {
      Ui.ShowStatus("Words processed: " + std::to_string(T.TotalWords) + "  Record #" +
                    std::to_string(Position) + " ");
      Ui.ProcessPendingMessages();
    }
    // A list edited since the words were learnt makes what was learnt stale.
    if (M.InclusionIndex.PreparedCount != CachePreparedInclusion ||
        M.ExclusionIndex.PreparedCount != CachePreparedExclusion) {
      Cache.Clear();
      Facts.clear();
      CachePreparedInclusion = M.InclusionIndex.PreparedCount;
      CachePreparedExclusion = M.ExclusionIndex.PreparedCount;
    }
    bool added = false;
    const uint32_t known = Cache.FindOrAdd(w, added);
    if (added) Facts.emplace_back();
    if (!Facts[known].Learnt) Learn(Facts[known], w);
    if (Facts[known].Known && CountKnownWord(Facts[known], w)) continue;
    const bool notExcluded = Facts[known].NotExcluded;
    LookAhead ahead;
    const LookAhead *aheadPtr = nullptr;
    if (Phrases) {
      ahead = L.Scanner.StartLookAhead(buffer);
      aheadPtr = &ahead;
    }
    int32_t weight = 1;
    if (exclusion && !notExcluded &&
        dict::Lookup(M, dict::DictionaryList::Exclusion, w, L.Scanner, aheadPtr) >= 0) {
      ++T.ExcludedWords;
      SkipWords(buffer, M.PhraseLength - 1);
      M.OverlapHits.clear();
      continue;
    }
    int coded = -1;
    bool catExcluded = false;
    std::string_view item = w;
    if (inclusion) {
      coded = dict::Lookup(M, dict::DictionaryList::Inclusion, w, L.Scanner, aheadPtr);
      if (coded >= 0) {
        ++T.ChangedWords;
        CodedEntry &entry = Coded[static_cast<std::size_t>(coded)];
        item = entry.Category;
        weight = entry.Weight;
        SkipWords(buffer, M.PhraseLength - 1);
        // An excluded category empties the overlap hits (the exclusion list holds no equal
        // entries), so its further categories are not counted either.
        if (entry.CategoryExcluded < 0)
          entry.CategoryExcluded =
              exclusion && dict::Lookup(M, dict::DictionaryList::Exclusion, item, L.Scanner) >= 0;
        catExcluded = entry.CategoryExcluded > 0;
        if (catExcluded) M.OverlapHits.clear();
      }
    }
    if (O.UncodedInfo && inclusion && coded == -1) {
      M.OverlapHits.clear();
      continue;
    }
    RecordWord(item, weight, catExcluded, coded);
    if (M.AllowOverlaps)
      for (int k : M.OverlapHits) {
        const CodedEntry &entry = Coded[static_cast<std::size_t>(k)];
        RecordWord(entry.Category, entry.Weight, catExcluded, k);
      }
    M.OverlapHits.clear();
  }
}

void CountingRun::Learn(WordFacts &f, std::string_view w) {
  f.Learnt = true;
  const bool exclusion = L.DictOptions.ExclusionActive;
  const bool inclusion = L.DictOptions.SubstitutionActive;
  // Only a word that could begin a phrase of a list needs the text that follows it.
  const auto mayBeginPhrase = [&](bool active, bool hasPhrases, const dict::ExactIndex &index,
                                  const dict::PatternList &patterns) {
    if (!active || !hasPhrases) return false;
    if (!patterns.PhraseWildFirst.empty()) return true;
    const dict::WordIndex::Entry *entry = index.Words.Find(w);
    return entry != nullptr && entry->PhraseGroup >= 0;
  };
  if (exclusion) dict::Lookup(M, dict::DictionaryList::Exclusion, {}, L.Scanner);  // indexes it
  if (inclusion) dict::Lookup(M, dict::DictionaryList::Inclusion, {}, L.Scanner);
  if (mayBeginPhrase(exclusion, M.HasExclusionPhrases, M.ExclusionIndex, M.ExclusionPatterns))
    return;
  // The overlap hits are empty between words.
  f.Excluded = exclusion && dict::Lookup(M, dict::DictionaryList::Exclusion, w, L.Scanner) >= 0;
  f.NotExcluded = !f.Excluded;
  M.OverlapHits.clear();
  M.PhraseLength = 1;
  // An excluded word is never looked up in the inclusion dictionary, whatever phrases it begins
  // there.
  if (f.Excluded) {
    f.Known = true;
    return;
  }
  if (mayBeginPhrase(inclusion, M.HasInclusionPhrases, M.InclusionIndex, M.InclusionPatterns))
    return;
  if (inclusion) {
    f.Coded = dict::Lookup(M, dict::DictionaryList::Inclusion, w, L.Scanner);
    const std::vector<int> &hits = M.OverlapHits;
    for (std::size_t k = 0; k < hits.size(); ++k)
      if (hits[k] != f.Coded + 1 + static_cast<int>(k)) {
        M.OverlapHits.clear();
        return;  // not a run of equal entries: looked up every time
      }
    f.OverlapCount = static_cast<int>(hits.size());
    M.OverlapHits.clear();
  }
  M.PhraseLength = 1;
  f.Known = true;
}

void CountingRun::ResolveUncoded(WordFacts &f, std::string_view w) {
  // As RecordWord decides the item of an uncoded word.
  int i = Included.Find(w);
  f.Renamed = L.DictOptions.ExcludeCName && i >= 0 && !L.AddAllWords;
  if (f.Renamed) {
    Renamed.assign("_");
    Renamed.append(w);
    i = Included.Find(Renamed);
  }
  f.Included = i;
  f.IncludedChecked = Included.Count();
  f.Counted = Counted.Find(f.Renamed ? std::string_view(Renamed) : w);
}

bool CountingRun::CountKnownWord(WordFacts &f, std::string_view w) {
  if (f.Excluded) {
    ++T.ExcludedWords;
    return true;
  }
  if (f.Coded >= 0) {
    CodedEntry &entry = Coded[static_cast<std::size_t>(f.Coded)];
    if (entry.CategoryExcluded < 0)
      entry.CategoryExcluded =
          L.DictOptions.ExclusionActive &&
          dict::Lookup(M, dict::DictionaryList::Exclusion, entry.Category, L.Scanner) >= 0;
    M.OverlapHits.clear();
    // An excluded category takes the full path, which also drops its overlaps.
    if (entry.CategoryExcluded) return false;
    ++T.ChangedWords;
    RecordWord(entry.Category, entry.Weight, false, f.Coded);
    if (M.AllowOverlaps)
      for (int k = f.Coded + 1; k <= f.Coded + f.OverlapCount; ++k) {
        const CodedEntry &item = Coded[static_cast<std::size_t>(k)];
        RecordWord(item.Category, item.Weight, false, k);
      }
    return true;
  }
  if (O.UncodedInfo && L.DictOptions.SubstitutionActive) return true;
  // Included only grows: an item without an entry is looked up again after it grew.
  if (f.Included < 0 && f.IncludedChecked != Included.Count()) ResolveUncoded(f, w);
  const int32_t record = static_cast<int32_t>(RecordNumber);
  const auto itemText = [&]() -> std::string_view {
    if (!f.Renamed) return w;
    Renamed.assign("_");
    Renamed.append(w);
    return Renamed;
  };
  if (f.Counted >= 0)
    Counted.AddCountAt(f.Counted, record, 1);
  else
    f.Counted = Counted.AddCount(itemText(), record, 1);
  if (!L.AddAllWords && f.Included < 0) return true;
  if (f.Included >= 0)
    Included.AddCountAt(f.Included, record, 1);
  else
    f.Included = Included.AddCount(itemText(), record, 1);
  if (KeepRows) AddRow(f.Counted, UnitNumber(), 1);
  return true;
}

void CountingRun::RecordWord(std::string_view w, int32_t weight, bool catExcluded, int coded) {
  const int32_t record = static_cast<int32_t>(RecordNumber);
  CodedEntry *codedEntry = coded >= 0 ? &Coded[static_cast<std::size_t>(coded)] : nullptr;
  int i = codedEntry ? codedEntry->Included : Included.Find(w);
  std::string_view item = w;
  // An uncoded word that equals a category name is kept apart from that category.
  if (L.DictOptions.ExcludeCName && i >= 0 && coded == -1 && !L.AddAllWords) {
    Renamed.assign("_");
    Renamed.append(w);
    item = Renamed;
    i = Included.Find(item);
  }
  if (catExcluded) {
    ++T.ExcludedWords;
    return;
  }
  int counted;
  if (codedEntry && codedEntry->Counted >= 0) {
    counted = codedEntry->Counted;
    Counted.AddCountAt(counted, record, weight);
  } else {
    counted = Counted.AddCount(item, record, weight);
    if (codedEntry) codedEntry->Counted = counted;
  }
  if (!L.AddAllWords && i < 0) return;
  if (i >= 0) {
    Included.AddCountAt(i, record, weight);
  } else {
    i = Included.AddCount(item, record, weight);
    if (codedEntry) codedEntry->Included = i;
  }
  if (KeepRows) AddRow(counted, UnitNumber(), weight);
}

void CountingRun::AddRow(int32_t item, int32_t unit, int32_t weight) {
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

void CountingRun::FinishRecord() {
  // The marker was the record's first row.
  Pending[0].Frequency = WordsInRecord;
  if (KeepRows) {
    // The rows go out in the order of their key texts, as a sorted list would hold them.
    KeyText.clear();
    KeyEnds.clear();
    char digits[16];
    for (const PendingRow &row : Pending) {
      KeyText += row.Item == RecordRowList::MarkerId ? std::string_view(MarkerItem)
                                                     : std::string_view(Counted.At(row.Item).Text);
      KeyText += '\t';
      KeyText.append(digits, std::to_chars(digits, digits + sizeof digits, RecordNumber).ptr);
      KeyText += CrossText;
      if (TextFields.size() > 1) {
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
    if (!Disk)
      L.RecordRows.BeginRecord(RecordNumber, CrossText, static_cast<int>(TextFields.size()));
    for (int r : Order) {
      const PendingRow &row = Pending[std::size_t(r)];
      if (Disk) {
        const std::string_view item = row.Item == RecordRowList::MarkerId
                                          ? std::string_view(MarkerItem)
                                          : std::string_view(Counted.At(row.Item).Text);
        Disk->Append(item, RecordNumber, row.Frequency, row.Unit, *S.Table);
      } else {
        // InsertionOrder as a list of the record's rows numbers them: from 1, marker first.
        L.RecordRows.Append(row.Item, row.Variable, row.Unit, row.Frequency, r + 1);
      }
    }
  }
  for (uint32_t slot : UsedSlots) PendingSlots[slot] = -1;
  UsedSlots.clear();
  Pending.clear();
}

void CountingRun::HandOver() {
  if (HandedOver) return;
  HandedOver = true;
  Counted.WriteTo(L.CountedWords);
  Included.WriteTo(M.IncludedWords);
  for (int id = 0; id < Counted.Count(); ++id) L.RecordRows.SetItem(id, Counted.At(id).Text);
  if (Disk) {
    L.WorkTable = Disk->Release();
    L.RowsOnDisk = true;
    Disk.reset();
  }
}

void CountingRun::ApplyThresholds() {
  core::TS_StringList &included = M.IncludedWords;
  if (!L.DictOptions.SubstitutionActive || O.ForceInclude) {
    Ui.ShowStatus("Adjusting word list");
    // The dictionary's categories stay whatever their counts: one set lookup per entry.
    std::unordered_set<std::string_view> categories;
    for (int k = 0; k < M.InclusionDict.Count(); ++k)
      if (const core::ItemTypeS *entry = M.InclusionDict.Item(k))
        categories.insert(entry->Category);
    const int slot = O.MinStatF ? core::FrequencySlot : core::RecordOccurrenceSlot;
    for (int i = included.Count() - 1; i >= 0; --i)
      if (included.GetValue(i, slot) < O.MinStat && !categories.count(included.Strings(i)))
        included.Delete(i);
  }
  Ui.ShowStatus("Removing words");
  const int slot = O.MinStatF2 ? core::FrequencySlot : core::RecordOccurrenceSlot;
  for (int i = included.Count() - 1; i >= 0; --i) {
    const bool remove = O.ForceExclude ? included.GetValue(i, slot) < O.MinStat2
                                       : included.GetValue(i, core::FrequencySlot) == 0;
    if (remove) included.Delete(i);
  }
}

void CountingRun::CleanRows() {
  if (!KeepRows) return;
  std::unordered_set<std::string> includedItems;
  for (int i = 0; i < M.IncludedWords.Count(); ++i) includedItems.insert(M.IncludedWords[i]);
  // One pass from the end: a row whose item left the included list goes; a marker goes when the
  // next remaining row is another marker or there is none, i.e. when no row of its record is left.
  if (L.WorkTable) {
    xbase::Table &work = *L.WorkTable;
    const uint32_t n = work.RecordCount();
    std::vector<uint8_t> drop(n + 1, 0);
    std::vector<uint8_t> marker(n + 1, 0);
    const int words = WorkTableWriter::WordsField;
    for (uint32_t r = 1; r <= n; ++r) {
      work.GoTo(r);
      const std::string item(TrimBlanks(work.FieldText(words)));
      marker[r] = item == MarkerItem;
      if (!marker[r] && !includedItems.count(item)) drop[r] = 1;
    }
    bool nextIsMarkerOrEnd = true;
    for (uint32_t r = n; r >= 1; --r) {
      if (marker[r]) {
        if (nextIsMarkerOrEnd) drop[r] = 1;
        nextIsMarkerOrEnd = true;
      } else if (!drop[r]) {
        nextIsMarkerOrEnd = false;
      }
    }
    for (uint32_t r = 1; r <= n; ++r)
      if (drop[r]) {
        work.GoTo(r);
        work.SetDeleted(true);
        work.Post();
      }
    return;
  }
  RecordRowList &rows = L.RecordRows;
  // Decided per item once, not per row.
  std::vector<uint8_t> itemKept(static_cast<std::size_t>(Counted.Count()), 0);
  for (int id = 0; id < Counted.Count(); ++id)
    itemKept[std::size_t(id)] = includedItems.count(Counted.At(id).Text) > 0;
  std::vector<uint8_t> drop(static_cast<std::size_t>(rows.Count()), 0);
  bool nextIsMarkerOrEnd = true;
  for (int i = rows.Count() - 1; i >= 0; --i) {
    if (rows.IsMarker(i)) {
      if (nextIsMarkerOrEnd) drop[std::size_t(i)] = 1;
      nextIsMarkerOrEnd = true;
    } else if (!itemKept[std::size_t(rows.ItemId(i))]) {
      drop[std::size_t(i)] = 1;
    } else {
      nextIsMarkerOrEnd = false;
    }
  }
  rows.RemoveIf([&](int i) { return drop[std::size_t(i)] != 0; });
}

void CountingRun::CleanUp() {
  L.TreeButtonEnabled = M.IncludedWords.Count() <= 5000;
  L.RunEnd = std::chrono::system_clock::now();
  Ui.HideProgress();
  FillWordTable(L, O.Show);
  if (L.WorkTable) L.WorkOrder = xbase::IndexOrder::Build(*L.WorkTable, WorkOrderTag, "WORDS", "");
}

}  // namespace

bool RecordEligible(const app::Session &session, const std::vector<int> &crossFields) {
  const int textCount = static_cast<int>(session.TextVariables.size());
  for (std::size_t k = 0; k < crossFields.size(); ++k) {
    const std::string text = CrossValueText(*session.Table, crossFields[k]);
    const std::string_view value = TrimBlanks(text);
    if (value.empty()) return false;
    const std::size_t infoIndex = static_cast<std::size_t>(textCount) + k;
    double x = 0;
    if (infoIndex < session.VariableInfoList.size() && app::ParseNumber(std::string(value), x) &&
        app::IsMissingValue(session.VariableInfoList[infoIndex], x))
      return false;
  }
  return true;
}

dict::DictionaryOptions DictionaryOptionsFrom(const app::Options &options) {
  dict::DictionaryOptions d;
  d.ExclusionActive = options.ExclusionActive;
  d.ExclusionL = options.ExclusionL;
  d.SubstitutionActive = options.SubstitutionActive;
  d.ChangeL = options.ChangeL;
  d.IncludeLevel = options.IncludeLevel;
  d.IncludeLevelMax = std::max(options.IncludeLevel, 1);
  d.CatOnly = options.CatOnly;
  d.Collapse = options.Collapse;
  d.Overlap = options.Overlap;
  d.ExcludeCName = options.ExcludeCName;
  d.CanSelect = options.CanSelect;
  d.Text.ProcessNumeric = options.ProcessNumeric;
  d.Text.ValidChar2 = options.ValidChar2;
  d.Text.CaseSensitive = options.CaseSensitive;
  d.Text.InBraces = options.InBraces;
  d.Text.IgnoreBracket = options.IgnoreBracket;
  d.Text.InBracket = options.InBracket;
  return d;
}

void CopyBackDictionaryOptions(const dict::DictionaryOptions &d, app::Options &options) {
  options.SubstitutionActive = d.SubstitutionActive;
  options.ChangeL = d.ChangeL;
  options.Overlap = d.Overlap;
}

int LongestKnownItem(const dict::DictionaryModel &model) {
  std::size_t longest = 0;
  for (int i = 0; i < model.IncludedWords.Count(); ++i)
    longest = std::max(longest, model.IncludedWords[i].size() + 1);
  return static_cast<int>(longest);
}

RunOutcome CountWords(app::Session &session, app::Options &options, app::UserInterface &ui,
                      const CountingHooks &hooks) {
  CountingRun run(session, options, ui, hooks);
  return run.Run();
}

}  // namespace kelvanor::engine
