#include "kwic/kwic_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "app/variable_info.h"
#include "core/random.h"
#include "core/text.h"
#include "dict/dictionary_model.h"
#include "dict/lookup.h"
#include "engine/counting_run.h"
#include "kwic/folded_words.h"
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

// Whether a text may hold a match of one keyword: every match begins with the keyword's
// characters up to its first wildcard or phrase bar, folded as the scan folds words. Texts
// without them need no scan.
class KeywordPrefix {
 public:
  void Prepare(std::string_view keyword, const std::array<char, 256> &fold) {
    Prefix = keyword.substr(0, keyword.find_first_of("*?_"));
    Fold = fold;
    FirstBytes.clear();
    if (Prefix.empty()) return;
    for (int c = 0; c < 256; ++c)
      if (Fold[static_cast<std::size_t>(c)] == Prefix[0])
        FirstBytes.push_back(static_cast<char>(c));
  }
  bool Active() const { return !Prefix.empty(); }

  bool MayMatch(std::string_view text) const {
    if (text.size() < Prefix.size()) return false;
    const std::size_t last = text.size() - Prefix.size();
    if (FirstBytes.size() > 2) {
      for (std::size_t at = 0; at <= last; ++at)
        if (MatchesAt(text, at)) return true;
      return false;
    }
    // The next place of each character that folds to the first one.
    std::array<std::size_t, 2> next{};
    const auto find = [&](std::size_t k, std::size_t from) {
      const std::size_t at = from <= last ? text.find(FirstBytes[k], from) : text.npos;
      next[k] = at == text.npos ? text.size() : at;
    };
    for (std::size_t k = 0; k < 2; ++k) {
      next[k] = text.size();
      if (k < FirstBytes.size()) find(k, 0);
    }
    for (;;) {
      const std::size_t k = next[0] <= next[1] ? 0 : 1;
      const std::size_t at = next[k];
      if (at > last) return false;
      if (MatchesAt(text, at)) return true;
      find(k, at + 1);
    }
  }

