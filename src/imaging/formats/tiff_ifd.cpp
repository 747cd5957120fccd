/*
 * Parses a classic TIFF held in memory. Open must run first: it checks the byte order mark and the
 * magic number and reads the first directory offset, and only then do U16 and U32 decode in the
 * file's byte order. DirectoryChain follows the next-directory links, guarded against loops and
 * overlong chains. ReadDirectory turns one directory into entries that are sorted by tag and
 * bounds-checked. The TDirectory accessors then read values through the file, and only for entries
 * that Find reports as valid.
 */
#include "imaging/formats/tiff_ifd.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace pictaro::tiff {

// Bytes per value. An unknown type gives 0, which makes ReadDirectory mark the entry invalid.
unsigned FieldTypeSize(std::uint16_t type) {
  switch (type) {
    case ftByte: case ftAscii: case ftSByte: case ftUndefined: return 1;
    case ftShort: case ftSShort: return 2;
    case ftLong: case ftSLong: case ftFloat: case ftIfd: return 4;
    case ftRational: case ftSRational: case ftDouble: return 8;
    default: return 0;
  }
}

TCodecStatus TTiffFile::Open(std::span<const std::uint8_t> bytes) {
  bytes_ = bytes;
  // The header is 2 bytes of byte order, 2 bytes of magic and a 4-byte first directory offset.
  if (bytes.size() < 8) return {TReadError::BadSignature, "not a TIFF file: shorter than its 8-byte header"};
  if (bytes[0] == 'I' && bytes[1] == 'I') {
    bigEndian_ = false;
  } else if (bytes[0] == 'M' && bytes[1] == 'M') {
    bigEndian_ = true;
  } else {
    return {TReadError::BadSignature, "not a TIFF file: the byte order mark is neither II nor MM"};
  }
  // bigEndian_ must be set before this read, because U16 depends on it.
  std::uint16_t magic = U16(std::uint64_t{2});
  if (magic == 43) return {TReadError::Unsupported, "BigTIFF files are not supported"};
  if (magic != 42) return {TReadError::BadSignature, "not a TIFF file: the header does not hold the number 42"};
  firstDirectory_ = U32(std::uint64_t{4});
  return {};
}

