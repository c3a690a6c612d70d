/*
 * Reads and writes xBase tables (a header, a list of field descriptors, then fixed-length records)
 * and their memo files through the Storage interface. Open and OpenFromMemory run ReadHeader,
 * which parses and checks the layout and picks the memo kind, and then OpenMemo, which finds the
 * memo file and its block size. GoTo copies a record from a read-ahead cache into record_, and the
 * field getters decode from that copy; memo fields go through a block number and a separate
 * read-ahead window. The setters change only record_ and set dirty_; Post writes the record, while
 * memo text is written to the memo file at once. In shared mode, writes are wrapped in
 * BeginWrite/EndWrite, the record count is read again before appending, and the memo window is
 * emptied whenever records are reloaded.
 */
#include "xbase/table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "xbase/byte_order.h"
#include "xbase/rtf.h"
#include "xbase/storage.h"
#include "xbase/xbase_error.h"

namespace kelvanor::xbase {

namespace {

// Only '/' is taken as a folder separator, and the extension is replaced only when the last dot
// comes after the last slash: "dir/T.dbf" with ".FPT" gives "dir/T.FPT", while "v1.0/T" gives
// "v1.0/T.FPT".
std::string ReplaceExtension(const std::string &path, const std::string &ext) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                         ? path
                         : path.substr(0, dot);
  return stem + ext;
}

// These are the only values of header byte 0 that ReadHeader accepts; any other first byte makes
// it reject the file as not a table.
bool IsKnownVersion(uint8_t v) {
  switch (v) {
    case 0x02:
    case 0x03:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0xCB:
    case 0xE5:
    case 0xF5:
    case 0xFB:
      return true;
    default:
      return false;
  }
}

// Reads an ASCII number field ("  12.50", "-3", blank). Returns false for anything that is not
// a number; a blank field is 0 with blank = true.
bool ParseAsciiNumber(std::string_view s, double &out, bool &blank) {
  // Spaces and NULs are trimmed from both ends so that padded fields such as "  12.50" parse. A
  // field made only of padding reports blank with out = 0.
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  blank = b == e;
  out = 0;
  if (blank) return true;
  // from_chars does not take a leading '+', so it is skipped here: "+3" reads as 3.
  if (s[b] == '+') ++b;
  if (b < e && s[b] == '.') {
    // from_chars accepts ".5"; nothing to do
  }
  // The whole trimmed range must be used up, so "12a" and "1 2" fail because p stops before the
  // end.
  auto [p, ec] = std::from_chars(s.data() + b, s.data() + e, out);
  if (ec == std::errc() && p == s.data() + e) return true;
  // "-.5" and "- 5" style: from_chars handles "-.5"; anything else is not a number
  return false;
}

// Only trailing spaces and NULs are dropped. Leading padding is kept, which is how character
// fields are returned.
std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(0, e));
}

// The date for the header's last-update field. Looking up the local time zone costs more than
// writing a record, so the date is taken at most once a minute.
int32_t Today() {
  // thread_local gives each thread its own cached date, so no locking is needed.
  thread_local std::time_t checked = 0;
  thread_local int32_t today = 0;
  std::time_t t = std::time(nullptr);
  // The date is recomputed on the first call, after 60 seconds have passed, or when the clock has
  // moved backwards.
  if (today == 0 || t - checked >= 60 || t < checked) {
    std::tm tm;
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0, so both are shifted before the day number is
    // built.
    today = JulianDay(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    checked = t;
  }
  return today;
}

// Gives the descriptor letter that Create writes for a type, matching what ReadHeader decodes.
// Double is written as 'B', which ReadHeader reads back as Double only in Visual FoxPro tables.
// Other falls back to 'C'.
char TypeCode(FieldType type, bool vfp, bool dbase4) {
  switch (type) {
    case FieldType::Character:
      return 'C';
    case FieldType::Numeric:
      return 'N';
    case FieldType::Float:
      return 'F';
    case FieldType::Logical:
      return 'L';
    case FieldType::Date:
      return 'D';
    case FieldType::Memo:
      return 'M';
    case FieldType::BinaryMemo:
      // A binary memo is 'B' only in a non-Visual FoxPro dBase IV table; in every other case it is
      // 'G'.
      return vfp ? 'G' : (dbase4 ? 'B' : 'G');
    case FieldType::Integer:
      return 'I';
    case FieldType::Double:
      return 'B';
    case FieldType::DateTime:
      return 'T';
    case FieldType::Currency:
      return 'Y';
    case FieldType::Other:
      break;
  }
  return 'C';
}

}  // namespace

Table::Table() = default;

// Closing posts a pending edit and writes any buffered appends, so destroying a Table can still
// write records.
Table::~Table() {
  try {
    Close();
  } catch (...) {
    // The destructor cannot report; Close() is there for callers who want the error.
  }
}

// The file is matched ignoring case, so path_ holds the name found on disk, and OpenMemo later
// looks for the memo file beside that name.
std::unique_ptr<Table> Table::Open(const std::string &path, OpenMode mode, bool readOnly) {
  std::string actual = FindFileNoCase(path);
  if (actual.empty()) throw XbaseError(BaseName(path), "the file does not exist");
  std::unique_ptr<Table> t(new Table());
  t->path_ = actual;
  t->readOnly_ = readOnly;
  t->shared_ = mode == OpenMode::Shared;
  // Every mode other than Exclusive takes a shared lock. shared_ is set only for OpenMode::Shared,
  // and it decides whether writes take the write lock, whether Post reads the count again, and
  // whether appends are buffered.
  t->file_ = Storage::OpenFile(
      actual, readOnly,
      mode == OpenMode::Exclusive ? Storage::Lock::Exclusive : Storage::Lock::Shared);
  // ReadHeader must run first because it sets memoKind_, which tells OpenMemo whether there is a
  // memo file at all.
  t->ReadHeader();
  t->OpenMemo(false);
  return t;
}

// A table opened from memory is always read-only and takes no lock. The memo storage is attached
// before OpenMemo runs, so OpenMemo skips the file lookup and only reads the block size. An empty
// memo string then throws "the memo header is incomplete".
std::unique_ptr<Table> Table::OpenFromMemory(const std::string &name, std::string dbf,
                                             std::string memo) {
  std::unique_ptr<Table> t(new Table());
  t->path_ = name;
  t->readOnly_ = true;
  t->file_ = Storage::InMemory(std::move(dbf));
  t->ReadHeader();
  // memoPath_ is derived only for the names used in messages; no file is looked up.
  if (t->memoKind_ != MemoKind::None) {
    t->memoPath_ = ReplaceExtension(name, t->memoKind_ == MemoKind::Fpt ? ".FPT" : ".DBT");
    t->memo_ = Storage::InMemory(std::move(memo));
    t->OpenMemo(false);
  }
  return t;
}

