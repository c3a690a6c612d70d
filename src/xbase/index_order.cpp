#include "xbase/index_order.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <set>

#include "xbase/byte_order.h"
#include "xbase/storage.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"

namespace kelvanor::xbase {

namespace {

constexpr std::size_t kNode = 512;

std::string Stem(const std::string &path) {
  std::string name = BaseName(path);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Normalized(std::string_view expr) {
  std::string s;
  for (char c : expr)
    if (c != ' ') s += char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// A C string inside bytes[from, from + limit), cut at the first NUL.
std::string CString(std::string_view bytes, std::size_t from, std::size_t limit) {
  if (from >= bytes.size()) return {};
  limit = std::min(limit, bytes.size() - from);
  std::string_view s = bytes.substr(from, limit);
  auto nul = s.find('\0');
  return Trimmed(std::string(s.substr(0, nul)));
}

bool Printable(const std::string &s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// FoxPro keeps numeric keys as 8-byte doubles rearranged so that their bytes sort like the
// numbers: big-endian, with the sign bit set for positive numbers and every bit inverted for
// negative ones.
std::string EncodeNumber(double x) {
  if (x == 0) x = 0;  // -0 sorts with 0
  uint64_t bits;
  std::memcpy(&bits, &x, 8);
  bits = (bits >> 63) ? ~bits : (bits | (uint64_t(1) << 63));
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[std::size_t(i)] = char(uint8_t(bits >> (56 - 8 * i)));
  return out;
}

IndexHeader CompactHeader(const std::string &name, std::string_view bytes, std::size_t at,
                          std::string tag) {
  if (at + 1024 > bytes.size()) throw XbaseError(name, "an index header is cut short");
  const auto *h = reinterpret_cast<const unsigned char *>(bytes.data() + at);
  IndexHeader ih;
  ih.tag = std::move(tag);
  ih.compact = true;
  ih.unique = (h[14] & 0x01) != 0;
  ih.descending = Le16(h + 502) != 0;
  std::size_t forLen = Le16(h + 506);
  std::size_t keyLen = Le16(h + 510);
  ih.key = CString(bytes, at + 512, keyLen ? std::min<std::size_t>(keyLen, 512) : 512);
  if ((h[14] & 0x08) != 0 || forLen > 0) {
    std::size_t start = keyLen ? keyLen : ih.key.size() + 1;
    if (start < 512) ih.condition = CString(bytes, at + 512 + start, 512 - start);
  }
  if (ih.key.empty() || !Printable(ih.key) || !Printable(ih.condition))
    throw XbaseError(name, "an index header holds no readable key expression");
  return ih;
}

struct KeyEntry {
  std::string key;
  uint32_t number;  // record number, or for a tag directory the offset of the tag's header
};

// Walks an index tree of 512-byte nodes: down the leftmost branch from the root, then from leaf
// to leaf along the right neighbours. Compact trees (IDX "compact" and CDX) pack their leaf
// entries in bits and prefix-compress their keys; standard IDX leaves hold whole keys. Every
// offset, count and length is checked, and a node met twice is reported as a loop, so a damaged
// file gives an error and never a crash or an endless walk. what names the tree in messages.
std::vector<KeyEntry> WalkTree(const std::string &name, std::string_view bytes, uint32_t root,
                               std::size_t keyLen, bool compact, const std::string &what) {
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
  const std::size_t size = bytes.size();
  if (keyLen < 1 || keyLen > MaxKeyLength)
    throw XbaseError(name, what + " is damaged (key length)");
  auto node = [&](uint32_t off) {
    if (off % kNode != 0 || uint64_t(off) + kNode > size)
      throw XbaseError(name, "a node of " + what + " lies outside the file");
    return b + off;
  };
  std::set<uint32_t> seen;
  uint32_t off = root;
  while (true) {
    if (!seen.insert(off).second) throw XbaseError(name, what + " loops");
    const unsigned char *n = node(off);
    if (Le16(n) & 2) break;
    if (Le16(n + 2) == 0) throw XbaseError(name, what + " has an empty node");
    std::size_t childAt = 12 + keyLen + (compact ? 4 : 0);
    if (childAt + 4 > kNode) throw XbaseError(name, what + " is damaged");
    off = Be32(n + childAt);
  }
  std::vector<KeyEntry> entries;
  while (true) {
    const unsigned char *n = node(off);
    const unsigned count = Le16(n + 2);
    if (!compact) {
      if (12 + std::size_t(count) * (keyLen + 4) > kNode)
        throw XbaseError(name, "a leaf of " + what + " is damaged");
      for (unsigned i = 0; i < count; ++i) {
        const unsigned char *e = n + 12 + i * (keyLen + 4);
        entries.push_back(
            {std::string(reinterpret_cast<const char *>(e), keyLen), Be32(e + keyLen)});
      }
    } else {
      const uint32_t recMask = Le32(n + 14);
      const unsigned dupMask = n[18], trailMask = n[19];
      const unsigned recBits = n[20], dupBits = n[21];
      const unsigned entryBytes = n[23];
      if ((count > 0 && entryBytes < 1) || entryBytes > 8 || recBits + dupBits >= 64 ||
          24 + std::size_t(count) * entryBytes > kNode)
        throw XbaseError(name, "a leaf of " + what + " is damaged");
      std::string previous(keyLen, ' ');
      std::size_t dataEnd = kNode;
      for (unsigned i = 0; i < count; ++i) {
        uint64_t v = 0;
        for (unsigned k = 0; k < entryBytes; ++k)
          v |= uint64_t(n[24 + i * entryBytes + k]) << (8 * k);
        uint32_t rec = uint32_t(v & recMask);
        unsigned dup = unsigned((v >> recBits) & dupMask);
        unsigned trail = unsigned((v >> (recBits + dupBits)) & trailMask);
        if (dup + trail > keyLen) throw XbaseError(name, "a leaf of " + what + " is damaged");
        std::size_t fresh = keyLen - dup - trail;
        if (dataEnd < fresh || dataEnd - fresh < 24 + std::size_t(count) * entryBytes)
          throw XbaseError(name, "a leaf of " + what + " is damaged");
        dataEnd -= fresh;
        std::string key = previous.substr(0, dup) +
                          std::string(reinterpret_cast<const char *>(n + dataEnd), fresh) +
                          std::string(trail, ' ');
        previous = key;
        entries.push_back({std::move(key), rec});
      }
    }
    if (entries.size() > size) throw XbaseError(name, what + " is damaged");
    uint32_t right = Le32(n + 8);
    if (right == 0xFFFFFFFFu || right == 0) break;
    if (!seen.insert(right).second) throw XbaseError(name, what + " loops");
    off = right;
  }
  return entries;
}

// The tag directory of a CDX file is itself a compact index whose keys are the tag names and
// whose record numbers are the offsets of the tags' headers.
std::vector<std::pair<IndexHeader, uint32_t>> ReadCdx(const std::string &name,
                                                      std::string_view bytes) {
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
  if (bytes.size() < 1024) throw XbaseError(name, "the compound index header is cut short");
  std::vector<std::pair<IndexHeader, uint32_t>> tags;
  for (const KeyEntry &e :
       WalkTree(name, bytes, Le32(b), Le16(b + 12), true, "the tag directory")) {
    tags.emplace_back(CompactHeader(name, bytes, e.number, Trimmed(e.key)), e.number);
    if (tags.size() > 10000) throw XbaseError(name, "the tag directory is damaged");
  }
  return tags;
}

// Writes the index file beside its target and renames it over it, so a failure never leaves half
// an index; `name` names the index in the error.
void WriteIndexFile(const std::string &path, const std::string &file, const std::string &name) {
  const std::string tmp = path + ".tmp";
  {
    auto out = Storage::CreateFile(tmp);
    out->WriteAt(0, file.data(), file.size());
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw XbaseError(name, "cannot be replaced");
  }
}

}  // namespace

bool KeyLess(std::string_view x, std::string_view y) {
  const std::size_t common = std::min(x.size(), y.size());
  if (const int c = common ? std::memcmp(x.data(), y.data(), common) : 0; c != 0) return c < 0;
  for (std::size_t k = common; k < x.size(); ++k)
    if (x[k] != ' ') return static_cast<unsigned char>(x[k]) < ' ';
  for (std::size_t k = common; k < y.size(); ++k)
    if (y[k] != ' ') return ' ' < static_cast<unsigned char>(y[k]);
  return false;
}

std::vector<IndexHeader> ReadIndexHeaders(const std::string &path) {
  std::string actual = FindFileNoCase(path);
  if (actual.empty()) throw XbaseError(BaseName(path), "the file does not exist");
  std::string bytes = ReadWholeFile(actual);
  return ReadIndexHeaders(BaseName(actual), bytes);
}

std::vector<IndexHeader> ReadIndexHeaders(const std::string &name, std::string_view bytes) {
  if (bytes.size() < kNode) throw XbaseError(name, "too short to be an index file");
  const auto *h = reinterpret_cast<const unsigned char *>(bytes.data());
  const uint8_t options = h[14];
  const uint32_t root = Le32(h);
  const unsigned keyLength = Le16(h + 12);
  if (keyLength < 1 || keyLength > MaxKeyLength || root >= bytes.size())
    throw XbaseError(name, "not an index file (damaged header)");
  if (options & 0x40) {
    std::vector<IndexHeader> headers;
    for (auto &tag : ReadCdx(name, bytes)) headers.push_back(std::move(tag.first));
    return headers;
  }
  if (options & 0x20) return {CompactHeader(name, bytes, 0, Stem(name))};
  IndexHeader ih;
  ih.tag = Stem(name);
  ih.unique = (options & 0x01) != 0;
  ih.key = CString(bytes, 16, 220);
  ih.condition = CString(bytes, 236, 220);
  if (ih.key.empty() || !Printable(ih.key) || !Printable(ih.condition))
    throw XbaseError(name, "not an index file (no readable key expression)");
  return {ih};
}

std::vector<uint32_t> ReadIndexRecords(const std::string &path, std::string_view tag) {
  std::string actual = FindFileNoCase(path);
  if (actual.empty()) throw XbaseError(BaseName(path), "the file does not exist");
  std::string bytes = ReadWholeFile(actual);
  return ReadIndexRecords(BaseName(actual), bytes, tag);
}

std::vector<uint32_t> ReadIndexRecords(const std::string &name, std::string_view bytes,
                                       std::string_view tag) {
  std::vector<IndexHeader> headers = ReadIndexHeaders(name, bytes);  // checks the header
  const auto *h = reinterpret_cast<const unsigned char *>(bytes.data());
  const uint8_t options = h[14];
  std::vector<KeyEntry> entries;
  if (options & 0x40) {
    uint32_t at = 0;
    bool found = false;
    for (auto &t : ReadCdx(name, bytes)) {
      if (tag.empty() || Normalized(t.first.tag) == Normalized(tag)) {
        at = t.second;
        found = true;
        break;
      }
    }
    if (!found) throw XbaseError(name, "there is no tag " + std::string(tag));
    const auto *th = h + at;
    entries = WalkTree(name, bytes, Le32(th), Le16(th + 12), true, "the tag");
  } else {
    entries = WalkTree(name, bytes, Le32(h), Le16(h + 12), (options & 0x20) != 0, "the index");
  }
  std::vector<uint32_t> records;
  records.reserve(entries.size());
  for (const KeyEntry &e : entries) records.push_back(e.number);
  return records;
}

IndexOrder IndexOrder::Build(Table &table, std::string tag, std::string_view key,
                             std::string_view condition, const EvalContext &context) {
  IndexOrder order;
  order.tag_ = std::move(tag);
  order.key_ = std::string(key);
  order.condition_ = std::string(condition);
  order.recnoKey_ = Normalized(key) == "RECNO()";
  std::optional<Expression> keyExpr;
  if (!order.recnoKey_) keyExpr.emplace(Expression::Parse(key, &table));
  std::optional<Expression> cond;
  if (!Trimmed(std::string(condition)).empty()) {
    cond.emplace(Expression::Parse(condition, &table));
    if (cond->Type() != ValueType::Logical)
      throw ExpressionError(
          0, "the condition is not logical but " + std::string(ValueTypeName(cond->Type())));
  }
  EvalContext ctx = context;
  if (ctx.orderName.empty()) ctx.orderName = order.tag_;
  const uint32_t count = table.RecordCount();
  const bool hide = table.HideDeleted();
  // The keys in record order, without trailing blanks (see keyText_).
  std::string keys;
  std::vector<std::size_t> ends;
  std::size_t length = 1;
  const auto addKey = [&](std::string_view k) {
    length = std::max(length, k.size());
    while (!k.empty() && k.back() == ' ') k.remove_suffix(1);
    keys.append(k);
    ends.push_back(keys.size());
  };
  for (uint32_t r = 1; r <= count; ++r) {
    table.GoTo(r);
    if (hide && table.IsDeleted()) continue;
    if (cond && !cond->IsTrue(table, ctx)) continue;
    order.records_.push_back(r);
    if (keyExpr) {
      Value v = keyExpr->Evaluate(table, ctx);
      switch (v.type) {
        case ValueType::Character:
          order.characterKey_ = true;
          addKey(std::string_view(v.text).substr(0, MaxKeyLength));
          break;
        case ValueType::Numeric:
          addKey(EncodeNumber(v.number));
          break;
        case ValueType::Date:
          addKey(EncodeNumber(double(v.julian)));
          break;
        case ValueType::Logical:
          addKey(v.logical ? "T" : "F");
          break;
      }
    }
  }
  if (keyExpr) {
    order.keyLength_ = length;
    const auto key = [&](std::size_t i) {
      const std::size_t begin = i == 0 ? 0 : ends[i - 1];
      return std::string_view(keys).substr(begin, ends[i] - begin);
    };
    const auto less = [&](std::size_t a, std::size_t b) { return KeyLess(key(a), key(b)); };
    std::vector<std::size_t> idx(ends.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), less);
    std::vector<uint32_t> records(idx.size());
    for (std::size_t i = 0; i < idx.size(); ++i) records[i] = order.records_[idx[i]];
    order.SetKeysInOrder(keys, ends, idx);
    order.records_ = std::move(records);
  }
  return order;
}

IndexOrder IndexOrder::Custom(std::string tag, std::string_view condition) {
  IndexOrder order;
  order.tag_ = std::move(tag);
  order.condition_ = std::string(condition);
  return order;
}

IndexOrder IndexOrder::FromIndexFile(Table &table, const std::string &path, std::string_view tag) {
  std::vector<IndexHeader> headers = ReadIndexHeaders(path);
  const IndexHeader *chosen = nullptr;
  for (const IndexHeader &h : headers) {
    if (tag.empty() || Normalized(h.tag) == Normalized(tag)) {
      chosen = &h;
      break;
    }
  }
  if (!chosen)
    throw XbaseError(BaseName(path), tag.empty() ? std::string("the index has no tag")
                                                 : "there is no tag " + std::string(tag));
  IndexOrder order;
  try {
    order = Build(table, chosen->tag, chosen->key, chosen->condition);
  } catch (const ExpressionError &error) {
    // The expression came from the index file, so the message names it.
    throw XbaseError(BaseName(path), "the index (key \"" + chosen->key + "\", condition \"" +
                                         chosen->condition + "\") cannot be used: " + error.what());
  }
  if (chosen->descending) {
    std::reverse(order.records_.begin(), order.records_.end());
    if (!order.recnoKey_) {
      std::vector<std::size_t> reversed(order.keyEnds_.size());
      for (std::size_t i = 0; i < reversed.size(); ++i) reversed[i] = reversed.size() - 1 - i;
      const std::string text = order.keyText_;
      const std::vector<std::size_t> ends = order.keyEnds_;
      order.SetKeysInOrder(text, ends, reversed);
    }
  }
  return order;
}

IndexOrder IndexOrder::FromKeyRuns(std::string tag, std::string key, std::size_t keyLength,
                                   std::vector<uint32_t> records, const std::vector<KeyRun> &runs) {
  IndexOrder order;
  order.tag_ = std::move(tag);
  order.key_ = std::move(key);
  order.recnoKey_ = false;
  order.characterKey_ = !records.empty();
  order.keyLength_ = std::max<std::size_t>(keyLength, 1);
  std::size_t previous = 0;
  for (const KeyRun &run : runs) {
    if (run.End < previous || run.End > records.size())
      throw XbaseError("", "the key runs of order " + order.tag_ + " do not fit its records");
    previous = run.End;
    order.keyText_.append(run.Key);
    order.keyEnds_.push_back(order.keyText_.size());
    order.runEnds_.push_back(run.End);
  }
  if (previous != records.size())
    throw XbaseError("", "the key runs of order " + order.tag_ + " do not cover its records");
  order.records_ = std::move(records);
  return order;
}

std::string IndexOrder::KeyAt(std::size_t i) const {
  if (!runEnds_.empty())
    i = std::size_t(std::upper_bound(runEnds_.begin(), runEnds_.end(), i) - runEnds_.begin());
  const std::size_t begin = i == 0 ? 0 : keyEnds_[i - 1];
  std::string key = keyText_.substr(begin, keyEnds_[i] - begin);
  key.resize(keyLength_, ' ');
  return key;
}

void IndexOrder::SetKeysInOrder(const std::string &text, const std::vector<std::size_t> &ends,
                                const std::vector<std::size_t> &order) {
  keyText_.clear();
  keyText_.reserve(text.size());
  keyEnds_.clear();
  keyEnds_.reserve(order.size());
  for (const std::size_t i : order) {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    keyText_.append(text, begin, ends[i] - begin);
    keyEnds_.push_back(keyText_.size());
  }
}

void IndexOrder::AddKey(uint32_t recno) {
  if (!recnoKey_) throw XbaseError("", "keys can be added only to an order on RECNO()");
  auto it = std::lower_bound(records_.begin(), records_.end(), recno);
  if (it == records_.end() || *it != recno) records_.insert(it, recno);
}

std::size_t IndexOrder::PositionOf(uint32_t recno) const {
  if (recnoKey_) {
    auto it = std::lower_bound(records_.begin(), records_.end(), recno);
    return it != records_.end() && *it == recno ? std::size_t(it - records_.begin()) + 1 : 0;
  }
  auto it = std::find(records_.begin(), records_.end(), recno);
  return it == records_.end() ? 0 : std::size_t(it - records_.begin()) + 1;
}

// The standard (non-compact) FoxPro IDX layout:
//   header, 512 bytes: root node offset (LE32), free list (-1), file size (LE32), key length
//   (LE16), options (8 = has a FOR clause), signature, key expression at 16 and FOR expression at
//   236, each NUL-terminated in 220 bytes;
//   nodes, 512 bytes each: attributes (LE16: 0 interior, 1 root, 2 leaf, summed), key count
//   (LE16), left and right neighbours on the same level (LE32, -1 for none), then entries of the
//   key followed by a big-endian 4-byte number: the record number in a leaf, the offset of the
//   child node in an interior node, whose key is the last key of that child.
// The tree is built bottom-up from the sorted keys, leaves filled completely.
void IndexOrder::WriteIdx(const std::string &path) const {
  const std::string name = BaseName(path);
  if (key_.size() > 219 || condition_.size() > 219)
    throw XbaseError(name, "the key or condition is longer than 219 characters");
  const std::size_t keyLength = recnoKey_ ? 8 : keyLength_;
  const std::size_t entry = keyLength + 4;
  const std::size_t perNode = (kNode - 12) / entry;
  auto keyAt = [&](std::size_t i) {
    return recnoKey_ ? EncodeNumber(double(records_[i])) : KeyAt(i);
  };
  struct Level {
    std::vector<std::string> lastKeys;
    std::vector<uint32_t> offsets;
  };
  std::string file(kNode, '\0');
  auto newNode = [&]() {
    uint32_t off = uint32_t(file.size());
    file.append(kNode, '\0');
    return off;
  };
  auto writeNode = [&](uint32_t off, uint16_t attr, const std::vector<std::string> &keys,
                       const std::vector<uint32_t> &numbers, uint32_t left, uint32_t right) {
    auto *n = reinterpret_cast<unsigned char *>(file.data() + off);
    PutLe16(n, attr);
    PutLe16(n + 2, uint32_t(keys.size()));
    PutLe32(n + 4, left);
    PutLe32(n + 8, right);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      unsigned char *e = n + 12 + i * entry;
      std::memcpy(e, keys[i].data(), keyLength);
      PutBe32(e + keyLength, numbers[i]);
    }
  };
  // Leaves.
  Level level;
  {
    std::size_t total = records_.size();
    std::size_t leaves = std::max<std::size_t>(1, (total + perNode - 1) / perNode);
    std::vector<uint32_t> offs;
    for (std::size_t i = 0; i < leaves; ++i) offs.push_back(newNode());
    for (std::size_t i = 0; i < leaves; ++i) {
      std::vector<std::string> keys;
      std::vector<uint32_t> nums;
      for (std::size_t k = i * perNode; k < std::min(total, (i + 1) * perNode); ++k) {
        keys.push_back(keyAt(k));
        nums.push_back(records_[k]);
      }
      uint16_t attr = leaves == 1 ? 3 : 2;
      writeNode(offs[i], attr, keys, nums, i == 0 ? 0xFFFFFFFFu : offs[i - 1],
                i + 1 == leaves ? 0xFFFFFFFFu : offs[i + 1]);
      level.lastKeys.push_back(keys.empty() ? std::string(keyLength, ' ') : keys.back());
      level.offsets.push_back(offs[i]);
    }
  }
  // Interior levels up to a single root.
  while (level.offsets.size() > 1) {
    Level up;
    std::size_t count = level.offsets.size();
    std::size_t nodes = (count + perNode - 1) / perNode;
    std::vector<uint32_t> offs;
    for (std::size_t i = 0; i < nodes; ++i) offs.push_back(newNode());
    for (std::size_t i = 0; i < nodes; ++i) {
      std::vector<std::string> keys;
      std::vector<uint32_t> nums;
      for (std::size_t k = i * perNode; k < std::min(count, (i + 1) * perNode); ++k) {
        keys.push_back(level.lastKeys[k]);
        nums.push_back(level.offsets[k]);
      }
      uint16_t attr = nodes == 1 ? 1 : 0;
      writeNode(offs[i], attr, keys, nums, i == 0 ? 0xFFFFFFFFu : offs[i - 1],
                i + 1 == nodes ? 0xFFFFFFFFu : offs[i + 1]);
      up.lastKeys.push_back(keys.back());
      up.offsets.push_back(offs[i]);
    }
    level = std::move(up);
  }
  auto *h = reinterpret_cast<unsigned char *>(file.data());
  PutLe32(h, level.offsets[0]);
  PutLe32(h + 4, 0xFFFFFFFFu);
  PutLe32(h + 8, uint32_t(file.size()));
  PutLe16(h + 12, uint32_t(keyLength));
  h[14] = condition_.empty() ? 0 : 0x08;
  h[15] = 0;
  std::memcpy(h + 16, key_.data(), key_.size());
  std::memcpy(h + 236, condition_.data(), condition_.size());
  WriteIndexFile(path, file, name);
}

}  // namespace kelvanor::xbase

namespace kelvanor::xbase {

namespace {

int BitsFor(uint64_t value) {
  int bits = 1;
  while (bits < 32 && (uint64_t(1) << bits) <= value) ++bits;
  return bits;
}

// Appends to file one compact tree (leaves, then interior levels) over the sorted entries and
// returns the offset of its root. Leaf entries pack the record number, the count of bytes shared
// with the previous key of the node and the count of trailing blanks (character keys only) into
// a fixed number of bytes at the front of the node; the remaining key bytes are stacked from the
// end of the node backwards. Interior entries hold the last key of the child, its record number
// and the child's offset, both big-endian.
uint32_t AppendCompactTree(std::string &file, const std::vector<std::string> &keys,
                           const std::vector<uint32_t> &numbers, std::size_t keyLen,
                           bool characterKeys) {
  auto newNode = [&]() {
    uint32_t off = uint32_t(file.size());
    file.append(kNode, '\0');
    return off;
  };
  uint32_t maxNumber = 1;
  for (uint32_t n : numbers) maxNumber = std::max(maxNumber, n);
  const int dupBits = BitsFor(keyLen), trailBits = dupBits;
  const int entryBytes = (BitsFor(maxNumber) + dupBits + trailBits + 7) / 8;
  const int recBits = entryBytes * 8 - dupBits - trailBits;
  const std::size_t space = kNode - 24;

  struct Node {
    uint32_t offset;
    std::size_t first, count;
  };
  std::vector<Node> leaves;
  auto trailOf = [&](const std::string &k) {
    std::size_t t = 0;
    if (characterKeys)
      while (t < k.size() && k[k.size() - 1 - t] == ' ') ++t;
    return t;
  };
  {
    std::size_t i = 0;
    do {
      Node leaf{newNode(), i, 0};
      std::size_t used = 0;
      std::string previous;
      while (i < keys.size()) {
        const std::string &k = keys[i];
        std::size_t trail = trailOf(k);
        std::size_t dup = 0;
        while (dup < previous.size() && dup < k.size() - trail && previous[dup] == k[dup]) ++dup;
        std::size_t need = std::size_t(entryBytes) + (keyLen - dup - trail);
        if (used + need > space) break;
        used += need;
        previous = k.substr(0, k.size() - trail);
        ++leaf.count;
        ++i;
      }
      leaves.push_back(leaf);
    } while (i < keys.size());
  }
  for (std::size_t li = 0; li < leaves.size(); ++li) {
    const Node &leaf = leaves[li];
    auto *n = reinterpret_cast<unsigned char *>(file.data() + leaf.offset);
    PutLe16(n, leaves.size() == 1 ? 3 : 2);
    PutLe16(n + 2, uint32_t(leaf.count));
    PutLe32(n + 4, li == 0 ? 0xFFFFFFFFu : leaves[li - 1].offset);
    PutLe32(n + 8, li + 1 == leaves.size() ? 0xFFFFFFFFu : leaves[li + 1].offset);
    PutLe32(n + 14, uint32_t((uint64_t(1) << recBits) - 1));
    n[18] = uint8_t((1u << dupBits) - 1);
    n[19] = uint8_t((1u << trailBits) - 1);
    n[20] = uint8_t(recBits);
    n[21] = uint8_t(dupBits);
    n[22] = uint8_t(trailBits);
    n[23] = uint8_t(entryBytes);
    std::size_t dataEnd = kNode;
    std::string previous;
    for (std::size_t j = 0; j < leaf.count; ++j) {
      const std::string &k = keys[leaf.first + j];
      std::size_t trail = trailOf(k);
      std::size_t dup = 0;
      while (dup < previous.size() && dup < k.size() - trail && previous[dup] == k[dup]) ++dup;
      std::size_t fresh = keyLen - dup - trail;
      dataEnd -= fresh;
      std::memcpy(n + dataEnd, k.data() + dup, fresh);
      uint64_t v = uint64_t(numbers[leaf.first + j]) | (uint64_t(dup) << recBits) |
                   (uint64_t(trail) << (recBits + dupBits));
      for (int b = 0; b < entryBytes; ++b)
        n[24 + j * std::size_t(entryBytes) + std::size_t(b)] = uint8_t(v >> (8 * b));
      previous = k.substr(0, k.size() - trail);
    }
    PutLe16(n + 12, uint32_t(dataEnd - 24 - leaf.count * std::size_t(entryBytes)));
  }
  // Interior levels.
  struct Child {
    std::string lastKey;
    uint32_t lastNumber, offset;
  };
  std::vector<Child> level;
  for (const Node &leaf : leaves) {
    std::size_t last = leaf.count ? leaf.first + leaf.count - 1 : 0;
    level.push_back({leaf.count ? keys[last] : std::string(keyLen, ' '),
                     leaf.count ? numbers[last] : 0, leaf.offset});
  }
  const std::size_t perNode = (kNode - 12) / (keyLen + 8);
  while (level.size() > 1) {
    std::vector<Child> up;
    std::size_t nodes = (level.size() + perNode - 1) / perNode;
    std::vector<uint32_t> offs;
    for (std::size_t i = 0; i < nodes; ++i) offs.push_back(newNode());
    for (std::size_t i = 0; i < nodes; ++i) {
      auto *n = reinterpret_cast<unsigned char *>(file.data() + offs[i]);
      std::size_t first = i * perNode, last = std::min(level.size(), first + perNode);
      PutLe16(n, nodes == 1 ? 1 : 0);
      PutLe16(n + 2, uint32_t(last - first));
      PutLe32(n + 4, i == 0 ? 0xFFFFFFFFu : offs[i - 1]);
      PutLe32(n + 8, i + 1 == nodes ? 0xFFFFFFFFu : offs[i + 1]);
      for (std::size_t k = first; k < last; ++k) {
        unsigned char *e = n + 12 + (k - first) * (keyLen + 8);
        std::memcpy(e, level[k].lastKey.data(), keyLen);
        PutBe32(e + keyLen, level[k].lastNumber);
        PutBe32(e + keyLen + 4, level[k].offset);
      }
      up.push_back({level[last - 1].lastKey, level[last - 1].lastNumber, offs[i]});
    }
    level = std::move(up);
  }
  return level[0].offset;
}

// A compact index header: root, no free list, key length, options, the direction and the
// expression pool (key, then FOR expression, each NUL-terminated).
void PutCompactHeader(std::string &file, uint32_t at, uint32_t root, std::size_t keyLen,
                      uint8_t options, const std::string &key, const std::string &condition) {
  auto *h = reinterpret_cast<unsigned char *>(file.data() + at);
  PutLe32(h, root);
  PutLe32(h + 4, 0xFFFFFFFFu);
  PutLe16(h + 12, uint32_t(keyLen));
  h[14] = uint8_t(options | (condition.empty() ? 0 : 0x08));
  h[15] = 1;
  PutLe16(h + 502, 0);
  std::size_t keyPool = key.empty() ? 0 : key.size() + 1;
  std::size_t forPool = condition.empty() ? 0 : condition.size() + 1;
  PutLe16(h + 506, uint32_t(forPool));
  PutLe16(h + 510, uint32_t(keyPool));
  std::memcpy(h + 512, key.data(), key.size());
  std::memcpy(h + 512 + keyPool, condition.data(), condition.size());
}

}  // namespace

void IndexOrder::WriteCdx(const std::string &path, const std::vector<const IndexOrder *> &tags) {
  const std::string name = BaseName(path);
  // Tags in the directory are in name order.
  std::vector<std::pair<std::string, const IndexOrder *>> named;
  for (const IndexOrder *o : tags) {
    std::string tag = Normalized(o->Tag()).substr(0, 10);
    if (tag.empty()) throw XbaseError(name, "an index tag needs a name");
    if (o->Key().size() > 219 || o->Condition().size() > 219)
      throw XbaseError(name,
                       "the key or condition of the tag " + tag + " is longer than 219 characters");
    for (auto &n : named)
      if (n.first == tag) throw XbaseError(name, "the tag name " + tag + " is used twice");
    named.emplace_back(tag, o);
  }
  std::sort(named.begin(), named.end());

  std::string file(1024 + kNode, '\0');  // directory header and its single leaf
  std::vector<std::string> tagKeys;
  std::vector<uint32_t> tagOffsets;
  for (auto &[tag, order] : named) {
    uint32_t at = uint32_t(file.size());
    file.append(1024, '\0');
    std::vector<std::string> keys;
    std::size_t keyLen = order->recnoKey_ ? 8 : order->keyLength_;
    keys.reserve(order->records_.size());
    for (std::size_t i = 0; i < order->records_.size(); ++i)
      keys.push_back(order->recnoKey_ ? EncodeNumber(double(order->records_[i])) : order->KeyAt(i));
    bool characterKeys = !order->recnoKey_ && order->characterKey_;
    uint32_t root = AppendCompactTree(file, keys, order->records_, keyLen, characterKeys);
    PutCompactHeader(file, at, root, keyLen, 0x60, order->Key(), order->Condition());
    tagKeys.push_back(tag + std::string(10 - tag.size(), ' '));
    tagOffsets.push_back(at);
  }
  // The directory: a compact tree over the tag names whose "record numbers" are the offsets of
  // the tags' headers. Its leaf is written into the node reserved after the directory header.
  std::string directory;
  uint32_t dirRoot = AppendCompactTree(directory, tagKeys, tagOffsets, 10, true);
  if (directory.size() != kNode || dirRoot != 0)
    throw XbaseError(name, "too many tags for one directory node");
  std::memcpy(file.data() + 1024, directory.data(), kNode);
  PutCompactHeader(file, 0, 1024, 10, 0xE0, "", "");

  WriteIndexFile(path, file, name);
}

}  // namespace kelvanor::xbase
