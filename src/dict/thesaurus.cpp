/*
 * Loads a packed thesaurus and finds the related words of a query. The open step checks a short
 * header and a 676-entry index of 16-bit little-endian block numbers, one entry per
 * first-two-letter pair. It then walks the record chain once from the lowest indexed block and
 * caches each unpacked record by its block. Records are addressed in 6-byte blocks. RelatedWords
 * starts at the index entry for the query's first two letters, follows NextBlock to the matching
 * record, and returns its related texts cased like the query. After a failed open it returns
 * nothing.
 */
#include "dict/thesaurus.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "dict/thesaurus_packing.h"

namespace kelvanor::dict {
namespace {

// At most this many related records of a match are read.
constexpr std::size_t MaxRelatedRecords = 90;

bool IsUpperAscii(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLowerAscii(char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace

// Reads a 16-bit little-endian number; the caller keeps at + 1 inside Bytes.
std::size_t Thesaurus::Word(std::size_t at) const {
  return static_cast<unsigned char>(Bytes[at]) | (static_cast<unsigned char>(Bytes[at + 1]) << 8);
}

bool Thesaurus::OpenThesaurus(const std::string &path) {
  Open = false;
  Bytes.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  return OpenThesaurusBytes(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// The data must hold a 0x1A byte, followed by 0x09, 0xFE and 676 two-byte index entries. A
// shortfall, or an entry pointing past the data, fails the open.
bool Thesaurus::OpenThesaurusBytes(std::string bytes) {
  Open = false;
  Unpacked.clear();
  UnpackedAt.clear();
  Bytes = std::move(bytes);
  const std::size_t eof = Bytes.find('\x1A');
  if (eof == std::string::npos || Bytes.size() < eof + 1 + 2 + 676 * 2) return false;
  if (Bytes[eof + 1] != '\x09' || Bytes[eof + 2] != '\xFE') return false;
  IndexAt = eof + 3;
  for (std::size_t e = 0; e < 676; ++e)
    if (Word(IndexAt + 2 * e) * 6 >= Bytes.size()) return false;
  // The record chain starts at the lowest block that any index entry names.
  std::size_t first = Word(IndexAt);
  for (std::size_t e = 1; e < 676; ++e) first = std::min(first, Word(IndexAt + 2 * e));
  // One slot per 6-byte block, -1 where no cached record starts. The walk follows NextBlock until
  // a record no longer fits in the data.
  UnpackedAt.assign((Bytes.size() + 5) / 6, -1);
  RecordView record;
  for (std::size_t block = first; ReadRecord(block, record); block = record.NextBlock) {
    UnpackedAt[block] = static_cast<int>(Unpacked.size());
    Unpacked.push_back(record);
  }
  Open = true;
  return true;
}

bool Thesaurus::ReadRecord(std::size_t block, RecordView &record) const {
  // Block n starts at byte 6n. A record holds a length byte, the packed text, the related count,
  // one byte not read here, and 2 bytes for each related block number.
  const std::size_t at = block * 6;
  if (at >= Bytes.size()) return false;
  const std::size_t length = static_cast<unsigned char>(Bytes[at]);
  if (at + 1 + length + 2 > Bytes.size()) return false;
  UnpackThesaurusTextInto(std::string_view(Bytes).substr(at + 1, length), record.Text);
  record.Related = static_cast<unsigned char>(Bytes[at + 1 + length]);
  record.RelatedAt = at + 1 + length + 2;
  if (record.RelatedAt + 2 * record.Related > Bytes.size()) return false;
  // Counts the blocks the record spans: length 4 with 1 related entry takes 9 bytes, and (4 + 2 +
  // 3) / 6 + 1 = 2 blocks.
  record.NextBlock = block + (length + 2 * record.Related + 3) / 6 + 1;
  return true;
}

const Thesaurus::RecordView *Thesaurus::Record(std::size_t block, RecordView &scratch) const {
  // Cached records come from Unpacked. Others are unpacked into `scratch`, which the next such
  // call overwrites.
  if (block < UnpackedAt.size() && UnpackedAt[block] >= 0) return &Unpacked[UnpackedAt[block]];
  return ReadRecord(block, scratch) ? &scratch : nullptr;
}

std::vector<std::string> Thesaurus::RelatedWords(std::string_view word) const {
  std::vector<std::string> result;
  if (!Open || word.empty()) return result;
  std::string key(word);
  for (char &c : key)
    if (IsLowerAscii(c)) c = static_cast<char>(c - 'a' + 'A');
  // A query that does not start with a letter from A to Z finds nothing.
  if (!IsUpperAscii(key[0])) return result;
  // A second character that is not a letter ("X-RAY") starts where the letter's words start.
  const std::size_t second = key.size() > 1 && IsUpperAscii(key[1]) ? key[1] - 'A' : 0;
  // The index entry is (first - 'A') * 26 + second: "CAT" reads entry 2 * 26 + 0 = 52.
  std::size_t block = Word(IndexAt + 2 * ((key[0] - 'A') * 26 + second));

  RecordView scratch;
  const RecordView *found = nullptr;
  // Records are walked in chain order. The walk stops at an empty text or one whose first byte
  // sorts above the query's. Records without related entries are passed over, and the first record
  // with related entries at or above the key ends the search.
  for (const RecordView *record; (record = Record(block, scratch)) != nullptr;) {
    if (record->Text.empty() ||
        static_cast<unsigned char>(record->Text[0]) > static_cast<unsigned char>(key[0]))
      break;
    if (record->Related > 0 && record->Text >= key) {
      if (record->Text == key) found = record;
      break;
    }
    block = record->NextBlock;
  }
  if (!found) return result;
  // Copied because `found` may point at scratch, which the Record calls below overwrite.
  const RecordView record = *found;

  // A query with no lower-case letter keeps the related texts as stored. Otherwise each character
  // is lower-cased unless the query has an upper-case letter at that position: "Cat" with "FELINE"
  // gives "Feline".
  const bool allUpper = std::none_of(word.begin(), word.end(), IsLowerAscii);
  const std::size_t count = std::min(record.Related, MaxRelatedRecords);
  for (std::size_t r = 0; r < count; ++r) {
    const RecordView *related = Record(Word(record.RelatedAt + 2 * r), scratch);
    // Unreadable related records, and texts beginning with '[' or '{', add nothing to the result.
    if (!related || related->Text.empty() || related->Text[0] == '[' || related->Text[0] == '{')
      continue;
    std::string text = related->Text;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (allUpper || (i < word.size() && IsUpperAscii(word[i]))) continue;
      if (IsUpperAscii(text[i])) text[i] = static_cast<char>(text[i] - 'A' + 'a');
    }
    result.push_back(std::move(text));
  }
  // Sorting and unique leave each text once, in byte order.
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

}  // namespace kelvanor::dict