// Parses the 32-byte header and the 32-byte field descriptors, and rejects any layout that would
// read records at the wrong offsets.
void Table::ReadHeader() {
  const std::string name = BaseName(path_);
  unsigned char h[32];
  // The first 32 bytes are read on their own because the header length inside them says how much
  // more to read.
  if (file_->ReadAt(0, h, 32) < 32) throw XbaseError(name, "the table header is incomplete");
  version_ = h[0];
  if (!IsKnownVersion(version_)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "not an xBase table (version byte 0x%02X)", version_);
    throw XbaseError(name, buf);
  }
  // The count is in bytes 4-7, the header length in 8-9 and the record length in 10-11, all
  // little-endian; the code page is byte 29.
  recordCount_ = Le32(h + 4);
  headerLength_ = Le16(h + 8);
  recordLength_ = Le16(h + 10);
  codePage_ = h[29];
  // 33 bytes is the smallest possible header: 32 header bytes plus the 0x0D terminator.
  if (headerLength_ < 33 || recordLength_ < 1)
    throw XbaseError(name, "the table header is damaged (header or record length)");
  std::string header(headerLength_, '\0');
  if (file_->ReadAt(0, header.data(), headerLength_) < headerLength_)
    throw XbaseError(name, "the table header is incomplete");
  const auto *bytes = reinterpret_cast<const unsigned char *>(header.data());
  // Field offsets start at 1 because byte 0 of every record is the deleted flag (' ' or '*').
  int offset = 1;
  int nullBit = 0;
  bool hasMemo = false;
  bool terminated = false;
  std::size_t terminator = 0;
  // The terminator is tested before the room check, so a 0x0D in the very last header byte is
  // still found even though no full descriptor fits there.
  for (std::size_t pos = 32; pos + 1 <= headerLength_; pos += 32) {
    if (bytes[pos] == 0x0D) {
      terminated = true;
      terminator = pos;
      break;
    }
    // A descriptor cut off by the header length ends the loop with terminated still false, which
    // is reported just below.
    if (pos + 32 > headerLength_) break;
    const unsigned char *d = bytes + pos;
    Field f;
    std::size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char *>(d), n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.code = char(d[11]);
    f.length = d[16];
    f.decimals = d[17];
    f.offset = offset;
    const bool vfp = IsVisualFoxPro();
    // The flags byte (descriptor byte 18) is read only for Visual FoxPro tables: bit 0x01 hides
    // the field and bit 0x02 makes it nullable.
    uint8_t flags = vfp ? d[18] : 0;
    // Throws when a fixed-size type has another length: a 'D' field of length 6 gives "has length
    // 6, not 8".
    auto fixed = [&](int len) {
      if (f.length != len)
        throw XbaseError(name, "the field " + f.name + " of type " + std::string(1, f.code) +
                                   " has length " + std::to_string(f.length) + ", not " +
                                   std::to_string(len));
    };
    switch (f.code) {
      case 'C':
        f.type = FieldType::Character;
        break;
      case 'N':
        f.type = FieldType::Numeric;
        break;
      case 'F':
        f.type = FieldType::Float;
        break;
      case 'L':
        f.type = FieldType::Logical;
        fixed(1);
        break;
      case 'D':
        f.type = FieldType::Date;
        fixed(8);
        break;
      case 'M':
      case 'G':
      case 'P':
      case 'W':
        f.type = f.code == 'M' ? FieldType::Memo : FieldType::BinaryMemo;
        // A memo pointer is either 4 binary bytes or 10 ASCII digits (see MemoBlockNumber); any
        // other length throws the message for 10.
        if (f.length != 4 && f.length != 10) fixed(10);
        hasMemo = true;
        break;
      // 'B' is an 8-byte Double in Visual FoxPro tables and a 10-byte binary memo pointer in every
      // other table.
      case 'B':
        if (vfp) {
          f.type = FieldType::Double;
          fixed(8);
        } else {
          f.type = FieldType::BinaryMemo;
          fixed(10);
          hasMemo = true;
        }
        break;
      case 'I':
        f.type = FieldType::Integer;
        fixed(4);
        break;
      case 'T':
        f.type = FieldType::DateTime;
        fixed(8);
        break;
      case 'Y':
        f.type = FieldType::Currency;
        fixed(8);
        break;
      // The '0' field holds the null flags. It is kept in nullFlags_ and is never listed in
      // fields_.
      case '0':
        f.type = FieldType::Other;
        f.hidden = true;
        break;
      // Unknown type letters are kept as Other: they take their bytes in the record and read back
      // as trimmed text.
      default:
        f.type = FieldType::Other;
        break;
    }
    if (f.length == 0) throw XbaseError(name, "the field " + f.name + " has length 0");
    if ((flags & 0x01) != 0) f.hidden = true;
    // Nullable visible fields take consecutive bits of the null flags in descriptor order: the
    // first gets bit 0, the next bit 1, and so on.
    if (!f.hidden && (flags & 0x02) != 0) {
      f.nullable = true;
      f.nullBit = nullBit++;
    }
    // In Visual FoxPro, a 'V' or 'Q' field uses one more null bit after any bit it already took,
    // which shifts the bits of the fields after it by one.
    if (vfp && (f.code == 'V' || f.code == 'Q')) ++nullBit;
    offset += f.length;
    // The check runs after each field, so the first field that overruns the record length is the
    // one that stops the read.
    if (offset > recordLength_)
      throw XbaseError(
          name, "the fields are longer than the record length " + std::to_string(recordLength_));
    // A hidden field still advances offset, so the fields after it keep their true positions; it
    // is only left out of fields_.
    if (f.code == '0') {
      nullFlags_ = f;
      hasNullFlags_ = true;
    } else if (!f.hidden) {
      fields_.push_back(f);
    }
  }
  // The loop can end without a terminator when the header length runs out first, either before or
  // in the middle of a descriptor.
  if (!terminated) throw XbaseError(name, "the field list is not terminated (damaged header)");
  if (fields_.empty()) throw XbaseError(name, "the table has no fields");
  // Records start where the header says; a length that reaches past the field list into the
  // records (or a record length that the fields do not fill) would read every record shifted.
  const std::size_t needed = terminator + 1 + (IsVisualFoxPro() ? 263 : 0);
  // Three fields in a non-Visual FoxPro table put the terminator at byte 128, so needed is 129.
  // The same fields in a Visual FoxPro table need 129 + 263 = 392.
  if (headerLength_ < needed)
    throw XbaseError(name, "the table header is damaged: its length is " +
                               std::to_string(headerLength_) + " bytes, the field list needs " +
                               std::to_string(needed));
  // Every byte between the end of the field list and the stated header length must be zero; a
  // non-zero byte means the length does not match the field list.
  for (std::size_t pos = needed; pos < headerLength_; ++pos)
    if (bytes[pos] != 0)
      throw XbaseError(name, "the table header is damaged: its length is " +
                                 std::to_string(headerLength_) + " bytes, the field list ends at " +
                                 std::to_string(needed));
  // The fields must fill the record exactly: fields of 10 and 8 bytes end at offset 19, so the
  // record length must be 19.
  if (offset != recordLength_)
    throw XbaseError(name, "the table header is damaged: the record length is " +
                               std::to_string(recordLength_) + ", the fields take " +
                               std::to_string(offset));
  // The memo format follows the version byte: four values mean Dbt3, two mean Dbt4, and every
  // other known version means Fpt.
  if (hasMemo) {
    if (version_ == 0x83 || version_ == 0x03 || version_ == 0x43 || version_ == 0x63)
      memoKind_ = MemoKind::Dbt3;
    else if (version_ == 0x8B || version_ == 0xCB)
      memoKind_ = MemoKind::Dbt4;
    else
      memoKind_ = MemoKind::Fpt;
  }
}

void Table::OpenMemo(bool create) {
  if (memoKind_ == MemoKind::None) return;
  const bool fpt = memoKind_ == MemoKind::Fpt;
  if (!memo_) {
    std::string want = ReplaceExtension(path_, fpt ? ".FPT" : ".DBT");
    std::string found = FindFileNoCase(want);
    if (found.empty() && version_ == 0x03) {  // some writers flag 0x03 tables with FPT memos
      std::string alt = FindFileNoCase(ReplaceExtension(path_, ".FPT"));
      if (!alt.empty()) {
        found = alt;
        memoKind_ = MemoKind::Fpt;
      }
    }
    if (found.empty()) throw XbaseError(BaseName(want), "the memo file of the table is missing");
    memoPath_ = found;
    // The memo file takes no lock of its own and is opened read-only when the table is.
    memo_ = create ? Storage::CreateFile(found)
                   : Storage::OpenFile(found, readOnly_, Storage::Lock::None);
  }
  const std::string name = BaseName(memoPath_);
  unsigned char h[32];
  if (memo_->ReadAt(0, h, 32) < 32) throw XbaseError(name, "the memo header is incomplete");
  switch (memoKind_) {
    case MemoKind::Fpt: {
      // The FPT block size is big-endian in bytes 6-7. A 0 is read as 1 so that block offsets and
      // the divisions in WriteMemoBlock stay defined.
      uint32_t size = (uint32_t(h[6]) << 8) | h[7];
      memoBlockSize_ = size == 0 ? 1 : size;
      break;
    }
    case MemoKind::Dbt3:
      // Dbt3 blocks are always 512 bytes; the header is not consulted.
      memoBlockSize_ = 512;
      break;
    case MemoKind::Dbt4: {
      // The Dbt4 block size is little-endian in bytes 20-21, where Create writes 512; a 0 there
      // also means 512.
      uint32_t size = Le16(h + 20);
      memoBlockSize_ = size == 0 ? 512 : size;
      break;
    }
    case MemoKind::None:
      break;
  }
}

