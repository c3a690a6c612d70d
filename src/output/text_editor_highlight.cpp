#include "output/text_editor_highlight.h"

#include <algorithm>
#include <array>

#include "app/session.h"
#include "app/settings_store.h"
#include "core/text.h"
#include "dict/lookup.h"

namespace kelvanor::output {

namespace {

const std::array<bool, 256> &WordEnds() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c <= 0x20; ++c) t[std::size_t(c)] = true;
    for (unsigned char c : std::string_view("!\"'(),.:;?[]{}<>/\\`|")) t[c] = true;
    // Curly quotes, the ellipsis, guillemets and the no-break space of code page 1252.
    for (unsigned char c : {0x91, 0x92, 0x93, 0x94, 0x85, 0xAB, 0xBB, 0xA0, 0x7F}) t[c] = true;
    return t;
  }();
  return table;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

struct Word {
  std::size_t Start;
  std::size_t End;
};

}  // namespace

bool EndsHighlightWord(char c) {
  return WordEnds()[static_cast<unsigned char>(c)];
}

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

void KeywordList::Add(std::string_view keyword, int32_t text, int32_t background) {
  std::string key = Normalise(keyword);
  if (key.empty()) return;
  const auto it = Entries.find(key);
  if (it != Entries.end() && it->second.Keyword) return;
  Set(key, text, background);
}

void KeywordList::Set(std::string_view keyword, int32_t text, int32_t background) {
  std::string key = Normalise(keyword);
  if (key.empty()) return;
  // Every leading part of a keyword of several words is an entry too (with the most words a
  // keyword through it has), so the matcher extends a phrase one word at a time and stops as soon
  // as no keyword goes on that way.
  const int words = 1 + int(std::count(key.begin(), key.end(), ' '));
  for (std::size_t blank = key.find(' '); blank != std::string::npos;
       blank = key.find(' ', blank + 1)) {
    int &longest = Entries[key.substr(0, blank)].Longest;
    longest = std::max(longest, words);
  }
  Entry &entry = Entries[std::move(key)];
  if (!entry.Keyword) ++KeywordCount;
  entry.Keyword = true;
  entry.Text = text;
  entry.Background = background;
}

bool KeywordList::Contains(std::string_view keyword) const {
  const auto it = Entries.find(Normalise(keyword));
  return it != Entries.end() && it->second.Keyword;
}

bool KeywordList::ColoursOf(std::string_view keyword, int32_t &text, int32_t &background) const {
  const auto it = Entries.find(Normalise(keyword));
  if (it == Entries.end() || !it->second.Keyword) return false;
  text = it->second.Text;
  background = it->second.Background;
  return true;
}

std::vector<HighlightSpan> KeywordList::Spans(std::string_view text) const {
  std::vector<HighlightSpan> spans;
  if (KeywordCount == 0) return spans;
  const auto &ends = WordEnds();
  // The words of the text, and whether only blanks and line ends separate each from the next.
  std::string key;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto nextWord = [&](std::size_t from, Word &w) {
    while (from < n && ends[static_cast<unsigned char>(text[from])]) ++from;
    if (from >= n) return false;
    w.Start = from;
    while (from < n && !ends[static_cast<unsigned char>(text[from])]) ++from;
    w.End = from;
    return true;
  };
  auto appendWord = [&](const Word &w) {
    for (std::size_t k = w.Start; k < w.End; ++k)
      key += UpperCase ? core::UpperChar(text[k]) : text[k];
  };
  Word word{};
  while (nextWord(i, word)) {
    key.clear();
    appendWord(word);
    std::size_t matchEnd = 0;
    const Entry *colours = nullptr;
    const auto first = Entries.find(key);
    if (first == Entries.end()) {
      i = word.End;
      continue;
    }
    if (first->second.Longest > 1) {
      // Extend word by word over words that only blanks separate, while some keyword goes on.
      Word prev = word, next{};
      int count = 1;
      const Entry *entry = &first->second;
      while (count < entry->Longest && nextWord(prev.End, next)) {
        bool blanksOnly = true;
        for (std::size_t k = prev.End; k < next.Start && blanksOnly; ++k)
          blanksOnly = IsBlank(text[k]);
        if (!blanksOnly) break;
        key += ' ';
        appendWord(next);
        const auto it = Entries.find(key);
        if (it == Entries.end()) break;
        entry = &it->second;
        ++count;
        if (entry->Keyword) {
          colours = entry;
          matchEnd = next.End;
        }
        prev = next;
      }
    }
    if (!colours && first->second.Keyword) {
      colours = &first->second;
      matchEnd = word.End;
    }
    if (colours) {
      spans.push_back({word.Start, matchEnd - word.Start, colours->Text, colours->Background});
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
  if (underscore == std::string::npos)
    return dict::Lookup(engine.Dictionary, dict::DictionaryList::Inclusion, text, engine.Scanner,
                        nullptr, false);
  std::string rest = text.substr(underscore + 1);
  std::replace(rest.begin(), rest.end(), '_', ' ');
  engine::LookAhead ahead{engine::TextBuffer(rest), false, false};
  return dict::Lookup(engine.Dictionary, dict::DictionaryList::Inclusion,
                      std::string_view(text).substr(0, underscore), engine.Scanner, &ahead, false);
}

std::string CategoryOfEntry(const core::TS_StringList &inclusion, int entry) {
  if (entry < 0 || entry >= inclusion.Count()) return {};
  const core::ItemTypeS *item = inclusion.Item(entry);
  return item ? item->Category : std::string();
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

  auto coloursOf = [&](const std::string &cat, int32_t &text, int32_t &background) {
    if (!all) {
      text = cat == category ? HighlightBlue : HighlightBlack;
      background = HighlightWindow;
      return true;
    }
    const int at = included.IndexOf(cat);
    if (at < 0) return false;
    background = included.GetValue(at, 3);
    text = included.GetValue(at, 4);
    return true;
  };

  if (all) app::LoadItemColours(optionFile, included);
  const int total = inclusion.Count();
  for (int i = 0; i < total; ++i) {
    if (progress && total > 0 && i % 1000 == 0) progress(int(100LL * i / total));
    const std::string &entry = inclusion[i];
    if (HasWildcard(entry)) continue;
    int32_t text = 0, background = 0;
    if (coloursOf(CategoryOfEntry(inclusion, i), text, background))
      list.Add(entry, text, background);
  }
  if (progress) progress(100);
  const core::TS_StringList &matches = model.PatternMatches;
  for (int i = 0; i < matches.Count(); ++i) {
    const std::string word = matches[i];
    int32_t text = 0, background = 0;
    if (coloursOf(CategoryOfEntry(inclusion, LookupEntry(session, word)), text, background))
      list.Add(word, text, background);
  }
  return list;
}

}  // namespace kelvanor::output
