/*
 * Adds numeric fields to an xBase table, or overwrites existing numeric ones, by writing a whole
 * new DBF beside it and renaming it over the original; the memo file is only read, never written.
 * ReadLayout parses and checks the old header, MakePlan turns the old descriptors plus the
 * requested FieldDefs into Slots and the new header, and BuildRecord makes each new record from an
 * old one and the values a hook supplies. AddFieldsToTable writes the temporary file in chunks,
 * checks it in four ways, and only then renames it into place. CheckAddFields runs the same
 * parsing and planning without writing anything.
 */
#include "xbase/table_restructure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/file_io.h"
#include "core/missing_value.h"
#include "core/text.h"
#include "xbase/byte_order.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"

namespace kelvanor::xbase {

namespace {

namespace fs = std::filesystem;

// One field descriptor of the new header and where its bytes come from.
struct Slot {
  // The descriptor copied or built for the new header; for Visual FoxPro its bytes 12-15 are
  // rewritten with the new offset.
  std::string Descriptor;  // 32 bytes
  int OldOffset = -1;      // offset in the old record when the bytes are copied, else -1
  int Length = 0;
  int Value = -1;  // index in the field list when the field is filled with a value
  // Type and Decimals choose how PutValue writes a value slot: 'B', 'I' and 'Y' as binary, any
  // other code as right-aligned text.
  char Type = 'N';
  int Decimals = 0;
};

// Little-endian readers and writers over char pointers, for header and descriptor fields.
uint16_t GetU16(const char *p) {
  return static_cast<uint16_t>(Le16(reinterpret_cast<const unsigned char *>(p)));
}
uint32_t GetU32(const char *p) {
  return Le32(reinterpret_cast<const unsigned char *>(p));
}
void PutU16(char *p, uint16_t v) {
  PutLe16(reinterpret_cast<unsigned char *>(p), v);
}
void PutU32(char *p, uint32_t v) {
  PutLe32(reinterpret_cast<unsigned char *>(p), v);
}

// Only 0x30 and 0x31 count here, and ReadLayout refuses any other version byte outside the dBase
// and FoxPro 2 ones.
bool IsVisualFoxPro(uint8_t version) {
  return version == 0x30 || version == 0x31;
}

std::string VersionName(uint8_t version) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", version);
  return text;
}

// A file descriptor that is closed whatever happens.
class Fd {
 public:
  // Owns one descriptor; release() hands it out so that a caller can close it and check the
  // result.
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string SystemError(const std::string &what) {
  return what + ": " + std::strerror(errno);
}

// Loops on pread until n bytes are in, retrying on EINTR; a zero read means the file ended before
// offset + n and throws.
void ReadExactly(int fd, uint64_t offset, char *buffer, std::size_t n, const std::string &name) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, buffer + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw XbaseError(name, SystemError("cannot be read"));
    if (got == 0) throw XbaseError(name, "the file ends early");
    done += static_cast<std::size_t>(got);
  }
}

// Writes at the descriptor's current position, advancing past partial writes and retrying on
// EINTR.
void WriteAll(int fd, const char *data, std::size_t n, const std::string &name) {
  while (n > 0) {
    const ssize_t put = ::write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw XbaseError(name, SystemError("the new table could not be written"));
    data += put;
    n -= static_cast<std::size_t>(put);
  }
}

// The table as it is on disk: header bytes, descriptors and geometry.
struct Layout {
  uint8_t Version = 0;
  uint32_t Records = 0;
  uint16_t HeaderLength = 0;
  uint16_t RecordLength = 0;
  std::string Header;                    // the whole header
  std::vector<std::string> Descriptors;  // 32 bytes each
  std::string Tail;                      // bytes after the terminator (backlink, padding)
};

