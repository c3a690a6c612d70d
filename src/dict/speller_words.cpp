/*
 * Lists the word forms of a Hunspell-style affix file and its word lists that begin with a given
 * text. The constructor reads the affix file twice: first for the encoding and flag kind, then for
 * the rule classes and the flags that exclude a stem. It converts all text to code page 1252
 * through ToCp1252 and keeps the stems sorted by their lower-case key. WordsWithPrefix asks
 * Candidates for the stems whose forms could begin with the text, expands only those through
 * Expand and Applies, then filters, sorts and trims the forms. Every query method is const and
 * only reads Kind, Classes and Stems.
 */
#include "dict/speller_words.h"

#include <iconv.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "core/file_io.h"
#include "core/text.h"

namespace kelvanor::dict {
namespace {

// Converts a dictionary's text to code page 1252; false when a character has no place there.
class ToCp1252 {
 public:
  // The name is upper-cased first, so an empty name or "iso8859-1" is passed through without
  // conversion. Any other name opens an iconv converter, after a leading "MICROSOFT-" (10
  // characters) is cut off, so "microsoft-cp1251" is opened as "CP1251". A name iconv does not
  // know throws.
  explicit ToCp1252(const std::string &encoding) {
    const std::string name = core::UpperCase(encoding);
    if (name.empty() || name == "ISO8859-1" || name == "ISO-8859-1") {
      Same = true;
    } else {
      Handle = iconv_open("WINDOWS-1252", name.rfind("MICROSOFT-", 0) == 0 ? name.substr(10).c_str()
                                                                           : name.c_str());
      if (Handle == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("The dictionary's encoding " + encoding + " is not known");
    }
  }
  // Only an opened converter is closed; in the pass-through case Handle keeps its -1 default.
  ~ToCp1252() {
    if (Handle != reinterpret_cast<iconv_t>(-1)) iconv_close(Handle);
  }
  // Copying is removed so that two objects never close the same iconv handle.
  ToCp1252(const ToCp1252 &) = delete;
  ToCp1252 &operator=(const ToCp1252 &) = delete;

  // Returns false when iconv fails, for example on a character that has no byte in code page 1252;
  // `out` then holds no usable text, and callers drop whatever they were converting.
  bool operator()(std::string_view in, std::string &out) {
    bool ascii = true;
    for (char c : in) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Text with no byte at or above 0x80 is copied as it is and never reaches iconv.
    if (Same || ascii) {
      out.assign(in);
      return true;
    }
    // Resets the converter's shift state, so that nothing left over from an earlier failed call
    // carries into this one.
    iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    // iconv advances a non-const char pointer through its input, so the view is first copied into
    // a buffer it may move through.
    std::string input(in);
    char *src = input.data();
    std::size_t srcLeft = input.size();
    // Code page 1252 writes one byte per character and each source character takes at least one
    // byte, so the input's size plus a little slack is room enough.
    out.assign(input.size() + 8, '\0');
    char *dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(Handle, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return false;
    // dstLeft is the unused tail of the buffer; cutting it off leaves only the converted bytes.
    out.resize(out.size() - dstLeft);
    return true;
  }

 private:
  // -1 cast to iconv_t is what iconv_open returns on failure, and here it marks that no converter
  // is open.
  iconv_t Handle = reinterpret_cast<iconv_t>(-1);
  bool Same = false;
};

// Splits on whitespace; a blank line gives no fields, and callers skip it with their size checks.
std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

// True for an empty `start`; substr clamps, so a text shorter than `start` simply compares
// unequal.
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool Has(const std::vector<uint32_t> &flags, uint32_t flag) {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

}  // namespace

// Outside the Any case, Negated flips the membership test: a negated "aeiou" matches 'r' but not
// 'a'.
bool DictionaryWords::ConditionChar::Matches(char c) const {
  if (Any) return true;
  return (Chars.find(c) != std::string::npos) != Negated;
}

// Turns a flag field into numbers according to the FLAG kind, so the same flag compares equal in
// rules and in stems.
std::vector<uint32_t> DictionaryWords::ParseFlags(std::string_view text) const {
  std::vector<uint32_t> flags;
  switch (Kind) {
    case FlagKind::Char:
      for (char c : text) flags.push_back(static_cast<unsigned char>(c));
      break;
    // Two characters make one flag, the first in the high byte: "Aa" gives 0x4161. An odd last
    // character is dropped.
    case FlagKind::Long:
      for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        flags.push_back(static_cast<unsigned char>(text[i]) << 8 |
                        static_cast<unsigned char>(text[i + 1]));
      break;
    // Comma-separated decimals: "12,,7" gives 12 and 7. Empty fields add nothing, and any
    // character other than a digit or a comma is ignored.
    case FlagKind::Num: {
      uint32_t value = 0;
      bool digits = false;
      for (char c : text) {
        if (c >= '0' && c <= '9') {
          value = value * 10 + static_cast<uint32_t>(c - '0');
          digits = true;
        } else if (c == ',') {
          if (digits) flags.push_back(value);
          value = 0;
          digits = false;
        }
      }
      if (digits) flags.push_back(value);
      break;
    }
    case FlagKind::Utf8:
      for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits. For "é" (C3 A9) the length is 2, 0xC3 &
        // 0x1F = 3, and 3 << 6 | 0x29 = 0xE9.
        uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // A sequence cut short by the end of the text keeps the bits read so far.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
          code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        flags.push_back(code);
        i += length;
      }
      break;
  }
  return flags;
}

DictionaryWords::DictionaryWords(const std::string &affixFile,
                                 const std::vector<std::string> &wordFiles) {
  // The lines are scanned twice so that SET and FLAG take effect even when they stand below the
  // rules whose flags and text depend on them.
  const std::vector<std::string> affixLines = core::ReadTextLines(affixFile);
  std::string encoding;
  for (const std::string &line : affixLines) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 2) continue;
    // A later SET or FLAG line overrides an earlier one. An unknown FLAG value leaves the Char
    // default.
    if (f[0] == "SET") encoding = f[1];
    if (f[0] == "FLAG") {
      if (f[1] == "long") Kind = FlagKind::Long;
      if (f[1] == "num") Kind = FlagKind::Num;
      if (f[1] == "UTF-8") Kind = FlagKind::Utf8;
    }
  }
  // An unknown encoding throws here, before any rule or stem is read.
  ToCp1252 convert(encoding);

