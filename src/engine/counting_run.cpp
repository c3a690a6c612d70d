#include "engine/counting_run.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "app/variable_info.h"
#include "core/random.h"
#include "core/text.h"
#include "dict/lookup.h"
#include "engine/record_rows.h"
#include "engine/record_worker.h"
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

// The workers of a run: KELVANOR_WORKERS when set, else one per core.
int WorkerCount(int chosen) {
  if (chosen > 0) return chosen;
  if (const char *text = std::getenv("KELVANOR_WORKERS")) {
    const int n = std::atoi(text);
    if (n > 0) return std::min(n, 64);
  }
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

// Records of one chunk: enough text to keep a worker busy for a while, few enough records that
// the merge (which runs the progress and the stop request) follows closely.
constexpr std::size_t ChunkRecords = 256;
constexpr std::size_t ChunkBytes = std::size_t(1) << 20;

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
  void PreparePlan();
  void ReadRecords();
  void ReadChunk(Chunk &chunk);
  bool MergeChunk(Chunk &chunk);
  void MergeRecord(const Chunk &chunk, std::size_t k, bool wordsToo);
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
  RunPlan Plan;
  WordTally Counted;
  WordTally Included;
  std::unique_ptr<WorkTableWriter> Disk;
  // The items of the work table's rows, kept after the table is handed over until its order is
  // built.
  WorkRowItems DiskRows;
  bool HandedOver = false;

  // Reading.
  std::size_t NextPosition = 1;
  bool ReadDone = false;
  double PercentPerRecord = 0;
  // Merging: per worker, its items' texts and, by its item numbers, their entries in Counted and
  // Included (Unmerged until first merged; NotIncluded for an item that is not included).
  static constexpr int32_t Unmerged = -1, NotIncluded = -2;
  struct ItemEntries {
    int32_t Counted;
    int32_t Included;
  };
  struct WorkerItems {
    std::vector<std::string> Texts;
    std::vector<ItemEntries> Entries;
  };
  std::vector<WorkerItems> Merged;
  std::size_t Position = 0;
  std::string StatusText;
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
  if (L.ModelFromFiles)
    dict::BuildDictionaryModelFromFiles(M, L.DictOptions, L.Scanner, Ui);
  else
    dict::BuildDictionaryModel(M, L.Outlines, L.DictOptions, L.Scanner, Ui);
  CopyBackDictionaryOptions(L.DictOptions, O);
  L.AddAllWords = M.IncludedWords.Count() == 0 || O.ForceInclude;

  // The work table is made after the dictionary build so that WORDS is as wide as the longest
  // category name from the start.
  if (O.WorkOnDisk)
    Disk =
        std::make_unique<WorkTableWriter>(S.ProgramFolder, *S.Table, CrossFields,
                                          LongestKnownItem(M), static_cast<int>(TextFields.size()));

  L.RunStart = L.RunEnd = std::chrono::system_clock::now();
  Counted.Clear(0);
  Included.Seed(M.IncludedWords);
  PreparePlan();
  core::RandomGenerator &random = core::ProgramRandom();
  if (L.FixedSeed)
    random.SetSeed(*L.FixedSeed);
  else
    random.SeedFromClock();
  L.SampleSeed = random.Seed();
}

