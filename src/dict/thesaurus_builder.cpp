#include "dict/thesaurus_builder.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/file_io.h"
#include "dict/thesaurus_packing.h"

namespace kelvanor::dict {
namespace {

struct Entry {
  std::string Text;
  int Meanings = 0;
  std::vector<std::string> Related;
};

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Only single words of plain letters, apostrophe and hyphen can be stored and matched.
bool Storable(std::string_view s) {
  if (s.empty() || s[0] < 'A' || s[0] > 'Z') return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || c == '\'' || c == '-'; });
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::vector<std::string_view> SplitBars(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    parts.push_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

std::vector<Entry> ReadMyThes(const std::string &datPath) {
  const std::string bytes = core::ReadFileBytes(datPath);
  const std::vector<std::string> lines = core::SplitTextLines(bytes);
  if (lines.empty()) throw std::runtime_error(datPath + ": empty file, not MyThes thesaurus data");
  std::vector<Entry> entries;
  std::unordered_set<std::string> seen;
  std::size_t i = 1;  // the encoding line; non-ASCII texts are never kept, so it needs no decoding
  while (i < lines.size()) {
    const std::string_view line = lines[i++];
    const std::size_t bar = line.rfind('|');
    if (bar == std::string_view::npos) continue;
    int count = 0;
    for (const char c : line.substr(bar + 1)) {
      if (c < '0' || c > '9' || count > 100000)
        throw std::runtime_error(datPath + ": line " + std::to_string(i) +
                                 ": not an entry line \"word|count\"");
      count = count * 10 + (c - '0');
    }
    Entry entry{AsciiUpper(line.substr(0, bar)), count, {}};
    std::vector<std::string_view> plain, similar;
    for (int m = 0; m < count && i < lines.size(); ++m, ++i) {
      const std::vector<std::string_view> terms = SplitBars(lines[i]);
      for (std::size_t t = 1; t < terms.size(); ++t) {
        const std::string_view term = terms[t];
        if (EndsWith(term, " (similar term)"))
          similar.push_back(term.substr(0, term.size() - 15));
        else if (!EndsWith(term, " (related term)") && !EndsWith(term, " (generic term)") &&
                 !EndsWith(term, " (antonym)"))
          plain.push_back(term);
      }
    }
    if (!Storable(entry.Text) || !seen.insert(entry.Text).second) continue;
    for (const auto *list : {&plain, &similar})
      for (const std::string_view term : *list) {
        std::string text = AsciiUpper(term);
        if (entry.Related.size() < 10 && Storable(text) && text != entry.Text &&
            std::find(entry.Related.begin(), entry.Related.end(), text) == entry.Related.end())
          entry.Related.push_back(std::move(text));
      }
    entries.push_back(std::move(entry));
  }
  return entries;
}

constexpr std::string_view Header = "Kelvanor English thesaurus\r\n\x1a";
constexpr std::size_t IndexEnd = Header.size() + 2 + 676 * 2;
constexpr std::size_t FirstRecordBlock = (IndexEnd + 5) / 6;

struct Record {
  std::string Packed;
  const std::vector<std::string> *Related = nullptr;  // null for a record without related words
  std::size_t Blocks(std::size_t n) const { return (Packed.size() + 2 * n + 3) / 6 + 1; }
  std::size_t Blocks() const { return Blocks(Related ? Related->size() : 0); }
};

void PutWord(std::string &out, std::size_t at, std::size_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

ThesaurusBuildResult BuildEnglishThesaurus(const std::string &datPath, std::size_t blockLimit) {
  std::vector<Entry> entries = ReadMyThes(datPath);
  std::vector<const Entry *> candidates;
  for (const Entry &e : entries)
    if (!e.Related.empty()) candidates.push_back(&e);
  std::stable_sort(candidates.begin(), candidates.end(), [](const Entry *a, const Entry *b) {
    return a->Meanings != b->Meanings ? a->Meanings > b->Meanings : a->Text < b->Text;
  });

  // std::string compares as unsigned bytes, which is the records' order.
  std::map<std::string, Record> records;
  std::unordered_map<std::string, std::size_t> packedLength;
  auto packedSize = [&](const std::string &text) {
    auto [it, added] = packedLength.try_emplace(text, 0);
    if (added) it->second = PackThesaurusText(text).size();
    return it->second;
  };
  auto blocksOf = [&](const std::string &text, std::size_t n) {
    return (packedSize(text) + 2 * n + 3) / 6 + 1;
  };
  std::size_t total = FirstRecordBlock;
  ThesaurusBuildResult result;
  for (const Entry *e : candidates) {
    const auto existing = records.find(e->Text);
    std::size_t extra = blocksOf(e->Text, e->Related.size());
    if (existing != records.end()) extra -= blocksOf(e->Text, 0);
    for (const std::string &r : e->Related)
      if (!records.count(r)) extra += blocksOf(r, 0);
    if (total + extra > blockLimit) continue;
    total += extra;
    records[e->Text].Related = &e->Related;
    for (const std::string &r : e->Related) records.try_emplace(r);
    ++result.Headwords;
  }
  if (records.empty())
    throw std::runtime_error(datPath + ": no headword with related words to store");

  std::unordered_map<std::string, std::size_t> blockOf;
  std::size_t next = FirstRecordBlock;
  for (auto &[text, record] : records) {
    record.Packed = PackThesaurusText(text);
    blockOf[text] = next;
    next += record.Blocks();
  }
  result.EmptyRecords = records.size() - result.Headwords;

  std::string &out = result.Bytes;
  out.assign(next * 6, '\0');
  out.replace(0, Header.size(), Header);
  out[Header.size()] = '\x09';
  out[Header.size() + 1] = '\xFE';
  const std::size_t lastBlock = blockOf[records.rbegin()->first];
  for (int x = 0; x < 26; ++x)
    for (int y = 0; y < 26; ++y) {
      std::string key(1, static_cast<char>('A' + x));
      if (y > 0) key.push_back(static_cast<char>('A' + y));
      const auto first = records.lower_bound(key);
      PutWord(out, Header.size() + 2 + 2 * (x * 26 + y),
              first == records.end() ? lastBlock : blockOf[first->first]);
    }
  for (const auto &[text, record] : records) {
    std::size_t at = blockOf[text] * 6;
    out[at++] = static_cast<char>(record.Packed.size());
    out.replace(at, record.Packed.size(), record.Packed);
    at += record.Packed.size();
    const std::size_t n = record.Related ? record.Related->size() : 0;
    out[at] = static_cast<char>(n);
    at += 2;
    for (std::size_t r = 0; r < n; ++r, at += 2) PutWord(out, at, blockOf[(*record.Related)[r]]);
  }
  return result;
}

std::vector<std::string> MyThesFolders(const std::string &programFolder) {
  return {programFolder + "/PROOF", "/usr/share/mythes"};
}

std::string FindMyThesData(const std::vector<std::string> &folders) {
  for (const std::string &folder : folders)
    if (core::FileExists(folder + "/" + MyThesDataName)) return folder + "/" + MyThesDataName;
  return {};
}

std::string MissingMyThesText(const std::vector<std::string> &folders) {
  std::string places;
  for (const std::string &folder : folders) places += (places.empty() ? "" : ", ") + folder;
  return std::string("The English thesaurus is made from ") + MyThesDataName +
         " (Debian package mythes-en-us), which was not found in: " + places + ".";
}

ThesaurusBuildResult WriteEnglishThesaurus(const std::string &datPath, const std::string &outPath) {
  ThesaurusBuildResult result = BuildEnglishThesaurus(datPath);
  core::WriteFileReplacing(outPath, result.Bytes);
  return result;
}

}  // namespace kelvanor::dict