// Throws before anything is written when the header cannot be right. The 33-byte minimum is the
// 32-byte header plus the 0x0D terminator.
Layout ReadLayout(int fd, const std::string &name, uint64_t fileSize) {
  Layout t;
  char h[32];
  if (fileSize < 32) throw XbaseError(name, "the header is incomplete");
  ReadExactly(fd, 0, h, 32, name);
  t.Version = static_cast<uint8_t>(h[0]);
  t.Records = GetU32(h + 4);
  t.HeaderLength = GetU16(h + 8);
  t.RecordLength = GetU16(h + 10);
  if (t.Version != 0x03 && t.Version != 0x83 && t.Version != 0x8B && t.Version != 0xF5 &&
      !IsVisualFoxPro(t.Version))
    throw XbaseError(name, "fields cannot be added to a table of this format (version byte " +
                               VersionName(t.Version) + ")");
  if (t.HeaderLength < 33 || t.HeaderLength > fileSize)
    throw XbaseError(name, "the header length is wrong");
  t.Header.resize(t.HeaderLength);
  ReadExactly(fd, 0, t.Header.data(), t.HeaderLength, name);
  std::size_t at = 32;
  // Descriptors are 32-byte blocks up to the 0x0D byte; one that would run past the header length
  // throws.
  while (at < t.HeaderLength && t.Header[at] != '\x0D') {
    if (at + 32 > t.HeaderLength) throw XbaseError(name, "the field list is incomplete");
    t.Descriptors.push_back(t.Header.substr(at, 32));
    at += 32;
  }
  if (at >= t.HeaderLength) throw XbaseError(name, "the field list has no end mark");
  // Whatever follows the terminator (the Visual FoxPro backlink, padding) is carried unchanged
  // into the new header.
  t.Tail = t.Header.substr(at + 1);
  // Every declared record must be present: a 65-byte header with 10 records of 20 bytes needs a
  // file of at least 265 bytes.
  if (static_cast<uint64_t>(t.HeaderLength) + uint64_t(t.Records) * t.RecordLength > fileSize)
    throw XbaseError(name, "the file is shorter than its records: it must be repaired first");
  return t;
}

// The name is the first 11 bytes cut at the first NUL, uppercased so that it compares with
// UpperCase of the requested names.
std::string DescriptorName(const std::string &d) {
  std::string name = d.substr(0, 11);
  name.resize(std::strlen(name.c_str()));
  return core::UpperCase(name);
}

// Type code '0' marks the Visual FoxPro null flags field, which is never matched by name and never
// counted as visible.
bool IsNullFlags(const std::string &d) {
  return d[11] == '0';
}

// 'B' counts as numeric only in a Visual FoxPro table.
bool IsNumericCode(char code, bool vfp) {
  return code == 'N' || code == 'F' || code == 'I' || code == 'Y' || (code == 'B' && vfp);
}

char CodeOf(const FieldDef &f) {
  return f.type == FieldType::Double ? 'B' : 'N';
}

int LengthOf(const FieldDef &f) {
  return f.type == FieldType::Double ? 8 : f.length;
}

// The name is uppercased and cut to 10 bytes so that byte 10 stays NUL; bytes 12-15 stay zero
// until MakePlan writes Visual FoxPro offsets.
std::string NewDescriptor(const FieldDef &f) {
  std::string d(32, '\0');
  const std::string name = core::UpperCase(f.name).substr(0, 10);
  std::memcpy(d.data(), name.data(), name.size());
  d[11] = CodeOf(f);
  d[16] = static_cast<char>(LengthOf(f));
  d[17] = static_cast<char>(f.type == FieldType::Double ? 0 : f.decimals);
  return d;
}

// The new header's slots, in record order.
struct Plan {
  std::vector<Slot> Slots;
  RestructurePlan Counts;
  std::string Header;
  int RecordLength = 1;
};