void CountingRun::PreparePlan() {
  // The lists are indexed before the first word; the workers only read them.
  if (M.InclusionIndex.PreparedCount != M.InclusionDict.Count() ||
      M.ExclusionIndex.PreparedCount != M.ExclusionWords.Count())
    dict::PreparePatternLists(M);
  RunPlan &p = Plan;
  p.Model = &M;
  p.Scanner = L.Scanner;
  p.Exclusion = L.DictOptions.ExclusionActive;
  p.Inclusion = L.DictOptions.SubstitutionActive;
  p.AllowOverlaps = M.AllowOverlaps;
  p.AddAllWords = L.AddAllWords;
  p.ExcludeCName = L.DictOptions.ExcludeCName;
  p.UncodedInfo = O.UncodedInfo;
  p.KeepRows = KeepRows;
  p.Phrases = M.HasInclusionPhrases || M.HasExclusionPhrases;
  p.WildFirstPhrases = (p.Exclusion && !M.ExclusionPatterns.WildFirstLists.empty()) ||
                       (p.Inclusion && !M.InclusionPatterns.WildFirstLists.empty());
  p.OccIndicator = O.OccIndicator;
  p.TextCount = static_cast<int>(TextFields.size());
  p.IncludedNames.Clear();
  for (int i = 0; i < M.IncludedWords.Count(); ++i) p.IncludedNames.Insert(M.IncludedWords[i]);

  // Per inclusion entry: its category and weight beside each other, and whether its category is
  // excluded (decided once per category).
  p.Coded.assign(static_cast<std::size_t>(M.InclusionDict.Count()), {});
  std::unordered_map<std::string_view, bool> excludedCategory;
  for (int k = 0; k < M.InclusionDict.Count(); ++k) {
    CodedEntry &entry = p.Coded[static_cast<std::size_t>(k)];
    const core::ItemTypeS *item = M.InclusionDict.Item(k);
    if (item == nullptr) continue;
    entry.Category = item->Category;
    entry.Weight = item->Weight;
    if (p.Exclusion) {
      const auto [it, added] = excludedCategory.try_emplace(entry.Category, false);
      if (added)
        it->second =
            dict::Lookup(M, dict::DictionaryList::Exclusion, entry.Category, L.Scanner) >= 0;
      entry.CategoryExcluded = it->second;
    }
  }
  M.OverlapHits.clear();
  M.PhraseLength = 1;
  // Equal entries stand together, in file order.
  for (int first = 0; first < M.InclusionDict.Count();) {
    int end = first + 1;
    while (end < M.InclusionDict.Count() && M.InclusionDict[end] == M.InclusionDict[first]) ++end;
    for (int k = first + 1; k < end; ++k)
      for (int j = first; j < k; ++j)
        if (p.Coded[std::size_t(j)].Category == p.Coded[std::size_t(k)].Category) {
          p.Coded[std::size_t(k)].RepeatsCategory = true;
          break;
        }
    first = end;
  }
}

void CountingRun::ReadRecords() {
  const xbase::Table &table = *S.Table;
  PercentPerRecord =
      table.RecordCount() > 0 ? 100.0 / static_cast<double>(table.RecordCount()) : 0.0;
  const int workerCount = WorkerCount(L.Workers);
  Merged.assign(static_cast<std::size_t>(workerCount), {});
  // With several workers this thread is one of them: it counts a chunk whenever it has nothing
  // to read or merge, so that as many threads as workers run at once. With one, it only reads
  // and merges, and the worker's thread counts every record.
  const int threadCount = workerCount > 1 ? workerCount - 1 : workerCount;

  // The chunks read and not yet merged, in reading order; the workers take them from Queue in the
  // same order, so each worker numbers its items in reading order too.
  std::deque<std::unique_ptr<Chunk>> inFlight;
  std::mutex mutex;
  std::condition_variable workReady;
  std::condition_variable resultReady;
  std::deque<Chunk *> queue;
  bool quit = false;
  std::atomic<bool> stop{false};
  std::vector<std::unique_ptr<RecordWorker>> workers;
  for (int w = 0; w < workerCount; ++w) workers.push_back(std::make_unique<RecordWorker>(Plan, w));
  std::vector<std::thread> threads;
  // Ends the workers however the merge ends (completed, stopped or failed) before the chunks
  // they may still hold go away.
  struct Join {
    std::vector<std::thread> &Threads;
    std::mutex &Mutex;
    std::condition_variable &WorkReady;
    bool &Quit;
    std::atomic<bool> &Stop;
    ~Join() {
      {
        std::lock_guard<std::mutex> lock(Mutex);
        Quit = true;
      }
      Stop = true;
      WorkReady.notify_all();
      for (std::thread &t : Threads) t.join();
    }
  } join{threads, mutex, workReady, quit, stop};
  const auto count = [&](Chunk &chunk, int w) {
    chunk.Worker = w;
    workers[std::size_t(w)]->Process(chunk, stop);
    {
      std::lock_guard<std::mutex> lock(mutex);
      chunk.Done = true;
    }
  };
  for (int w = 0; w < threadCount; ++w)
    threads.emplace_back([&, w] {
      while (true) {
        Chunk *chunk = nullptr;
        {
          std::unique_lock<std::mutex> lock(mutex);
          workReady.wait(lock, [&] { return quit || !queue.empty(); });
          if (quit) return;
          chunk = queue.front();
          queue.pop_front();
        }
        count(*chunk, w);
        resultReady.notify_one();
      }
    });

  // Merged chunks are read into again: their arrays keep their room, so neither the reading nor
  // the workers allocate them anew for every chunk.
  std::vector<std::unique_ptr<Chunk>> spare;
  // Enough chunks ahead that no worker waits while this thread merges or counts one.
  const std::size_t ahead = 2 * static_cast<std::size_t>(workerCount) + 2;
  while (true) {
    bool added = false;
    while (!ReadDone && inFlight.size() < ahead) {
      std::unique_ptr<Chunk> chunk;
      if (spare.empty()) {
        chunk = std::make_unique<Chunk>();
      } else {
        chunk = std::move(spare.back());
        spare.pop_back();
      }
      ReadChunk(*chunk);
      inFlight.push_back(std::move(chunk));
      {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(inFlight.back().get());
      }
      added = true;
    }
    if (added) workReady.notify_all();
    if (inFlight.empty()) break;
    Chunk &next = *inFlight.front();
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (threadCount < workerCount && !next.Done && !queue.empty()) {
        Chunk *chunk = queue.front();
        queue.pop_front();
        lock.unlock();
        count(*chunk, workerCount - 1);
        continue;
      }
      resultReady.wait(lock, [&] { return next.Done; });
    }
    const bool stopped = MergeChunk(next);
    spare.push_back(std::move(inFlight.front()));
    inFlight.pop_front();
    if (stopped) {
      stop = true;
      break;
    }
  }
}

