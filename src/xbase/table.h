#pragma once

// Table: one xBase table (DBF) with its memo file (FPT or DBT), opened for reading or writing.
//
// Formats: dBase III (version byte 0x03, 0x83 with DBT memo), dBase IV (0x8B, DBT memo),
// FoxPro 2 (0xF5 with FPT memo), Visual FoxPro (0x30, 0x31; types I, B, T, Y, the 263-byte
// backlink after the field descriptors, nullable fields).
//
// Records are numbered from 1 (physical record numbers). GoTo(n) makes record n current; the
// field readers work on the current record. Deleted records stay readable here; hiding them is a
// matter of the order used to visit the table (IndexOrder honours HideDeleted()).
//
// Locking: Open takes an advisory lock on the DBF for as long as the Table lives: exclusive mode
// refuses any other opener, shared mode admits other shared openers only. A table that is held
// in a conflicting way throws LockedError ("<file>: the table is locked by another program").
// In shared mode each Post takes a short write lock so that two programs never write at once.
//
// Bad files: a header, field list or memo block that cannot be right throws XbaseError naming
// the file and the problem. The header length must be what the field descriptors, their
// terminator and (Visual FoxPro) the backlink area take, plus zero padding at most, and the
// record length the sum of the field lengths plus the deleted flag: a header that disagrees
// would read every record shifted. A record whose first byte is neither " " nor "*" is damaged
// (GoTo throws, naming the record). A memo block must lie wholly inside the memo file. A table
// whose file ends early keeps its complete records readable; GoTo on a record that is not complete
// throws ("record 12 is incomplete: the file ends at byte
// ..."). Nothing here crashes or returns a silently wrong value on bad input.
//
// Writing: Append() starts a new blank record (current, not yet on disk), Set* change fields of
// the current record, Post() writes it (and the header's record count and date). Editing an
// existing record is GoTo + Set* + Post. A change not yet posted is posted by the next GoTo,
// Append or Close, so it is never lost silently. Memo writes go to new blocks at the end of the
// memo file. Writes on a table opened read-only throw XbaseError.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/field.h"
#include "xbase/value.h"

namespace kelvanor::xbase {

enum class OpenMode { Exclusive, Shared };

enum class TableVersion {
  Auto,          // FoxPro 2, or Visual FoxPro when a field needs it (I, DOUBLE, T, Y)
  DBase3,        // 0x03, 0x83 with DBT memo
  DBase4,        // 0x03, 0x8B with DBT memo
  FoxPro2,       // 0x03, 0xF5 with FPT memo
  VisualFoxPro,  // 0x30, FPT memo
};

class Storage;  // file or memory bytes behind a table or memo

class Table {
 public:
  // Opens path (and its memo file beside it, found case-insensitively when the name differs
  // only in case). Throws XbaseError / LockedError.
  static std::unique_ptr<Table> Open(const std::string &path, OpenMode mode, bool readOnly = false);

  // Creates a new table (and memo file when a field needs one), replacing existing files of that
  // name, and returns it opened exclusively for writing. A table that another opener holds is
  // not replaced (LockedError). codePage is the header's code page
  // byte (0x03 = Windows 1252).
  static std::unique_ptr<Table> Create(const std::string &path, const std::vector<FieldDef> &fields,
                                       TableVersion version = TableVersion::Auto,
                                       uint8_t codePage = 0x03);

  // Reads a table held in memory (read-only, no locks): for fuzzing and tests of bad files.
  // name is used in messages; memo may be empty when the table has no memo file.
  static std::unique_ptr<Table> OpenFromMemory(const std::string &name, std::string dbf,
                                               std::string memo = {});

  ~Table();
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;

  const std::string &Path() const { return path_; }
  // The memo file's path ("" when the table has none).
  const std::string &MemoPath() const { return memoPath_; }
  uint8_t VersionByte() const { return version_; }
  uint8_t CodePage() const { return codePage_; }
  bool IsVisualFoxPro() const { return version_ == 0x30 || version_ == 0x31 || version_ == 0x32; }
  bool ReadOnly() const { return readOnly_; }
  // Opened in shared mode (other programs may hold the table too).
  bool Shared() const { return shared_; }
  // Makes a table opened for reading writable (its memo file too), keeping its lock, so that the
  // table is open for writing only while an operation writes it. Throws XbaseError when the
  // files cannot be written (a read-only file system, no permission) or have been replaced.
  void ReopenForWriting();

  // Visible fields in table order (system fields such as _NullFlags are left out).
  const std::vector<Field> &Fields() const { return fields_; }
  // Index in Fields() of the named field (case-insensitive), or -1.
  int FieldIndex(std::string_view name) const;

  // Number of records the header declares (deleted ones included).
  uint32_t RecordCount() const { return recordCount_; }
  // Records whose bytes are complete in the file (less than RecordCount() when truncated).
  uint32_t CompleteRecordCount() const;

  // Deleted records are left out of orders built on this table (on by default).
  bool HideDeleted() const { return hideDeleted_; }
  void SetHideDeleted(bool hide) { hideDeleted_ = hide; }

  // Makes record recno (1-based) current. Throws XbaseError when out of range or incomplete.
  void GoTo(uint32_t recno);
  uint32_t RecNo() const { return recno_; }
  bool IsDeleted() const;

