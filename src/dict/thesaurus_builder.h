#pragma once

// Making ENGLISH.THS from a MyThes thesaurus (".dat" file: its encoding line, then entries
// "word|n" each followed by n meaning lines "(pos)|term|term..."). The rules are fixed so that the
// same data gives the same file byte for byte on every machine:
// - texts are upper-cased (ASCII letters) and kept only when they read [A-Z][A-Z'-]*; a headword
//   met twice keeps its first entry;
// - a headword's related words are its plain terms, then its "(similar term)" terms, in file
//   order, without repeats or the headword itself, at most 10 (related, generic and antonym
//   terms are left out);
// - headwords are taken by descending number of meanings, then text, each only while the file
//   (with an empty record for every related word that has none yet) stays within the blocks a
//   16-bit block number can reach; the others are skipped.

#include <cstddef>
#include <string>
#include <vector>

namespace kelvanor::dict {

struct ThesaurusBuildResult {
  std::string Bytes;
  std::size_t Headwords = 0;     // records with related words
  std::size_t EmptyRecords = 0;  // records of related words only
};

// Throws std::runtime_error naming the file when it cannot be read or is not MyThes data.
// blockLimit lowers the file's size limit (in 6-byte blocks) for tests.
ThesaurusBuildResult BuildEnglishThesaurus(const std::string &datPath,
                                           std::size_t blockLimit = 65536);

// Writes the built file to outPath through a temporary file and rename.
ThesaurusBuildResult WriteEnglishThesaurus(const std::string &datPath, const std::string &outPath);

// Where the MyThes data is looked for: `ProgramFolder`/PROOF, then Debian's folder.
std::vector<std::string> MyThesFolders(const std::string &programFolder);
inline constexpr const char *MyThesDataName = "th_en_US_v2.dat";

// The path of the MyThes data in the first folder that holds it, or "".
std::string FindMyThesData(const std::vector<std::string> &folders);

// The informative text of a missing thesaurus: the file looked for, the folders searched and
// the Debian package that provides it.
std::string MissingMyThesText(const std::vector<std::string> &folders);

}  // namespace kelvanor::dict
