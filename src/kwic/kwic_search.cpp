#include "kwic/kwic_search.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_set>

#include "app/variable_info.h"
#include "core/random.h"
#include "core/text.h"
#include "dict/dictionary_model.h"
#include "dict/lookup.h"
#include "engine/counting_run.h"
#include "engine/word_cache.h"
#include "kwic/kwic_sort.h"

namespace kelvanor::kwic {

namespace {

constexpr std::size_t TitleLength = 50;

bool IsDictionaryCategory(const dict::DictionaryModel &model, std::string_view name) {
  for (int k = 0; k < model.InclusionDict.Count(); ++k)
    if (const core::ItemTypeS *item = model.InclusionDict.Item(k); item && item->Category == name)
      return true;
  return false;
}

// Clears the busy flag and the run's controls on every way out of a search.
class SearchScope {
 public:
  SearchScope(app::Session &session, app::UserInterface &ui, bool showProgress)
      : Session(session), Ui(ui), ShowProgress(showProgress) {
    Session.Kwic.KwicBusy = true;
    Ui.BeginBusy();
    if (ShowProgress) Ui.BeginStoppable();
  }
  ~SearchScope() {
    if (ShowProgress) {
      Ui.HideProgress();
      Ui.EndStoppable();
    }
    Ui.EndBusy();
    Session.Kwic.KwicBusy = false;
  }
  SearchScope(const SearchScope &) = delete;
  SearchScope &operator=(const SearchScope &) = delete;

 private:
  app::Session &Session;
  app::UserInterface &Ui;
  bool ShowProgress;
};

class KwicSearch {
 public:
  KwicSearch(app::Session &session, const app::Options &options, app::UserInterface &ui,
             bool showProgress, const std::vector<uint32_t> *records, const KwicHooks &hooks)
      : S(session),
        O(options),
        Ui(ui),
        ShowProgress(showProgress),
        Records(records),
        Hooks(hooks),
        M(session.Engine.Dictionary),
        D(session.Engine.DictOptions),
        List(session.Kwic.List),
        Scanner(session.Engine.Scanner) {}

  void Prepare();
  void ReadRecords();

 private:
  enum class Outcome : uint8_t { Unknown, Excluded, Hit, Miss };
  // What is known of a distinct word. A word that may begin a phrase needs the text after it
  // (Unknown), but whether it is excluded and whether it can be a keyword may still be known.
  struct WordFacts {
    Outcome Result = Outcome::Unknown;
    bool NotExcluded = false;
    bool NoKeyword = false;
  };
  void BuildKeywordSet();
  void StartLayout();
  void ScanText(std::string_view text, int variable, bool memo);
  void SkipWords(engine::TextBuffer &buffer, int count);
  bool CategoryExcluded(int entry);
  bool MatchStands(int dictEntry);
  WordFacts Learn(std::string_view word);
  void AddRow(std::string_view text, std::size_t start, std::size_t end, std::string *phrase,
              int variable, bool memo);

  app::Session &S;
  const app::Options &O;
  app::UserInterface &Ui;
  bool ShowProgress;
  const std::vector<uint32_t> *Records;
  const KwicHooks &Hooks;
  dict::DictionaryModel &M;
  const dict::DictionaryOptions &D;
  KwicList &List;
  engine::TextScanner Scanner;

