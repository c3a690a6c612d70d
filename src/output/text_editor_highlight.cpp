/*
 * Builds and searches the editor's keyword list for highlighting. Keywords are normalised into one
 * open-addressing hash table with linear probing and a power-of-two slot count. Every leading part
 * of a phrase is stored with the longest phrase that runs through it. Spans walks the text word by
 * word, folding case and hashing as it reads, and extends a phrase one word at a time while some
 * keyword goes on. It keeps the longest match found. HighlightWords fills such a list from the
 * dictionary's inclusion entries and the run's pattern matches, coloured by category.
 */
#include "output/text_editor_highlight.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "app/session.h"
#include "app/settings_store.h"
#include "core/text.h"
#include "dict/lookup.h"

namespace kelvanor::output {

namespace {

const std::array<bool, 256> &WordEnds() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    // Every control byte and the space end a word, so tabs and line ends split words as blanks do.
    for (int c = 0; c <= 0x20; ++c) t[std::size_t(c)] = true;
    for (unsigned char c : std::string_view("!\"'(),.:;?[]{}<>/\\`|")) t[c] = true;
    // Curly quotes, the ellipsis, guillemets and the no-break space of code page 1252.
    for (unsigned char c : {0x91, 0x92, 0x93, 0x94, 0x85, 0xAB, 0xBB, 0xA0, 0x7F}) t[c] = true;
    return t;
  }();
  return table;
}

// Only these four may lie between the words of a phrase in the text; any other word end breaks the
// phrase.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Entries holding "*" or "?" are patterns, which HighlightWords leaves out of the list.
bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

struct Word {
  std::size_t Start;
  std::size_t End;
};

// FNV-1a over the key's bytes, taken a byte at a time so that the matcher can hash a word while
// it reads it and go on into the next word of a phrase; Finish spreads the bits over the low
// ones, which choose the slot.
constexpr uint64_t HashSeed = 14695981039346656037ull;
// Spans feeds this step the folded bytes and a single ' ' between words, the same bytes Normalise
// leaves in a key, so its running hash finishes to what HashOf gives for that key.
inline uint64_t HashStep(uint64_t h, unsigned char c) {
  return (h ^ c) * 1099511628211ull;
}
inline uint64_t HashFinish(uint64_t h) {
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}
uint64_t HashOf(std::string_view key) {
  uint64_t h = HashSeed;
  for (char c : key) h = HashStep(h, static_cast<unsigned char>(c));
  return HashFinish(h);
}

// Built once on first use, so folding a byte in Spans is one table read.
const std::array<char, 256> &UpperTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[std::size_t(c)] = core::UpperChar(char(c));
    return t;
  }();
  return table;
}

// The identity table lets "Case sensitive" go through the same folding code as upper-casing.
const std::array<char, 256> &SameTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[std::size_t(c)] = char(c);
    return t;
  }();
  return table;
}

}  // namespace

bool EndsHighlightWord(char c) {
  return WordEnds()[static_cast<unsigned char>(c)];
}

// Drops leading and trailing separators and collapses each run of "_" and blanks into one blank: "
// new__york " becomes "new york".
std::string KeywordList::Normalise(std::string_view keyword) {
  std::string key;
  key.reserve(keyword.size());
  bool gap = false;
  for (char c : keyword) {
    if (c == '_' || IsBlank(c)) {
      gap = !key.empty();
      continue;
    }
    if (gap) key += ' ';
    gap = false;
    key += c;
  }
  return key;
}

// Probes from the hash's low bits, which works as a mask because the slot count is always a power
// of two. It stops at the first free slot, and since at most half the slots are taken one is
// always found. An empty table has no slots and finds nothing.
const KeywordList::Entry *KeywordList::Find(uint64_t hash, std::string_view key) const {
  if (Slots.empty()) return nullptr;
  const std::size_t mask = Slots.size() - 1;
  for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
    const Slot &slot = Slots[i];
    if (slot.KeyLength == 0) return nullptr;
    if (slot.Hash == hash && slot.KeyLength == key.size() &&
        std::memcmp(Keys.data() + slot.KeyAt, key.data(), key.size()) == 0)
      return &slot.Value;
  }
}

