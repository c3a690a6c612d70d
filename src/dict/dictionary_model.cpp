#include "dict/dictionary_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "app/user_interface.h"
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

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool ParseEntryWeight(std::string_view node, int &weight) {
  const std::size_t open = node.find(" (");
  if (open == node.npos) return false;
  std::string_view text = node.substr(open + 2);
  if (const std::size_t close = text.find(')'); close != text.npos) text = text.substr(0, close);
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return false;
  weight = static_cast<int>(rounded);
  return true;
}

namespace {

// The path of every line: its TAB-separated fields, where an empty field takes the element at
// the same position of the previous line's path.
class PathReader {
 public:
  PathReader(const std::string &sourceName) : Source(sourceName) {}

  // Returns the depth d (number of elements); Path holds P1..Pd, then empty elements.
  int Next(const std::string &line, int lineNo) {
    int d = 0;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      const std::size_t end = tab == std::string::npos ? line.size() : tab;
      if (d >= Outline::MaxLevel)
        throw DictionaryError("The dictionary " + Source + " is deeper than " +
                              std::to_string(Outline::MaxLevel) + " levels (line " +
                              std::to_string(lineNo) + ")");
      if (end > start) Path[d].assign(line, start, end - start);
      ++d;
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    for (int i = d; i < Outline::MaxLevel; ++i) Path[i].clear();
    Depth = d;
    return d;
  }

  std::array<std::string, Outline::MaxLevel> Path;
  int Depth = 0;

 private:
  std::string Source;
};

// Entries are added in file order; the sort after loading is stable, so equal texts keep it.
class ModelBuilder {
 public:
  ModelBuilder(DictionaryModel &model, const engine::TextScanner &scanner)
      : Model(model), Scanner(scanner) {}

  void AddEntry(const std::string &entry, int weight, const std::string &cat) {
    const int index = Model.InclusionDict.Add(entry);
    Model.InclusionDict.SetItem(index, core::ItemTypeS{weight, cat});
    if (KeepEntries) Entries.insert(entry);
    if (cat != LastCategory) {
      int at = 0;
      if (!Model.IncludedWords.Find(cat, at)) {
        const int before = Model.IncludedWords.Count();
        at = Model.IncludedWords.Add(cat);
        Model.IncludedWords.SetValue(at, core::DictionaryOrderSlot, before);
      }
      LastCategory = cat;
    }
  }

  bool HasEntry(const std::string &entry) const { return Entries.count(entry) != 0; }
  // The entry texts are remembered only when category names are to be added afterwards.
  bool KeepEntries = false;

  // PrepareText with a one-entry memory: consecutive lines mostly share their category.
  const std::string &PreparedCategory(const std::string &raw) {
    if (raw != LastRawCategory || !HaveRaw) {
      LastRawCategory = raw;
      LastPreparedCategory = Scanner.PrepareText(ShortenCategory(raw));
      HaveRaw = true;
    }
    return LastPreparedCategory;
  }