  int Mode = ModeIncluded;
  std::string Item;
  bool UncodedOnly = false;  // a "_" item of mode 1: only the occurrences the dictionary misses
  bool UseExclusion = false;
  bool UseDictionary = false;
  dict::DictionaryModel Keywords;
  std::vector<int8_t> ExcludedCategory;
  std::vector<int> Hits;  // per dictionary entry: -1 unknown
  engine::WordCache Cache;
  std::vector<WordFacts> Outcomes;
  // With no list but the keywords, a word whose first character no keyword can begin with is
  // passed over at once.
  bool KeywordsOnly = false;
  std::array<bool, 256> KeywordStart{};
  std::string Normal;
  long long WordCount = 0;
  std::size_t Position = 0;
  uint32_t RecordNumber = 0;
  bool RecordHasRows = false;
  std::string PendingText;  // the current text, moved into the list with its first row
  int PendingTextIndex = -1;
  std::vector<std::string> CrossValues;
  bool CrossStored = false;
  uint32_t CrossIndex = 0;
};

void KwicSearch::Prepare() {
  Mode = std::clamp(O.KWICList, 0, 2);
  Item = Mode == ModeUserDefined ? Scanner.PrepareText(O.KwicUserWord) : S.Kwic.KWICWord;
  S.Kwic.KwicTitleWord =
      (Mode == ModeUserDefined ? O.KwicUserWord : S.Kwic.KWICWord).substr(0, TitleLength);
  UseExclusion = Mode != ModeUserDefined && D.ExclusionActive;
  UseDictionary = Mode != ModeUserDefined && D.SubstitutionActive;
  BuildKeywordSet();
  StartLayout();
  // The lists are indexed before the first word, so that what is learnt of a word stays valid.
  if (UseExclusion) dict::Lookup(M, dict::DictionaryList::Exclusion, {}, Scanner);
  if (UseDictionary) dict::Lookup(M, dict::DictionaryList::Inclusion, {}, Scanner, nullptr, false);
  dict::Lookup(Keywords, dict::DictionaryList::Inclusion, {}, Scanner, nullptr, false);
  ExcludedCategory.assign(static_cast<std::size_t>(M.InclusionDict.Count()), -1);
  KeywordsOnly = !UseExclusion && !UseDictionary;
  KeywordStart.fill(false);
  for (int k = 0; k < Keywords.InclusionDict.Count(); ++k) {
    const std::string &keyword = Keywords.InclusionDict.Strings(k);
    if (keyword.empty()) continue;
    if (keyword[0] == '*' || keyword[0] == '?') KeywordStart.fill(true);
    KeywordStart[static_cast<unsigned char>(keyword[0])] = true;
  }
  Cache.Clear();
  Outcomes.clear();
}

void KwicSearch::BuildKeywordSet() {
  core::TS_StringList &keywords = Keywords.InclusionDict;
  keywords.SetSorted(false);
  if (Mode == ModeUserDefined) {
    if (!Item.empty()) keywords.Add(Item);
  } else {
    std::string searched = Item;
    // An uncoded word equal to a category name was counted as "_" + the word: it is searched as
    // the word, keeping only the occurrences the dictionary does not code.
    if (Mode == ModeNotIncluded && Item.size() > 1 && Item[0] == '_') {
      const std::string_view rest = std::string_view(Item).substr(1);
      if (M.IncludedWords.IndexOf(rest) >= 0 || IsDictionaryCategory(M, rest)) {
        searched = std::string(rest);
        UncodedOnly = true;
      }
    }
    // The run kept a category's own name apart from the category only for an uncoded word with
    // the "_" rule in force (which needs "Add words with:" off).
    const bool ownNameApart = Mode == ModeIncluded && D.ExcludeCName && D.SubstitutionActive &&
                              !S.Engine.AddAllWords && IsDictionaryCategory(M, Item);
    if (!ownNameApart && !searched.empty()) keywords.Add(searched);
    if (D.SubstitutionActive)
      for (int k = 0; k < M.InclusionDict.Count(); ++k)
        if (const core::ItemTypeS *entry = M.InclusionDict.Item(k);
            entry && entry->Category == Item)
          keywords.Add(M.InclusionDict.Strings(k));
  }
  keywords.SetSorted(true);
  dict::PreparePatternLists(Keywords);
}

void KwicSearch::StartLayout() {
  List.Clear();
  List.CrossNames = S.CrossVariables;
  List.CrossHasLabels.clear();
  const std::size_t textCount = S.TextVariables.size();
  for (std::size_t k = 0; k < S.CrossVariables.size(); ++k) {
    const std::size_t info = textCount + k;
    List.CrossHasLabels.push_back(info < S.VariableInfoList.size() &&
                                  !S.VariableInfoList[info].ValueLabels.empty());
  }
  List.TextVariableNames = S.TextVariables;
  List.Settings.Delimiter = std::clamp(O.ContextDelimitor, 0, 4);
  List.Settings.WindowSize = std::clamp(S.Kwic.KwicWindowSize, 1, 50);
  List.Settings.WithinSentence = S.Kwic.KwicWithinSentence;
  List.Settings.UpperCase = Scanner.UpperCase();
  List.Scanner = Scanner;
}

bool KwicSearch::CategoryExcluded(int entry) {
  int8_t &known = ExcludedCategory[static_cast<std::size_t>(entry)];
  if (known < 0) {
    const core::ItemTypeS *item = M.InclusionDict.Item(entry);
    known = D.ExclusionActive && item &&
            dict::Lookup(M, dict::DictionaryList::Exclusion, item->Category, Scanner) >= 0;
    M.OverlapHits.clear();
  }
  return known > 0;
}

// Whether a keyword match was counted under the item, given the dictionary's own match (-1 for
// none); the overlap hits of that lookup are read here.
bool KwicSearch::MatchStands(int dictEntry) {
  // Other items of mode 1 are searched as they are.
  if (Mode == ModeNotIncluded && !UncodedOnly) return true;
  if (dictEntry < 0) return !(O.UncodedInfo && D.SubstitutionActive);
  if (UncodedOnly) return false;
  // The exclusion lookup of the category below replaces the overlap hits.
  Hits.assign(M.OverlapHits.begin(), M.OverlapHits.end());
  // An excluded category is not counted, nor are its further categories.
  if (CategoryExcluded(dictEntry)) return false;
  const auto isItem = [&](int k) {
    const core::ItemTypeS *item = M.InclusionDict.Item(k);
    return item && item->Category == Item;
  };
  if (isItem(dictEntry)) return true;
  if (D.Overlap)
    for (int k : Hits)
      if (isItem(k)) return true;
  return false;
}

// The result of a word whose lookups depend on the word alone (it begins no phrase of any list
// in use); Unknown when it needs the text that follows it.
KwicSearch::WordFacts KwicSearch::Learn(std::string_view w) {
  const auto mayBeginPhrase = [&](bool hasPhrases, const dict::ExactIndex &index,
                                  const dict::PatternList &patterns) {
    if (!hasPhrases) return false;
    if (!patterns.PhraseWildFirst.empty()) return true;
    const dict::WordIndex::Entry *entry = index.Words.Find(w);
    return entry != nullptr && entry->PhraseGroup >= 0;
  };
  WordFacts facts;
  if (!UseExclusion) {
    facts.NotExcluded = true;
  } else if (!mayBeginPhrase(M.HasExclusionPhrases, M.ExclusionIndex, M.ExclusionPatterns)) {
    const bool excluded = dict::Lookup(M, dict::DictionaryList::Exclusion, w, Scanner) >= 0;
    M.OverlapHits.clear();
    if (excluded) {
      facts.Result = Outcome::Excluded;
      return facts;
    }
    facts.NotExcluded = true;
  }
  const bool keywordPhrase = mayBeginPhrase(Keywords.HasInclusionPhrases, Keywords.InclusionIndex,
                                            Keywords.InclusionPatterns);
  const bool keyword =
      dict::Lookup(Keywords, dict::DictionaryList::Inclusion, w, Scanner, nullptr, false) >= 0;
  facts.NoKeyword = !keywordPhrase && !keyword;
  if (!facts.NotExcluded || keywordPhrase) return facts;
  if (UseDictionary && mayBeginPhrase(M.HasInclusionPhrases, M.InclusionIndex, M.InclusionPatterns))
    return facts;
  if (!keyword) {
    facts.Result = Outcome::Miss;
    return facts;
  }
  if (!UseDictionary) {
    facts.Result = Outcome::Hit;
    return facts;
  }
  const int entry = dict::Lookup(M, dict::DictionaryList::Inclusion, w, Scanner, nullptr, false);
  const bool stands = MatchStands(entry);
  M.OverlapHits.clear();
  facts.Result = stands ? Outcome::Hit : Outcome::Miss;
  return facts;
}

void KwicSearch::SkipWords(engine::TextBuffer &buffer, int count) {
  for (int skipped = 0; skipped < count && !buffer.Empty();)
    if (!Scanner.NextWord(buffer).empty()) ++skipped;
}

void KwicSearch::AddRow(std::string_view text, std::size_t start, std::size_t end,
                        std::string *phrase, int variable, bool memo) {
  if (!CrossStored) {
    CrossIndex = static_cast<uint32_t>(List.CrossCells.size());
    for (const std::string &value : CrossValues) List.CrossCells.push_back(value);
    CrossStored = true;
  }
  if (PendingTextIndex < 0) {
    KwicText stored;
    stored.Text.assign(text);
    stored.RecordNumber = RecordNumber;
    stored.Cross = CrossIndex;
    stored.Variable = static_cast<uint16_t>(variable);
    stored.Memo = memo;
    PendingTextIndex = static_cast<int>(List.Texts.size());
    List.Texts.push_back(std::move(stored));
  }
  KwicRow row;
  row.Text = static_cast<uint32_t>(PendingTextIndex);
  row.Start = static_cast<uint32_t>(start);
  row.End = static_cast<uint32_t>(end);
  row.Phrase = KwicRow::NoPhrase;
  if (phrase) {
    row.Phrase = static_cast<uint32_t>(List.Phrases.size());
    List.Phrases.push_back(std::move(*phrase));
  }
  row.InBracketSpan = Scanner.State.InBracketSpan;
  row.InBraceSpan = Scanner.State.InBraceSpan;
  row.SearchOrder = static_cast<uint32_t>(List.Rows.size() + 1);
  List.Rows.push_back(row);
  const std::size_t count = List.Rows.size();
  if (count < 41 && count % 5 == 0 && Hooks.RowsAdded) Hooks.RowsAdded();
}

void KwicSearch::ScanText(std::string_view text, int variable, bool memo) {
  PendingTextIndex = -1;
  engine::TextBuffer buffer(text);
  const bool upper = Scanner.UpperCase();
  while (!buffer.Empty() && !Ui.StopRequested) {
    const std::string_view w = Scanner.NextWord(buffer);
    if (w.empty()) continue;
    if (++WordCount % 100 == 0) Ui.ProcessPendingMessages();
    if (KeywordsOnly &&
        !KeywordStart[static_cast<unsigned char>(upper ? core::UpperChar(w[0]) : w[0])])
      continue;
    const std::size_t start = static_cast<std::size_t>(w.data() - text.data());
    const std::size_t wordEnd = buffer.Position();
    Normal.assign(w);
    if (upper)
      for (char &c : Normal) c = core::UpperChar(c);

    bool added = false;
    const uint32_t known = Cache.FindOrAdd(Normal, added);
    if (added) Outcomes.push_back(Learn(Normal));
    const WordFacts facts = Outcomes[known];
    const Outcome outcome = facts.Result;
    if (outcome == Outcome::Excluded || outcome == Outcome::Miss) continue;
    if (outcome == Outcome::Hit) {
      AddRow(text, start, wordEnd, nullptr, variable, memo);
      continue;
    }

    // A word that may begin a phrase: the full lookups with the text that follows it.
    const engine::LookAhead ahead = Scanner.StartLookAhead(buffer);
    if (!facts.NotExcluded &&
        dict::Lookup(M, dict::DictionaryList::Exclusion, Normal, Scanner, &ahead) >= 0) {
      // The further words of an excluded phrase are not counted on their own either.
      const int length = M.PhraseLength;
      M.OverlapHits.clear();
      SkipWords(buffer, length - 1);
      continue;
    }
    const int keyword = facts.NoKeyword ? -1
                                        : dict::Lookup(Keywords, dict::DictionaryList::Inclusion,
                                                       Normal, Scanner, &ahead, false);
    int length = facts.NoKeyword ? 1 : Keywords.PhraseLength;
    if (keyword >= 0 && UseDictionary && (Mode == ModeIncluded || UncodedOnly)) {
      const int entry =
          dict::Lookup(M, dict::DictionaryList::Inclusion, Normal, Scanner, &ahead, false);
      const int dictLength = entry >= 0 ? M.PhraseLength : 1;
      const bool stands = MatchStands(entry);
      M.OverlapHits.clear();
      if (!stands) {
        SkipWords(buffer, dictLength - 1);
        continue;
      }
      // The occurrence covers the words the run counted as one.
      if (entry >= 0) length = dictLength;
    } else if (keyword < 0) {
      // Words inside a dictionary phrase are never taken on their own.
      if (UseDictionary) {
        const int entry =
            dict::Lookup(M, dict::DictionaryList::Inclusion, Normal, Scanner, &ahead, false);
        const int dictLength = entry >= 0 ? M.PhraseLength : 1;
        M.OverlapHits.clear();
        SkipWords(buffer, dictLength - 1);
      }
      continue;
    }
    if (length <= 1) {
      AddRow(text, start, wordEnd, nullptr, variable, memo);
      continue;
    }
    std::string phrase(w);
    std::size_t end = wordEnd;
    for (int taken = 1; taken < length && !buffer.Empty();) {
      const std::string_view next = Scanner.NextWord(buffer);
      if (next.empty()) continue;
      phrase += ' ';
      phrase += next;
      end = buffer.Position();
      ++taken;
    }
    AddRow(text, start, end, &phrase, variable, memo);
  }
}

void KwicSearch::ReadRecords() {
  if (!S.Table) throw std::runtime_error("No data table is open");
  xbase::Table &table = *S.Table;
  std::vector<int> textFields, crossFields;
  std::vector<bool> memoFields;
  for (const std::string &name : S.TextVariables) {
    const int field = table.FieldIndex(name);
    if (field < 0) throw std::runtime_error("Field " + name + " not found in " + table.Path());
    textFields.push_back(field);
    memoFields.push_back(table.Fields()[static_cast<std::size_t>(field)].IsMemo());
  }
  for (const std::string &name : S.CrossVariables) {
    const int field = table.FieldIndex(name);
    if (field < 0) throw std::runtime_error("Field " + name + " not found in " + table.Path());
    crossFields.push_back(field);
  }
  const xbase::IndexOrder &order = S.CurrentOrder;
  const std::size_t count = order.Count();
  core::RandomGenerator &random = core::ProgramRandom();
  const std::size_t textCount = S.TextVariables.size();
  for (std::size_t pos = 1; pos <= count && !Ui.StopRequested; ++pos) {
    if (O.SampleOnly) {
      pos += static_cast<std::size_t>(random.NextBelow(2 * std::max(1, O.SkipSize)));
      if (pos > count) break;
    }
    RecordNumber = order.RecordAt(pos);
    if (Records && !std::binary_search(Records->begin(), Records->end(), RecordNumber)) continue;
    table.GoTo(RecordNumber);
    if (!engine::RecordEligible(S, crossFields)) continue;
    Position = pos;
    if (ShowProgress) {
      Ui.ShowStatus("Record #" + std::to_string(pos));
      if (pos % 5 == 0 && count > 0)
        Ui.ShowProgress(static_cast<int>(pos * 100 / std::max<std::size_t>(count, 1)));
    }
    Ui.ProcessPendingMessages();
    CrossValues.clear();
    for (std::size_t k = 0; k < crossFields.size(); ++k) {
      std::string value;
      try {
        value = table.FieldText(crossFields[k]);
      } catch (const std::exception &) {
      }
      try {
        value = app::ValueLabel(S.VariableInfoList.at(textCount + k), value);
      } catch (const std::exception &) {
        // A value that is not a number keeps its text.
      }
      CrossValues.push_back(std::move(value));
    }
    CrossStored = false;
    Scanner.ResetState();
    for (std::size_t v = 0; v < textFields.size() && !Ui.StopRequested; ++v) {
      const std::string text = table.FieldText(textFields[v]);
      S.Kwic.TextBytesRead += text.size();
      ScanText(text, static_cast<int>(v), memoFields[v]);
    }
  }
}

}  // namespace

KwicOutcome RunKwicSearch(app::Session &session, const app::Options &options,
                          app::UserInterface &ui, bool showProgress,
                          const std::vector<uint32_t> *records, const KwicHooks &hooks) {
  KwicState &state = session.Kwic;
  if (state.KwicBusy) {
    // A request made while a search runs only lays the grid out; the running search keeps its
    // lists, its flag and the generator's sequence.
    if (hooks.LayOut) hooks.LayOut();
    return KwicOutcome::LaidOut;
  }
  // The random sample picks the records the counting run picked.
  core::ProgramRandom().SetSeed(session.Engine.SampleSeed);
  KwicOutcome outcome = KwicOutcome::Searched;
  std::string error;
  {
    SearchScope scope(session, ui, showProgress);
    ui.StopRequested = false;
    state.KwicListBuilt = true;
    state.KwicSortIndex = options.KWICSort;
    state.TextBytesRead = 0;
    try {
      KwicSearch search(session, options, ui, showProgress, records, hooks);
      search.Prepare();
      search.ReadRecords();
      if (ui.StopRequested) outcome = KwicOutcome::Stopped;
    } catch (const std::exception &e) {
      error = e.what();
      outcome = KwicOutcome::Failed;
    }
    SortKwicRows(state, options.KWICSort);
  }
  if (hooks.LayOut) hooks.LayOut();
  if (showProgress) ui.ShowStatus("Number of items: " + std::to_string(state.List.Count()));
  if (!error.empty()) ui.ShowError(error);
  return outcome;
}

bool RecordsByItem(const app::Session &session,
                   std::unordered_map<std::string, std::vector<uint32_t>> &records) {
  records.clear();
  const engine::EngineLists &engine = session.Engine;
  const engine::RecordRowList &rows = engine.RecordRows;
  if (engine.RowsOnDisk || rows.Empty()) return false;
  std::unordered_map<std::string_view, std::vector<uint32_t> *> byView;
  for (int i = 0; i < rows.Count(); ++i) {
    if (rows.IsMarker(i)) continue;
    const std::string_view item = rows.Item(i);
    std::vector<uint32_t> *&list = byView[item];
    if (!list) list = &records[std::string(item)];
    const uint32_t record = rows.RecordNumber(i);
    if (list->empty() || list->back() != record) list->push_back(record);
  }
  for (auto &[item, list] : records) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return true;
}

std::vector<std::string> KwicWordChoices(const app::Session &session, int mode) {
  std::vector<std::string> items;
  if (mode != ModeIncluded && mode != ModeNotIncluded) return items;
  const core::TS_StringList &counted = session.Engine.CountedWords;
  const core::TS_StringList &included = session.Engine.Dictionary.IncludedWords;
  if (mode == ModeIncluded) {
    std::unordered_set<std::string_view> countedSet;
    countedSet.reserve(static_cast<std::size_t>(counted.Count()));
    for (int i = 0; i < counted.Count(); ++i) countedSet.insert(counted.Strings(i));
    for (int i = 0; i < included.Count(); ++i)
      if (countedSet.count(included.Strings(i))) items.push_back(included.Strings(i));
  } else {
    std::unordered_set<std::string_view> includedSet;
    includedSet.reserve(static_cast<std::size_t>(included.Count()));
    for (int i = 0; i < included.Count(); ++i) includedSet.insert(included.Strings(i));
    for (int i = 0; i < counted.Count(); ++i)
      if (!includedSet.count(counted.Strings(i))) items.push_back(counted.Strings(i));
  }
  std::sort(items.begin(), items.end(),
            [](const std::string &a, const std::string &b) { return core::CompareText(a, b) < 0; });
  return items;
}

std::string KwicTitle(const app::Session &session, bool lowerCaseSort) {
  const KwicState &state = session.Kwic;
  std::string sort;
  if (state.KwicSortIndex >= 0 &&
      state.KwicSortIndex < static_cast<int>(session.KWICSortItems.size()))
    sort = session.KWICSortItems[static_cast<std::size_t>(state.KwicSortIndex)];
  if (lowerCaseSort) sort = core::LowerCase(sort);
  return "Key-Word-in-context for " + state.KwicTitleWord + " sorted by " + sort;
}

}  // namespace kelvanor::kwic
