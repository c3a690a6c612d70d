#include "dict/dictionary_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "app/user_interface.h"
#include "core/text.h"
#include "dict/dictionary_files.h"

namespace kelvanor::dict {

namespace {

constexpr std::size_t MaxCategoryLength = 80;
constexpr int MaxOverlapsListed = 30;

// A category name longer than 80 characters keeps its end: "..." and the last 84 characters.
std::string ShortenCategory(std::string cat) {
  if (cat.size() <= MaxCategoryLength) return cat;
  const std::size_t from = cat.size() > 84 ? cat.size() - 84 : 0;
  return "..." + cat.substr(from);
}

// PreparePatternLists; `built`, when given, holds the texts of InclusionDict as the build sorted
// them (equal texts side by side when `builtRunsTogether`), whose exact index the build made:
// InclusionDict itself is then not read.
void PrepareLists(DictionaryModel &model, const std::vector<std::string_view> *built,
                  bool builtRunsTogether);

// The texts of a list in its order, read in one walk.
std::vector<std::string_view> TextsOf(const core::TS_StringList &list) {
  std::vector<std::string_view> texts;
  texts.reserve(static_cast<std::size_t>(list.Count()));
  list.ForEachItem(
      [&texts](const std::string &text, const core::ItemTypeS *) { texts.emplace_back(text); });
  return texts;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

namespace {

// ParseEntryWeight of a node whose first " (" is at `open`.
bool ParseWeightAt(std::string_view node, std::size_t open, int &weight) {
  std::string_view text = node.substr(open + 2);
  if (const std::size_t close = text.find(')'); close != text.npos) text = text.substr(0, close);
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Up to nine digits are a whole number that fits: read at once (almost every weight).
  if (!text.empty() && text.size() <= 9 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    weight = value;
    return true;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return false;
  weight = static_cast<int>(rounded);
  return true;
}

}  // namespace

bool ParseEntryWeight(std::string_view node, int &weight) {
  const std::size_t open = node.find(" (");
  if (open == node.npos) return false;
  return ParseWeightAt(node, open, weight);
}

namespace {

// The path of every line: its TAB-separated fields, where an empty field takes the element at
// the same position of the previous line's path.
class PathReader {
 public:
  PathReader(const std::string &sourceName) : Source(sourceName) {}

  // Returns the depth d (number of elements); Path holds P1..Pd, then empty elements.
  int Next(std::string_view line, int lineNo) {
    int d = 0;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
      if (d >= Outline::MaxLevel)
        throw DictionaryError("The dictionary " + Source + " is deeper than " +
                              std::to_string(Outline::MaxLevel) + " levels (line " +
                              std::to_string(lineNo) + ")");
      if (end > start) Path[d] = line.substr(start, end - start);
      ++d;
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    for (int i = d; i < Depth; ++i) Path[i] = {};
    Depth = d;
    return d;
  }

  // Views into the lines read, which outlive the reader.
  std::array<std::string_view, Outline::MaxLevel> Path;
  int Depth = Outline::MaxLevel;

 private:
  std::string Source;
};

// CategoryOf on a path of views: the name is a view into the path, or into `joined` when it
// joins several levels.
std::string_view CategoryAt(const std::array<std::string_view, Outline::MaxLevel> &path, int level,
                            const DictionaryOptions &options, std::string &joined) {
  level = std::clamp(level, 1, Outline::MaxLevel);
  int i = level;
  if (options.CatOnly && level > 1)
    while (i > 1 && IsWordEntryText(path[i - 1])) --i;
  std::string_view name;
  if (options.Collapse) {
    joined.clear();
    for (int k = 0; k < level; ++k) {
      if (k > 0) joined += '/';
      joined += path[k];
    }
    name = joined;
  } else {
    name = path[i - 1];
  }
  if (const std::size_t cut = name.find(" ("); cut != name.npos) name = name.substr(0, cut);
  return name;
}

// Texts numbered from 0, kept one after another in one string (no allocation per text). A view
// of a text stays valid until the next text is added.
class TextArena {
 public:
  void reserve(std::size_t count) { Spans.reserve(count); }
  std::size_t size() const { return Spans.size(); }
  void emplace_back(std::string_view text) {
    Spans.emplace_back(static_cast<std::uint32_t>(Chars.size()),
                       static_cast<std::uint32_t>(text.size()));
    Chars.append(text);
  }
  std::string_view operator[](std::size_t i) const {
    return std::string_view(Chars).substr(Spans[i].first, Spans[i].second);
  }

 private:
  std::string Chars;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Spans;
};

// Collects the entries in file order with their texts and category names interned (each distinct
// text prepared and stored once), then lays the lists out in one pass: the distinct texts are
// sorted once and the entries placed by the rank of their text, which keeps equal texts in file
// order, as a stable sort of the whole list would.
class ModelBuilder {
 public:
  explicit ModelBuilder(const engine::TextScanner &scanner) : Scanner(scanner) {}

  void Reserve(std::size_t lines) {
    Entries.reserve(lines);
    Texts.reserve(lines);
    TextHashes.reserve(lines);
    GrowTextIds(lines);
  }

  // Adds an entry. Its text is looked up a few entries later, when the table slot it needs has
  // been fetched meanwhile; the entries are taken in the order they came.
  void AddEntry(std::string_view entry, int weight, std::uint32_t category) {
    const std::uint64_t hash = WordIndex::HashOf(entry);
    __builtin_prefetch(&TextIds[hash & (TextIds.size() - 1)]);
    if (PendingCount == Pending.size()) TakeOldest();
    Waiting &waiting = Pending[(PendingFirst + PendingCount) % Pending.size()];
    waiting.Text.assign(entry);
    waiting.Hash = hash;
    waiting.Weight = weight;
    waiting.Category = category;
    ++PendingCount;
  }

  bool HasEntry(std::string_view entry) {
    while (PendingCount > 0) TakeOldest();
    return TextIds[FindText(entry, WordIndex::HashOf(entry))] != 0;
  }

  // The number of a prepared category name; numbers follow the names' first appearance, the
  // order IncludedWords records.
  std::uint32_t CategoryNumber(std::string_view name) {
    WordIndex::Entry &known = CategoryIds.Insert(name);
    if (known.First < 0) {
      known.First = static_cast<int>(Categories.size());
      Categories.emplace_back(name);
    }
    return static_cast<std::uint32_t>(known.First);
  }

  // The category of a line from its raw name (CategoryOf), prepared once per distinct name.
  std::uint32_t RawCategory(std::string_view raw) {
    if (HaveRaw && raw == LastRaw) return LastRawNumber;
    WordIndex::Entry &known = RawCategories.Insert(raw);
    if (known.First < 0)
      known.First =
          static_cast<int>(CategoryNumber(Scanner.PrepareText(ShortenCategory(std::string(raw)))));
    LastRaw = raw;
    LastRawNumber = static_cast<std::uint32_t>(known.First);
    HaveRaw = true;
    return LastRawNumber;
  }

  // Sorts the entries and makes the list's exact index, then lays InclusionDict and
  // IncludedWords out, on a thread of their own where the machine has a second core: nothing
  // else reads or writes those two lists until Join. SortedTexts() then holds the sorted list's
  // texts (views into the builder, valid while it lives), from which the caller builds the
  // pattern lists meanwhile.
  void Finish(DictionaryModel &model) {
    while (PendingCount > 0) TakeOldest();
    // Rank of every distinct text in the list's order.
    // (The texts are distinct, and the list's comparison orders distinct texts strictly.)
    const core::TS_StringList &list = model.InclusionDict;
    RunsTogether = list.Sorted() && list.CaseSensitive();
    std::vector<std::uint32_t> order(Texts.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    if (list.CaseSensitive())
      SortByText(order);
    else
      std::sort(order.begin(), order.end(), [this, &list](std::uint32_t a, std::uint32_t b) {
        return list.CompareStrings(Texts[a], Texts[b]) < 0;
      });
    // Where each text's run of entries begins.
    std::vector<std::uint32_t> runStart(Texts.size() + 1, 0);
    for (const Collected &entry : Entries) ++runStart[entry.Text + 1];
    std::vector<std::uint32_t> next(Texts.size());
    std::uint32_t at = 0;
    for (const std::uint32_t text : order) {
      next[text] = at;
      at += runStart[text + 1];
    }
    order = {};
    Placed.resize(Entries.size());
    for (std::uint32_t i = 0; i < Entries.size(); ++i) Placed[next[Entries[i].Text]++] = i;
    // The index of the distinct texts becomes the list's exact index: each text's entry takes its
    // run in the sorted list (its first index and its number of equal entries), which is what
    // indexing the sorted list would give, without hashing every text again.
    // The texts go in in the order of their first slots (by blocks of 64 slots), which fills the
    // index in one walk over it; the order of insertion changes nothing a lookup finds.
    WordIndex &index = model.InclusionIndex.Words;
    index.Clear();
    index.SetMaxLoad(75);
    index.Reserve(Texts.size());
    {
      const std::size_t blocks = (index.SlotCount() + 63) / 64;
      std::vector<std::uint32_t> blockStart(blocks + 1, 0);
      for (const std::uint64_t hash : TextHashes) ++blockStart[index.FirstSlot(hash) / 64 + 1];
      for (std::size_t b = 0; b < blocks; ++b) blockStart[b + 1] += blockStart[b];
      std::vector<std::uint32_t> byBlock(Texts.size());
      for (std::uint32_t text = 0; text < Texts.size(); ++text)
        byBlock[blockStart[index.FirstSlot(TextHashes[text]) / 64]++] = text;
      for (const std::uint32_t text : byBlock) {
        WordIndex::Entry &known = index.Insert(Texts[text], TextHashes[text]);
        known.Count = static_cast<int>(runStart[text + 1]);
        known.First = static_cast<int>(next[text] - runStart[text + 1]);
      }
    }
    TextIds = {};
    TextHashes = {};
    model.InclusionIndex.PreparedCount = static_cast<int>(Entries.size());
    Sorted.resize(Placed.size());
    for (std::size_t k = 0; k < Placed.size(); ++k) Sorted[k] = Texts[Entries[Placed[k]].Text];

    if (std::thread::hardware_concurrency() > 1) {
      try {
        Layout = std::thread([this, &model] {
          try {
            LayOut(model);
          } catch (...) {
            LayoutError = std::current_exception();
          }
        });
        return;
      } catch (const std::system_error &) {
        // No thread to be had: lay out here.
      }
    }
    LayOut(model);
  }

  const std::vector<std::string_view> &SortedTexts() const { return Sorted; }
  // Whether equal texts stand side by side in the sorted list (see BuildPatternList).
  bool SortedRunsTogether() const { return RunsTogether; }

  // Waits for the layout; rethrows what it threw.
  void Join() {
    if (Layout.joinable()) Layout.join();
    if (LayoutError) std::rethrow_exception(std::exchange(LayoutError, nullptr));
  }

  // Waits for the layout, keeping what it threw for Join.
  void Wait() {
    if (Layout.joinable()) Layout.join();
  }

  ~ModelBuilder() { Wait(); }

 private:
  struct Waiting {
    std::string Text;
    std::uint64_t Hash = 0;
    std::int32_t Weight = 0;
    std::uint32_t Category = 0;
  };
  std::array<Waiting, 8> Pending;
  std::size_t PendingFirst = 0;
  std::size_t PendingCount = 0;

  // Looks up the oldest waiting entry's text, adding it when new, and adds the entry.
  void TakeOldest() {
    const Waiting &waiting = Pending[PendingFirst];
    PendingFirst = (PendingFirst + 1) % Pending.size();
    --PendingCount;
    std::size_t slot = FindText(waiting.Text, waiting.Hash);
    if (TextIds[slot] == 0) {
      if ((Texts.size() + 1) * 4 > TextIds.size() * 3) {
        GrowTextIds(Texts.size() + 1);
        slot = FindText(waiting.Text, waiting.Hash);
      }
      Texts.emplace_back(waiting.Text);
      TextHashes.push_back(waiting.Hash);
      TextIds[slot] = (waiting.Hash & ~std::uint64_t{0xffffffff}) | Texts.size();
    }
    Entries.push_back({static_cast<std::uint32_t>((TextIds[slot] & 0xffffffff) - 1), waiting.Weight,
                       waiting.Category});
  }

  // InclusionDict and IncludedWords from the placed entries (reads the builder, writes only
  // those two lists).
  void LayOut(DictionaryModel &model) {
    std::vector<std::string> texts(Entries.size());
    std::vector<core::ItemTypeS> items(Entries.size());
    for (std::size_t k = 0; k < Placed.size(); ++k) {
      const Collected &entry = Entries[Placed[k]];
      texts[k] = Texts[entry.Text];
      items[k] = core::ItemTypeS{entry.Weight, Categories[entry.Category]};
    }
    model.InclusionDict.AssignItems(std::move(texts), std::move(items));

    // IncludedWords keeps its mode: a list left unsorted (by a crosstab's order) takes the names
    // in the order of their first appearance, as adding them one by one would.
    std::vector<std::uint32_t> names(Categories.size());
    for (std::uint32_t i = 0; i < names.size(); ++i) names[i] = i;
    const core::TS_StringList &namesList = model.IncludedWords;
    if (namesList.Sorted())
      std::sort(names.begin(), names.end(), [this, &namesList](std::uint32_t a, std::uint32_t b) {
        return namesList.CompareStrings(Categories[a], Categories[b]) < 0;
      });
    std::vector<std::string> sortedNames;
    std::vector<core::WordCounts> counts(names.size());
    sortedNames.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
      sortedNames.push_back(std::move(Categories[names[k]]));
      counts[k].DictionaryOrder = static_cast<std::int32_t>(names[k]);
    }
    model.IncludedWords.AssignCounts(std::move(sortedNames), counts);
  }

  struct Collected {
    std::uint32_t Text;
    std::int32_t Weight;
    std::uint32_t Category;
  };
  // Sorts text numbers by their texts in core::CompareText. Each text first gets a key of its
  // first sixteen characters' primary weights (as ranks that fit a byte, zero past its end), in
  // which a smaller key means a smaller text; only equal keys compare the texts themselves.
  void SortByText(std::vector<std::uint32_t> &order) const {
    std::array<std::uint8_t, 256> rank{};
    {
      std::array<unsigned, 256> weights{};
      for (int c = 0; c < 256; ++c) weights[c] = core::PrimaryWeight(static_cast<char>(c));
      std::array<unsigned, 256> distinct = weights;
      std::sort(distinct.begin(), distinct.end());
      const auto end = std::unique(distinct.begin(), distinct.end());
      for (int c = 0; c < 256; ++c)
        rank[c] = static_cast<std::uint8_t>(std::lower_bound(distinct.begin(), end, weights[c]) -
                                            distinct.begin());
    }
    struct Keyed {
      std::uint64_t High;  // characters 1-8
      std::uint64_t Low;   // characters 9-16
      std::uint32_t Text;
    };
    std::vector<Keyed> keyed(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::string_view text = Texts[order[i]];
      std::uint64_t key[2] = {0, 0};
      for (std::size_t k = 0; k < 16; ++k)
        key[k / 8] =
            key[k / 8] << 8 | (k < text.size() ? rank[static_cast<unsigned char>(text[k])] : 0u);
      keyed[i] = {key[0], key[1], order[i]};
    }
    std::sort(keyed.begin(), keyed.end(), [this](const Keyed &a, const Keyed &b) {
      if (a.High != b.High) return a.High < b.High;
      if (a.Low != b.Low) return a.Low < b.Low;
      return core::CompareText(Texts[a.Text], Texts[b.Text]) < 0;
    });
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = keyed[i].Text;
  }

  const engine::TextScanner &Scanner;
  std::vector<Collected> Entries;
  // Entries[Placed[k]] is the k-th entry of the sorted list, Sorted[k] its text.
  std::vector<std::uint32_t> Placed;
  std::vector<std::string_view> Sorted;
  bool RunsTogether = false;
  std::thread Layout;
  std::exception_ptr LayoutError;
  // The distinct texts with their WordIndex::HashOf, found through TextIds: an open-addressing
  // table of (the hash's high half, text number + 1), 0 for a free slot, small enough to stay
  // in the processor's cache while the lines are read.
  TextArena Texts;
  std::vector<std::uint64_t> TextHashes;
  std::vector<std::uint64_t> TextIds;

  // The slot of the text: its own, or the free one where it belongs.
  std::size_t FindText(std::string_view text, std::uint64_t hash) const {
    const std::size_t mask = TextIds.size() - 1;
    const std::uint64_t high = hash & ~std::uint64_t{0xffffffff};
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = TextIds[i];
      if (slot == 0) return i;
      if ((slot & ~std::uint64_t{0xffffffff}) == high && Texts[(slot & 0xffffffff) - 1] == text)
        return i;
    }
  }
  // Room for `count` texts at three quarters full.
  void GrowTextIds(std::size_t count) {
    std::size_t size = 64;
    while (size * 3 < count * 4) size *= 2;
    if (size <= TextIds.size()) return;
    TextIds.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t text = 0; text < Texts.size(); ++text) {
      std::size_t i = TextHashes[text] & mask;
      while (TextIds[i] != 0) i = (i + 1) & mask;
      TextIds[i] = (TextHashes[text] & ~std::uint64_t{0xffffffff}) | (text + 1);
    }
  }
  std::vector<std::string> Categories;
  WordIndex CategoryIds;
  WordIndex RawCategories;
  std::string LastRaw;
  std::uint32_t LastRawNumber = 0;
  bool HaveRaw = false;
};

// Whether the file's text holds exactly the viewer's lines (as ReadTextLines reads them), without
// making either into lines: checked before every run, so it must cost little next to the build.
bool OutlineMatchesText(const Outline &outline, std::string_view text) {
  const std::vector<std::string_view> lines = SplitTextLines(text);
  std::size_t i = 0;
  bool same = true;
  const auto walk = [&](const auto &self, const OutlineNode &node, std::size_t depth) -> void {
    for (const auto &child : node.Children()) {
      if (!same) return;
      const std::string_view line = i < lines.size() ? lines[i] : std::string_view();
      same = i < lines.size() && line.size() == depth + child->Text.size() &&
             line.find_first_not_of('\t') >= depth && line.substr(depth) == child->Text;
      ++i;
      self(self, *child, depth + 1);
    }
  };
  for (const auto &top : outline.TopNodes()) {
    if (!same) break;
    const std::string_view line = i < lines.size() ? lines[i] : std::string_view();
    same = i < lines.size() && line == top->Text;
    ++i;
    walk(walk, *top, 1);
  }
  return same && i == lines.size();
}

// Writes the viewer into its file unless the file already holds exactly that text (as it does
// after every edit, which saves at once): rewriting a large dictionary before every run would
// cost more than reading it. Returns the file's text when it already held the viewer's lines,
// else (written anew) nothing.
std::string WriteOutlineIfChanged(Outline &outline, const std::string &path) {
  std::string text;
  bool same = false;
  try {
    text = ReadFileText(path);
    same = OutlineMatchesText(outline, text);
  } catch (const DictionaryError &) {
  }
  if (same) return text;
  outline.SaveToFile(path);
  return {};
}

bool SameFile(const std::string &a, const std::string &b) {
  return !a.empty() && ResolvePath(a) == ResolvePath(b);
}

// The lines of a dictionary file as its viewer would hold them: empty lines and lines of TABs
// only are left out; a line indented more than one level below the line above it, or deeper than
// the deepest level, is refused as the viewer refuses it.
std::vector<std::string_view> ViewerLinesOf(std::string_view text, const std::string &source) {
  // The lines kept are moved to the front of the file's lines, in place.
  std::vector<std::string_view> lines = SplitTextLines(text);
  std::size_t kept = 0;
  int lineNo = 0;
  std::size_t deepestAllowed = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    ++lineNo;
    const std::size_t tabs = line.find_first_not_of('\t');
    if (tabs == std::string_view::npos) continue;
    if (tabs >= static_cast<std::size_t>(Outline::MaxLevel))
      throw DictionaryError("The dictionary " + source + " is deeper than " +
                            std::to_string(Outline::MaxLevel) + " levels (line " +
                            std::to_string(lineNo) + ")");
    if (tabs > deepestAllowed)
      throw DictionaryError("Line " + std::to_string(lineNo) + " of " + source +
                            " is indented more than one level below the line above it");
    deepestAllowed = tabs + 1;
    lines[kept++] = line;
  }
  lines.resize(kept);
  return lines;
}

// Parses the lines into `builder` (which keeps nothing that points into them).
void BuildInclusion(ModelBuilder &builder, const std::vector<std::string_view> &lines,
                    const std::string &source, const DictionaryOptions &options,
                    const engine::TextScanner &scanner, app::UserInterface &ui) {
  const int level = std::clamp(options.IncludeLevel, 1, Outline::MaxLevel);
  builder.Reserve(lines.size());
  const bool showProgress = lines.size() > 500;
  PathReader reader(source);
  // Working storage of each line: its prepared entry and its category name when built.
  std::string entry, catText;
  // The path elements the last category was found from, and that category.
  std::array<std::string_view, Outline::MaxLevel> lastPath;
  std::uint32_t lastCategory = 0;
  bool haveLast = false;
  int lineNo = 0;
  for (const std::string_view line : lines) {
    ++lineNo;
    if (showProgress && lineNo % 100 == 0)
      ui.ShowProgress(static_cast<int>(100.0 * lineNo / lines.size()));
    if (line.empty()) continue;
    const int d = reader.Next(line, lineNo);
    const std::string_view w = reader.Path[d - 1];
    const std::size_t open = w.find(" (");
    if (open == w.npos) continue;  // not a word entry
    int weight = 0;
    if (!ParseWeightAt(w, open, weight))
      throw DictionaryError(
          "The weight of line " + std::to_string(lineNo) + " of " + source +
          " is not a number: " + std::string(line.substr(line.find_first_not_of('\t'))));
    const std::string_view entryRaw = w.substr(0, open);
    entry.assign(entryRaw);
    scanner.PrepareInPlace(entry);
    // The category depends only on the path's first `level` elements: while they are the same
    // views into the lines as for the last entry, it is the same.
    bool samePath = haveLast;
    for (int k = 0; samePath && k < level; ++k)
      samePath = reader.Path[k].data() == lastPath[k].data() &&
                 reader.Path[k].size() == lastPath[k].size();
    std::uint32_t category = lastCategory;
    if (!samePath) {
      const std::string_view cat = CategoryAt(reader.Path, level, options, catText);
      if (cat.empty()) {
        // Named after the entry itself: not kept for the next line.
        category =
            builder.CategoryNumber(scanner.PrepareText(ShortenCategory(std::string(entryRaw))));
        haveLast = false;
      } else {
        category = builder.RawCategory(cat);
        std::copy(reader.Path.begin(), reader.Path.begin() + level, lastPath.begin());
        lastCategory = category;
        haveLast = true;
      }
    }
    builder.AddEntry(entry, weight, category);
  }
  ui.HideProgress();

  // Category names found in the text count under their category at level L, unless they are
  // kept apart from it.
  if (!options.ExcludeCName && level > 1) {
    lineNo = 0;
    for (const std::string_view line : lines) {
      ++lineNo;
      if (line.empty()) continue;
      const int d = reader.Next(line, lineNo);
      const std::string_view c = reader.Path[d - 1];
      if (IsWordEntryText(c)) continue;
      std::string cat(CategoryAt(reader.Path, level, options, catText));
      if (cat.empty()) cat = c;
      entry = scanner.PrepareText(c);
      cat = ShortenCategory(scanner.PrepareText(cat));
      if (!cat.empty() && cat.back() == '/') cat.pop_back();
      if (!builder.HasEntry(entry)) builder.AddEntry(entry, 1, builder.CategoryNumber(cat));
    }
  }
}

// ExclusionWords from the exclusion file (entries after PrepareText, sorted); empty when the file
// does not exist.
void ReadExclusionWords(DictionaryModel &model, const std::string &path,
                        const engine::TextScanner &scanner) {
  model.ExclusionWords.ClearAll();
  if (FileExists(path))
    for (const std::string &line : ReadTextLines(path))
      if (!line.empty()) model.ExclusionWords.Add(scanner.PrepareText(line));
}

// The overlap question; returns false when the user aborts.
// `texts` holds the texts of InclusionDict.
bool CheckOverlaps(DictionaryModel &model, const std::vector<std::string_view> &texts,
                   DictionaryOptions &options, app::UserInterface &ui, BuildResult &result) {
  const core::TS_StringList &dict = model.InclusionDict;
  struct Repeated {
    int First;
    int Count;
  };
  std::vector<Repeated> repeated;
  const int count = static_cast<int>(texts.size());
  for (int i = 0; i < count;) {
    int j = i + 1;
    while (j < count && texts[std::size_t(j)] == texts[std::size_t(i)]) ++j;
    if (j - i > 1) repeated.push_back({i, j - i});
    i = j;
  }
  result.Overlaps = static_cast<int>(repeated.size());
  if (options.Overlap || repeated.empty()) return true;
  const app::Answer answer = ui.Ask(std::to_string(repeated.size()) +
                                        " overlap(s) in dictionary.\r\r"
                                        "Do you want to enable overlaps?",
                                    app::MessageKind::Warning,
                                    {app::Answer::Yes, app::Answer::Abort, app::Answer::Ignore});
  if (answer == app::Answer::Yes) {
    options.Overlap = true;
    return true;
  }
  if (answer != app::Answer::Abort) return true;
  ui.StopRequested = true;
  const bool cut = repeated.size() >= MaxOverlapsListed;
  std::string text = cut ? "OVERLAPS: (first 30 words)\r" : "OVERLAPS:\r";
  for (std::size_t k = 0; k < repeated.size() && k < MaxOverlapsListed; ++k) {
    const Repeated &r = repeated[k];
    text += "\r\n   " + dict.Strings(r.First) + " -> " + dict.GetData(r.First);
    for (int i = r.First + 1; i < r.First + r.Count; ++i) text += " " + dict.GetData(i);
  }
  ui.ShowMessage(text);
  return false;
}

void ClearModel(DictionaryModel &model) {
  model.InclusionDict.ClearAllData();
  model.InclusionDict.SetSorted(true);
  model.IncludedWords.ClearAll();
  model.ExclusionWords.ClearAll();
  model.OverlapHits.clear();
  model.PhraseLength = 1;
  PreparePatternLists(model);
}

// Hides the progress meter and clears the status panel on every way out of the build.
class ProgressScope {
 public:
  explicit ProgressScope(app::UserInterface &ui) : Ui(ui) {}
  ~ProgressScope() {
    Ui.ShowStatus("");
    Ui.HideProgress();
  }