 private:
  bool MatchesAt(std::string_view text, std::size_t at) const {
    for (std::size_t k = 0; k < Prefix.size(); ++k)
      if (Fold[static_cast<unsigned char>(text[at + k])] != Prefix[k]) return false;
    return true;
  }
  std::string Prefix;
  std::array<char, 256> Fold{};
  std::vector<char> FirstBytes;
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
  enum class Outcome : uint8_t { Excluded, Hit, Miss };
  // The lists whose phrases a word may begin.
  enum PhraseList { ExclusionPhrases, KeywordPhrases, DictionaryPhrases, PhraseListCount };
  // The index entries of a word in the lists whose phrases it begins (nullptr elsewhere).
  using HeadEntries = std::array<const dict::WordIndex::Entry *, PhraseListCount>;
  // What is known of a distinct word, learnt when it is first met. (Its hash and its index
  // entries are kept apart: they are read only for some words.)
  struct WordFacts {
    // The union of the second-word masks of the phrase groups the word begins, and those groups
    // (-1 where it begins none).
    uint64_t Mask = 0;
    std::array<int32_t, PhraseListCount> Groups{-1, -1, -1};
    // The result when no phrase begins at the word: the word alone decides.
    Outcome Single = Outcome::Miss;
    // The word may begin a phrase of a list in use: the word after it decides whether the full
    // lookups are needed; with Always, they are needed whatever follows (wildcards).
    bool Phrases = false;
    bool Always = false;
    // For the full lookups: the exclusion lookup and the keyword lookup are known to fail.
    bool NotExcluded = false;
    bool NoKeyword = false;
  };
  // A word read from the text, with the bracket and brace state just after it.
  struct TextWord {
    std::string_view Text;
    uint32_t Number = 0;  // in Words
    bool InBracketSpan = false;
    bool InBraceSpan = false;
  };
  void BuildKeywordSet();
  void StartLayout();
  void ScanText(std::string &text, int variable, bool memo, bool lastOfRecord);
  bool ReadWord(engine::TextBuffer &buffer, TextWord &word, bool filtered);
  std::string_view NextCandidate(engine::TextBuffer &buffer, bool filtered);
  bool PhraseMayFollow(uint32_t firstNumber, const WordFacts &first, uint32_t secondNumber);
  void FullLookups(std::string_view text, const TextWord &current, const WordFacts &facts,
                   engine::TextBuffer &buffer, int variable, bool memo);
  void SkipWords(engine::TextBuffer &buffer, int count);
  bool CategoryExcluded(int entry);
  bool MatchStands(int dictEntry);
  WordFacts Learn(std::string_view word, HeadEntries &heads);
  void Learned(uint32_t number) {
    const std::string_view word = Words.Text(number);
    // The low half of the hash: all a phrase's second word is told by.
    Hashes.push_back(static_cast<uint32_t>(dict::WordIndex::HashOf(word)));
    HeadEntries heads{};
    Facts.push_back(Learn(word, heads));
    Heads.push_back(heads);
    const WordFacts &facts = Facts.back();
    Quick.push_back(static_cast<uint8_t>(static_cast<unsigned>(facts.Single) |
                                         (facts.Phrases ? PhraseBit : 0u)));
  }
  std::size_t KeywordBitOf(uint64_t hash) const { return (hash >> 40) & (KeywordBitCount - 1); }
  void AddRow(std::string_view text, std::size_t start, std::size_t end, std::string *phrase,
              int variable, bool memo, bool inBracketSpan, bool inBraceSpan);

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
  std::array<char, 256> Fold{};
  FoldedWords Words;
  std::vector<WordFacts> Facts;  // per number of Words
  std::vector<uint32_t> Hashes;  // the same, the low half of dict::WordIndex::HashOf
  std::vector<HeadEntries> Heads;
  // Per number of Words, what the scan reads of most words: the Single outcome, and PhraseBit
  // when the full facts must be read. One byte a word keeps the frequent words in the
  // processor's nearest cache.
  static constexpr unsigned PhraseBit = 0x80;
  std::vector<uint8_t> Quick;
  // Whether a phrase may begin with two words (by their numbers), for the pairs met lately.
  struct PairMemo {
    uint32_t First = UINT32_MAX;
    uint32_t Second = 0;
    bool May = false;
  };
  static constexpr std::size_t PairMemoSize = 4096;
  std::vector<PairMemo> Pairs;
  // One bit for each phrase group of a list and second word its phrases continue with, so that
  // most pairs of words that begin no phrase are told without reading the lists.
  static constexpr std::size_t PairBitCount = std::size_t{1} << 20;
  std::vector<uint64_t> PairBits;
  static std::size_t PairBitOf(std::size_t list, int group, uint32_t secondHash) {
    const uint64_t x =
        ((static_cast<uint64_t>(group) << 32 | secondHash) + list) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x >> 44);
  }
  bool PairBit(std::size_t list, int group, uint32_t secondHash) const {
    const std::size_t bit = PairBitOf(list, group, secondHash);
    return (PairBits[bit / 64] >> (bit % 64) & 1) != 0;
  }
  const char *TextEnd = nullptr;  // the end of the text being scanned
  // The scan reads the word after a word as a phrase look-ahead reads it, so the word read to
  // decide on a phrase is kept for the next step. (They differ only when both bracketed and
  // braced text are skipped: the look-ahead leaves brackets first.)
  bool ReuseNext = true;
  // A word that can be no keyword and begin no phrase of a list in use changes nothing (a word
  // alone that is excluded or coded is only not listed): it is passed over unread, by its first
  // character and, when the keywords and the phrases' first words are plain words, by one bit of
  // its hash among those they set.
  std::array<bool, 256> KeywordStart{};
  bool HashFilter = false;
  std::size_t KeywordBitCount = 0;  // a power of 2
  std::vector<uint64_t> KeywordBits;
  KeywordPrefix Prefix;
  // The words of up to 7 characters met lately, by their characters as they stand (before
  // folding) and their length in one integer each (Key), with what is known of them (Value: the
  // PassedOver bit when the filter above passes the word over, and its number in Words or
  // Unnumbered): such a word met again costs one probe, in tables small enough for the
  // processor's nearest caches. Direct-mapped: a word whose place another took is looked up
  // again.
  static constexpr int RecentBits = 12;
  static constexpr uint32_t PassedOver = 0x80000000u;
  static constexpr uint32_t Unnumbered = 0x7FFFFFFFu;
  struct RecentWord {
    uint64_t Key = 0;  // 0: an empty place
    uint32_t Value = Unnumbered;
  };
  std::vector<RecentWord> Recent;
  static uint64_t RecentKey(std::string_view w) {
    uint64_t raw;
    std::memcpy(&raw, w.data(), 8);
    // The word's characters in the high bytes, its length in the lowest.
    return raw << (64 - 8 * w.size()) | w.size();
  }
  static std::size_t RecentPlace(uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - RecentBits));
  }
  // The same for words of 8 to 16 characters, by their first and last 8 characters (which,
  // with the length, are the whole word).
  struct RecentLongWord {
    uint64_t First = 0;
    uint64_t Last = 0;
    uint32_t Length = 0;  // 0: an empty place
    uint32_t Value = Unnumbered;
  };
  static constexpr int RecentLongBits = 11;
  std::vector<RecentLongWord> RecentLong;
  // The word just read by NextCandidate: its place in the recent words (or nullptr when it has
  // none) and its number when known (else Unnumbered).
  RecentWord *CandidateShort = nullptr;
  uint64_t CandidateShortKey = 0;
  RecentLongWord *CandidateLong = nullptr;
  RecentLongWord CandidateLongKey;
  uint32_t CandidateNumber = Unnumbered;
  int WordsBeforeMessages = 100;
  std::size_t Position = 0;
  uint32_t RecordNumber = 0;
  int PendingTextIndex = -1;  // the current text's place in the list once it has a row
  bool TextDeferred = false;  // the current text is moved into the list when its scan ends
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
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    Fold[static_cast<std::size_t>(c)] = Scanner.UpperCase() ? core::UpperChar(ch) : ch;
  }
  ReuseNext = !(D.Text.InBraces && D.Text.IgnoreBracket);
  const bool keywordsOnly = !UseExclusion && !UseDictionary;
  // The phrase lists in use.
  const std::array<const dict::PatternList *, PhraseListCount> patterns = {
      UseExclusion ? &M.ExclusionPatterns : nullptr, &Keywords.InclusionPatterns,
      UseDictionary ? &M.InclusionPatterns : nullptr};
  bool wildHeads = false;
  for (const dict::PatternList *list : patterns)
    wildHeads = wildHeads || (list && !list->PhraseWildFirst.empty());
  HashFilter = !Keywords.HasInclusionWildcards && !wildHeads;
  KeywordStart.fill(wildHeads);
  // About 16 bits a keyword or phrase start, so that few other words pass, in a table small
  // enough for the processor's nearest caches.
  std::size_t starts = static_cast<std::size_t>(Keywords.InclusionDict.Count());
  for (const dict::PatternList *list : patterns)
    if (list) starts += list->Patterns.size();
  KeywordBitCount = std::size_t{1} << 15;
  while (KeywordBitCount < 16 * starts && KeywordBitCount < (std::size_t{1} << 20))
    KeywordBitCount *= 2;
  KeywordBits.assign(HashFilter ? KeywordBitCount / 64 : 0, 0);
  const auto mayMatter = [&](std::string_view word) {
    if (word.empty()) return;
    if (word[0] == '*' || word[0] == '?') KeywordStart.fill(true);
    KeywordStart[static_cast<unsigned char>(word[0])] = true;
    if (HashFilter) {
      const std::size_t bit = KeywordBitOf(FoldedWords::HashOfFolded(word));
      KeywordBits[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  };
  for (int k = 0; k < Keywords.InclusionDict.Count(); ++k)
    mayMatter(Keywords.InclusionDict.Strings(k));
  // A word excluded alone that begins no exclusion phrase changes nothing either.
  const auto excludedAlone = [&](std::string_view word) {
    if (!UseExclusion) return false;
    if (M.HasExclusionPhrases && !M.ExclusionPatterns.PhraseWildFirst.empty()) return false;
    const dict::WordIndex::Entry *entry = M.ExclusionIndex.Words.Find(word);
    if (entry && entry->PhraseGroup >= 0) return false;
    const bool excluded = dict::Lookup(M, dict::DictionaryList::Exclusion, word, Scanner) >= 0;
    M.OverlapHits.clear();
    return excluded;
  };
  for (const dict::PatternList *list : patterns) {
    if (!list) continue;
    std::string_view last;
    for (std::size_t k = 0; k < list->Patterns.size(); ++k) {
      if (list->Patterns[k].ElementCount == 0) continue;
      const std::string_view first = list->Element(static_cast<int>(k), 0);
      if (first == last) continue;
      last = first;
      if (!excludedAlone(last)) mayMatter(last);
    }
  }
  Pairs.assign(PairMemoSize, PairMemo{});
  PairBits.assign(PairBitCount / 64, 0);
  for (std::size_t k = 0; k < PhraseListCount; ++k)
    if (patterns[k])
      dict::VisitPhraseStarts(*patterns[k], [&](int group, uint32_t hash) {
        const std::size_t bit = PairBitOf(k, group, hash);
        PairBits[bit / 64] |= uint64_t{1} << (bit % 64);
      });
  Prefix = KeywordPrefix();
  if (keywordsOnly && Keywords.InclusionDict.Count() == 1)
    Prefix.Prepare(Keywords.InclusionDict.Strings(0), Fold);
  Words.Reset(Fold);
  Recent.assign(std::size_t{1} << RecentBits, RecentWord{});
  RecentLong.assign(std::size_t{1} << RecentLongBits, RecentLongWord{});
  Facts.clear();
  Hashes.clear();
  Heads.clear();
  Quick.clear();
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
  // The grid still knows the previous rows; it must not draw them from the emptied list.
  if (Hooks.RowsAdded) Hooks.RowsAdded();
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

// What the lookups of a word alone give, and which phrases it may begin.
KwicSearch::WordFacts KwicSearch::Learn(std::string_view w, HeadEntries &heads) {
  WordFacts facts;
  const auto mayBeginPhrase = [&](PhraseList list, bool inUse, bool hasPhrases,
                                  const dict::ExactIndex &index,
                                  const dict::PatternList &patterns) {
    if (!inUse || !hasPhrases) return false;
    if (!patterns.PhraseWildFirst.empty()) {
      facts.Always = true;
      return true;
    }
    const dict::WordIndex::Entry *entry = index.Words.Find(w);
    if (entry == nullptr || entry->PhraseGroup < 0) return false;
    heads[list] = entry;
    facts.Groups[list] = entry->PhraseGroup;
    facts.Mask |= entry->SecondMask;
    if (entry->WildSecond) facts.Always = true;
    return true;
  };
  const bool exclusionPhrase = mayBeginPhrase(ExclusionPhrases, UseExclusion, M.HasExclusionPhrases,
                                              M.ExclusionIndex, M.ExclusionPatterns);
  const bool excluded =
      UseExclusion && dict::Lookup(M, dict::DictionaryList::Exclusion, w, Scanner) >= 0;
  M.OverlapHits.clear();
  if (excluded && !exclusionPhrase) {
    // Excluded whatever follows: no other list is asked.
    facts.Single = Outcome::Excluded;
    return facts;
  }
  facts.NotExcluded = !excluded && !exclusionPhrase;
  const bool keywordPhrase = mayBeginPhrase(KeywordPhrases, true, Keywords.HasInclusionPhrases,
                                            Keywords.InclusionIndex, Keywords.InclusionPatterns);
  const bool keyword =
      dict::Lookup(Keywords, dict::DictionaryList::Inclusion, w, Scanner, nullptr, false) >= 0;
  facts.NoKeyword = !keywordPhrase && !keyword;
  const bool dictionaryPhrase =
      mayBeginPhrase(DictionaryPhrases, UseDictionary, M.HasInclusionPhrases, M.InclusionIndex,
                     M.InclusionPatterns);
  facts.Phrases = exclusionPhrase || keywordPhrase || dictionaryPhrase;
  if (excluded) {
    facts.Single = Outcome::Excluded;
  } else if (!keyword) {
    facts.Single = Outcome::Miss;
  } else if (!UseDictionary) {
    facts.Single = Outcome::Hit;
  } else {
    const int entry = dict::Lookup(M, dict::DictionaryList::Inclusion, w, Scanner, nullptr, false);
    const bool stands = MatchStands(entry);
    M.OverlapHits.clear();
    facts.Single = stands ? Outcome::Hit : Outcome::Miss;
  }
  return facts;
}

// Whether a phrase of a list in use may begin with the two words; false when it cannot.
bool KwicSearch::PhraseMayFollow(uint32_t firstNumber, const WordFacts &first,
                                 uint32_t secondNumber) {
  if (first.Always) return true;
  const uint32_t hash = Hashes[secondNumber];
  if ((first.Mask >> (hash % 64) & 1) == 0) return false;
  bool paired = false;
  for (std::size_t k = 0; k < PhraseListCount && !paired; ++k)
    paired = first.Groups[k] >= 0 && PairBit(k, first.Groups[k], hash);
  if (!paired) return false;
  PairMemo &memo = Pairs[(firstNumber * 0x9E3779B1u ^ secondNumber) % PairMemoSize];
  if (memo.First == firstNumber && memo.Second == secondNumber) return memo.May;
  const std::array<const dict::PatternList *, PhraseListCount> patterns = {
      &M.ExclusionPatterns, &Keywords.InclusionPatterns, &M.InclusionPatterns};
  const std::string_view text = Words.Text(secondNumber);
  bool may = false;
  for (std::size_t k = 0; k < PhraseListCount && !may; ++k)
    may = first.Groups[k] >= 0 &&
          dict::PhraseMayBeginWith(*patterns[k], Heads[firstNumber][k], hash, text);
  memo = PairMemo{firstNumber, secondNumber, may};
  return may;
}

void KwicSearch::SkipWords(engine::TextBuffer &buffer, int count) {
  for (int skipped = 0; skipped < count && !buffer.Empty();)
    if (!Scanner.NextWord(buffer).empty()) ++skipped;
}

void KwicSearch::AddRow(std::string_view text, std::size_t start, std::size_t end,
                        std::string *phrase, int variable, bool memo, bool inBracketSpan,
                        bool inBraceSpan) {
  if (!CrossStored) {
    CrossIndex = static_cast<uint32_t>(List.CrossCells.size());
    for (const std::string &value : CrossValues) List.CrossCells.push_back(value);
    CrossStored = true;
  }
  if (PendingTextIndex < 0) {
    KwicText stored;
    // The grid shows the first rows while the search runs: their texts are there at once. The
    // others are moved into the list when the scan of the text ends.
    if (Hooks.RowsAdded && List.Rows.size() < 40)
      stored.Text.assign(text);
    else
      TextDeferred = true;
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
  row.InBracketSpan = inBracketSpan;
  row.InBraceSpan = inBraceSpan;
  row.SearchOrder = static_cast<uint32_t>(List.Rows.size() + 1);
  List.Rows.push_back(row);
  if (TextDeferred) ++List.RowsAwaitingText;
  const std::size_t count = List.Rows.size();
  if (count < 41 && count % 5 == 0 && Hooks.RowsAdded) Hooks.RowsAdded();
}

// The next word that is not among the words passed over lately (empty at the end of the text or
// on a stop request), with what the recent words tell of it. The scanner is compiled into this
// loop, which most words never leave. With `filtered` false, no word is passed over.
[[gnu::flatten]] std::string_view KwicSearch::NextCandidate(engine::TextBuffer &buffer,
                                                            bool filtered) {
  RecentWord *const recent = Recent.data();
  // A word of fewer than 8 characters is read 8 characters at once where the text holds them.
  const char *const end = TextEnd;
  const bool &stop = Ui.StopRequested;
  int untilMessages = WordsBeforeMessages;
  std::string_view found;
  CandidateShort = nullptr;
  CandidateLong = nullptr;
  CandidateNumber = Unnumbered;
  while (!buffer.Empty() && !stop) {
    const std::string_view w = Scanner.NextWord(buffer);
    if (w.empty()) continue;
    // Messages every hundredth word.
    if (--untilMessages == 0) {
      untilMessages = 100;
      Ui.ProcessPendingMessages();
    }
    const std::size_t n = w.size();
    if (n < 8) {
      if (end - w.data() >= 8) {
        const uint64_t key = RecentKey(w);
        RecentWord &place = recent[RecentPlace(key)];
        if (place.Key == key) {
          if (filtered && (place.Value & PassedOver) != 0) continue;
          CandidateNumber = place.Value & Unnumbered;
        }
        CandidateShort = &place;
        CandidateShortKey = key;
      }
    } else if (n <= 16) {
      RecentLongWord key;
      std::memcpy(&key.First, w.data(), 8);
      std::memcpy(&key.Last, w.data() + n - 8, 8);
      key.Length = static_cast<uint32_t>(n);
      RecentLongWord &place = RecentLong[static_cast<std::size_t>(
          ((key.First ^ key.Last * 0xC2B2AE3D27D4EB4Full ^ n) * 0x9E3779B97F4A7C15ull) >>
          (64 - RecentLongBits))];
      if (place.First == key.First && place.Last == key.Last && place.Length == n) {
        if (filtered && (place.Value & PassedOver) != 0) continue;
        CandidateNumber = place.Value & Unnumbered;
      }
      CandidateLong = &place;
      CandidateLongKey = key;
    }
    found = w;
    break;
  }
  WordsBeforeMessages = untilMessages;
  return found;
}

// The next word of the text that the search takes (false at the end or on a stop request),
// numbered and learnt. With `filtered`, words that cannot be keywords are passed over.
bool KwicSearch::ReadWord(engine::TextBuffer &buffer, TextWord &word, bool filtered) {
  for (;;) {
    const std::string_view w = NextCandidate(buffer, filtered);
    if (w.empty()) return false;
    if (CandidateNumber == Unnumbered) {
      bool passes =
          KeywordStart[static_cast<unsigned char>(Fold[static_cast<unsigned char>(w[0])])];
      const FoldedWords::Key key = Words.KeyOf(w, TextEnd);
      if (passes && HashFilter) {
        const std::size_t bit = KeywordBitOf(key.Hash);
        passes = (KeywordBits[bit / 64] >> (bit % 64) & 1) != 0;
      }
      uint32_t number = Unnumbered;
      if (passes || !filtered) {
        bool added = false;
        number = Words.Find(key, added);
        if (added) Learned(number);
      }
      const uint32_t value = (passes ? 0 : PassedOver) | number;
      if (CandidateShort) {
        *CandidateShort = RecentWord{CandidateShortKey, value};
      } else if (CandidateLong) {
        *CandidateLong = CandidateLongKey;
        CandidateLong->Value = value;
      }
      if (filtered && !passes) continue;
      word.Number = number;
    } else {
      word.Number = CandidateNumber;
    }
    word.Text = w;
    word.InBracketSpan = Scanner.State.InBracketSpan;
    word.InBraceSpan = Scanner.State.InBraceSpan;
    return true;
  }
}

void KwicSearch::ScanText(std::string &text, int variable, bool memo, bool lastOfRecord) {
  PendingTextIndex = -1;
  TextDeferred = false;
  // However the scan ends, a text with rows is in the list.
  struct KeepText {
    KwicSearch &Search;
    std::string &Text;
    ~KeepText() {
      if (Search.TextDeferred)
        Search.List.Texts[static_cast<std::size_t>(Search.PendingTextIndex)].Text = std::move(Text);
      Search.List.RowsAwaitingText = 0;
    }
  } keep{*this, text};
  // The bracket and brace state a text leaves matters only for the record's further texts.
  if (lastOfRecord && Prefix.Active() && !Prefix.MayMatch(text)) return;

  TextEnd = text.data() + text.size();
  engine::TextBuffer buffer(text);
  TextWord current, next;
  bool haveNext = false;
  while (!Ui.StopRequested) {
    if (haveNext) {
      current = next;
      haveNext = false;
    } else if (!ReadWord(buffer, current, true)) {
      break;
    }
    const unsigned quick = Quick[current.Number];
    if ((quick & PhraseBit) == 0) {
      if ((quick & 0xFF) == static_cast<unsigned>(Outcome::Hit)) {
        const std::size_t start = static_cast<std::size_t>(current.Text.data() - text.data());
        AddRow(text, start, start + current.Text.size(), nullptr, variable, memo,
               current.InBracketSpan, current.InBraceSpan);
      }
      continue;
    }
    // A copy: learning the next word may move the facts.
    const WordFacts facts = Facts[current.Number];
    {
      bool full = facts.Always;
      if (!full && ReuseNext) {
        // The next word, read as the look-ahead would read it; kept for the next step unless
        // the full lookups need the scan back where it was.
        const engine::TextBuffer after = buffer;
        const engine::ScannerState state = Scanner.State;
        haveNext = ReadWord(buffer, next, false);
        full = haveNext && PhraseMayFollow(current.Number, facts, next.Number);
        if (full) {
          buffer = after;
          Scanner.State = state;
          haveNext = false;
        }
      } else if (!full) {
        engine::LookAhead ahead = Scanner.StartLookAhead(buffer);
        const std::string_view second = Scanner.PeekNonEmptyWord(ahead);
        if (!second.empty()) {
          TextWord peeked;
          bool added = false;
          peeked.Number = Words.Find(second, TextEnd, added);
          if (added) Learned(peeked.Number);
          full = PhraseMayFollow(current.Number, facts, peeked.Number);
        }
      }
      if (full) {
        FullLookups(text, current, facts, buffer, variable, memo);
        continue;
      }
    }
    if (facts.Single == Outcome::Hit) {
      const std::size_t start = static_cast<std::size_t>(current.Text.data() - text.data());
      AddRow(text, start, start + current.Text.size(), nullptr, variable, memo,
             current.InBracketSpan, current.InBraceSpan);
    }
  }
}

// The lookups of a word that may begin a phrase, with the text that follows it; the scan stands
// just after the word.
void KwicSearch::FullLookups(std::string_view text, const TextWord &current, const WordFacts &facts,
                             engine::TextBuffer &buffer, int variable, bool memo) {
  const std::string_view w = current.Text;
  const std::string_view normal = Words.Text(current.Number);
  const std::size_t start = static_cast<std::size_t>(w.data() - text.data());
  const std::size_t wordEnd = start + w.size();
  const engine::LookAhead ahead = Scanner.StartLookAhead(buffer);
  if (!facts.NotExcluded &&
      dict::Lookup(M, dict::DictionaryList::Exclusion, normal, Scanner, &ahead) >= 0) {
    // The further words of an excluded phrase are not counted on their own either.
    const int length = M.PhraseLength;
    M.OverlapHits.clear();
    SkipWords(buffer, length - 1);
    return;
  }
  const int keyword = facts.NoKeyword ? -1
                                      : dict::Lookup(Keywords, dict::DictionaryList::Inclusion,
                                                     normal, Scanner, &ahead, false);
  int length = facts.NoKeyword ? 1 : Keywords.PhraseLength;
  if (keyword >= 0 && UseDictionary && (Mode == ModeIncluded || UncodedOnly)) {
    const int entry =
        dict::Lookup(M, dict::DictionaryList::Inclusion, normal, Scanner, &ahead, false);
    const int dictLength = entry >= 0 ? M.PhraseLength : 1;
    const bool stands = MatchStands(entry);
    M.OverlapHits.clear();
    if (!stands) {
      SkipWords(buffer, dictLength - 1);
      return;
    }
    // The occurrence covers the words the run counted as one.
    if (entry >= 0) length = dictLength;
  } else if (keyword < 0) {
    // Words inside a dictionary phrase are never taken on their own.
    if (UseDictionary) {
      const int entry =
          dict::Lookup(M, dict::DictionaryList::Inclusion, normal, Scanner, &ahead, false);
      const int dictLength = entry >= 0 ? M.PhraseLength : 1;
      M.OverlapHits.clear();
      SkipWords(buffer, dictLength - 1);
    }
    return;
  }
  if (length <= 1) {
    AddRow(text, start, wordEnd, nullptr, variable, memo, Scanner.State.InBracketSpan,
           Scanner.State.InBraceSpan);
    return;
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
  AddRow(text, start, end, &phrase, variable, memo, Scanner.State.InBracketSpan,
         Scanner.State.InBraceSpan);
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
      std::string text = table.FieldText(textFields[v]);
      S.Kwic.TextBytesRead += text.size();
      ScanText(text, static_cast<int>(v), memoFields[v], v + 1 == textFields.size());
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
  // The lists are kept sorted in the same comparison, mostly: then the items already are.
  const auto before = [](const std::string &a, const std::string &b) {
    return core::CompareText(a, b) < 0;
  };
  if (!std::is_sorted(items.begin(), items.end(), before))
    std::sort(items.begin(), items.end(), before);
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