  // Field readers on the current record; field is an index into Fields().
  // FieldText: the value as text: C with trailing blanks removed; numbers in general form
  // ("3.5"; blank number -> ""); L "T"/"F" ("" when unset); D "MM/DD/YY" ("" when empty);
  // T "MM/DD/YY HH:MM:SS"; M the memo text; a binary memo holding rich text (RTF) gives its
  // plain text with every line followed by CR LF, other binary memos their bytes.
  std::string FieldText(int field) const;
  std::string FieldText(std::string_view name) const;  // throws XbaseError for an unknown name
  double FieldNumber(int field) const;                 // numbers; other types give 0
  int32_t FieldDate(int field) const;                  // D and T: Julian day, 0 when empty
  bool FieldLogical(int field) const;                  // T/t/Y/y are true
  std::string MemoBytes(int field) const;              // memo contents as stored ("" when none)
  bool FieldIsBlank(int field) const;                  // all blanks / empty memo / null

  // FieldText into a string the caller keeps from record to record: a memo is copied once,
  // straight from the file's read-ahead window into the string's own room.
  void FieldTextInto(int field, std::string &out) const;
  // The typed value used by expressions: C and memos Character (C keeps its trailing blanks),
  // numbers Numeric, D and T Date, L Logical.
  Value FieldValue(int field) const;
  // The raw bytes of the field in the current record.
  std::string_view RawField(int field) const;

  // Writing (see the header comment).
  void Append();
  void SetFieldText(int field, std::string_view text);  // converted to the field's type
  void SetFieldNumber(int field, double x);
  void SetFieldDate(int field, int32_t julian);
  void SetFieldLogical(int field, bool b);
  void SetMemo(int field, std::string_view bytes);  // M and binary memo fields
  // The same in two steps, for callers that must order the writes: AppendMemo writes the bytes
  // to new blocks at the end of the memo file and returns the first block (0 for no bytes),
  // leaving the record as it is; SetMemoBlock points the current record's field at a block.
  uint32_t AppendMemo(int field, std::string_view bytes);
  void SetMemoBlock(int field, uint32_t block);
  // True when a memo text cannot hold the byte 0x1A (a dBase III memo ends its text there).
  bool MemoStopsAtEof() const { return memoKind_ == MemoKind::Dbt3; }
  void SetDeleted(bool deleted);
  // Marks in the header whether the table has a structural index (the CDX of the same name),
  // which xBase tools then open with the table.
  void SetStructuralIndex(bool present);
  void Post();
  // Appends a record given whole, as Append, Set* and Post would write it: `bytes` are the
  // record as stored (RecordLength() bytes, its deleted flag " " or "*" first); for callers that
  // fill many records of a layout they know. Throws XbaseError for bytes of another length or
  // flag.
  void AppendRecord(std::string_view bytes);
  // The length of a record in the file, its deleted flag included.
  uint16_t RecordLength() const { return recordLength_; }
  // Whether the current record has changes not yet posted.
  bool Modified() const { return dirty_; }
  // Forgets the current record's changes not yet posted (an append not yet posted is dropped):
  // the record reads again as stored. Memo blocks already written stay unused in the memo file.
  void Cancel();
  // Forces everything written so far (memo blocks, posted and appended records, the header) to
  // the disk, the memo file first. Throws XbaseError when the system cannot flush a file.
  void Sync();
  // How many times Sync has run since the table was opened.
  uint64_t SyncCount() const { return syncCount_; }
  // Writes pending header changes and closes the files; the destructor does the same but
  // cannot report errors.
  void Close();

  // Internal: the reading code of the expression engine uses these.
  const char *RecordData() const { return record_.data(); }

 private:
  Table();
  void ReadHeader();
  void OpenMemo(bool create);
  const char *LoadRecord(uint32_t recno);
  void CheckWritable() const;
  void WriteHeaderCount();
  void FlushAppends();
  uint32_t WriteMemoBlock(std::string_view bytes, bool binary);
  std::string ReadMemo(uint32_t block, const Field &f) const;
  void ReadMemoInto(uint32_t block, const Field &f, std::string &out) const;
  std::size_t MemoRead(uint64_t offset, char *buffer, std::size_t n) const;
  uint32_t MemoBlockNumber(const Field &f) const;
  bool IsNull(const Field &f) const;

  std::string path_;
  std::string memoPath_;
  std::unique_ptr<Storage> file_;
  std::unique_ptr<Storage> memo_;
  bool readOnly_ = true;
  bool shared_ = false;
  bool hideDeleted_ = true;
  uint8_t version_ = 0;
  uint8_t codePage_ = 0;
  uint32_t recordCount_ = 0;
  uint16_t headerLength_ = 0;
  uint16_t recordLength_ = 0;
  std::vector<Field> fields_;
  Field nullFlags_;
  bool hasNullFlags_ = false;
  enum class MemoKind { None, Fpt, Dbt3, Dbt4 } memoKind_ = MemoKind::None;
  uint32_t memoBlockSize_ = 512;
  mutable uint64_t memoSize_ = 0;
  mutable std::string memoCache_;
  mutable uint64_t memoCacheStart_ = 0;

  uint32_t recno_ = 0;
  uint64_t syncCount_ = 0;
  bool appending_ = false;
  bool dirty_ = false;
  std::string record_;
  std::string appendBuffer_;  // appended records not yet written (exclusive mode)
  uint32_t appendFirst_ = 0;
  // Read-ahead of consecutive records, so that a pass over the table costs one read per chunk.
  std::string cache_;
  uint32_t cacheFirst_ = 0;
  uint32_t cacheCount_ = 0;
};

}  // namespace kelvanor::xbase