 private:
  app::UserInterface &Ui;
};

}  // namespace

std::string CategoryOf(const std::array<std::string, Outline::MaxLevel> &path, int level,
                       const DictionaryOptions &options) {
  std::array<std::string_view, Outline::MaxLevel> views;
  std::copy(path.begin(), path.end(), views.begin());
  std::string joined;
  return std::string(CategoryAt(views, level, options, joined));
}

void LoadExclusionWords(DictionaryModel &model, const std::string &path,
                        const engine::TextScanner &scanner) {
  ReadExclusionWords(model, path, scanner);
  PreparePatternLists(model);
}

namespace {

// The common part of both builds: the model from the exclusion file and the inclusion lines
// (`inclusionLines` is called only when the inclusion dictionary is in use, before
// `exclusionViewer`), then the overlap question and the indexes.
template <class InclusionLines, class ExclusionViewer>
BuildResult BuildModel(DictionaryModel &model, DictionaryOptions &options,
                       engine::TextScanner &scanner, app::UserInterface &ui,
                       InclusionLines &&inclusionLines, ExclusionViewer &&exclusionViewer) {
  BuildResult result;
  ProgressScope progress(ui);
  scanner.Configure(options.Text);
  ClearModel(model);
  const bool inclusion = options.SubstitutionActive && FileExists(options.ChangeL);
  ModelBuilder builder(scanner);
  try {
    // Holds the text the lines point into.
    std::string text;
    std::vector<std::string> owned;
    std::vector<std::string_view> lines;
    if (inclusion) lines = inclusionLines(text, owned);
    if (options.ExclusionActive && FileExists(options.ExclusionL)) {
      exclusionViewer();
      ReadExclusionWords(model, options.ExclusionL, scanner);
    }
    if (inclusion) {
      if (lines.size() > 1000) ui.ShowStatus("Creating linked list");
      BuildInclusion(builder, lines, options.ChangeL, options, scanner, ui);
      // The file's text and lines are not needed any more: given back before the layout, which
      // may run beside the pattern lists (InclusionDict and IncludedWords are laid out until
      // builder.Join()).
      lines = std::vector<std::string_view>();
      owned = std::vector<std::string>();
      text = std::string();
      builder.Finish(model);
    }
  } catch (...) {
    builder.Wait();
    ClearModel(model);
    throw;
  }
  // The layout of InclusionDict and IncludedWords may still run: until it is joined only the
  // builder's sorted texts are read, and the other lists written.
  const auto joinLayout = [&] {
    try {
      builder.Join();
    } catch (...) {
      ClearModel(model);
      throw;
    }
  };
  std::vector<std::string_view> read;
  if (!inclusion) read = TextsOf(model.InclusionDict);
  const std::vector<std::string_view> &texts = inclusion ? builder.SortedTexts() : read;
  // The overlap question may list entries of InclusionDict.
  if (!options.Overlap) joinLayout();
  if (!CheckOverlaps(model, texts, options, ui, result)) result.Aborted = true;
  model.AllowOverlaps = options.Overlap;
  PrepareLists(model, inclusion ? &texts : nullptr, builder.SortedRunsTogether());
  joinLayout();
  return result;
}

}  // namespace

BuildResult BuildDictionaryModel(DictionaryModel &model, DictionaryOutlines &outlines,
                                 DictionaryOptions &options, engine::TextScanner &scanner,
                                 app::UserInterface &ui) {
  // The viewers are the master copies: a viewer holding its file writes it back first (only when
  // it differs); a viewer that holds another file (or none) is loaded from the named file instead
  // of overwriting it.
  const auto viewerStep = [](Outline &viewer, const std::string &path) {
    if (SameFile(viewer.FileName, path)) return WriteOutlineIfChanged(viewer, path);
    viewer.LoadFromFile(path);
    return std::string();
  };
  return BuildModel(
      model, options, scanner, ui,
      [&](std::string &text, std::vector<std::string> &owned) {
        text = viewerStep(outlines.ListBox, options.ChangeL);
        // Without "Select items" a viewer that holds its file is read from the file's text, which
        // is then exactly its lines; otherwise from the viewer, where unchecked word entries
        // stay out (their categories stay in).
        if (!text.empty() && !options.CanSelect) return SplitTextLines(text);
        owned = outlines.ListBox.SaveLines(options.CanSelect);
        return std::vector<std::string_view>(owned.begin(), owned.end());
      },
      [&] { viewerStep(outlines.EListBox, options.ExclusionL); });
}

BuildResult BuildDictionaryModelFromFiles(DictionaryModel &model, DictionaryOptions &options,
                                          engine::TextScanner &scanner, app::UserInterface &ui) {
  return BuildModel(
      model, options, scanner, ui,
      [&](std::string &text, std::vector<std::string> &) {
        text = ReadFileText(options.ChangeL);
        return ViewerLinesOf(text, options.ChangeL);
      },
      [] {});
}

void OrderPatterns(std::vector<std::string> &patterns) {
  const std::size_t n = patterns.size();
  std::size_t i = 0;
  // The leading run of patterns that begin with a wildcard (the scan stops at the last but one).
  while (n > 0 && i + 1 < n && !patterns[i].empty() &&
         (patterns[i][0] == '*' || patterns[i][0] == '?'))
    ++i;
  std::reverse(patterns.begin() + static_cast<std::ptrdiff_t>(i), patterns.end());
}

namespace {

// What a pattern list needs to know of each entry: whether it has a wildcard and whether it is a
// phrase. (One plain loop over the characters: find_first_of searches the set once per
// character, which a list of 178,000 entries feels.)
struct EntryKind {
  bool Wildcard = false;
  bool Phrase = false;
};
EntryKind KindOf(std::string_view s) {
  EntryKind kind;
  for (const char c : s) {
    if (c == '*' || c == '?') kind.Wildcard = true;
    if (c == '_') kind.Phrase = true;
  }
  return kind;
}

bool HasWildcard(std::string_view s) {
  for (const char c : s)
    if (c == '*' || c == '?') return true;
  return false;
}

void BuildExactIndex(const std::vector<std::string_view> &texts, ExactIndex &index) {
  index.Words.Clear();
  // A dictionary list is sorted, so equal entries stand together: the distinct texts are counted
  // first, to size the index once, and each run of equal entries is hashed once.
  std::size_t runs = 0;
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (i == 0 || texts[i] != texts[i - 1]) ++runs;
  // Probed once per distinct text word by the counting run, so it may be dense.
  index.Words.SetMaxLoad(75);
  index.Words.Reserve(runs);
  WordIndex::Entry *last = nullptr;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (last == nullptr || texts[i] != texts[i - 1]) {
      last = &index.Words.Insert(texts[i]);
      if (last->First < 0) last->First = static_cast<int>(i);
    }
    ++last->Count;
  }
  index.PreparedCount = static_cast<int>(texts.size());
}

// Numbers the distinct (phrase group, second element) pairs in order of first appearance: an
// open-addressing table of (the pair's hash, high half | number + 1) sized once for every pair a
// list may hold, with each pair kept beside it (its element a view into the pattern list).
class PairNumbers {
 public:
  explicit PairNumbers(std::size_t most) {
    std::size_t size = 64;
    while (size < most * 2) size *= 2;
    Slots.assign(size, 0);
  }