// Counts the records that are fully present in the file plus the buffered appends, capped by the
// header count. A trailing partial record does not count.
uint32_t Table::CompleteRecordCount() const {
  uint64_t size = file_->Size() + appendBuffer_.size();
  if (size <= headerLength_) return 0;
  // With a 353-byte header, 100-byte records and 654 bytes in all, (654 - 353) / 100 = 3. If the
  // header says 5, the result is still 3.
  uint64_t complete = (size - headerLength_) / recordLength_;
  return uint32_t(std::min<uint64_t>(complete, recordCount_));
}

// Compares ASCII letters ignoring case and returns the first match, or -1. Hidden fields and the
// null-flags field cannot be found because they are not in fields_.
int Table::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const std::string &f = fields_[i].name;
    if (f.size() == name.size() && std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return int(i);
  }
  return -1;
}

// On a cache hit it returns a pointer into cache_. On a miss it reads a run of consecutive records
// starting at recno into cache_, and the pointer stays valid only until the next refill.
const char *Table::LoadRecord(uint32_t recno) {
  if (recno >= cacheFirst_ && recno < cacheFirst_ + cacheCount_ && cacheCount_ > 0)
    return cache_.data() + std::size_t(recno - cacheFirst_) * recordLength_;
  // At least one record and at most about 64 KiB worth: 100-byte records give 655 records, fewer
  // near the end of the table.
  uint32_t want = std::max<uint32_t>(1, 65536 / recordLength_);
  want = std::min<uint32_t>(want, recordCount_ - recno + 1);
  cache_.resize(std::size_t(want) * recordLength_);
  // The offset counts from the end of the header: a 353-byte header, 100-byte records and recno 3
  // give byte 553.
  std::size_t got = file_->ReadAt(headerLength_ + uint64_t(recno - 1) * recordLength_,
                                  cache_.data(), cache_.size());
  cacheFirst_ = recno;
  // Only whole records count after a short read, so a cut-off last record is treated as absent.
  cacheCount_ = uint32_t(got / recordLength_);
  if (shared_) memoCache_.clear();
  if (cacheCount_ == 0) {
    uint64_t size = file_->Size();
    throw XbaseError(BaseName(path_), "record " + std::to_string(recno) +
                                          " is incomplete: the file ends at byte " +
                                          std::to_string(size));
  }
  return cache_.data();
}

// A pending edit is posted and buffered appends are written first, so the record read from the
// file reflects them.
void Table::GoTo(uint32_t recno) {
  if (dirty_) Post();
  FlushAppends();
  appending_ = false;
  if (recno < 1 || recno > recordCount_)
    throw XbaseError(BaseName(path_), "record " + std::to_string(recno) +
                                          " does not exist (the table has " +
                                          std::to_string(recordCount_) + " records)");
  const char *p = LoadRecord(recno);
  // A flag byte that is neither blank nor '*' makes the record count as damaged instead of being
  // read.
  if (p[0] != ' ' && p[0] != '*') {
    char flag[8];
    std::snprintf(flag, sizeof flag, "0x%02X", static_cast<unsigned char>(p[0]));
    throw XbaseError(BaseName(path_), "record " + std::to_string(recno) +
                                          " is damaged (its deleted flag is " + flag +
                                          ", not a blank or \"*\")");
  }
  // record_ is a private copy, so edits do not touch cache_ until Post writes them and empties the
  // cache.
  record_.assign(p, recordLength_);
  recno_ = recno;
}

// Does nothing when the table is already writable. readOnly_ is cleared only after both the table
// and the memo have switched, so a throw leaves the Table read-only.
void Table::ReopenForWriting() {
  if (!readOnly_) return;
  file_->MakeWritable();
  if (memo_) memo_->MakeWritable();
  readOnly_ = false;
}

// False when there is no current record.
bool Table::IsDeleted() const {
  return !record_.empty() && record_[0] == '*';
}

// at() throws std::out_of_range for a bad index. The view points into record_, so it is only valid
// until record_ changes.
std::string_view Table::RawField(int field) const {
  const Field &f = fields_.at(std::size_t(field));
  if (record_.empty()) throw XbaseError(BaseName(path_), "no current record");
  return std::string_view(record_.data() + f.offset, std::size_t(f.length));
}

// A field reads as not null when it is not nullable, when the table has no null flags, or when
// there is no current record.
bool Table::IsNull(const Field &f) const {
  if (!f.nullable || !hasNullFlags_ || record_.empty()) return false;
  // Bit n is stored in byte n / 8 of the null flags, counting from the low bit: nullBit 10 is byte
  // 1, bit 2.
  int byte = f.nullBit / 8;
  // A bit past the end of the flags field reads as not null instead of reading outside it.
  if (byte >= nullFlags_.length) return false;
  unsigned char b = static_cast<unsigned char>(record_[std::size_t(nullFlags_.offset + byte)]);
  return (b >> (f.nullBit % 8)) & 1;
}

// Turns the record's memo pointer into a block number; 0 means the field has no memo.
uint32_t Table::MemoBlockNumber(const Field &f) const {
  std::string_view raw(record_.data() + f.offset, std::size_t(f.length));
  // Visual FoxPro-style 4-byte pointers are binary little-endian; 10-byte pointers are ASCII
  // digits.
  if (f.length == 4) return Le32(reinterpret_cast<const unsigned char *>(raw.data()));
  uint32_t block = 0;
  bool any = false;
  for (char c : raw) {
    if (c == ' ' || c == '\0') {
      if (any) break;
      continue;
    }
    // Blanks before the digits are skipped and a blank after them ends the number: "       123"
    // gives 123, and all blanks give 0. Because the block is capped at 400000000 before each new
    // digit, block * 10 + 9 stays under the 32-bit limit.
    if (c < '0' || c > '9' || block > 400000000u)
      throw XbaseError(BaseName(path_), "record " + std::to_string(recno_) + ", field " + f.name +
                                            ": bad memo block number \"" + TrimRight(raw) + "\"");
    block = block * 10 + uint32_t(c - '0');
    any = true;
  }
  return block;
}

// Memo reads go through a read-ahead window: memos are mostly read in the order they were
// written, so one read of the file serves many of them. Blocks are never rewritten in place
// (a changed memo goes to new blocks), so what the window holds stays true as long as no other
// program writes. With the table shared, another program may write meanwhile: the window is
// then emptied whenever records are read from the file again, so it is never older than the
// records that point into it. A memo is written before the record that points to it, so every
// memo those records name was complete when the window was read.
std::size_t Table::MemoRead(uint64_t offset, char *buffer, std::size_t n) const {
  // The window is 256 KiB; memoCacheStart_ and memoCache_ say which file bytes it holds.
  constexpr std::size_t kWindow = 1u << 18;
  // A read that lies wholly inside the window is copied out without touching the file.
  if (offset >= memoCacheStart_ && offset + n <= memoCacheStart_ + memoCache_.size()) {
    std::memcpy(buffer, memoCache_.data() + (offset - memoCacheStart_), n);
    return n;
  }
  // Reads larger than 64 KiB (a quarter of the window) go straight to the file and leave the
  // window as it was.
  if (n > kWindow / 4) return memo_->ReadAt(offset, buffer, n);
  memoCache_.resize(kWindow);
  // The window shrinks to what was actually read, so near the end of the file it holds less than
  // 256 KiB.
  memoCache_.resize(memo_->ReadAt(offset, memoCache_.data(), kWindow));
  memoCacheStart_ = offset;
  // The count is short of n only when the file ends inside the requested range.
  std::size_t k = std::min(n, memoCache_.size());
  std::memcpy(buffer, memoCache_.data(), k);
  return k;
}