  std::vector<uint32_t> unwanted;  // the flags whose stems give no form
  std::vector<std::string> aliases;
  for (const std::string &line : affixLines) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 2) continue;
    // Stems that carry any of these flags are dropped while the word lists are read.
    if (f[0] == "NOSUGGEST" || f[0] == "ONLYINCOMPOUND" || f[0] == "FORBIDDENWORD" ||
        f[0] == "NEEDAFFIX") {
      for (uint32_t flag : ParseFlags(f[1])) unwanted.push_back(flag);
      continue;
    }
    // The first all-digit AF value is the count line and is skipped. Every other AF line adds one
    // alias, numbered from 1 in file order.
    if (f[0] == "AF" &&
        !(f[1].find_first_not_of("0123456789") == std::string::npos && aliases.empty())) {
      aliases.push_back(f[1]);
      continue;
    }
    if (f[0] != "PFX" && f[0] != "SFX") continue;
    const bool suffix = f[0] == "SFX";
    // A class's flag field must parse to exactly one flag; any other line is ignored.
    const std::vector<uint32_t> flag = ParseFlags(f[1]);
    if (flag.size() != 1) continue;
    // The first line for a flag and direction is taken as the class's header, so a prefix class
    // and a suffix class may share a flag.
    auto known = std::find_if(Classes.begin(), Classes.end(), [&](const AffixClass &c) {
      return c.Flag == flag[0] && c.Suffix == suffix;
    });
    if (known == Classes.end()) {  // the class's header: "SFX flag Y|N count"
      // Cross is true only for "Y". The header's count is not used, so rules are read for as long
      // as lines with this flag follow.
      Classes.push_back({flag[0], suffix, f.size() > 2 && f[2] == "Y", {}});
      continue;
    }
    // A rule line needs both strip and add; "0" stands for empty in either.
    if (f.size() < 4) continue;
    Rule rule;
    std::string add = f[3].substr(0, f[3].find('/'));  // continuation classes are not followed
    // A rule whose strip, add or condition cannot be converted is dropped as a whole.
    if (!convert(f[2] == "0" ? "" : f[2], rule.Strip) || !convert(add == "0" ? "" : add, rule.Add))
      continue;
    std::string condition;
    if (f.size() > 4 && !convert(f[4], condition)) continue;
    // "." means no condition, so the rule applies to any root long enough for its strip.
    if (condition == ".") condition.clear();
    // Example: "[^aeiou]y" gives a negated set "aeiou" followed by the single character 'y'.
    bool broken = false;
    for (std::size_t i = 0; i < condition.size(); ++i) {
      ConditionChar c;
      if (condition[i] == '.') {
        c.Any = true;
      } else if (condition[i] == '[') {
        const std::size_t close = condition.find(']', i);
        // An unclosed bracket drops the rule rather than guessing where the set ends.
        if (close == std::string::npos) {
          broken = true;
          break;
        }
        std::size_t from = i + 1;
        if (from < close && condition[from] == '^') {
          c.Negated = true;
          ++from;
        }
        c.Chars = condition.substr(from, close - from);
        i = close;
      } else {
        c.Chars = std::string(1, condition[i]);
      }
      rule.Condition.push_back(std::move(c));
    }
    if (broken) continue;
    // Each rule carries its class's cross-product setting.
    rule.Cross = known->Cross;
    known->Rules.push_back(std::move(rule));
  }

  for (const std::string &file : wordFiles) {
    const std::vector<std::string> lines = core::ReadTextLines(file);
    for (std::size_t n = 1; n < lines.size(); ++n) {  // the first line is the count
      // Tab-separated fields are cut off first.
      std::string line = lines[n].substr(0, lines[n].find('\t'));
      // Morphological fields follow a blank ("word/F po:noun").
      if (const std::size_t blank = line.find(' ');
          blank != std::string::npos && line.find(':', blank) != std::string::npos)
        line.resize(blank);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
      // Finds the first '/' not escaped by a backslash. In "a\/b/XY" the slash at 2 is skipped and
      // the one at 4 splits the word "a\/b" from the flags "XY". A slash at position 0 ends the
      // loop and leaves an empty word, which is skipped below.
      std::size_t slash = 0;
      while ((slash = line.find('/', slash)) != std::string::npos && slash > 0 &&
             line[slash - 1] == '\\')
        ++slash;
      std::string word = line.substr(0, slash);
      // Each "\/" then becomes "/", giving "a/b".
      for (std::size_t at; (at = word.find("\\/")) != std::string::npos;) word.erase(at, 1);
      std::string flagText = slash == std::string::npos ? "" : line.substr(slash + 1);
      // When AF aliases exist, an all-digit flag field is an alias number: "2" takes the flags of
      // the second AF line. A number outside 1 to aliases.size() gives no flags.
      if (!aliases.empty() && !flagText.empty() &&
          flagText.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t alias = std::stoul(flagText);
        flagText = alias >= 1 && alias <= aliases.size() ? aliases[alias - 1] : "";
      }
      Stem stem;
      // An empty word, or one that code page 1252 cannot hold, is not kept.
      if (word.empty() || !convert(word, stem.Word)) continue;
      stem.Flags = ParseFlags(flagText);
      if (std::any_of(unwanted.begin(), unwanted.end(),
                      [&](uint32_t flag) { return Has(stem.Flags, flag); }))
        continue;
      stem.Key = core::LowerCase(stem.Word);
      Stems.push_back(std::move(stem));
    }
  }
  // Stable, so stems with equal keys stay in file order. The binary searches in Candidates rely on
  // this ordering by Key.
  std::stable_sort(Stems.begin(), Stems.end(),
                   [](const Stem &a, const Stem &b) { return a.Key < b.Key; });
}