  // The pair's number: an earlier one, or the next when the pair is new.
  int Number(int group, std::string_view second, std::uint64_t secondHash) {
    std::uint64_t hash =
        secondHash ^
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(group)) * 0x9e3779b97f4a7c15ull);
    hash ^= hash >> 29;
    const std::uint64_t high = hash & ~std::uint64_t{0xffffffff};
    const std::size_t mask = Slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = Slots[i];
      if (slot == 0) {
        Pairs.emplace_back(group, second);
        Slots[i] = high | Pairs.size();
        return static_cast<int>(Pairs.size() - 1);
      }
      if ((slot & ~std::uint64_t{0xffffffff}) == high) {
        const auto &[knownGroup, knownSecond] = Pairs[(slot & 0xffffffff) - 1];
        if (knownGroup == group && knownSecond == second)
          return static_cast<int>((slot & 0xffffffff) - 1);
      }
    }
  }

 private:
  std::vector<std::uint64_t> Slots;
  std::vector<std::pair<int, std::string_view>> Pairs;
};

// `texts` are the list's entries in its order; `runsTogether` says that equal texts always stand
// side by side in it (a sorted list in the case-sensitive comparison, where only equal texts
// compare equal), so that a pattern's equal entries are read from its neighbours instead of
// being looked up.
void BuildPatternList(const std::vector<std::string_view> &texts, bool runsTogether,
                      ExactIndex &exact, PatternList &patterns, bool &hasWildcards,
                      bool &hasPhrases) {
  patterns = PatternList{};
  hasWildcards = hasPhrases = false;
  // The list index of every pattern entry in list order (an entry with a wildcard that is a
  // phrase as well stands twice), then put in the pattern order of OrderPatterns.
  std::vector<int> source;
  std::size_t phrases = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const EntryKind kind = KindOf(texts[i]);
    if (kind.Wildcard) source.push_back(static_cast<int>(i));
    if (kind.Phrase) source.push_back(static_cast<int>(i));
    hasWildcards = hasWildcards || kind.Wildcard;
    hasPhrases = hasPhrases || kind.Phrase;
    phrases += kind.Phrase ? 1 : 0;
  }
  {
    const std::size_t n = source.size();
    std::size_t i = 0;
    const auto wildFirst = [&](std::size_t k) {
      const std::string_view entry = texts[static_cast<std::size_t>(source[k])];
      return !entry.empty() && (entry[0] == '*' || entry[0] == '?');
    };
    // As OrderPatterns: the leading run that begins with a wildcard (the scan stops at the last
    // but one) stays, the rest is reversed.
    while (n > 0 && i + 1 < n && wildFirst(i)) ++i;
    std::reverse(source.begin() + static_cast<std::ptrdiff_t>(i), source.end());
  }
  patterns.Entries.reserve(source.size());
  for (const int i : source) patterns.Entries.emplace_back(texts[static_cast<std::size_t>(i)]);
  patterns.Patterns.reserve(source.size());
  // Every distinct (group, second element) pair and its list.
  PairNumbers listOfPair(phrases);
  struct Second {
    int Group;
    std::uint32_t Hash;
    int List;
  };
  std::vector<Second> seconds;
  // The SecondLists as (list, position) in pattern order, laid out in one array at the end.
  std::vector<int> listSizes;
  std::vector<std::pair<int, int>> inList;
  // The last phrase head's entry: phrases of one head mostly stand together, and only head
  // insertions change the index here, so the entry stays valid while the head repeats.
  std::string_view lastHead;
  WordIndex::Entry *lastHeadEntry = nullptr;
  for (std::size_t p = 0; p < patterns.Entries.size(); ++p) {
    const std::string &entry = patterns.Entries[p];
    PatternList::Pattern pattern;
    if (runsTogether) {
      std::size_t first = static_cast<std::size_t>(source[p]), end = first + 1;
      while (first > 0 && texts[first - 1] == entry) --first;
      while (end < texts.size() && texts[end] == entry) ++end;
      pattern.ListIndex = static_cast<int>(first);
      pattern.Count = static_cast<int>(end - first);
    } else {
      const WordIndex::Entry *run = exact.Words.Find(entry);
      pattern.ListIndex = run->First;
      pattern.Count = run->Count;
    }
    pattern.FirstElement = static_cast<int>(patterns.ElementBounds.size());
    const int position = static_cast<int>(p);
    const bool phrase = entry.find('_') != std::string::npos;
    if (entry.empty()) {
      // Never matches a word; kept so positions stay aligned with Entries.
    } else if (entry[0] == '*' || entry[0] == '?') {
      patterns.WildFirst.push_back(position);
      if (!phrase) patterns.WildFirstWithoutBar.push_back(position);
    } else {
      patterns.ByFirstChar[static_cast<unsigned char>(entry[0])].push_back(position);
    }
    if (phrase) {
      // The entry split at every "_".
      for (std::size_t start = 0;;) {
        const std::size_t bar = std::min(entry.find('_', start), entry.size());
        patterns.ElementBounds.emplace_back(static_cast<std::uint32_t>(start),
                                            static_cast<std::uint32_t>(bar - start));
        if (bar == entry.size()) break;
        start = bar + 1;
      }
      pattern.ElementCount = static_cast<int>(patterns.ElementBounds.size()) - pattern.FirstElement;
      const auto element = [&](int j) {
        const auto &bounds = patterns.ElementBounds[std::size_t(pattern.FirstElement + j)];
        return std::string_view(entry).substr(bounds.first, bounds.second);
      };
      const std::string_view first = element(0);
      if (HasWildcard(first)) {
        patterns.PhraseWildFirst.push_back(position);
        const std::string_view second = element(1);
        if (HasWildcard(second)) {
          patterns.PhraseWildBoth.push_back(position);
        } else {
          WordIndex::Entry &list = patterns.WildFirstBySecond.Insert(second);
          if (list.PhraseGroup < 0) {
            list.PhraseGroup = static_cast<int>(patterns.WildFirstLists.size());
            patterns.WildFirstLists.emplace_back();
          }
          patterns.WildFirstLists[std::size_t(list.PhraseGroup)].push_back(position);
        }
      } else {
        if (lastHeadEntry == nullptr || first != lastHead) {
          lastHeadEntry = &exact.Words.Insert(first);
          lastHead = first;
        }
        WordIndex::Entry &head = *lastHeadEntry;
        if (head.PhraseGroup < 0) {
          head.PhraseGroup = patterns.GroupCount++;
          patterns.WildSecond.emplace_back();
        }
        const int group = head.PhraseGroup;
        const std::string_view second = element(1);
        if (HasWildcard(second)) {
          patterns.WildSecond[group].push_back(position);
          head.WildSecond = true;
        } else {
          const std::uint64_t secondHash = WordIndex::HashOf(second);
          head.SecondMask |= std::uint64_t{1} << (secondHash % 64);
          const int list = listOfPair.Number(group, second, secondHash);
          if (list == static_cast<int>(listSizes.size())) {
            listSizes.push_back(0);
            seconds.push_back({group, static_cast<std::uint32_t>(secondHash), list});
          }
          ++listSizes[std::size_t(list)];
          inList.push_back({list, position});
        }
      }
    }
    patterns.Patterns.push_back(std::move(pattern));
  }
  patterns.SecondListBegin.assign(listSizes.size() + 1, 0);
  for (std::size_t k = 0; k < listSizes.size(); ++k)
    patterns.SecondListBegin[k + 1] = patterns.SecondListBegin[k] + listSizes[k];
  patterns.SecondListItems.resize(inList.size());
  {
    std::vector<int> fill(patterns.SecondListBegin.begin(), patterns.SecondListBegin.end() - 1);
    for (const auto &[list, position] : inList)
      patterns.SecondListItems[std::size_t(fill[std::size_t(list)]++)] = position;
  }
  std::sort(seconds.begin(), seconds.end(), [](const Second &a, const Second &b) {
    return a.Group != b.Group ? a.Group < b.Group : a.Hash < b.Hash;
  });
  patterns.GroupBegin.assign(static_cast<std::size_t>(patterns.GroupCount) + 1, 0);
  for (const Second &second : seconds) ++patterns.GroupBegin[second.Group + 1];
  for (int g = 0; g < patterns.GroupCount; ++g)
    patterns.GroupBegin[g + 1] += patterns.GroupBegin[g];
  patterns.SecondHashes.reserve(seconds.size());
  patterns.SecondListOf.reserve(seconds.size());
  for (const Second &second : seconds) {
    patterns.SecondHashes.push_back(second.Hash);
    patterns.SecondListOf.push_back(second.List);
  }
  // The lists are kept for the whole run: no spare room.
  patterns.ElementBounds.shrink_to_fit();
  for (std::vector<int> &positions : patterns.ByFirstChar) positions.shrink_to_fit();
  for (std::vector<int> &positions : patterns.WildSecond) positions.shrink_to_fit();
  patterns.WildFirst.shrink_to_fit();
  patterns.PhraseWildFirst.shrink_to_fit();
  exact.Words.ShrinkToFit();
}

}  // namespace

namespace {

void PrepareLists(DictionaryModel &model, const std::vector<std::string_view> *built,
                  bool builtRunsTogether) {
  const auto runsTogether = [](const core::TS_StringList &list) {
    return list.Sorted() && list.CaseSensitive();
  };
  std::vector<std::string_view> read;
  if (built == nullptr) {
    read = TextsOf(model.InclusionDict);
    BuildExactIndex(read, model.InclusionIndex);
  }
  BuildPatternList(built ? *built : read,
                   built ? builtRunsTogether : runsTogether(model.InclusionDict),
                   model.InclusionIndex, model.InclusionPatterns, model.HasInclusionWildcards,
                   model.HasInclusionPhrases);
  const std::vector<std::string_view> exclusion = TextsOf(model.ExclusionWords);
  BuildExactIndex(exclusion, model.ExclusionIndex);
  BuildPatternList(exclusion, runsTogether(model.ExclusionWords), model.ExclusionIndex,
                   model.ExclusionPatterns, model.HasExclusionWildcards, model.HasExclusionPhrases);
}

}  // namespace

void PreparePatternLists(DictionaryModel &model) {
  PrepareLists(model, nullptr, false);
}

}  // namespace kelvanor::dict
