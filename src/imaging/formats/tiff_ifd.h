#pragma once
// The structure of a TIFF file: header, the chain of image file directories
// and typed access to their entries. Every offset and count is checked
// against the file size before it is followed, so a hostile file can make a
// lookup fail but never read outside the mapped bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/read_error.h"

namespace pictaro::tiff {

// Field types of directory entries.
enum TFieldType : std::uint16_t {
  ftByte = 1, ftAscii = 2, ftShort = 3, ftLong = 4, ftRational = 5, ftSByte = 6, ftUndefined = 7,
  ftSShort = 8, ftSLong = 9, ftSRational = 10, ftFloat = 11, ftDouble = 12, ftIfd = 13,
};

// The directory chain is never followed further than this.
inline constexpr int kMaxDirectories = 65536;

struct TEntry {
  std::uint16_t Tag = 0;
  std::uint16_t Type = 0;
  std::uint32_t Count = 0;
  std::uint64_t DataOffset = 0;  // where the value bytes start in the file (inline values too)
  bool Valid = false;            // known type and value bytes inside the file
};

class TTiffFile;

// One image file directory with its entries (sorted by tag).
class TDirectory {
 public:
  const TEntry* Find(std::uint16_t tag) const;
  bool Has(std::uint16_t tag) const { return Find(tag) != nullptr; }

  // The first value of an integer entry (BYTE, SHORT, LONG and their signed
  // forms; negative values count as absent), or `fallback`.
  std::uint32_t UInt(std::uint16_t tag, std::uint32_t fallback) const;
  // The first values of an integer entry, at most `maxCount` of them; empty
  // when the entry is absent or not of an integer type.
  std::vector<std::uint32_t> UInts(std::uint16_t tag, std::size_t maxCount) const;
  // The number of values of an entry (0 when absent or unusable).
  std::uint32_t Count(std::uint16_t tag) const;
  // Value `index` of a RATIONAL (or integer) entry; false when absent or the
  // denominator is 0.
  bool Rational(std::uint16_t tag, std::size_t index, double& value) const;
  // An ASCII entry up to its first NUL.
  std::string Text(std::uint16_t tag) const;
  // The raw value bytes of an entry (any type).
  std::span<const std::uint8_t> Bytes(std::uint16_t tag) const;

  std::vector<TEntry> Entries;
  const TTiffFile* File = nullptr;
};

class TTiffFile {
 public:
  // Reads the header. Fails (BadSignature, Unsupported for BigTIFF) when the
  // bytes are not a TIFF file this reader takes.
  TCodecStatus Open(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  std::uint64_t Size() const { return bytes_.size(); }
  bool BigEndian() const { return bigEndian_; }

  // Offsets of the directories of the chain, in order. The walk stops at a
  // zero offset, an offset whose directory does not fit in the file, an
  // offset seen before (a loop) or after kMaxDirectories directories.
  std::vector<std::uint64_t> DirectoryChain() const;
  // Reads the directory at `offset` (one of DirectoryChain()).
  TDirectory ReadDirectory(std::uint64_t offset) const;

  // Integer reads in the file's byte order; the caller has checked bounds.
  std::uint16_t U16(std::uint64_t offset) const;
  std::uint32_t U32(std::uint64_t offset) const;
  std::uint16_t U16(const std::uint8_t* p) const;
  std::uint32_t U32(const std::uint8_t* p) const;

  // True when [offset, offset + size) lies inside the file.
  bool Contains(std::uint64_t offset, std::uint64_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }

 private:
  // The size of the directory at `offset` including the next-offset field,
  // or 0 when it does not fit.
  std::uint64_t DirectoryExtent(std::uint64_t offset) const;
  std::uint64_t NextDirectory(std::uint64_t offset) const;

  std::span<const std::uint8_t> bytes_;
  bool bigEndian_ = false;
  std::uint32_t firstDirectory_ = 0;
};

// Bytes per value of a field type; 0 for unknown types.
unsigned FieldTypeSize(std::uint16_t type);

}  // namespace pictaro::tiff