std::string Table::ReadMemo(uint32_t block, const Field &f) const {
  std::string data;
  ReadMemoInto(block, f, data);
  return data;
}

// Block 0 and a table without memo storage both give an empty result without reading anything.
void Table::ReadMemoInto(uint32_t block, const Field &f, std::string &out) const {
  out.clear();
  if (block == 0 || !memo_) return;
  // A block's byte offset is its number times the block size: FPT block 8 with 64-byte blocks
  // starts at byte 512.
  const uint64_t offset = uint64_t(block) * memoBlockSize_;
  auto fail = [&](const std::string &problem) {
    return XbaseError(BaseName(memoPath_), "memo block " + std::to_string(block) + " " + problem);
  };
  // The memo file's size is kept between reads (a stat per memo would cost more than the read);
  // it is looked up again only when a block seems to reach past it, since another program may
  // have appended to the file meanwhile.
  auto within = [&](uint64_t end) {
    // memoSize_ can change inside this const method because it is only a cached size, refreshed
    // when a read seems to reach past it.
    if (end <= memoSize_) return true;
    memoSize_ = memo_->Size();
    return end <= memoSize_;
  };
  // A block number that points outside the memo blocks is the record's fault, not the memo
  // file's: the message names the table, the record and the field.
  auto badPointer = [&](const std::string &where) {
    return XbaseError(BaseName(path_), "record " + std::to_string(recno_) + ", field " + f.name +
                                           ": memo block " + std::to_string(block) + " " + where +
                                           " " + BaseName(memoPath_));
  };
  auto past = [&]() { return badPointer("lies past the end of"); };
  if (memoKind_ == MemoKind::Fpt || memoKind_ == MemoKind::Dbt4) {
    // The first 512 bytes of an FPT file are its header, so an FPT pointer below block 8 (at
    // 64-byte blocks) cannot be a memo.
    if (memoKind_ == MemoKind::Fpt && offset < 512) throw badPointer("lies in the header of");
    if (!within(offset + 8)) throw past();
    // The block header, then the text straight into the caller's string: both come from the
    // read-ahead window, which holds the next memos too.
    unsigned char h[8];
    if (MemoRead(offset, reinterpret_cast<char *>(h), 8) < 8) throw past();
    uint64_t length;
    if (memoKind_ == MemoKind::Fpt) {
      // In FPT, bytes 0-3 hold the type word (1 for text, 0 for binary, as WriteMemoBlock writes
      // it) and bytes 4-7 hold the big-endian text length.
      length = Be32(h + 4);
    } else {
      // A Dbt4 block must start with the bytes FF FF 08 00 that WriteMemoBlock writes.
      if (h[0] != 0xFF || h[1] != 0xFF || h[2] != 0x08 || h[3] != 0x00)
        throw fail("has no block header");
      length = Le32(h + 4);
      if (length < 8) throw fail("is cut short");
      // The Dbt4 length includes the 8 header bytes: a stored 20 means 12 bytes of text.
      length -= 8;
    }
    if (!within(offset + 8 + length))
      throw fail("is cut short (record " + std::to_string(recno_) + ")");
    // The text is read straight into the caller's buffer. On a short read it is cleared so no
    // partial memo is left behind.
    out.resize(std::size_t(length));
    if (MemoRead(offset + 8, out.data(), out.size()) < out.size()) {
      out.clear();
      throw fail("is cut short (record " + std::to_string(recno_) + ")");
    }
    return;
  }
  // dBase III: the text runs up to the first end-of-file mark 0x1A.
  if (!within(offset + 1)) throw past();
  // The text is scanned in 4 KiB chunks, each served through the read-ahead window, until the
  // first 0x1A.
  char chunk[4096];
  uint64_t at = offset;
  while (true) {
    std::size_t got = MemoRead(at, chunk, sizeof chunk);
    // Reaching the end of the file without a 0x1A throws, and the partly read text is discarded.
    if (got == 0) {
      out.clear();
      throw fail("has no end mark");
    }
    const char *end = static_cast<const char *>(std::memchr(chunk, 0x1A, got));
    if (end) {
      // The end mark itself is not part of the text.
      out.append(chunk, std::size_t(end - chunk));
      return;
    }
    out.append(chunk, got);
    at += got;
  }
}

// Gives an empty string for a non-memo field, when there is no current record, or for a null
// field. Block 0 also gives an empty string, through ReadMemoInto.
std::string Table::MemoBytes(int field) const {
  const Field &f = fields_.at(std::size_t(field));
  if (!f.IsMemo() || record_.empty() || IsNull(f)) return {};
  return ReadMemo(MemoBlockNumber(f), f);
}

// RawField runs before the null test, so a missing current record throws even for a null field.
double Table::FieldNumber(int field) const {
  const Field &f = fields_.at(std::size_t(field));
  std::string_view raw = RawField(field);
  const auto *u = reinterpret_cast<const unsigned char *>(raw.data());
  // A null field reads as 0, the same as a blank one.
  if (IsNull(f)) return 0;
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
      double x;
      bool blank;
      // A blank Numeric or Float field reads as 0, because ParseAsciiNumber sets 0 for blanks.
      if (!ParseAsciiNumber(raw, x, blank))
        throw XbaseError(BaseName(path_), "record " + std::to_string(recno_) + ", field " + f.name +
                                              ": \"" + TrimRight(raw) + "\" is not a number");
      return x;
    }
    case FieldType::Integer:
      // An Integer is a 32-bit little-endian signed value.
      return double(int32_t(Le32(u)));
    case FieldType::Double: {
      double x;
      // The 8 bytes are copied as they are, so they are taken in the machine's own byte order.
      std::memcpy(&x, u, 8);
      return x;
    }
    case FieldType::Currency: {
      // Currency is a 64-bit little-endian integer in units of 1/10000: a stored 125000 reads as
      // 12.5.
      int64_t v = int64_t(uint64_t(Le32(u)) | (uint64_t(Le32(u + 4)) << 32));
      return double(v) / 10000.0;
    }
    // Non-numeric fields read as 0 instead of throwing.
    default:
      return 0;
  }
}

// Returns a Julian day number, or 0 for a null or blank date.
int32_t Table::FieldDate(int field) const {
  const Field &f = fields_.at(std::size_t(field));
  std::string_view raw = RawField(field);
  if (IsNull(f)) return 0;
  if (f.type == FieldType::Date) {
    bool blank = true;
    // A date made only of spaces, NULs and '0' (such as "00000000") counts as blank.
    for (char c : raw)
      if (c != ' ' && c != '\0' && c != '0') blank = false;
    if (blank) return 0;
    // ParseDateDtos returns 0 for text that is not a date, which is turned into an error here.
    int32_t j = ParseDateDtos(raw);
    if (j == 0)
      throw XbaseError(BaseName(path_), "record " + std::to_string(recno_) + ", field " + f.name +
                                            ": \"" + TrimRight(raw) + "\" is not a date");
    return j;
  }
  if (f.type == FieldType::DateTime)
    return int32_t(Le32(reinterpret_cast<const unsigned char *>(raw.data())));
  return 0;
}