// No bounds check happens here: Open reads only after its 8-byte check, and other callers go
// through Contains or the entry's Valid flag first.
std::uint16_t TTiffFile::U16(const std::uint8_t* p) const {
  return bigEndian_ ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t TTiffFile::U32(const std::uint8_t* p) const {
  if (bigEndian_) return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
  return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

std::uint16_t TTiffFile::U16(std::uint64_t offset) const { return U16(bytes_.data() + offset); }
std::uint32_t TTiffFile::U32(std::uint64_t offset) const { return U32(bytes_.data() + offset); }

// A directory is a 2-byte entry count plus 12 bytes per entry, so 3 entries take 38 bytes. The
// result is 0 when the offset points into the header or the directory runs past the end of the
// file.
std::uint64_t TTiffFile::DirectoryExtent(std::uint64_t offset) const {
  if (offset < 8 || !Contains(offset, 2)) return 0;
  std::uint64_t entries = 2 + 12 * std::uint64_t{U16(offset)};
  if (!Contains(offset, entries)) return 0;
  return entries;
}

std::uint64_t TTiffFile::NextDirectory(std::uint64_t offset) const {
  std::uint64_t extent = DirectoryExtent(offset);
  // A last directory that ends at the end of the file without its
  // next-offset field ends the chain.
  if (extent == 0 || !Contains(offset + extent, 4)) return 0;
  return U32(offset + extent);
}

std::vector<std::uint64_t> TTiffFile::DirectoryChain() const {
  std::vector<std::uint64_t> chain;
  std::unordered_set<std::uint64_t> seen;
  std::uint64_t offset = firstDirectory_;
  // The seen set stops loops: a chain A -> B -> A yields [A, B]. The count cap bounds chains that
  // are long but have no loop.
  while (offset != 0 && chain.size() < std::size_t{kMaxDirectories}) {
    if (DirectoryExtent(offset) == 0 || !seen.insert(offset).second) break;
    chain.push_back(offset);
    offset = NextDirectory(offset);
  }
  return chain;
}

TDirectory TTiffFile::ReadDirectory(std::uint64_t offset) const {
  TDirectory dir;
  dir.File = this;
  if (DirectoryExtent(offset) == 0) return dir;
  unsigned count = U16(offset);
  dir.Entries.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    std::uint64_t at = offset + 2 + 12 * std::uint64_t{i};
    TEntry e;
    e.Tag = U16(at);
    e.Type = U16(at + 2);
    e.Count = U32(at + 4);
    // The product is computed in 64 bits, so a count near 2^32 times 8 cannot wrap.
    std::uint64_t size = std::uint64_t{FieldTypeSize(e.Type)} * e.Count;
    // Values of up to four bytes sit in the entry itself at at+8, as with 2 SHORTs (4 bytes).
    // Larger values, such as 3 SHORTs (6 bytes), sit at the offset stored there.
    e.DataOffset = size <= 4 ? at + 8 : U32(at + 8);
    // An unknown type or data that runs past the end of the file makes the entry invalid, and Find
    // then hides it.
    e.Valid = FieldTypeSize(e.Type) != 0 && Contains(e.DataOffset, size);
    dir.Entries.push_back(e);
  }
  // Directories should be sorted already; sorting makes lookups independent
  // of careless writers. On duplicate tags the first one counts.
  std::stable_sort(dir.Entries.begin(), dir.Entries.end(),
                   [](const TEntry& a, const TEntry& b) { return a.Tag < b.Tag; });
  return dir;
}

const TEntry* TDirectory::Find(std::uint16_t tag) const {
  // lower_bound returns the first of several equal tags, which after the stable sort is the first
  // one in the file.
  auto it = std::lower_bound(Entries.begin(), Entries.end(), tag,
                             [](const TEntry& e, std::uint16_t t) { return e.Tag < t; });
  if (it == Entries.end() || it->Tag != tag || !it->Valid) return nullptr;
  return &*it;
}

namespace {

// UNDEFINED is read like BYTE, one unsigned byte per value.
bool IsInteger(std::uint16_t type) {
  return type == ftByte || type == ftShort || type == ftLong || type == ftSByte || type == ftSShort ||
         type == ftSLong || type == ftIfd || type == ftUndefined;
}

// Value `i` of an integer entry; negative signed values give -1.
std::int64_t IntegerAt(const TTiffFile& file, const TEntry& e, std::size_t i) {
  // Callers pass only valid entries with i < Count, so this read stays within the checked data.
  std::uint64_t at = e.DataOffset + std::uint64_t{FieldTypeSize(e.Type)} * i;
  const std::uint8_t* p = file.Bytes().data() + at;
  switch (e.Type) {
    case ftByte: case ftUndefined: return p[0];
    // Negative values all become -1, which callers turn into a fallback, a 0 or a failure.
    case ftSByte: return std::int8_t(p[0]) < 0 ? -1 : p[0];
    case ftShort: return file.U16(p);
    case ftSShort: return std::int16_t(file.U16(p)) < 0 ? -1 : file.U16(p);
    case ftSLong: return std::int32_t(file.U32(p)) < 0 ? -1 : std::int64_t{file.U32(p)};
    default: return file.U32(p);
  }
}

}  // namespace

std::uint32_t TDirectory::Count(std::uint16_t tag) const {
  const TEntry* e = Find(tag);
  return e ? e->Count : 0;
}

std::uint32_t TDirectory::UInt(std::uint16_t tag, std::uint32_t fallback) const {
  const TEntry* e = Find(tag);
  // The fallback is returned when the tag is missing, invalid, empty or not an integer type, or
  // when the first value is negative.
  if (!e || e->Count == 0 || !IsInteger(e->Type)) return fallback;
  std::int64_t v = IntegerAt(*File, *e, 0);
  return v < 0 ? fallback : std::uint32_t(v);
}

std::vector<std::uint32_t> TDirectory::UInts(std::uint16_t tag, std::size_t maxCount) const {
  std::vector<std::uint32_t> values;
  const TEntry* e = Find(tag);
  if (!e || !IsInteger(e->Type)) return values;
  // maxCount bounds the allocation whatever count the file claims; negative values are stored as
  // 0.
  std::size_t n = std::min<std::size_t>(e->Count, maxCount);
  values.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::int64_t v = IntegerAt(*File, *e, i);
    values.push_back(v < 0 ? 0 : std::uint32_t(v));
  }
  return values;
}

bool TDirectory::Rational(std::uint16_t tag, std::size_t index, double& value) const {
  const TEntry* e = Find(tag);
  if (!e || index >= e->Count) return false;
  // Integer types convert directly: a SHORT 300 gives 300.0.
  if (IsInteger(e->Type)) {
    std::int64_t v = IntegerAt(*File, *e, index);
    if (v < 0) return false;
    value = double(v);
    return true;
  }
  if (e->Type != ftRational && e->Type != ftSRational) return false;
  // Each rational is a 32-bit numerator followed by a 32-bit denominator, both in the file's byte
  // order.
  std::uint64_t at = e->DataOffset + 8 * std::uint64_t(index);
  std::uint32_t num = File->U32(at);
  std::uint32_t den = File->U32(at + 4);
  if (den == 0) return false;
  if (e->Type == ftSRational) {
    // For example, an SRATIONAL with numerator 0xFFFFFFFF and denominator 2 gives -0.5.
    value = double(std::int32_t(num)) / double(std::int32_t(den));
  } else {
    value = double(num) / double(den);
  }
  return true;
}

std::string TDirectory::Text(std::uint16_t tag) const {
  const TEntry* e = Find(tag);
  if (!e || e->Type != ftAscii) return {};
  auto bytes = File->Bytes().subspan(e->DataOffset, e->Count);
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  const void* nul = std::memchr(begin, 0, bytes.size());
  // Text stops at the first NUL; without one, all Count bytes are used.
  std::size_t length = nul ? std::size_t(static_cast<const char*>(nul) - begin) : bytes.size();
  return std::string(begin, length);
}

std::span<const std::uint8_t> TDirectory::Bytes(std::uint16_t tag) const {
  const TEntry* e = Find(tag);
  if (!e) return {};
  // The bytes stay in the file's byte order; nothing is converted.
  return File->Bytes().subspan(e->DataOffset, std::size_t{FieldTypeSize(e->Type)} * e->Count);
}

}  // namespace pictaro::tiff