// Requires the root to be strictly longer than the strip and at least as long as the condition, so
// something of the root always remains.
bool DictionaryWords::Applies(const Rule &rule, const std::string &root, bool suffix) const {
  // Something of the root must stay when the strip is taken off.
  if (root.size() <= rule.Strip.size() || root.size() < rule.Condition.size()) return false;
  // For a suffix, the condition is checked against the root's last characters, strip included.
  // "try" with strip "y" and condition "[^aeiou]y" checks "ry" and applies.
  if (suffix) {
    if (root.compare(root.size() - rule.Strip.size(), rule.Strip.size(), rule.Strip) != 0)
      return false;
    const std::size_t from = root.size() - rule.Condition.size();
    for (std::size_t i = 0; i < rule.Condition.size(); ++i)
      if (!rule.Condition[i].Matches(root[from + i])) return false;
    return true;
  }
  // For a prefix, the same checks are made at the front of the root.
  if (!StartsWith(root, rule.Strip)) return false;
  for (std::size_t i = 0; i < rule.Condition.size(); ++i)
    if (!rule.Condition[i].Matches(root[i])) return false;
  return true;
}

// Appends the stem itself and every form its flags give. Repeats are possible; WordsWithPrefix
// removes them.
void DictionaryWords::Expand(const Stem &stem, std::vector<std::string> &forms) const {
  forms.push_back(stem.Word);
  for (const AffixClass &c : Classes) {
    if (!Has(stem.Flags, c.Flag)) continue;
    for (const Rule &rule : c.Rules) {
      if (!Applies(rule, stem.Word, c.Suffix)) continue;
      if (!c.Suffix) {
        // Prefix form: Add replaces the stripped beginning.
        forms.push_back(rule.Add + stem.Word.substr(rule.Strip.size()));
        continue;
      }
      // "try" with strip "y" and add "ied" gives "tried".
      const std::string suffixed =
          stem.Word.substr(0, stem.Word.size() - rule.Strip.size()) + rule.Add;
      forms.push_back(suffixed);
      if (!c.Cross) continue;
      // Cross products: the prefix rules of the stem's other cross-product classes, applied to
      // the suffixed form.
      for (const AffixClass &p : Classes) {
        // Only the stem's own cross-product prefix classes combine, and each prefix rule is tested
        // against the suffixed form, not against the bare stem.
        if (p.Suffix || !p.Cross || !Has(stem.Flags, p.Flag)) continue;
        for (const Rule &prefixRule : p.Rules)
          if (Applies(prefixRule, suffixed, false))
            forms.push_back(prefixRule.Add + suffixed.substr(prefixRule.Strip.size()));
      }
    }
  }
}