// Reinserting by the stored hashes needs no key rehashing, and the Keys string is untouched, so
// every KeyAt offset stays valid.
void KeywordList::Grow(std::size_t slots) {
  std::vector<Slot> old = std::move(Slots);
  Slots.assign(slots, Slot{});
  const std::size_t mask = Slots.size() - 1;
  for (const Slot &slot : old) {
    if (slot.KeyLength == 0) continue;
    std::size_t i = std::size_t(slot.Hash) & mask;
    while (Slots[i].KeyLength != 0) i = (i + 1) & mask;
    Slots[i] = slot;
  }
}

void KeywordList::Reserve(std::size_t keys) {
  // The smallest power of two, at least 1024, with twice the slots of `keys`: 3,000 keys give
  // 8,192 slots. The table is never shrunk.
  std::size_t slots = 1024;
  while (slots < keys * 2) slots *= 2;
  if (slots > Slots.size()) Grow(slots);
}

KeywordList::Entry &KeywordList::Insert(std::string_view key, uint64_t hash) {
  // An existing key's entry is returned unchanged, so a phrase prefix that is also a keyword keeps
  // its flag and colours.
  if (const Entry *found = Find(hash, key)) return const_cast<Entry &>(*found);
  // At most half the slots are taken, so a probe ends soon at a free slot.
  if ((Used + 1) * 2 > Slots.size()) Grow(std::max<std::size_t>(1024, Slots.size() * 2));
  const std::size_t mask = Slots.size() - 1;
  std::size_t i = std::size_t(hash) & mask;
  while (Slots[i].KeyLength != 0) i = (i + 1) & mask;
  Slot &slot = Slots[i];
  slot.Hash = hash;
  // The key is copied into Keys and addressed by offset and length; callers never pass an empty
  // key, since length 0 marks a free slot.
  slot.KeyAt = uint32_t(Keys.size());
  slot.KeyLength = uint32_t(key.size());
  Keys.append(key);
  ++Used;
  return slot.Value;
}

void KeywordList::Add(std::string_view keyword, int32_t text, int32_t background) {
  const std::string key = Normalise(keyword);
  if (key.empty()) return;
  const uint64_t hash = HashOf(key);
  const Entry *entry = Find(hash, key);
  // Only an entry already flagged as keyword blocks Add; an entry that so far is only a phrase
  // prefix still takes these colours.
  if (entry && entry->Keyword) return;
  SetNormalised(key, hash, text, background);
}

void KeywordList::Set(std::string_view keyword, int32_t text, int32_t background) {
  const std::string key = Normalise(keyword);
  if (key.empty()) return;
  SetNormalised(key, HashOf(key), text, background);
}

void KeywordList::SetNormalised(std::string_view key, uint64_t hash, int32_t text,
                                int32_t background) {
  // Every leading part of a keyword of several words is an entry too (with the most words a
  // keyword through it has), so the matcher extends a phrase one word at a time and stops as soon
  // as no keyword goes on that way.
  std::size_t blank = key.find(' ');
  // "new york city" adds "new" and "new york" with Longest at least 3, so the matcher keeps
  // reading after either.
  if (blank != std::string_view::npos) {
    const int words = 1 + int(std::count(key.begin(), key.end(), ' '));
    for (; blank != std::string_view::npos; blank = key.find(' ', blank + 1)) {
      const std::string_view part = key.substr(0, blank);
      int32_t &longest = Insert(part, HashOf(part)).Longest;
      longest = std::max(longest, int32_t(words));
    }
  }
  Entry &entry = Insert(key, hash);
  // KeywordCount grows only when a key first becomes a keyword, so Size counts neither prefixes
  // nor repeated keywords.
  if (!entry.Keyword) ++KeywordCount;
  entry.Keyword = true;
  entry.Text = text;
  entry.Background = background;
}