// Old fields keep their order; a requested field whose name matches an old one takes that slot
// (Replaced), the rest are added (Added) after the last field, or just before the null flags in
// Visual FoxPro. Example: old A N(5) and _NullFlags, adding X N(10,2), gives slots A, X,
// _NullFlags at offsets 1, 6, 16 and a record length of 17.
Plan MakePlan(const Layout &t, const std::vector<FieldDef> &fields, const std::string &name,
              int maxFields) {
  const bool vfp = IsVisualFoxPro(t.Version);
  Plan p;
  std::vector<bool> placed(fields.size(), false);
  int offset = 1;
  const auto findField = [&](const std::string &descriptorName) {
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (core::UpperCase(fields[k].name) == descriptorName) return static_cast<int>(k);
    return -1;
  };
  // Adds every requested field not yet placed; the second call at the end adds nothing when the
  // null flags already triggered the first.
  const auto addNew = [&] {
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (placed[k]) continue;
      const FieldDef &f = fields[k];
      if (f.type == FieldType::Double && !vfp)
        throw XbaseError(name, "a double field needs a Visual FoxPro table");
      Slot s{NewDescriptor(f),    -1,        LengthOf(f),
             static_cast<int>(k), CodeOf(f), f.type == FieldType::Double ? 0 : f.decimals};
      p.Slots.push_back(s);
      ++p.Counts.Added;
      placed[k] = true;
    }
  };
  // dBase fields lie back to back from byte 1, just after the deleted flag.
  int oldRunning = 1;
  for (const std::string &d : t.Descriptors) {
    if (vfp && IsNullFlags(d)) addNew();  // the null flags stay last in the record
    Slot s;
    s.Descriptor = d;
    s.Length = static_cast<uint8_t>(d[16]);
    s.Type = d[11];
    // dBase tables do not keep offsets in their descriptors: fields follow each other.
    s.OldOffset = vfp ? static_cast<int>(GetU32(d.data() + 12)) : oldRunning;
    oldRunning += s.Length;
    // A field that reaches past the old record length cannot be copied: offset 15 with length 8 in
    // a 20-byte record throws.
    if (s.OldOffset + s.Length > t.RecordLength)
      throw XbaseError(name, "the field " + DescriptorName(d) + " lies outside the record");
    const int k = IsNullFlags(d) ? -1 : findField(DescriptorName(d));
    if (k >= 0) {
      const FieldDef &f = fields[static_cast<std::size_t>(k)];
      if (!IsNumericCode(d[11], vfp))
        throw XbaseError(name, "the field " + DescriptorName(d) +
                                   " is not numeric and cannot be replaced by a word count");
      if (f.type == FieldType::Double && !vfp)
        throw XbaseError(name, "a double field needs a Visual FoxPro table");
      // An old field is kept as it stands when it has the same code, at least the width and at
      // least the decimals: N(12,3) keeps serving a request for N(10,2), but N(8,2) does not.
      const bool fits =
          d[11] == CodeOf(f) && s.Length >= LengthOf(f) &&
          static_cast<uint8_t>(d[17]) >= (f.type == FieldType::Double ? 0 : f.decimals);
      if (!fits) {
        // Too narrow for the new values (which replace the old ones): redefined in its place,
        // its name and flags kept.
        std::string nd = NewDescriptor(f);
        // Bytes 0-10 (the old name) and byte 18 (the flags) survive the redefinition.
        std::memcpy(nd.data(), d.data(), 11);
        nd[18] = d[18];
        s.Descriptor = nd;
        s.Length = LengthOf(f);
      }
      // Type and decimals come from the descriptor that is kept, so a kept N(12,3) gets its values
      // written with 3 decimals.
      s.Type = s.Descriptor[11];
      s.Decimals = static_cast<uint8_t>(s.Descriptor[17]);
      s.Value = k;
      placed[static_cast<std::size_t>(k)] = true;
      ++p.Counts.Replaced;
    }
    p.Slots.push_back(s);
  }
  addNew();
  // Offsets are recomputed after all insertions; only Visual FoxPro stores them in the descriptor.
  for (Slot &s : p.Slots) {
    if (vfp) PutU32(s.Descriptor.data() + 12, static_cast<uint32_t>(offset));
    offset += s.Length;
  }
  p.RecordLength = offset;
  int visible = 0;
  for (const Slot &s : p.Slots) visible += vfp && IsNullFlags(s.Descriptor) ? 0 : 1;
  // Throws once the visible fields exceed maxFields.
  if (visible >= maxFields + 1)
    throw XbaseError(
        name, "Too many variables: the table would have " + std::to_string(visible) + " fields");
  // 32 header bytes, 32 per slot, the terminator and the tail: three slots with a 263-byte
  // backlink give 392.
  const std::size_t headerLength = 32 + 32 * p.Slots.size() + 1 + t.Tail.size();
  if (p.RecordLength > 65535 || headerLength > 65535)
    throw XbaseError(name, "Too many variables: the header or the record would pass 65,535 bytes");
  // The old first 32 bytes (version, record count, date, code page) are kept, with only the header
  // and record lengths rewritten.
  p.Header = t.Header.substr(0, 32);
  PutU16(p.Header.data() + 8, static_cast<uint16_t>(headerLength));
  PutU16(p.Header.data() + 10, static_cast<uint16_t>(p.RecordLength));
  for (const Slot &s : p.Slots) p.Header += s.Descriptor;
  p.Header += '\x0D';
  p.Header += t.Tail;
  return p;
}