// 'T', 't', 'Y' and 'y' read as true; everything else, including a blank or '?', reads as false.
bool Table::FieldLogical(int field) const {
  std::string_view raw = RawField(field);
  char c = raw.empty() ? ' ' : raw[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

bool Table::FieldIsBlank(int field) const {
  const Field &f = fields_.at(std::size_t(field));
  if (IsNull(f)) return true;
  std::string_view raw = RawField(field);
  switch (f.type) {
    case FieldType::Memo:
    case FieldType::BinaryMemo:
      // A memo counts as blank when its pointer is 0 or its text is empty, so this reads the memo
      // file.
      return MemoBlockNumber(f) == 0 || MemoBytes(field).empty();
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::DateTime:
      // Binary fields count as blank only when all their bytes are zero, which is how Append
      // leaves them.
      return std::all_of(raw.begin(), raw.end(), [](char c) { return c == 0; });
    default:
      return std::all_of(raw.begin(), raw.end(), [](char c) { return c == ' ' || c == 0; });
  }
}

// Throws when no field has that name, ignoring case.
std::string Table::FieldText(std::string_view name) const {
  int i = FieldIndex(name);
  if (i < 0) throw XbaseError(BaseName(path_), "there is no field " + std::string(name));
  return FieldText(i);
}

void Table::FieldTextInto(int field, std::string &out) const {
  const Field &f = fields_.at(std::size_t(field));
  // Only text memos are read straight into the caller's buffer. Binary memos go through FieldText
  // so that RTF is converted.
  if (f.type != FieldType::Memo) {
    out = FieldText(field);
    return;
  }
  RawField(field);  // throws without a current record, as FieldText does
  if (IsNull(f)) {
    out.clear();
    return;
  }
  ReadMemoInto(MemoBlockNumber(f), f, out);
}

std::string Table::FieldText(int field) const {
  const Field &f = fields_.at(std::size_t(field));
  std::string_view raw = RawField(field);
  if (IsNull(f)) return {};
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Other:
      return TrimRight(raw);
    case FieldType::Numeric:
    case FieldType::Float: {
      double x;
      bool blank;
      // When the text is not a number, FieldNumber parses it again and throws the same message it
      // gives.
      if (!ParseAsciiNumber(raw, x, blank)) FieldNumber(field);  // throws the message
      return blank ? std::string() : FormatNumber(x);
    }
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
      return FormatNumber(FieldNumber(field));
    case FieldType::Logical: {
      // A logical byte that is not one of the known letters gives "", while FieldLogical gives
      // false for it.
      char c = raw[0];
      if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return "T";
      if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return "F";
      return {};
    }
    case FieldType::Date: {
      int32_t j = FieldDate(field);
      return j == 0 ? std::string() : FormatDateMdy(j);
    }
    case FieldType::DateTime: {
      const auto *u = reinterpret_cast<const unsigned char *>(raw.data());
      int32_t j = int32_t(Le32(u));
      uint32_t ms = Le32(u + 4);
      if (j == 0 && ms == 0) return {};
      // Milliseconds are rounded to the nearest second: 45296499 ms gives 45296 s, printed as "
      // 12:34:56". The hour wraps modulo 24.
      uint32_t secs = (ms + 500) / 1000;
      char buf[32];
      std::snprintf(buf, sizeof buf, " %02u:%02u:%02u", (secs / 3600) % 24, (secs / 60) % 60,
                    secs % 60);
      return FormatDateMdy(j) + buf;
    }
    case FieldType::Memo:
      return MemoBytes(field);
    case FieldType::BinaryMemo: {
      std::string bytes = MemoBytes(field);
      // A binary memo that looks like RTF is returned as plain text; any other binary memo is
      // returned as raw bytes.
      return LooksLikeRtf(bytes) ? RtfToPlainText(bytes) : bytes;
    }
  }
  return {};
}

Value Table::FieldValue(int field) const {
  const Field &f = fields_.at(std::size_t(field));
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Other:
      // Character values keep their trailing padding here, unlike FieldText.
      return Value::Character(std::string(RawField(field)));
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
      return Value::Numeric(FieldNumber(field));
    case FieldType::Logical:
      return Value::Logical(FieldLogical(field));
    case FieldType::Date:
    case FieldType::DateTime:
      // DateTime becomes a Date value holding only the day, since FieldDate drops the time.
      return Value::Date(FieldDate(field));
    case FieldType::Memo:
    case FieldType::BinaryMemo:
      return Value::Character(FieldText(field));
  }
  return {};
}

// ---- writing ----

void Table::CheckWritable() const {
  if (readOnly_) throw XbaseError(BaseName(path_), "the table is open for reading only");
}

// The blank record exists only in record_ until Post writes it.
void Table::Append() {
  CheckWritable();
  if (dirty_) Post();
  record_.assign(recordLength_, ' ');
  auto zero = [&](const Field &f) {
    std::memset(record_.data() + f.offset, 0, std::size_t(f.length));
  };
  // Binary fields and 4-byte memo pointers are zeroed, because spaces there would read as non-zero
  // numbers or block numbers.
  for (const Field &f : fields_) {
    if (f.type == FieldType::Integer || f.type == FieldType::Double ||
        f.type == FieldType::Currency || f.type == FieldType::DateTime ||
        (f.IsMemo() && f.length == 4))
      zero(f);
  }
  // Zeroed null flags mean that no field of the new record is null.
  if (hasNullFlags_) zero(nullFlags_);
  appending_ = true;
  dirty_ = true;
  // The number is provisional: in shared mode Post sets it again from the count it rereads.
  recno_ = recordCount_ + 1;
}

namespace {
// Setters need a current record, made by GoTo or Append.
void EnsureRecord(const std::string &record, const std::string &path) {
  if (record.empty()) throw XbaseError(BaseName(path), "no current record");
}
}  // namespace

// Writes only into record_; nothing reaches the file until Post.
void Table::SetFieldNumber(int field, double x) {
  CheckWritable();
  EnsureRecord(record_, path_);
  const Field &f = fields_.at(std::size_t(field));
  char *p = record_.data() + f.offset;
  auto *u = reinterpret_cast<unsigned char *>(p);
  auto bad = [&](const std::string &why) {
    return XbaseError(BaseName(path_), "field " + f.name + ": " + why);
  };
  // NaN and infinity are rejected before any bytes are changed.
  if (!std::isfinite(x)) throw bad("the value is not a finite number");
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
      // Whole numbers without decimals (counts, record numbers) are the common case of the
      // program's own tables; they are written without the cost of a formatted print.
      if (f.decimals == 0 && x == std::trunc(x) && std::fabs(x) < 1e15) {
        // Digits are collected from the lowest up and then placed right-aligned: -42 in a width of
        // 5 becomes "  -42". Below 1e15 the value converts to an integer exactly.
        char digits[24];
        int n = 0;
        uint64_t v = uint64_t(std::fabs(x));
        do {
          digits[n++] = char('0' + v % 10);
          v /= 10;
        } while (v != 0);
        if (x < 0) digits[n++] = '-';
        // The sign counts toward the width, so -12345 does not fit a width of 5.
        if (n > f.length)
          throw bad("the value " + FormatNumber(x) + " does not fit its width " +
                    std::to_string(f.length) + ",0");
        std::memset(p, ' ', std::size_t(f.length - n));
        for (int i = 0; i < n; ++i) p[f.length - 1 - i] = digits[i];
        break;
      }
      char buf[400];
      // %*.*f right-aligns and rounds: 3.14159 at 6,2 gives "  3.14". 12345.6 at 6,2 gives 8
      // characters and is rejected.
      int n = std::snprintf(buf, sizeof buf, "%*.*f", f.length, f.decimals, x);
      if (n < 0 || n > f.length)
        throw bad("the value " + FormatNumber(x) + " does not fit its width " +
                  std::to_string(f.length) + "," + std::to_string(f.decimals));
      std::memcpy(p, buf, std::size_t(f.length));
      break;
    }
    case FieldType::Integer: {
      // Integer values are rounded to the nearest whole number, then checked against the 32-bit
      // signed range.
      double r = std::nearbyint(x);
      if (r < -2147483648.0 || r > 2147483647.0) throw bad("the value is out of integer range");
      PutLe32(u, uint32_t(int32_t(r)));
      break;
    }
    case FieldType::Double:
      // Stored in the machine's own byte order, matching FieldNumber.
      std::memcpy(p, &x, 8);
      break;
    case FieldType::Currency: {
      // Currency is scaled by 10000 and rounded: 12.34567 is stored as 123457.
      double r = std::nearbyint(x * 10000.0);
      // The bound keeps the scaled value inside the 64-bit signed range before the conversion.
      if (std::fabs(r) > 9.2e18) throw bad("the value is out of currency range");
      int64_t v = int64_t(r);
      PutLe32(u, uint32_t(uint64_t(v)));
      PutLe32(u + 4, uint32_t(uint64_t(v) >> 32));
      break;
    }
    default:
      throw bad("is not a numeric field");
  }
  dirty_ = true;
}

