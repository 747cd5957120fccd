#include "imaging/exif.h"

#include <algorithm>
#include <cstring>

namespace pictaro {
namespace {

constexpr std::size_t kHeader = 6;  // "Exif\0\0"
constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kInteropPointer = 0xA005;
constexpr std::uint16_t kPixelXDimension = 0xA002;
constexpr std::uint16_t kPixelYDimension = 0xA003;

// The TIFF structure inside the block, addressed from its own start.
class TTiffView {
 public:
  explicit TTiffView(std::span<std::uint8_t> tiff) : t_(tiff) {
    if (t_.size() < 8) return;
    if (t_[0] == 'I' && t_[1] == 'I') little_ = true;
    else if (t_[0] == 'M' && t_[1] == 'M') little_ = false;
    else return;
    valid_ = U16(2) == 42;
  }
  bool Valid() const { return valid_; }
  bool Has(std::size_t offset, std::size_t length) const { return offset <= t_.size() && length <= t_.size() - offset; }
  std::uint16_t U16(std::size_t o) const {
    return little_ ? static_cast<std::uint16_t>(t_[o] | t_[o + 1] << 8) : static_cast<std::uint16_t>(t_[o] << 8 | t_[o + 1]);
  }
  std::uint32_t U32(std::size_t o) const {
    std::uint32_t a = t_[o], b = t_[o + 1], c = t_[o + 2], d = t_[o + 3];
    return little_ ? (a | b << 8 | c << 16 | d << 24) : (a << 24 | b << 16 | c << 8 | d);
  }
  void PutU16(std::size_t o, std::uint16_t v) {
    t_[o] = static_cast<std::uint8_t>(little_ ? v : v >> 8);
    t_[o + 1] = static_cast<std::uint8_t>(little_ ? v >> 8 : v);
  }
  void PutU32(std::size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) t_[o + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(little_ ? v >> (8 * i) : v >> (24 - 8 * i));
  }
  std::span<std::uint8_t> Bytes() { return t_; }
  std::size_t Size() const { return t_.size(); }

  // Offset of the 12-byte entry with `tag` in the IFD at `ifd`, if any.
  std::optional<std::size_t> Entry(std::size_t ifd, std::uint16_t tag) const {
    if (!Has(ifd, 2)) return std::nullopt;
    std::size_t count = U16(ifd);
    if (!Has(ifd + 2, count * 12)) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i)
      if (U16(ifd + 2 + i * 12) == tag) return ifd + 2 + i * 12;
    return std::nullopt;
  }
  std::size_t Ifd0() const { return U32(4); }
  // The IFD a pointer entry of IFD `ifd` links, if it lies in the block.
  std::optional<std::size_t> SubIfd(std::size_t ifd, std::uint16_t tag) const {
    auto e = Entry(ifd, tag);
    if (!e) return std::nullopt;
    std::size_t at = U32(*e + 8);
    if (!Has(at, 2)) return std::nullopt;
    return at;
  }
  // Whether the IFD at `ifd` and its next-IFD link lie in the block.
  bool WholeIfd(std::size_t ifd) const { return Has(ifd, 2) && Has(ifd + 2, std::size_t(U16(ifd)) * 12 + 4); }

 private:
  std::span<std::uint8_t> t_;
  bool little_ = true;
  bool valid_ = false;
};

// The TIFF structure of a block: after the "Exif\0\0" of a JPEG marker, or
// the whole block when it starts with a TIFF byte-order mark.
std::span<std::uint8_t> TiffPart(std::span<const std::uint8_t> data) {
  auto* bytes = const_cast<std::uint8_t*>(data.data());
  if (IsExifBlock(data)) return {bytes + kHeader, data.size() - kHeader};
  if (data.size() >= 8 && (data[0] == 'I' || data[0] == 'M') && data[1] == data[0]) return {bytes, data.size()};
  return {};
}

// Size in bytes of one value of a TIFF field type (0 for unknown types).
std::size_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// Blanks the entries of the IFD at `ifd`, their out-of-line values and
// the data their offset/length pairs point at (a thumbnail's JPEG stream).
void BlankIfd(TTiffView& view, std::size_t ifd) {
  if (!view.WholeIfd(ifd)) return;
  auto bytes = view.Bytes();
  const std::size_t count = view.U16(ifd);
  auto blank = [&](std::size_t at, std::size_t size) {
    if (size > 0 && view.Has(at, size)) std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), size, 0);
  };
  std::optional<std::size_t> dataAt, dataSize;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * 12;
    const std::uint16_t tag = view.U16(entry);
    const std::size_t size = TypeSize(view.U16(entry + 2)) * static_cast<std::size_t>(view.U32(entry + 4));
    if (size > 4) blank(view.U32(entry + 8), size);
    if (tag == 0x0201) dataAt = view.U32(entry + 8);
    if (tag == 0x0202) dataSize = view.U32(entry + 8);
  }
  if (dataAt && dataSize) blank(*dataAt, *dataSize);
  blank(ifd, 2 + count * 12 + 4);
}

