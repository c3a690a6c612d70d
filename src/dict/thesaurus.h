#pragma once

// Reading the thesaurus file ENGLISH.THS: a header up to the byte 0x1A, the magic bytes 0x09 0xFE,
// a letter index of 676 block numbers (AA, AB, ... ZZ), then word records on 6-byte blocks in
// ascending order of their text: length L, L bytes of packed text, N, an unused byte and N block
// numbers of the related words' records (all integers 16-bit little-endian).
//
// Every offset, length and block number is checked against the file's size: a damaged file is
// refused at opening or gives no result for a word, it is never read outside.

#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::dict {

class Thesaurus {
 public:
  // Reads the whole file (a few hundred kilobytes). False when it cannot be read, has no 0x1A,
  // a wrong magic or an index entry past the end of the file.
  bool OpenThesaurus(const std::string &path);
  // The same over a file's bytes held in memory.
  bool OpenThesaurusBytes(std::string bytes);
  bool IsOpen() const { return Open; }

  // The related words of `word`, sorted and without repeats, in the letter case of the query:
  // lower case, with the positions that are upper-case letters in the query upper-cased (an
  // all upper-case query gives upper-case words). Texts beginning with "[" or "{" are left out.
  // Only an exact match of a record with related words gives results; at most 90 related
  // records are read.
  std::vector<std::string> RelatedWords(std::string_view word) const;

 private:
  struct RecordView {
    std::string Text;
    std::size_t Related = 0;    // N
    std::size_t RelatedAt = 0;  // offset of the first related block number
    std::size_t NextBlock = 0;
  };
  bool ReadRecord(std::size_t block, RecordView &record) const;
  // The record at `block`: from the records unpacked at opening, else read into `scratch`; null
  // when it does not lie within the file.
  const RecordView *Record(std::size_t block, RecordView &scratch) const;
  std::size_t Word(std::size_t at) const;

  std::string Bytes;
  std::size_t IndexAt = 0;
  // The records from the first block the letter index names to the end of the file, unpacked
  // once, so that a look-up compares texts instead of unpacking every record it passes.
  std::vector<RecordView> Unpacked;
  std::vector<int> UnpackedAt;  // per block: its index in Unpacked, or -1
  bool Open = false;
};

}  // namespace kelvanor::dict
