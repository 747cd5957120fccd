/*
 * Moves Exif, XMP and IPTC between a TIFF directory and the picture metadata record. Reading
 * copies XMP and IPTC as raw bytes. It gathers the camera tags of IFD0 plus the whole Exif and GPS
 * directories into a standalone Exif block, kept in the source file's byte order, under one shared
 * byte budget. Writing parses such a block with TTiffFile and adds the same entries to the output
 * directory in Intel byte order. The Exif and GPS sets are written as sub-directories through the
 * sink and linked by LONG pointer entries.
 */
#include "imaging/formats/tiff_metadata.h"

#include <algorithm>
#include <cstring>

#include "imaging/metadata.h"
#include "imaging/formats/tiff_tags.h"

namespace pictaro::tiff {
namespace {

constexpr std::uint16_t kXmpTag = 700;
constexpr std::uint16_t kGpsIfdTag = 34853;
constexpr std::uint16_t kInteropIfdTag = 0xA005;

// Camera tags of IFD0 that describe the picture, not its pixel layout; the
// only IFD0 tags that travel between the record and a TIFF directory.
bool IsCameraTag(std::uint16_t tag) {
  switch (tag) {
    case 271: case 272: case 305: case 306: case 315: case 316: case 33432: return true;  // Make ... Copyright
    default: return false;
  }
}

// Unlike TEntry, this owns its value bytes, so it outlives the file it came from and can be
// written into another block.
struct TRawEntry {
  std::uint16_t Tag = 0;
  std::uint16_t Type = 0;
  std::uint32_t Count = 0;
  std::vector<std::uint8_t> Value;  // in the byte order of the file it came from
};

std::span<const std::uint8_t> ValueOf(const TTiffFile& file, const TEntry& e) {
  // Collect only passes Valid entries, whose values lie inside the file. The length is type size
  // times count; for example, 3 RATIONALs are 24 bytes.
  return file.Bytes().subspan(std::size_t(e.DataOffset), std::size_t(FieldTypeSize(e.Type)) * e.Count);
}

// The usable entries of a directory that `keep` accepts; sub-directory
// pointers never (their offsets would not survive the move).
template <typename Keep>
std::vector<TRawEntry> Collect(const TTiffFile& file, const TDirectory& dir, Keep keep, std::size_t& budget) {
  std::vector<TRawEntry> out;
  for (const TEntry& e : dir.Entries) {
    if (!e.Valid || e.Type == ftIfd || e.Tag == tagExifIfd || e.Tag == kGpsIfdTag || e.Tag == kInteropIfdTag ||
        !keep(e.Tag))
      continue;
    auto value = ValueOf(file, e);
    // The budget is shared by reference across the Collect calls. An entry too large for what is
    // left is skipped, but later, smaller entries can still be taken.
    if (value.size() > budget) continue;
    budget -= value.size();
    out.push_back(TRawEntry{e.Tag, e.Type, e.Count, {value.begin(), value.end()}});
  }
  return out;
}

// The directory a pointer entry of `dir` links, or an empty one.
TDirectory SubDirectory(const TTiffFile& file, const TDirectory& dir, std::uint16_t tag) {
  const std::uint32_t offset = dir.UInt(tag, 0);
  // An absent pointer yields a directory with no entries, for which Collect returns nothing.
  if (offset == 0) return TDirectory{};
  return file.ReadDirectory(offset);
}

// Size of a directory with its values (each started on an even offset).
std::size_t IfdSize(const std::vector<TRawEntry>& entries) {
  // A 2-byte count, 12 bytes per entry and a 4-byte next offset. For example, two entries with 5-
  // and 4-byte values give 2 + 24 + 4 + 6 = 36.
  std::size_t size = 2 + 12 * entries.size() + 4;
  for (const auto& e : entries)
    if (e.Value.size() > 4) size += e.Value.size() + (e.Value.size() & 1);
  return size;
}

class TBlockWriter {
 public:
  explicit TBlockWriter(bool bigEndian) : big_(bigEndian) {}
  void U16(std::uint16_t v) {
    // Big-endian puts the high byte first.
    out_.push_back(std::uint8_t(big_ ? v >> 8 : v));
    out_.push_back(std::uint8_t(big_ ? v : v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(std::uint8_t(big_ ? v >> (24 - 8 * i) : v >> (8 * i)));
  }
  // A directory at the current position (its values right after it).
  void Ifd(std::vector<TRawEntry> entries) {
    // Directory entries must be in ascending tag order; the stable sort keeps duplicate tags in
    // their given order.
    std::stable_sort(entries.begin(), entries.end(), [](const TRawEntry& a, const TRawEntry& b) { return a.Tag < b.Tag; });
    // Out-of-line values start right after the directory, matching the layout IfdSize assumes, so
    // the offsets agree with those BuildExifBlock computes in advance.
    std::size_t values = out_.size() + 2 + 12 * entries.size() + 4;
    U16(std::uint16_t(entries.size()));
    for (const auto& e : entries) {
      U16(e.Tag);
      U16(e.Type);
      U32(e.Count);
      // Values of up to 4 bytes sit in the entry itself, left-aligned and padded with zeros.
      if (e.Value.size() <= 4) {
        std::uint8_t inline4[4] = {};
        std::copy(e.Value.begin(), e.Value.end(), inline4);
        out_.insert(out_.end(), inline4, inline4 + 4);
      } else {
        U32(std::uint32_t(values));
        values += e.Value.size() + (e.Value.size() & 1);
      }
    }
    // Each directory ends the chain; the Exif and GPS directories are reached only through
    // pointers in IFD0.
    U32(0);
    for (const auto& e : entries) {
      if (e.Value.size() <= 4) continue;
      out_.insert(out_.end(), e.Value.begin(), e.Value.end());
      // A pad byte keeps the next value on an even offset.
      if (e.Value.size() & 1) out_.push_back(0);
    }
  }
  std::vector<std::uint8_t>& Bytes() { return out_; }

 private:
  bool big_;
  std::vector<std::uint8_t> out_;
};

TRawEntry Pointer(std::uint16_t tag, std::uint32_t offset, bool big) {
  // The 4 offset bytes are stored in the block's byte order, like every other value.
  TRawEntry e{tag, ftLong, 1, {}};
  for (int i = 0; i < 4; ++i) e.Value.push_back(std::uint8_t(big ? offset >> (24 - 8 * i) : offset >> (8 * i)));
  return e;
}

// A standalone Exif block: IFD0, then the Exif and the GPS directories.
std::vector<std::uint8_t> BuildExifBlock(bool big, std::vector<TRawEntry> ifd0, const std::vector<TRawEntry>& exif,
                                         const std::vector<TRawEntry>& gps) {
  const std::size_t pointers = (exif.empty() ? 0 : 1) + (gps.empty() ? 0 : 1);
  // The header is 8 bytes. Each pointer adds 12 bytes to IFD0 but nothing out of line. For
  // example, IFD0 with 3 inline entries and both pointers puts Exif at 8 + 42 + 24 = 74.
  std::size_t next = 8 + IfdSize(ifd0) + 12 * pointers;
  if (!exif.empty()) {
    ifd0.push_back(Pointer(tagExifIfd, std::uint32_t(next), big));
    next += IfdSize(exif);
  }
  // GPS comes after Exif, matching the write order below.
  if (!gps.empty()) ifd0.push_back(Pointer(kGpsIfdTag, std::uint32_t(next), big));
  TBlockWriter w(big);
  // A byte-order mark and the number 42, followed by the first directory's offset, 8.
  w.Bytes() = big ? std::vector<std::uint8_t>{'M', 'M', 0, 42} : std::vector<std::uint8_t>{'I', 'I', 42, 0};
  w.U32(8);
  w.Ifd(std::move(ifd0));
  if (!exif.empty()) w.Ifd(exif);
  if (!gps.empty()) w.Ifd(gps);
  return std::move(w.Bytes());
}

// The value bytes of an entry in Intel order.
std::vector<std::uint8_t> LittleEndian(const TRawEntry& e, bool bigEndian) {
  std::vector<std::uint8_t> v = e.Value;
  if (!bigEndian) return v;
  std::size_t unit = FieldTypeSize(e.Type);
  // RATIONAL values are two 4-byte halves, and each half is reversed on its own.
  if (e.Type == ftRational || e.Type == ftSRational) unit = 4;
  if (unit < 2) return v;
  // For example, SHORT bytes 01 02 become 02 01. Single-byte types are returned unchanged.
  for (std::size_t i = 0; i + unit <= v.size(); i += unit) std::reverse(v.begin() + std::ptrdiff_t(i), v.begin() + std::ptrdiff_t(i + unit));
  return v;
}

void AddAll(TDirectoryWriter& dir, const std::vector<TRawEntry>& entries, bool bigEndian) {
  for (const auto& e : entries) dir.Raw(e.Tag, e.Type, e.Count, LittleEndian(e, bigEndian));
}

}  // namespace

void ReadTiffMetadata(const TTiffFile& file, const TDirectory& dir, TPictureMetadata& metadata) {
  auto xmp = dir.Bytes(kXmpTag);
  // XMP over the limit is dropped entirely, not cut.
  if (!xmp.empty() && xmp.size() <= kMaxXmpBytes) metadata.Xmp.assign(xmp.begin(), xmp.end());
  auto iptc = dir.Bytes(tagIptc);
  // Stored as LONG values, so the records may be padded with zeros.
  if (!iptc.empty() && iptc.size() <= kMaxIptcBytes) metadata.Iptc = FilterIptc(iptc, false);
  std::size_t budget = kMaxExifBytes - 64;
  auto ifd0 = Collect(file, dir, IsCameraTag, budget);
  // Exif and GPS keep every entry except their own sub-directory pointers.
  auto exif = Collect(file, SubDirectory(file, dir, tagExifIfd), [](std::uint16_t) { return true; }, budget);
  auto gps = Collect(file, SubDirectory(file, dir, kGpsIfdTag), [](std::uint16_t) { return true; }, budget);
  // A block is built only when at least one entry survived the filters and the budget.
  if (!ifd0.empty() || !exif.empty() || !gps.empty())
    metadata.Exif = BuildExifBlock(file.BigEndian(), std::move(ifd0), exif, gps);
}

void WriteTiffMetadata(const TPictureMetadata& metadata, TDirectoryWriter& dir, TByteSink& sink) {
  if (!metadata.Exif.empty() && metadata.Exif.size() <= kMaxExifBytes) {
    TTiffFile exif;
    std::vector<std::uint64_t> chain;
    // A block that does not parse, or has no directory, adds nothing; XMP and IPTC are still
    // written below.
    if (!exif.Open(metadata.Exif).Failed() && !(chain = exif.DirectoryChain()).empty()) {
      const bool big = exif.BigEndian();
      std::size_t budget = kMaxExifBytes;
      // Only the first directory of the chain is used.
      const TDirectory ifd0 = exif.ReadDirectory(chain[0]);
      // Only camera tags move from IFD0; its layout tags are left to the image being written.
      AddAll(dir, Collect(exif, ifd0, IsCameraTag, budget), big);
      const auto all = [](std::uint16_t) { return true; };
      for (std::uint16_t pointer : {std::uint16_t(tagExifIfd), kGpsIfdTag}) {
        auto entries = Collect(exif, SubDirectory(exif, ifd0, pointer), all, budget);
        if (entries.empty()) continue;
        // Each sub-directory goes to the sink, and Finish's result becomes the LONG pointer in
        // `dir`.
        TDirectoryWriter sub(sink);
        AddAll(sub, entries, big);
        dir.Long(pointer, sub.Finish());
      }
    }
  }
  if (!metadata.Xmp.empty() && metadata.Xmp.size() <= kMaxXmpBytes)
    dir.Raw(kXmpTag, ftByte, std::uint32_t(metadata.Xmp.size()), metadata.Xmp);
  if (!metadata.Iptc.empty() && metadata.Iptc.size() <= kMaxIptcBytes)
    dir.Raw(tagIptc, ftUndefined, std::uint32_t(metadata.Iptc.size()), metadata.Iptc);
}

}  // namespace pictaro::tiff