// The end of the IFD at `ifd` and of every value it stores out of line.
std::size_t IfdExtent(const TTiffView& view, std::size_t ifd) {
  if (!view.WholeIfd(ifd)) return 0;
  const std::size_t count = view.U16(ifd);
  std::size_t end = ifd + 2 + count * 12 + 4;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + i * 12;
    const std::size_t size = TypeSize(view.U16(entry + 2)) * static_cast<std::size_t>(view.U32(entry + 4));
    const std::size_t at = view.U32(entry + 8);
    if (size > 4 && view.Has(at, size)) end = std::max(end, at + size);
  }
  return end;
}

// Sets a SHORT or LONG count-1 entry of the IFD at `ifd` to `value` in place.
void SetCountEntry(TTiffView& view, std::size_t ifd, std::uint16_t tag, std::uint32_t value) {
  auto e = view.Entry(ifd, tag);
  if (!e || view.U32(*e + 4) != 1) return;
  const std::uint16_t type = view.U16(*e + 2);
  if (type == 4) view.PutU32(*e + 8, value);
  else if (type == 3 && value <= 0xFFFF) view.PutU16(*e + 8, static_cast<std::uint16_t>(value));
}

}  // namespace

bool IsExifBlock(std::span<const std::uint8_t> data) {
  return data.size() >= kHeader + 8 && std::memcmp(data.data(), "Exif\0\0", kHeader) == 0;
}

bool IsExifStructure(std::span<const std::uint8_t> data) {
  TTiffView view(TiffPart(data));
  return view.Valid() && view.WholeIfd(view.Ifd0());
}

std::optional<int> ExifOrientation(std::span<const std::uint8_t> data) {
  TTiffView view(TiffPart(data));
  if (!view.Valid()) return std::nullopt;
  auto e = view.Entry(view.Ifd0(), kOrientation);
  if (!e || view.U16(*e + 2) != 3) return std::nullopt;
  int v = view.U16(*e + 8);
  if (v < 1 || v > 8) return std::nullopt;
  return v;
}

bool SetExifOrientation(std::vector<std::uint8_t>& data, int orientation) {
  TTiffView view(TiffPart(data));
  if (!view.Valid()) return false;
  auto e = view.Entry(view.Ifd0(), kOrientation);
  if (!e || view.U16(*e + 2) != 3) return false;
  view.PutU16(*e + 8, static_cast<std::uint16_t>(orientation));
  return true;
}

bool HasExifGps(std::span<const std::uint8_t> data) {
  TTiffView view(TiffPart(data));
  return view.Valid() && view.Entry(view.Ifd0(), kGpsPointer).has_value();
}