void Table::SetFieldDate(int field, int32_t julian) {
  CheckWritable();
  EnsureRecord(record_, path_);
  const Field &f = fields_.at(std::size_t(field));
  char *p = record_.data() + f.offset;
  if (f.type == FieldType::Date) {
    // Date fields hold 8 characters of text made by FormatDateDtos.
    std::memcpy(p, FormatDateDtos(julian).data(), 8);
  } else if (f.type == FieldType::DateTime) {
    auto *u = reinterpret_cast<unsigned char *>(p);
    // DateTime gets the day number and 0 milliseconds, which is midnight.
    PutLe32(u, uint32_t(julian));
    PutLe32(u + 4, 0);
  } else {
    throw XbaseError(BaseName(path_), "field " + f.name + ": is not a date field");
  }
  dirty_ = true;
}

void Table::SetFieldLogical(int field, bool b) {
  CheckWritable();
  EnsureRecord(record_, path_);
  const Field &f = fields_.at(std::size_t(field));
  if (f.type != FieldType::Logical)
    throw XbaseError(BaseName(path_), "field " + f.name + ": is not a logical field");
  record_[std::size_t(f.offset)] = b ? 'T' : 'F';
  dirty_ = true;
}

// Parses the text for the field's type and hands it to the matching setter. Errors quote the text
// as given.
void Table::SetFieldText(int field, std::string_view text) {
  CheckWritable();
  EnsureRecord(record_, path_);
  const Field &f = fields_.at(std::size_t(field));
  char *p = record_.data() + f.offset;
  auto bad = [&](const std::string &what) {
    return XbaseError(BaseName(path_),
                      "field " + f.name + ": \"" + std::string(text) + "\" is not " + what);
  };
  switch (f.type) {
    case FieldType::Character:
    case FieldType::Other: {
      // Text longer than the field is cut off without error and shorter text is padded with
      // spaces: "ABCDEFG" in a 5-character field becomes "ABCDE".
      std::size_t n = std::min<std::size_t>(text.size(), std::size_t(f.length));
      std::memset(p, ' ', std::size_t(f.length));
      std::memcpy(p, text.data(), n);
      dirty_ = true;
      return;
    }
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency: {
      double x;
      bool blank;
      if (!ParseAsciiNumber(text, x, blank)) throw bad("a number");
      // Blank text clears Numeric and Float fields to spaces; for binary number types it stores 0
      // through SetFieldNumber.
      if (blank && (f.type == FieldType::Numeric || f.type == FieldType::Float)) {
        std::memset(p, ' ', std::size_t(f.length));
        dirty_ = true;
        return;
      }
      SetFieldNumber(field, x);
      return;
    }
    case FieldType::Logical: {
      std::string t = TrimRight(text);
      while (!t.empty() && t.front() == ' ') t.erase(t.begin());
      // A leading dot is skipped, so ".T.", "T", "yes" and "n" are all accepted; only the first
      // letter decides.
      if (!t.empty() && t.front() == '.') t.erase(t.begin());
      char c = t.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(t[0])));
      if (c == ' ') {
        *p = ' ';
        dirty_ = true;
        return;
      }
      if (c != 'T' && c != 'F' && c != 'Y' && c != 'N') throw bad("a logical value");
      SetFieldLogical(field, c == 'T' || c == 'Y');
      return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
      std::string t = TrimRight(text);
      while (!t.empty() && t.front() == ' ') t.erase(t.begin());
      int32_t j = 0;
      // Text with '/', '-' or '.' is read as a month-day-year date, and any other text as digits.
      // Blank text stores day 0.
      if (!t.empty()) {
        j = t.find('/') != std::string::npos || t.find('-') != std::string::npos ||
                    t.find('.') != std::string::npos
                ? ParseDateMdy(t)
                : ParseDateDtos(t);
        if (j == 0) throw bad("a date");
      }
      SetFieldDate(field, j);
      return;
    }
    case FieldType::Memo:
    case FieldType::BinaryMemo:
      // The memo is written to the memo file at once, before the record that points to it is
      // posted.
      SetMemo(field, text);
      return;
  }
}

void Table::SetDeleted(bool deleted) {
  CheckWritable();
  EnsureRecord(record_, path_);
  record_[0] = deleted ? '*' : ' ';
  dirty_ = true;
}

// Changes header byte 28 in the file directly, outside Post, and keeps the byte's other bits.
void Table::SetStructuralIndex(bool present) {
  CheckWritable();
  unsigned char flags = 0;
  // If the read fails, flags stays 0, so only bit 0x01 is written.
  file_->ReadAt(28, &flags, 1);
  flags = present ? (flags | 0x01) : (flags & ~0x01);
  file_->WriteAt(28, &flags, 1);
}

// Appends a memo at or past the end of the memo file and returns its first block number.
uint32_t Table::WriteMemoBlock(std::string_view bytes, bool binary) {
  const std::string name = BaseName(memoPath_);
  unsigned char h[32];
  if (memo_->ReadAt(0, h, 32) < 32) throw XbaseError(name, "the memo header is incomplete");
  // The next-free block number is in header bytes 0-3: big-endian for FPT, little-endian
  // otherwise.
  uint32_t next = memoKind_ == MemoKind::Fpt ? Be32(h) : Le32(h);
  // minBlock is the first block after the 512-byte header: 8 for 64-byte blocks, 1 for 512-byte
  // blocks.
  const uint64_t minBlock = (512 + memoBlockSize_ - 1) / memoBlockSize_;
  // Never trust a next-free pointer that would overwrite the header or existing blocks.
  uint64_t endBlock = (memo_->Size() + memoBlockSize_ - 1) / memoBlockSize_;
  // The largest of the three is used: with a file of 1000 bytes and 64-byte blocks, endBlock is 16
  // even if the header says 10.
  uint64_t block = std::max<uint64_t>({next, minBlock, endBlock});
  std::string data;
  if (memoKind_ == MemoKind::Fpt) {
    data.resize(8);
    auto *u = reinterpret_cast<unsigned char *>(data.data());
    // Type word 0 means binary and 1 means text, followed by the big-endian length of the text
    // alone.
    PutBe32(u, binary ? 0 : 1);
    PutBe32(u + 4, uint32_t(bytes.size()));
    data.append(bytes);
  } else if (memoKind_ == MemoKind::Dbt4) {
    data.resize(8);
    auto *u = reinterpret_cast<unsigned char *>(data.data());
    u[0] = 0xFF;
    u[1] = 0xFF;
    u[2] = 0x08;
    u[3] = 0x00;
    // The stored length includes the 8 header bytes; ReadMemoInto subtracts them again.
    PutLe32(u + 4, uint32_t(bytes.size() + 8));
    data.append(bytes);
    // dBase IV ends the text with 0x1F 0x1A beyond the stored length; readers that ignore the
    // length stop there.
    data += "\x1F\x1A";
  } else {
    // The byte is refused because the reader stops at the first 0x1A and would cut the text short
    // there.
    if (bytes.find('\x1A') != std::string_view::npos)
      throw XbaseError(name, "a dBase III memo cannot hold the byte 0x1A");
    data.assign(bytes);
    data += "\x1A\x1A";
  }
  // Data is padded to whole blocks: 100 bytes of text plus the 8-byte header take 2 blocks of 64,
  // or 128 bytes.
  uint64_t blocks = (data.size() + memoBlockSize_ - 1) / memoBlockSize_;
  data.resize(blocks * memoBlockSize_, '\0');
  // Block numbers must fit the 32-bit next-free field and the record pointers.
  if (block + blocks > 0xFFFFFFFFull) throw XbaseError(name, "the memo file is full");
  // The data is written before the next-free pointer, so a failed write leaves the header pointing
  // where it did.
  memo_->WriteAt(block * memoBlockSize_, data.data(), data.size());
  // The read-ahead window may hold the old bytes at these offsets, so it is emptied.
  memoCache_.clear();
  uint32_t newNext = uint32_t(block + blocks);
  unsigned char p[4];
  if (memoKind_ == MemoKind::Fpt)
    PutBe32(p, newNext);
  else
    PutLe32(p, newNext);
  memo_->WriteAt(0, p, 4);
  return uint32_t(block);
}