void CountingRun::ReadChunk(Chunk &chunk) {
  // A chunk merged before: its records' slots and arrays are filled anew.
  chunk.ReadError = nullptr;
  chunk.ReadRecordCounted = false;
  chunk.Worker = -1;
  chunk.NewItems.clear();
  chunk.Records.clear();
  chunk.Items.clear();
  chunk.Rows.clear();
  chunk.Matches.clear();
  chunk.Error = nullptr;
  chunk.Done = false;
  std::vector<RecordInput> &inputs = chunk.Inputs;
  std::size_t used = 0;
  xbase::Table &table = *S.Table;
  const xbase::IndexOrder &order = S.CurrentOrder;
  const std::size_t count = order.Count();
  core::RandomGenerator &random = core::ProgramRandom();
  std::size_t bytes = 0;
  try {
    while (used < ChunkRecords && bytes < ChunkBytes) {
      std::size_t pos = NextPosition;
      if (pos > count) {
        ReadDone = true;
        break;
      }
      if (O.SampleOnly) {
        // On average one record in N + 0.5 is read.
        pos += static_cast<std::size_t>(random.NextBelow(2 * std::max(1, O.SkipSize)));
        if (pos > count) {
          ReadDone = true;
          break;
        }
      }
      NextPosition = pos + 1;
      const uint32_t recordNumber = order.RecordAt(pos);
      table.GoTo(recordNumber);
      CrossValues.clear();
      for (int field : CrossFields) CrossValues.push_back(CrossValueText(table, field));
      if (!RecordEligible(S, CrossFields)) continue;
      if (used == inputs.size()) inputs.emplace_back();
      RecordInput &input = inputs[used];
      input.RecordNumber = recordNumber;
      input.Position = pos;
      input.CrossText.clear();
      input.CaseValues.clear();
      for (const std::string &value : CrossValues) {
        input.CrossText += '\t';
        input.CrossText += value;
        input.CaseValues.emplace_back(TrimBlanks(value));
      }
      chunk.ReadRecordCounted = true;  // until the texts are read
      // Into the texts this slot held before: their room is reused.
      input.Texts.resize(TextFields.size());
      for (std::size_t v = 0; v < TextFields.size(); ++v) {
        table.FieldTextInto(TextFields[v], input.Texts[v]);
        bytes += input.Texts[v].size();
      }
      chunk.ReadRecordCounted = false;
      ++used;
    }
  } catch (...) {
    chunk.ReadError = std::current_exception();
    ReadDone = true;
  }
  inputs.resize(used);
}