// Over-approximates: collects indexes, possibly repeated, of stems that might give a form
// beginning with `target`. WordsWithPrefix keeps only the real matches.
void DictionaryWords::Candidates(const std::string &target, std::vector<std::size_t> &out) const {
  auto withStart = [&](const std::string &start) {
    // Binary search finds the first key not below `start`, then the loop walks forward while the
    // keys begin with it. An empty `start` therefore takes every stem.
    auto from = std::lower_bound(Stems.begin(), Stems.end(), start,
                                 [](const Stem &s, const std::string &k) { return s.Key < k; });
    for (auto it = from; it != Stems.end() && StartsWith(it->Key, start); ++it)
      out.push_back(static_cast<std::size_t>(it - Stems.begin()));
  };
  auto exactly = [&](const std::string &key) {
    // equal_range calls the comparator with the Stem on either side, so if constexpr picks which
    // operand is the Stem.
    auto range =
        std::equal_range(Stems.begin(), Stems.end(), key, [](const auto &a, const auto &b) {
          if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Stem>)
            return a.Key < b;
          else
            return a < b.Key;
        });
    for (auto it = range.first; it != range.second; ++it)
      out.push_back(static_cast<std::size_t>(it - Stems.begin()));
  };
  // Stems beginning with the text: their own forms and those of rules that keep that beginning.
  auto plain = [&](const std::string &text) {
    withStart(text);
    // A suffix may carry on the text past the stem's end ("walk" + "ed" for "walke"), or cut
    // into it when its rule strips letters ("try" - "y" + "ied" for "tri"): the stem is then
    // exactly the text's first q letters and the strip, and the added text holds the rest.
    for (const AffixClass &c : Classes) {
      if (!c.Suffix) continue;
      for (const Rule &rule : c.Rules) {
        const std::string add = core::LowerCase(rule.Add);
        // q stays below text.size(), because a stem that holds the whole text is already found by
        // withStart.
        for (std::size_t q = 1; q < text.size(); ++q)
          if (StartsWith(add, std::string_view(text).substr(q)))
            exactly(text.substr(0, q) + core::LowerCase(rule.Strip));
      }
    }
  };
  plain(target);
  // A prefix rule matters in two cases. If the target begins with the rule's add, the stem begins
  // with the strip plus the rest of the target, which plain also searches through the suffixes:
  // add "un" with target "untr" searches "tr". If instead the target is a beginning of the add,
  // the whole prefix comes from the rule, so every stem beginning with the strip counts, which is
  // every stem when the strip is empty.
  for (const AffixClass &c : Classes) {
    if (c.Suffix) continue;
    for (const Rule &rule : c.Rules) {
      const std::string add = core::LowerCase(rule.Add);
      const std::string strip = core::LowerCase(rule.Strip);
      if (StartsWith(target, add))
        plain(strip + target.substr(add.size()));
      else if (StartsWith(add, target))
        withStart(strip);  // the added text holds the whole prefix: every stem it applies to
    }
  }
}

std::vector<std::string> DictionaryWords::WordsWithPrefix(std::string_view prefix,
                                                          std::size_t limit) const {
  // Lower-cased once; Candidates and the form filter below both compare in lower case.
  const std::string target = core::LowerCase(prefix);
  std::vector<std::size_t> candidates;
  Candidates(target, candidates);
  // Sort and unique remove indexes that several rules led to, so no stem is expanded twice.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  std::vector<std::string> words, forms;
  for (std::size_t index : candidates) {
    forms.clear();
    Expand(Stems[index], forms);
    // Only forms whose lower case begins with the target survive; this discards the extra
    // candidates.
    for (std::string &form : forms)
      if (StartsWith(core::LowerCase(form), target)) words.push_back(std::move(form));
  }
  // The whole list is sorted before it is cut to `limit`, so the result is the first `limit` forms
  // in CompareText order, not the first ones found.
  std::sort(words.begin(), words.end(),
            [](const std::string &a, const std::string &b) { return core::CompareText(a, b) < 0; });
  words.erase(std::unique(words.begin(), words.end()), words.end());
  if (words.size() > limit) words.resize(limit);
  return words;
}

}  // namespace kelvanor::dict