// Empty bytes give block 0, which clears the field's pointer.
void Table::SetMemo(int field, std::string_view bytes) {
  SetMemoBlock(field, AppendMemo(field, bytes));
}

// Returns the block of the stored memo, or 0 for empty bytes without touching the memo file. In
// shared mode, the memo write lock is held only for the write and is released on failure too.
uint32_t Table::AppendMemo(int field, std::string_view bytes) {
  CheckWritable();
  const Field &f = fields_.at(std::size_t(field));
  if (!f.IsMemo()) throw XbaseError(BaseName(path_), "field " + f.name + ": is not a memo field");
  if (bytes.empty()) return 0;
  if (shared_) memo_->BeginWrite();
  uint32_t block = 0;
  try {
    block = WriteMemoBlock(bytes, f.type == FieldType::BinaryMemo);
  } catch (...) {
    if (shared_) memo_->EndWrite();
    throw;
  }
  if (shared_) memo_->EndWrite();
  return block;
}

// Accepts a block from AppendMemo; 4-byte fields store it in binary, and 10-byte fields store it
// as right-aligned digits or as blanks for 0.
void Table::SetMemoBlock(int field, uint32_t block) {
  CheckWritable();
  EnsureRecord(record_, path_);
  const Field &f = fields_.at(std::size_t(field));
  if (!f.IsMemo()) throw XbaseError(BaseName(path_), "field " + f.name + ": is not a memo field");
  char *p = record_.data() + f.offset;
  if (f.length == 4) {
    PutLe32(reinterpret_cast<unsigned char *>(p), block);
  } else if (block == 0) {
    std::memset(p, ' ', std::size_t(f.length));
  } else {
    char buf[16];
    // Block 123 is written as "       123".
    std::snprintf(buf, sizeof buf, "%10u", block);
    std::memcpy(p, buf, 10);
  }
  dirty_ = true;
}

// Drops unposted changes. Memo blocks already written by SetMemo stay in the memo file.
void Table::Cancel() {
  if (!dirty_ && !appending_) return;
  const bool wasAppending = appending_;
  dirty_ = false;
  appending_ = false;
  // A cancelled append, or a record number outside the table, leaves no current record.
  if (wasAppending || recno_ < 1 || recno_ > recordCount_) {
    record_.clear();
    recno_ = 0;
    return;
  }
  // Emptying the cache makes LoadRecord read the record from the file again.
  cacheCount_ = 0;
  const char *p = LoadRecord(recno_);
  record_.assign(p, recordLength_);
}

// A pending edit still held in record_ is not posted by Sync.
void Table::Sync() {
  CheckWritable();
  FlushAppends();
  // The memo is flushed before the table, so memos reach the disk no later than the records that
  // point to them.
  if (memo_) memo_->Sync();
  file_->Sync();
  ++syncCount_;
}

// Header bytes 1-3 get today's date (year minus 1900, month, day) and bytes 4-7 the count, all in
// one 7-byte write at offset 1.
void Table::WriteHeaderCount() {
  unsigned char h[8];
  int32_t today = Today();
  int y, m, d;
  CivilDate(today, y, m, d);
  h[0] = uint8_t(y - 1900);
  h[1] = uint8_t(m);
  h[2] = uint8_t(d);
  PutLe32(h + 3, recordCount_);
  file_->WriteAt(1, h, 7);
}

void Table::Post() {
  if (!dirty_) return;
  CheckWritable();
  // In shared mode the write lock is held for the whole write and released on both paths below.
  if (shared_) file_->BeginWrite();
  try {
    if (appending_) {
      if (shared_) {  // another program may have appended since we read the header
        unsigned char h[8];
        // The larger count is kept, so a count that another program has raised is never lowered.
        if (file_->ReadAt(0, h, 8) == 8) recordCount_ = std::max(recordCount_, Le32(h + 4));
      }
      recno_ = recordCount_ + 1;
      if (shared_) {
        // The new record goes after the last counted record, followed by an 0x1A end mark, which
        // the next append overwrites.
        uint64_t at = headerLength_ + uint64_t(recordCount_) * recordLength_;
        std::string bytes = record_ + '\x1A';
        file_->WriteAt(at, bytes.data(), bytes.size());
        ++recordCount_;
        // The header count is raised only after the record bytes are written.
        WriteHeaderCount();
      } else {
        // Alone on the table: appended records are gathered and written in large pieces (by
        // the next move, Close, or when the buffer is full), which makes filling a work table
        // many times faster than one write per record.
        if (appendBuffer_.empty()) appendFirst_ = recno_;
        // appendFirst_ marks where the buffered run starts; the buffered records follow it without
        // gaps.
        appendBuffer_ += record_;
        ++recordCount_;
        // Once the buffer reaches 256 KiB it is written out.
        if (appendBuffer_.size() >= (1u << 18)) FlushAppends();
      }
      appending_ = false;
    } else {
      // An edit of an existing record overwrites its bytes in place.
      file_->WriteAt(headerLength_ + uint64_t(recno_ - 1) * recordLength_, record_.data(),
                     record_.size());
    }
  } catch (...) {
    if (shared_) file_->EndWrite();
    throw;
  }
  if (shared_) file_->EndWrite();
  // The cache may hold the old bytes of this record, so it is emptied.
  cacheCount_ = 0;
  dirty_ = false;
}

// Appends a complete raw record: it must be exactly one record long and start with ' ' or '*'. It
// is posted at once, which in non-shared mode means it goes into the append buffer.
void Table::AppendRecord(std::string_view bytes) {
  CheckWritable();
  if (bytes.size() != recordLength_ || (bytes[0] != ' ' && bytes[0] != '*'))
    throw XbaseError(BaseName(path_), "an appended record must be " +
                                          std::to_string(recordLength_) +
                                          " bytes beginning with its deleted flag");
  if (dirty_) Post();
  record_.assign(bytes);
  appending_ = true;
  dirty_ = true;
  recno_ = recordCount_ + 1;
  // Post always runs here, since dirty_ was just set.
  Post();
}

// Writes the buffered records in one piece, then an 0x1A end mark, then the new count in the
// header.
void Table::FlushAppends() {
  if (appendBuffer_.empty()) return;
  // With a 353-byte header, 100-byte records and appendFirst_ 11, the run starts at byte 1353.
  const uint64_t at = headerLength_ + uint64_t(appendFirst_ - 1) * recordLength_;
  file_->WriteAt(at, appendBuffer_.data(), appendBuffer_.size());
  file_->WriteAt(at + appendBuffer_.size(), "\x1A", 1);
  appendBuffer_.clear();
  WriteHeaderCount();
}

// A second call does nothing, because file_ is null after the first.
void Table::Close() {
  if (!file_) return;
  if (dirty_) Post();
  FlushAppends();
  // The memo is released before the table.
  memo_.reset();
  file_.reset();
}