bool CountingRun::MergeChunk(Chunk &chunk) {
  if (chunk.Worker >= 0) {
    WorkerItems &w = Merged[static_cast<std::size_t>(chunk.Worker)];
    for (NewItem &item : chunk.NewItems) {
      w.Texts.push_back(std::move(item.Text));
      w.Entries.push_back({Unmerged, item.Included ? Unmerged : NotIncluded});
    }
  }
  for (std::size_t k = 0; k < chunk.Records.size(); ++k) {
    // As one pass over the records would: the record counts as processed, messages run every
    // 10th record before its words and after every 100 words; a stop keeps what was merged.
    const RecordInput &input = chunk.Inputs[k];
    Position = input.Position;
    ++T.RecordsProcessed;
    if (Position % 10 == 0) {
      Ui.ShowProgress(static_cast<int>(PercentPerRecord * static_cast<double>(Position)));
      Ui.ProcessPendingMessages();
    }
    if (Ui.StopRequested) {
      MergeRecord(chunk, k, false);
      return true;
    }
    const int64_t before = T.TotalWords;
    MergeRecord(chunk, k, true);
    if (T.TotalWords / 100 != before / 100) {
      // Built in one reused buffer: a run of 100 MB shows it some 175,000 times.
      char digits[24];
      StatusText.assign("Words processed: ");
      StatusText.append(digits, std::to_chars(digits, digits + sizeof digits, T.TotalWords).ptr);
      StatusText.append("  Record #");
      StatusText.append(digits, std::to_chars(digits, digits + sizeof digits, Position).ptr);
      StatusText.push_back(' ');
      Ui.ShowStatus(StatusText);
      Ui.ProcessPendingMessages();
      if (Ui.StopRequested) return true;
    }
  }
  if (chunk.Error) std::rethrow_exception(chunk.Error);
  if (chunk.ReadError) {
    if (chunk.ReadRecordCounted) ++T.RecordsProcessed;
    std::rethrow_exception(chunk.ReadError);
  }
  return false;
}

void CountingRun::MergeRecord(const Chunk &chunk, std::size_t k, bool wordsToo) {
  const RecordInput &input = chunk.Inputs[k];
  const RecordOutput &out = chunk.Records[k];
  const RecordOutput *previous = k > 0 ? &chunk.Records[k - 1] : nullptr;
  const uint32_t record = input.RecordNumber;
  const int worker = chunk.Worker;
  // The record's case: its number, word total and cross values, kept for the crosstab.
  L.Cases.Add(record, wordsToo ? out.Words : 0, input.CaseValues);
  if (wordsToo) {
    T.TotalWords += out.Words;
    T.ExcludedWords += out.Excluded;
    T.ChangedWords += out.Changed;
    WorkerItems &w = Merged[static_cast<std::size_t>(worker)];
    const int32_t recordNumber = static_cast<int32_t>(record);
    for (std::size_t i = previous ? previous->ItemsEnd : 0; i < out.ItemsEnd; ++i) {
      const ItemUse use = chunk.Items[i];
      const std::size_t item = static_cast<std::size_t>(use.Item);
      if (use.Frequency < INT32_MIN || use.Frequency > INT32_MAX)
        throw CountOverflow(w.Texts[item]);
      const int32_t amount = static_cast<int32_t>(use.Frequency);
      // An item's first use in the run adds it by its text (it may be known from another
      // worker); every later use adds by its entry.
      ItemEntries &entries = w.Entries[item];
      if (entries.Counted == Unmerged)
        entries.Counted = Counted.AddCount(w.Texts[item], recordNumber, amount);
      else
        Counted.AddCountAt(entries.Counted, recordNumber, amount);
      if (entries.Included == NotIncluded) continue;
      if (entries.Included == Unmerged)
        entries.Included = Included.AddCount(w.Texts[item], recordNumber, amount);
      else
        Included.AddCountAt(entries.Included, recordNumber, amount);
    }
    for (std::size_t i = previous ? previous->MatchesEnd : 0; i < out.MatchesEnd; ++i)
      M.PatternMatches.Add(chunk.Matches[i]);
  }
  if (!KeepRows) return;
  const WorkerItems &w = Merged[static_cast<std::size_t>(worker)];
  const auto emit = [&](const RowOut &row) {
    const bool marker = row.Item == RecordRowList::MarkerId;
    const int32_t item =
        marker ? RecordRowList::MarkerId : w.Entries[std::size_t(row.Item)].Counted;
    if (Disk) {
      const std::string_view text =
          marker ? std::string_view(MarkerItem) : std::string_view(Counted.Text(item));
      Disk->Append(text, item, record, row.Frequency, row.Unit, *S.Table, row.Variable);
    } else {
      L.RecordRows.Append(item, row.Variable, row.Unit, row.Frequency, row.InsertionOrder);
    }
  };
  // The data table's record gives the cross values of the disk rows.
  if (Disk) {
    if (!CrossFields.empty()) S.Table->GoTo(record);
  } else {
    L.RecordRows.BeginRecord(record, input.CrossText, static_cast<int>(TextFields.size()));
  }
  if (!wordsToo) {
    // Stopped before its words: the marker alone, counting none.
    emit({RecordRowList::MarkerId, 1, 0, 0, 1});
    return;
  }
  for (std::size_t i = previous ? previous->RowsEnd : 0; i < out.RowsEnd; ++i) emit(chunk.Rows[i]);
}