bool KeywordList::Contains(std::string_view keyword) const {
  // The keyword is normalised but not case-folded here: it is taken as the dictionary holds it.
  const std::string key = Normalise(keyword);
  const Entry *entry = Find(HashOf(key), key);
  return entry && entry->Keyword;
}

bool KeywordList::ColoursOf(std::string_view keyword, int32_t &text, int32_t &background) const {
  const std::string key = Normalise(keyword);
  const Entry *entry = Find(HashOf(key), key);
  if (!entry || !entry->Keyword) return false;
  text = entry->Text;
  background = entry->Background;
  return true;
}

std::vector<HighlightSpan> KeywordList::Spans(std::string_view text) const {
  std::vector<HighlightSpan> spans;
  // With no keyword there is nothing to match, and the text is not scanned.
  if (KeywordCount == 0) return spans;
  const auto &ends = WordEnds();
  // The words of the text, and whether only blanks and line ends separate each from the next.
  std::string key;
  std::size_t i = 0;
  const std::size_t n = text.size();
  // Skips word ends, then takes the longest run of other bytes; false when only word ends remain.
  auto nextWord = [&](std::size_t from, Word &w) {
    while (from < n && ends[static_cast<unsigned char>(text[from])]) ++from;
    if (from >= n) return false;
    w.Start = from;
    while (from < n && !ends[static_cast<unsigned char>(text[from])]) ++from;
    w.End = from;
    return true;
  };
  const std::array<char, 256> &fold = UpperCase ? UpperTable() : SameTable();
  uint64_t hash = HashSeed;
  auto appendWord = [&](const Word &w) {
    for (std::size_t k = w.Start; k < w.End; ++k) {
      const char c = fold[static_cast<unsigned char>(text[k])];
      key += c;
      hash = HashStep(hash, static_cast<unsigned char>(c));
    }
  };
  Word word{};
  while (nextWord(i, word)) {
    // Key and hash restart at each word, because a match can only begin at a word's start.
    key.clear();
    hash = HashSeed;
    appendWord(word);
    std::size_t matchEnd = 0;
    const Entry *colours = nullptr;
    // `hash` stays unfinished so it can take more words; a finished copy of it does each lookup.
    const Entry *first = Find(HashFinish(hash), key);
    if (!first) {
      i = word.End;
      continue;
    }
    if (first->Longest > 1) {
      // Extend word by word over words that only blanks separate, while some keyword goes on.
      Word prev = word, next{};
      int count = 1;
      const Entry *entry = first;
      // The loop is bound by the latest prefix's Longest and stops at a separator other than
      // blanks, at a missing prefix or at the text's end. Only the last keyword met is kept, so
      // the longest keyword wins.
      while (count < entry->Longest && nextWord(prev.End, next)) {
        bool blanksOnly = true;
        for (std::size_t k = prev.End; k < next.Start && blanksOnly; ++k)
          blanksOnly = IsBlank(text[k]);
        if (!blanksOnly) break;
        key += ' ';
        hash = HashStep(hash, ' ');
        appendWord(next);
        entry = Find(HashFinish(hash), key);
        if (!entry) break;
        ++count;
        if (entry->Keyword) {
          colours = entry;
          matchEnd = next.End;
        }
        prev = next;
      }
    }
    // The single word counts only when no longer phrase matched: with keywords "new" and "new york
    // city", the text "new york town" finds "new york" only as a prefix and highlights "new".
    if (!colours && first->Keyword) {
      colours = first;
      matchEnd = word.End;
    }
    if (colours) {
      // A phrase's span runs from its first word's start to its last word's end, the blanks
      // between them included.
      spans.push_back({word.Start, matchEnd - word.Start, colours->Text, colours->Background});
      // Matching resumes after the matched words, so spans never overlap and come in text order.
      i = matchEnd;
    } else {
      i = word.End;
    }
  }
  return spans;
}