// Writes a new table (and memo file when needed), then opens it with Open so it passes the same
// checks as any other file.
std::unique_ptr<Table> Table::Create(const std::string &path, const std::vector<FieldDef> &fields,
                                     TableVersion version, uint8_t codePage) {
  const std::string name = BaseName(path);
  if (fields.empty()) throw XbaseError(name, "a table needs at least one field");
  bool needsVfp = false, hasMemo = false;
  for (const FieldDef &f : fields) {
    if (f.type == FieldType::Integer || f.type == FieldType::Double ||
        f.type == FieldType::DateTime || f.type == FieldType::Currency)
      needsVfp = true;
    if (f.type == FieldType::Memo || f.type == FieldType::BinaryMemo) hasMemo = true;
  }
  // Auto chooses Visual FoxPro when any field is Integer, Double, DateTime or Currency, and
  // FoxPro2 otherwise.
  if (version == TableVersion::Auto)
    version = needsVfp ? TableVersion::VisualFoxPro : TableVersion::FoxPro2;
  const bool vfp = version == TableVersion::VisualFoxPro;
  if (needsVfp && !vfp)
    throw XbaseError(name, "fields of type I, DOUBLE, T or Y need a Visual FoxPro table");
  for (const FieldDef &f : fields)
    if (version == TableVersion::DBase3 && f.type == FieldType::BinaryMemo)
      throw XbaseError(name, "a dBase III table cannot hold binary memo fields");
  // Visual FoxPro tables get 0x30 and tables without memos get 0x03. With memos, DBase3 gets 0x83,
  // DBase4 gets 0x8B and any other version gets 0xF5; ReadHeader maps these back to Dbt3, Dbt4 and
  // Fpt.
  uint8_t versionByte = 0x03;
  if (vfp)
    versionByte = 0x30;
  else if (hasMemo)
    versionByte = version == TableVersion::DBase3   ? 0x83
                  : version == TableVersion::DBase4 ? 0x8B
                                                    : 0xF5;

  std::vector<Field> layout;
  int offset = 1;
  for (const FieldDef &d : fields) {
    Field f;
    f.name = d.name;
    // Names are stored in upper case and must have 1-10 characters, leaving a zero byte at the end
    // of the 11-byte name slot.
    for (char &c : f.name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (f.name.empty() || f.name.size() > 10)
      throw XbaseError(name, "the field name \"" + d.name + "\" is not 1 to 10 characters");
    f.type = d.type;
    f.code = TypeCode(d.type, vfp, version == TableVersion::DBase4);
    f.decimals = d.decimals;
    switch (d.type) {
      case FieldType::Logical:
        f.length = 1;
        break;
      case FieldType::Date:
      case FieldType::Double:
      case FieldType::DateTime:
      case FieldType::Currency:
        f.length = 8;
        break;
      case FieldType::Integer:
        f.length = 4;
        break;
      case FieldType::Memo:
      case FieldType::BinaryMemo:
        // Memo pointers are 4 binary bytes in Visual FoxPro tables and 10 digits otherwise, as
        // ReadHeader expects.
        f.length = vfp ? 4 : 10;
        break;
      default:
        f.length = d.length;
        // Only Character, Numeric, Float and Other fields take their length from the definition,
        // and it must fit the single length byte.
        if (f.length < 1 || f.length > 254)
          throw XbaseError(name, "the field " + f.name + " needs a length of 1 to 254");
    }
    // Decimals are kept only for Numeric, Float, Double and Currency fields.
    if (d.type != FieldType::Numeric && d.type != FieldType::Float && d.type != FieldType::Double &&
        d.type != FieldType::Currency)
      f.decimals = 0;
    f.offset = offset;
    offset += f.length;
    layout.push_back(f);
  }
  // The record length must fit the 16-bit field in bytes 10-11.
  if (offset > 65535) throw XbaseError(name, "the record is longer than 65535 bytes");
  // Three fields give 32 + 96 + 1 = 129 bytes, or 392 in a Visual FoxPro table, matching what
  // ReadHeader requires.
  const uint32_t headerLength = 32 + 32 * uint32_t(layout.size()) + 1 + (vfp ? 263 : 0);
  if (headerLength > 65535) throw XbaseError(name, "too many fields");
  // One byte more than the header holds the 0x1A end mark of the empty table.
  std::string header(headerLength + 1, '\0');
  auto *h = reinterpret_cast<unsigned char *>(header.data());
  h[0] = versionByte;
  int y, m, d;
  CivilDate(Today(), y, m, d);
  h[1] = uint8_t(y - 1900);
  h[2] = uint8_t(m);
  h[3] = uint8_t(d);
  PutLe32(h + 4, 0);
  PutLe16(h + 8, headerLength);
  PutLe16(h + 10, uint32_t(offset));
  // Bit 0x01 of this byte is left clear; SetStructuralIndex later sets or clears it and keeps the
  // rest.
  h[28] = (vfp && hasMemo) ? 0x02 : 0x00;
  h[29] = codePage;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    unsigned char *fd = h + 32 + 32 * i;
    std::memcpy(fd, layout[i].name.data(), layout[i].name.size());
    fd[11] = uint8_t(layout[i].code);
    // Visual FoxPro descriptors also store the field's offset in bytes 12-15.
    if (vfp) PutLe32(fd + 12, uint32_t(layout[i].offset));
    fd[16] = uint8_t(layout[i].length);
    fd[17] = uint8_t(layout[i].decimals);
    // ReadHeader reads only bits 0x01 and 0x02 of this byte, so this bit does not change how the
    // table reads back.
    if (vfp && layout[i].type == FieldType::BinaryMemo) fd[18] = 0x04;
  }
  h[32 + 32 * layout.size()] = 0x0D;
  header[headerLength] = '\x1A';

  std::string memoPath;
  if (hasMemo) {
    // DBT goes with 0x83 and 0x8B, which ReadHeader reads as Dbt3 and Dbt4; every other version
    // byte gets FPT.
    memoPath = ReplaceExtension(path, versionByte == 0x83 || versionByte == 0x8B ? ".DBT" : ".FPT");
    // Keep the case of the table's own extension for the memo file.
    auto dot = path.find_last_of('.');
    if (dot != std::string::npos && dot + 1 < path.size() &&
        std::islower(static_cast<unsigned char>(path[dot + 1]))) {
      // The memo's three-letter extension is lowered when the table's extension starts in lower
      // case: "t.dbf" gets "t.fpt".
      for (std::size_t i = memoPath.size() - 3; i < memoPath.size(); ++i)
        memoPath[i] = char(std::tolower(static_cast<unsigned char>(memoPath[i])));
    }
  }
  {
    // The storages live only in this block, so their locks are released before Open takes its own.
    auto file = Storage::CreateFile(path);
    file->WriteAt(0, header.data(), header.size());
    if (hasMemo) {
      auto memo = Storage::CreateFile(memoPath);
      std::string mh(512, '\0');
      auto *u = reinterpret_cast<unsigned char *>(mh.data());
      // Next free block 1 comes right after the 512-byte header.
      if (versionByte == 0x83) {
        PutLe32(u, 1);
        u[16] = 0x03;
      } else if (versionByte == 0x8B) {
        // The block size goes in bytes 20-21, where OpenMemo reads it for Dbt4.
        PutLe32(u, 1);
        PutLe16(u + 20, 512);
      } else {
        // FPT uses 64-byte blocks, so the next free block is 512 / 64 = 8, just past the header.
        // The size is big-endian in bytes 6-7.
        const uint32_t blockSize = 64;
        PutBe32(u, 512 / blockSize);
        u[6] = uint8_t(blockSize >> 8);
        u[7] = uint8_t(blockSize);
      }
      // The full 512-byte header is written, so WriteMemoBlock's end-of-file block starts at the
      // first data block.
      memo->WriteAt(0, mh.data(), mh.size());
    }
  }
  // The table is reopened exclusive and writable.
  return Open(path, OpenMode::Exclusive, false);
}

}  // namespace kelvanor::xbase