void CountingRun::HandOver() {
  if (HandedOver) return;
  HandedOver = true;
  Counted.WriteTo(L.CountedWords);
  Included.WriteTo(M.IncludedWords);
  for (int id = 0; id < Counted.Count(); ++id) L.RecordRows.SetItem(id, Counted.Text(id));
  if (Disk) {
    L.WorkTable = Disk->Release();
    DiskRows = Disk->ReleaseRows();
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
    if (DiskRows.Count() == n) {
      // Decided per item once, from the text its rows read back.
      enum : uint8_t { Kept, Dropped, Marker };
      std::vector<uint8_t> kind(static_cast<std::size_t>(DiskRows.ItemCount() + 1), Kept);
      for (int32_t id = WorkRowItems::MarkerId; id < DiskRows.ItemCount(); ++id) {
        const std::string item(TrimBlanks(DiskRows.ReadBack(id, work)));
        kind[std::size_t(id + 1)] = item == MarkerItem          ? Marker
                                    : includedItems.count(item) ? Kept
                                                                : Dropped;
      }
      for (uint32_t r = 1; r <= n; ++r) {
        const uint8_t k = kind[std::size_t(DiskRows.ItemOf(r) + 1)];
        marker[r] = k == Marker;
        drop[r] = k == Dropped;
      }
    } else {
      const int words = WorkTableWriter::WordsField;
      for (uint32_t r = 1; r <= n; ++r) {
        work.GoTo(r);
        const std::string item(TrimBlanks(work.FieldText(words)));
        marker[r] = item == MarkerItem;
        if (!marker[r] && !includedItems.count(item)) drop[r] = 1;
      }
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
        if (DiskRows.Count() == n) DiskRows.Drop(r);
      }
    return;
  }
  RecordRowList &rows = L.RecordRows;
  // Decided per item once, not per row.
  std::vector<uint8_t> itemKept(static_cast<std::size_t>(Counted.Count()), 0);
  for (int id = 0; id < Counted.Count(); ++id)
    itemKept[std::size_t(id)] = includedItems.count(Counted.Text(id)) > 0;
  std::vector<uint8_t> drop(static_cast<std::size_t>(rows.Count()), 0);
  bool nextIsMarkerOrEnd = true;
  bool anyDropped = false;
  for (int i = rows.Count() - 1; i >= 0; --i) {
    if (rows.IsMarker(i)) {
      if (nextIsMarkerOrEnd) drop[std::size_t(i)] = 1;
      nextIsMarkerOrEnd = true;
    } else if (!itemKept[std::size_t(rows.ItemId(i))]) {
      drop[std::size_t(i)] = 1;
    } else {
      nextIsMarkerOrEnd = false;
    }
    anyDropped |= drop[std::size_t(i)] != 0;
  }
  // Every item kept (the usual case without a dictionary): the rows stay as they are.
  if (anyDropped) rows.RemoveIf([&](int i) { return drop[std::size_t(i)] != 0; });
}

void CountingRun::CleanUp() {
  L.TreeButtonEnabled = M.IncludedWords.Count() <= 5000;
  L.RunEnd = std::chrono::system_clock::now();
  Ui.HideProgress();
  FillWordTable(L, O.Show);
  if (L.WorkTable) L.WorkOrder = DiskRows.Order(*L.WorkTable, WorkOrderTag);
  DiskRows.Clear();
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