namespace {

// The entry of InclusionDict the lookup codes a (possibly "_"-joined) text to, or -1.
int LookupEntry(app::Session &session, const std::string &text) {
  engine::EngineLists &engine = session.Engine;
  const std::size_t underscore = text.find('_');
  // A plain word is looked up alone. For a "_"-joined text the first word is looked up with the
  // rest, blanks for "_", given as look-ahead.
  if (underscore == std::string::npos)
    return dict::Lookup(engine.Dictionary, dict::DictionaryList::Inclusion, text, engine.Scanner,
                        nullptr, false);
  std::string rest = text.substr(underscore + 1);
  std::replace(rest.begin(), rest.end(), '_', ' ');
  engine::LookAhead ahead{engine::TextBuffer(rest), false, false};
  return dict::Lookup(engine.Dictionary, dict::DictionaryList::Inclusion,
                      std::string_view(text).substr(0, underscore), engine.Scanner, &ahead, false);
}

// Returned by reference, so it lives at namespace scope and outlives every caller.
const std::string NoCategory;

const std::string &CategoryOfEntry(const core::TS_StringList &inclusion, int entry) {
  const std::string &none = NoCategory;
  // An out-of-range entry, the -1 of a failed lookup among them, and an entry without an item both
  // give the empty category.
  if (entry < 0 || entry >= inclusion.Count()) return none;
  const core::ItemTypeS *item = inclusion.Item(entry);
  return item ? item->Category : none;
}

}  // namespace

KeywordList HighlightWords(app::Session &session, const std::string &category,
                           const std::string &optionFile,
                           const std::function<void(int)> &progress) {
  dict::DictionaryModel &model = session.Engine.Dictionary;
  core::TS_StringList &inclusion = model.InclusionDict;
  core::TS_StringList &included = model.IncludedWords;
  KeywordList list(session.Engine.Scanner.UpperCase());
  const bool all = category.empty();

  // Each category's colours are looked up once: a dictionary has hundreds of thousands of
  // entries under a few hundred categories.
  struct Colours {
    bool Known = false;
    int32_t Text = 0, Background = 0;
  };
  std::unordered_map<std::string, Colours> byCategory;
  // With one category every entry is accepted, blue or black. With all categories the colours come
  // from IncludedWords, read once per category. That cached result is kept even when the category
  // is not there, and such entries are then not added.
  auto coloursOf = [&](const std::string &cat, int32_t &text, int32_t &background) {
    if (!all) {
      text = cat == category ? HighlightBlue : HighlightBlack;
      background = HighlightWindow;
      return true;
    }
    auto [at, added] = byCategory.try_emplace(cat);
    if (added) {
      const int index = included.IndexOf(cat);
      if (index >= 0)
        at->second = Colours{true, int32_t(included.GetValue(index, 4)),
                             int32_t(included.GetValue(index, 3))};
    }
    text = at->second.Text;
    background = at->second.Background;
    return at->second.Known;
  };

  // Item colours are needed only when every category keeps its own colours.
  if (all) app::LoadItemColours(optionFile, included);
  const int total = inclusion.Count();
  // One reservation covers both passes, so the table does not grow step by step while it is
  // filled.
  list.Reserve(std::size_t(total) + std::size_t(model.PatternMatches.Count()));
  int i = 0;
  inclusion.ForEachItem([&](const std::string &entry, const core::ItemTypeS *item) {
    // Progress is reported every 1,000 entries; the 64-bit product keeps 100 × i from overflowing
    // on large dictionaries.
    if (progress && i % 1000 == 0) progress(int(100LL * i / total));
    ++i;
    if (HasWildcard(entry)) return;
    int32_t text = 0, background = 0;
    if (coloursOf(item ? item->Category : NoCategory, text, background))
      list.Add(entry, text, background);
  });
  if (progress) progress(100);
  const core::TS_StringList &matches = model.PatternMatches;
  // Pattern matches come after the dictionary entries, so a word already in the list keeps its
  // dictionary colours.
  for (int i = 0; i < matches.Count(); ++i) {
    const std::string word = matches[i];
    int32_t text = 0, background = 0;
    if (coloursOf(CategoryOfEntry(inclusion, LookupEntry(session, word)), text, background))
      list.Add(word, text, background);
  }
  return list;
}

}  // namespace kelvanor::output