bool StripExifGps(std::vector<std::uint8_t>& data) {
  TTiffView view(TiffPart(data));
  if (!view.Valid()) return false;
  const std::size_t ifd0 = view.Ifd0();
  auto pointer = view.Entry(ifd0, kGpsPointer);
  if (!pointer) return false;
  const std::size_t gps = view.U32(*pointer + 8);
  auto bytes = view.Bytes();
  // Remove the pointer entry from IFD0 first: later entries and the
  // next-IFD link move up.
  const std::size_t count = view.U16(ifd0);
  const std::size_t end = ifd0 + 2 + count * 12 + 4;
  if (!view.Has(ifd0, end - ifd0)) return false;
  auto first = bytes.begin() + static_cast<std::ptrdiff_t>(*pointer);
  std::copy(first + 12, bytes.begin() + static_cast<std::ptrdiff_t>(end), first);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(end - 12), 12, 0);
  view.PutU16(ifd0, static_cast<std::uint16_t>(count - 1));
  // Then blank the GPS IFD: each entry's out-of-line value, then the
  // entries. A damaged block may point them into IFD0, which stays.
  auto blank = [&](std::size_t at, std::size_t size) {
    if (view.Has(at, size) && (at + size <= ifd0 || at >= end))
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), size, 0);
  };
  if (view.WholeIfd(gps) && !(gps < end && gps + 2 > ifd0)) {
    const std::size_t entries = view.U16(gps);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::size_t entry = gps + 2 + i * 12;
      const std::size_t size = TypeSize(view.U16(entry + 2)) * static_cast<std::size_t>(view.U32(entry + 4));
      if (size > 4) blank(view.U32(entry + 8), size);
    }
    blank(gps, 2 + entries * 12 + 4);
  }
  return true;
}

void SetExifPixelSize(std::vector<std::uint8_t>& data, int width, int height) {
  TTiffView view(TiffPart(data));
  if (!view.Valid() || width <= 0 || height <= 0) return;
  auto exif = view.SubIfd(view.Ifd0(), kExifPointer);
  if (!exif) return;
  SetCountEntry(view, *exif, kPixelXDimension, static_cast<std::uint32_t>(width));
  SetCountEntry(view, *exif, kPixelYDimension, static_cast<std::uint32_t>(height));
}

bool HasExifThumbnail(std::span<const std::uint8_t> data) {
  TTiffView view(TiffPart(data));
  if (!view.Valid() || !view.WholeIfd(view.Ifd0())) return false;
  const std::size_t ifd0 = view.Ifd0();
  return view.U32(ifd0 + 2 + std::size_t(view.U16(ifd0)) * 12) != 0;
}

bool DropExifThumbnail(std::vector<std::uint8_t>& data) {
  TTiffView view(TiffPart(data));
  if (!view.Valid() || !view.WholeIfd(view.Ifd0())) return false;
  const std::size_t ifd0 = view.Ifd0();
  const std::size_t link = ifd0 + 2 + std::size_t(view.U16(ifd0)) * 12;
  const std::size_t ifd1 = view.U32(link);
  if (ifd1 == 0) return false;
  BlankIfd(view, ifd1);
  view.PutU32(link, 0);
  return true;
}

std::size_t ExifUsedSize(std::span<const std::uint8_t> data) {
  TTiffView view(TiffPart(data));
  if (!view.Valid()) return data.size();
  const std::size_t prefix = data.size() - view.Size();
  const std::size_t ifd0 = view.Ifd0();
  std::size_t end = std::max<std::size_t>(8, IfdExtent(view, ifd0));
  if (auto exif = view.SubIfd(ifd0, kExifPointer)) {
    end = std::max(end, IfdExtent(view, *exif));
    if (auto interop = view.SubIfd(*exif, kInteropPointer)) end = std::max(end, IfdExtent(view, *interop));
  }
  if (auto gps = view.SubIfd(ifd0, kGpsPointer)) end = std::max(end, IfdExtent(view, *gps));
  if (view.WholeIfd(ifd0)) {
    const std::size_t next = view.U32(ifd0 + 2 + std::size_t(view.U16(ifd0)) * 12);
    if (next != 0) return data.size();  // a linked thumbnail keeps everything
  }
  return prefix + std::min(end, view.Size());
}

TJpegMarker* FindExifMarker(std::vector<TJpegMarker>& markers) {
  for (auto& m : markers)
    if (m.Type == 0xE1 && IsExifBlock(m.Data)) return &m;
  return nullptr;
}

const TJpegMarker* FindExifMarker(const std::vector<TJpegMarker>& markers) {
  for (const auto& m : markers)
    if (m.Type == 0xE1 && IsExifBlock(m.Data)) return &m;
  return nullptr;
}

}  // namespace pictaro