// The new field bytes of a value.
void PutValue(char *at, const Slot &s, bool blank, double x, const std::string &name) {
  // Eight bytes of the double's bits, little-endian; a blank value stores core::MissingValue.
  if (s.Type == 'B') {
    const double v = blank ? core::MissingValue : x;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return;
  }
  if (s.Type == 'I') {
    // Rounded to the nearest integer and stored in 4 little-endian bytes.
    PutU32(at, static_cast<uint32_t>(static_cast<int32_t>(blank ? 0 : std::llround(x))));
    return;
  }
  if (s.Type == 'Y') {
    // Currency is stored as ten-thousandths: 12.345 becomes 123450 in 8 little-endian bytes.
    const int64_t units = blank ? 0 : std::llround(x * 10000.0);
    for (int i = 0; i < 8; ++i)
      at[i] = static_cast<char>((static_cast<uint64_t>(units) >> (8 * i)) & 0xFF);
    return;
  }
  // Text fields start blank-filled, so a blank value stays all spaces.
  std::memset(at, ' ', static_cast<std::size_t>(s.Length));
  if (blank) return;
  char text[64];
  // Right-aligned to the field width: 3.5 in N(8,2) gives "    3.50"; a value whose text is wider
  // than the field, such as 123456789 in N(8,2), throws instead of being cut.
  const int n = std::snprintf(text, sizeof text, "%*.*f", s.Length, s.Decimals, x);
  if (n < 0 || n > s.Length)
    throw XbaseError(name, "the value " + std::string(text) + " does not fit its field");
  std::memcpy(at, text, static_cast<std::size_t>(n));
}

// Builds the new record `out` from the old one.
void BuildRecord(const Plan &p, const char *old, uint32_t recno, const RestructureHooks &hooks,
                 std::vector<double> &values, char *out, const std::string &name) {
  // Values are zeroed before each call; when there is no Values hook or it returns false, every
  // value slot of that record is written blank.
  std::fill(values.begin(), values.end(), 0.0);
  const bool filled = hooks.Values && hooks.Values(recno, values);
  // The deleted flag is copied, so deleted records stay deleted.
  out[0] = old[0];
  int at = 1;
  for (const Slot &s : p.Slots) {
    if (s.Value < 0)
      std::memcpy(out + at, old + s.OldOffset, static_cast<std::size_t>(s.Length));
    else
      PutValue(out + at, s, !filled, values[static_cast<std::size_t>(s.Value)], name);
    at += s.Length;
  }
}

// Gives each call in this process its own temporary name suffix.
std::atomic<unsigned> TempCounter{0};

}  // namespace