 private:
  DictionaryModel &Model;
  const engine::TextScanner &Scanner;
  std::unordered_set<std::string> Entries;
  std::string LastCategory;
  std::string LastRawCategory;
  std::string LastPreparedCategory;
  bool HaveRaw = false;
};

// Writes the viewer into its file unless the file already holds exactly that text (as it does
// after every edit, which saves at once): rewriting a large dictionary before every run would
// cost more than reading it.
void WriteOutlineIfChanged(Outline &outline, const std::string &path) {
  const std::vector<std::string> lines = outline.SaveLines();
  bool same = false;
  try {
    same = ReadTextLines(path) == lines;
  } catch (const DictionaryError &) {
  }
  if (!same) outline.SaveToFile(path);
}

bool SameFile(const std::string &a, const std::string &b) {
  return !a.empty() && ResolvePath(a) == ResolvePath(b);
}

void BuildInclusion(DictionaryModel &model, const std::vector<std::string> &lines,
                    const std::string &source, const DictionaryOptions &options,
                    const engine::TextScanner &scanner, app::UserInterface &ui) {
  const int level = std::clamp(options.IncludeLevel, 1, Outline::MaxLevel);
  ModelBuilder builder(model, scanner);
  builder.KeepEntries = !options.ExcludeCName && level > 1;
  const bool showProgress = lines.size() > 500;
  PathReader reader(source);
  int lineNo = 0;
  for (const std::string &line : lines) {
    ++lineNo;
    if (showProgress && lineNo % 100 == 0)
      ui.ShowProgress(static_cast<int>(100.0 * lineNo / lines.size()));
    if (line.empty()) continue;
    const int d = reader.Next(line, lineNo);
    const std::string &w = reader.Path[d - 1];
    if (!IsWordEntryText(w)) continue;
    int weight = 0;
    if (!ParseEntryWeight(w, weight))
      throw DictionaryError("The weight of line " + std::to_string(lineNo) + " of " + source +
                            " is not a number: " + line.substr(line.find_first_not_of('\t')));
    const std::string entryRaw = w.substr(0, w.find(" ("));
    std::string cat = CategoryOf(reader.Path, level, options);
    const std::string entry = scanner.PrepareText(entryRaw);
    if (cat.empty()) {
      builder.AddEntry(entry, weight, scanner.PrepareText(ShortenCategory(entryRaw)));
    } else {
      builder.AddEntry(entry, weight, builder.PreparedCategory(cat));
    }
  }
  ui.HideProgress();

  // Category names found in the text count under their category at level L, unless they are
  // kept apart from it.
  if (!options.ExcludeCName && level > 1) {
    lineNo = 0;
    for (const std::string &line : lines) {
      ++lineNo;
      if (line.empty()) continue;
      const int d = reader.Next(line, lineNo);
      const std::string &c = reader.Path[d - 1];
      if (IsWordEntryText(c)) continue;
      std::string cat = CategoryOf(reader.Path, level, options);
      if (cat.empty()) cat = c;
      const std::string entry = scanner.PrepareText(c);
      cat = ShortenCategory(scanner.PrepareText(cat));
      if (!cat.empty() && cat.back() == '/') cat.pop_back();
      if (!builder.HasEntry(entry)) builder.AddEntry(entry, 1, cat);
    }
  }
}

// The overlap question; returns false when the user aborts.
bool CheckOverlaps(DictionaryModel &model, DictionaryOptions &options, app::UserInterface &ui,
                   BuildResult &result) {
  const core::TS_StringList &dict = model.InclusionDict;
  struct Repeated {
    int First;
    int Count;
  };
  std::vector<Repeated> repeated;
  for (int i = 0; i < dict.Count();) {
    int j = i + 1;
    while (j < dict.Count() && dict.Strings(j) == dict.Strings(i)) ++j;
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
  level = std::clamp(level, 1, Outline::MaxLevel);
  int i = level;
  if (options.CatOnly && level > 1)
    while (i > 1 && IsWordEntryText(path[i - 1])) --i;
  std::string name;
  if (options.Collapse) {
    for (int k = 0; k < level; ++k) {
      if (k > 0) name += '/';
      name += path[k];
    }
  } else {
    name = path[i - 1];
  }
  if (const std::size_t cut = name.find(" ("); cut != std::string::npos) name.resize(cut);
  return name;
}

void LoadExclusionWords(DictionaryModel &model, const std::string &path,
                        const engine::TextScanner &scanner) {
  model.ExclusionWords.ClearAll();
  if (FileExists(path))
    for (const std::string &line : ReadTextLines(path))
      if (!line.empty()) model.ExclusionWords.Add(scanner.PrepareText(line));
  PreparePatternLists(model);
}

BuildResult BuildDictionaryModel(DictionaryModel &model, DictionaryOutlines &outlines,
                                 DictionaryOptions &options, engine::TextScanner &scanner,
                                 app::UserInterface &ui) {
  BuildResult result;
  ProgressScope progress(ui);
  scanner.Configure(options.Text);
  ClearModel(model);
  try {
    // The viewers are the master copies: a viewer holding its file writes it back first; a viewer
    // that holds another file (or none) is loaded from the named file instead of overwriting it.
    const bool inclusion = options.SubstitutionActive && FileExists(options.ChangeL);
    if (inclusion) {
      if (SameFile(outlines.ListBox.FileName, options.ChangeL))
        WriteOutlineIfChanged(outlines.ListBox, options.ChangeL);
      else
        outlines.ListBox.LoadFromFile(options.ChangeL);
    }
    if (options.ExclusionActive && FileExists(options.ExclusionL)) {
      if (SameFile(outlines.EListBox.FileName, options.ExclusionL))
        WriteOutlineIfChanged(outlines.EListBox, options.ExclusionL);
      else
        outlines.EListBox.LoadFromFile(options.ExclusionL);
      LoadExclusionWords(model, options.ExclusionL, scanner);
    }
    model.InclusionDict.SetSorted(false);
    if (inclusion) {
      if (outlines.ListBox.Count() > 1000) ui.ShowStatus("Creating linked list");
      // With "Select items", unchecked word entries stay out (their categories stay in).
      const std::vector<std::string> lines = outlines.ListBox.SaveLines(options.CanSelect);
      BuildInclusion(model, lines, options.ChangeL, options, scanner, ui);
    }
    model.InclusionDict.SetSorted(true);
  } catch (...) {
    ClearModel(model);
    throw;
  }
  if (!CheckOverlaps(model, options, ui, result)) result.Aborted = true;
  model.AllowOverlaps = options.Overlap;
  PreparePatternLists(model);
  return result;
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

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != s.npos;
}

void BuildExactIndex(const core::TS_StringList &list, ExactIndex &index) {
  index.Words.Clear();
  index.Words.Reserve(static_cast<std::size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    WordIndex::Entry &entry = index.Words.Insert(list.Strings(i));
    if (entry.First < 0) entry.First = i;
    ++entry.Count;
  }
  index.PreparedCount = list.Count();
}

}  // namespace

namespace {

std::vector<std::string> SplitPhrase(const std::string &entry) {
  std::vector<std::string> elements;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = entry.find('_', start);
    elements.push_back(entry.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return elements;
}

void BuildPatternList(const core::TS_StringList &list, ExactIndex &exact, PatternList &patterns,
                      bool &hasWildcards, bool &hasPhrases) {
  patterns = PatternList{};
  hasWildcards = hasPhrases = false;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string &entry = list.Strings(i);
    if (HasWildcard(entry)) {
      patterns.Entries.push_back(entry);
      hasWildcards = true;
    }
    if (entry.find('_') != std::string::npos) {
      patterns.Entries.push_back(entry);
      hasPhrases = true;
    }
  }
  OrderPatterns(patterns.Entries);
  patterns.Patterns.reserve(patterns.Entries.size());
  std::string key;
  // Every distinct (group, second element) pair and its list.
  WordIndex listOfPair;
  struct Second {
    int Group;
    std::uint32_t Hash;
    int List;
  };
  std::vector<Second> seconds;
  for (std::size_t p = 0; p < patterns.Entries.size(); ++p) {
    const std::string &entry = patterns.Entries[p];
    const WordIndex::Entry *run = exact.Words.Find(entry);
    PatternList::Pattern pattern;
    pattern.ListIndex = run->First;
    pattern.Count = run->Count;
    const int position = static_cast<int>(p);
    if (entry.empty()) {
      // Never matches a word; kept so positions stay aligned with Entries.
    } else if (entry[0] == '*' || entry[0] == '?') {
      patterns.WildFirst.push_back(position);
      if (entry.find('_') == std::string::npos) patterns.WildFirstWithoutBar.push_back(position);
    } else {
      patterns.ByFirstChar[static_cast<unsigned char>(entry[0])].push_back(position);
    }
    if (entry.find('_') != std::string::npos) {
      pattern.Elements = SplitPhrase(entry);
      const std::string &first = pattern.Elements[0];
      if (HasWildcard(first)) {
        patterns.PhraseWildFirst.push_back(position);
        const std::string &second = pattern.Elements[1];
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
        WordIndex::Entry &head = exact.Words.Insert(first);
        if (head.PhraseGroup < 0) {
          head.PhraseGroup = patterns.GroupCount++;
          patterns.WildSecond.emplace_back();
        }
        const int group = head.PhraseGroup;
        const std::string &second = pattern.Elements[1];
        if (HasWildcard(second)) {
          patterns.WildSecond[group].push_back(position);
          head.WildSecond = true;
        } else {
          const std::uint64_t secondHash = WordIndex::HashOf(second);
          head.SecondMask |= std::uint64_t{1} << (secondHash % 64);
          key.assign(std::to_string(group));
          key += '\x1f';
          key += second;
          WordIndex::Entry &list = listOfPair.Insert(key);
          if (list.PhraseGroup < 0) {
            list.PhraseGroup = static_cast<int>(patterns.SecondLists.size());
            patterns.SecondLists.emplace_back();
            seconds.push_back({group, static_cast<std::uint32_t>(secondHash), list.PhraseGroup});
          }
          patterns.SecondLists[list.PhraseGroup].push_back(position);
        }
      }
    }
    patterns.Patterns.push_back(std::move(pattern));
  }
  std::sort(seconds.begin(), seconds.end(), [](const Second &a, const Second &b) {
    return a.Group != b.Group ? a.Group < b.Group : a.Hash < b.Hash;
  });
  patterns.GroupBegin.assign(static_cast<std::size_t>(patterns.GroupCount) + 1, 0);
  for (const Second &second : seconds) ++patterns.GroupBegin[second.Group + 1];
  for (int g = 0; g < patterns.GroupCount; ++g)
    patterns.GroupBegin[g + 1] += patterns.GroupBegin[g];
  for (const Second &second : seconds) {
    patterns.SecondHashes.push_back(second.Hash);
    patterns.SecondListOf.push_back(second.List);
  }
}

}  // namespace

void PreparePatternLists(DictionaryModel &model) {
  BuildExactIndex(model.InclusionDict, model.InclusionIndex);
  BuildExactIndex(model.ExclusionWords, model.ExclusionIndex);
  BuildPatternList(model.InclusionDict, model.InclusionIndex, model.InclusionPatterns,
                   model.HasInclusionWildcards, model.HasInclusionPhrases);
  BuildPatternList(model.ExclusionWords, model.ExclusionIndex, model.ExclusionPatterns,
                   model.HasExclusionWildcards, model.HasExclusionPhrases);
}

}  // namespace kelvanor::dict