// A dry run: opens read-only and throws the same layout and plan errors AddFieldsToTable would,
// writing nothing.
RestructurePlan CheckAddFields(const std::string &path, const std::vector<FieldDef> &fields,
                               int maxFields) {
  const std::string name = BaseName(path);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw XbaseError(name, SystemError("cannot be opened"));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw XbaseError(name, SystemError("cannot be read"));
  const Layout t = ReadLayout(fd.get(), name, static_cast<uint64_t>(st.st_size));
  return MakePlan(t, fields, name, maxFields).Counts;
}

RestructurePlan AddFieldsToTable(const std::string &path, const std::string &memoPath,
                                 const std::vector<FieldDef> &fields, int maxFields,
                                 const RestructureHooks &hooks) {
  // The rename at the end replaces the path core::FollowLinks returns, and the temporary file goes
  // in that file's folder.
  const std::string target = core::FollowLinks(path);
  const std::string name = BaseName(target);
  Fd in(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw XbaseError(name, SystemError("cannot be opened"));
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) throw XbaseError(name, SystemError("cannot be read"));
  const Layout t = ReadLayout(in.get(), name, static_cast<uint64_t>(st.st_size));
  const Plan p = MakePlan(t, fields, name, maxFields);

  const fs::path folderPath = fs::path(target).parent_path();
  // The folder ends with "/" or is empty for the current directory, as RewriteTempName and the
  // directory fsync expect.
  const std::string folder = folderPath.empty() ? std::string() : folderPath.string() + "/";
  core::RemoveStaleRewrites(folder.empty() ? "./" : folder);
  const std::string temp = core::RewriteTempName(folder, "", fs::path(target).filename().string(),
                                                 "add" + std::to_string(++TempCounter));
  // The temporary file goes whatever way this ends before the rename.
  struct TempGuard {
    std::string Path;
    ~TempGuard() {
      if (!Path.empty()) ::unlink(Path.c_str());
    }
  } guard;

  if (hooks.Phase) hooks.Phase("Creating new variables");
  {
    // O_EXCL refuses an existing file of that name instead of writing into it; the mode stays 0600
    // until fchmod.
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0)
      throw XbaseError(name, SystemError("the new table could not be created beside it"));
    guard.Path = temp;
    WriteAll(out.get(), p.Header.data(), p.Header.size(), name);
    // Records in chunks: one read and one write per chunk.
    const std::size_t oldLength = t.RecordLength,
                      newLength = static_cast<std::size_t>(p.RecordLength);
    // About 1 MiB of old records per read, at least one: a 200-byte record gives 5242 records per
    // chunk.
    const uint32_t chunk = static_cast<uint32_t>(std::max<std::size_t>(1, (1u << 20) / oldLength));
    std::string oldBytes, newBytes;
    std::vector<double> values(fields.size());
    for (uint32_t first = 1; first <= t.Records; first += chunk) {
      const uint32_t n = std::min(chunk, t.Records - first + 1);
      oldBytes.resize(n * oldLength);
      newBytes.resize(n * newLength);
      ReadExactly(in.get(), t.HeaderLength + uint64_t(first - 1) * oldLength, oldBytes.data(),
                  oldBytes.size(), name);
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t recno = first + i;
        BuildRecord(p, oldBytes.data() + i * oldLength, recno, hooks, values,
                    newBytes.data() + i * newLength, name);
        // Progress is reported every tenth record as a percentage (record 50 of 200 gives 25); a
        // false return throws RestructureStopped, the guard removes the file and the table is
        // untouched.
        if (recno % 10 == 0 && hooks.Progress &&
            !hooks.Progress(static_cast<int>(100.0 * recno / std::max(1u, t.Records))))
          throw RestructureStopped();
      }
      WriteAll(out.get(), newBytes.data(), newBytes.size(), name);
    }
    // The end-of-file byte 0x1A, which the size check counts as the final +1.
    WriteAll(out.get(), "\x1A", 1, name);
    // The original's permission bits, so that the replaced table is reachable as before.
    if (::fchmod(out.get(), st.st_mode & 07777) != 0)
      throw XbaseError(name, SystemError("the new table's permissions could not be set"));
    // The data reaches the disk before the rename can make it the table.
    if (::fsync(out.get()) != 0)
      throw XbaseError(name, SystemError("the new table could not be flushed to disk"));
    // Released so that the destructor does not close it a second time and a failing close is
    // reported.
    if (::close(out.release()) != 0)
      throw XbaseError(name, SystemError("the new table could not be written"));
  }

  if (hooks.BeforeCheck) hooks.BeforeCheck(temp);
  if (hooks.Phase) hooks.Phase("Checking the new table");
  {
    Fd back(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
    if (back.get() < 0) throw XbaseError(name, SystemError("the new table cannot be read back"));
    struct stat bst {};
    if (::fstat(back.get(), &bst) != 0) throw XbaseError(name, SystemError("cannot be read"));
    const uint64_t expected =
        p.Header.size() + uint64_t(t.Records) * static_cast<uint64_t>(p.RecordLength) + 1;
    if (static_cast<uint64_t>(bst.st_size) != expected)
      throw XbaseError(name, "the new table does not have the size it should (check failed)");
    std::string header(p.Header.size(), '\0');
    ReadExactly(back.get(), 0, header.data(), header.size(), name);
    if (header != p.Header) throw XbaseError(name, "the new table's header is not the one written");
    // The engine must accept the new header (field list, lengths, memo kind).
    {
      // The first 512 bytes of the memo file, or none when it cannot be opened, let OpenFromMemory
      // parse the new header as the engine would.
      std::string memoHeader;
      if (!memoPath.empty()) {
        Fd memo(::open(memoPath.c_str(), O_RDONLY | O_CLOEXEC));
        if (memo.get() >= 0) {
          memoHeader.resize(512);
          const ssize_t got = ::pread(memo.get(), memoHeader.data(), memoHeader.size(), 0);
          memoHeader.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        }
      }
      auto parsed = Table::OpenFromMemory(name, header, memoHeader);
      for (const FieldDef &f : fields)
        if (parsed->FieldIndex(f.name) < 0)
          throw XbaseError(name, "the new table lacks the field " + f.name + " (check failed)");
    }
    // Each record is rebuilt from the original and compared byte for byte with what was read back;
    // the Values hook is called again here, so it must return the same values as in the writing
    // pass or the check fails.
    const std::size_t oldLength = t.RecordLength,
                      newLength = static_cast<std::size_t>(p.RecordLength);
    const uint32_t chunk = static_cast<uint32_t>(std::max<std::size_t>(1, (1u << 20) / oldLength));
    std::string oldBytes, newBytes, meant(newLength, '\0');
    std::vector<double> values(fields.size());
    for (uint32_t first = 1; first <= t.Records; first += chunk) {
      const uint32_t n = std::min(chunk, t.Records - first + 1);
      oldBytes.resize(n * oldLength);
      newBytes.resize(n * newLength);
      ReadExactly(in.get(), t.HeaderLength + uint64_t(first - 1) * oldLength, oldBytes.data(),
                  oldBytes.size(), name);
      ReadExactly(back.get(), p.Header.size() + uint64_t(first - 1) * newLength, newBytes.data(),
                  newBytes.size(), name);
      for (uint32_t i = 0; i < n; ++i) {
        BuildRecord(p, oldBytes.data() + i * oldLength, first + i, hooks, values, meant.data(),
                    name);
        if (std::memcmp(meant.data(), newBytes.data() + i * newLength, newLength) != 0)
          throw XbaseError(name, "record " + std::to_string(first + i) +
                                     " of the new table differs from what was meant (check "
                                     "failed)");
      }
    }
  }

  // The one step that changes the table.
  if (::rename(temp.c_str(), target.c_str()) != 0)
    throw XbaseError(name, SystemError("the new table could not take the table's place"));
  // Cleared so that the guard does not unlink the table that now has the temporary file's
  // contents.
  guard.Path.clear();
  // The folder is flushed so that the rename itself reaches the disk; if the folder cannot be
  // opened this step is skipped.
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return p.Counts;
}

}  // namespace kelvanor::xbase
