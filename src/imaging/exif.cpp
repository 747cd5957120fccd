#include "imaging/exif.h"

#include <algorithm>
#include <cstring>

namespace pictaro {
namespace {

constexpr std::size_t kHeader = 6;  // "Exif\0\0"
constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kGpsPointer = 0x8825;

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
  std::span<std::uint8_t> Bytes() { return t_; }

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

 private:
  std::span<std::uint8_t> t_;
  bool little_ = true;
  bool valid_ = false;
};

std::span<std::uint8_t> TiffPart(std::span<const std::uint8_t> data) {
  if (!IsExifBlock(data)) return {};
  return {const_cast<std::uint8_t*>(data.data()) + kHeader, data.size() - kHeader};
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

}  // namespace

bool IsExifBlock(std::span<const std::uint8_t> data) {
  return data.size() >= kHeader + 8 && std::memcmp(data.data(), "Exif\0\0", kHeader) == 0;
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
  std::size_t gps = view.U32(*pointer + 8);
  auto bytes = view.Bytes();
  // Blank the GPS IFD: each entry's out-of-line value, then the entries.
  if (view.Has(gps, 2)) {
    std::size_t count = view.U16(gps);
    if (view.Has(gps + 2, count * 12 + 4)) {
      for (std::size_t i = 0; i < count; ++i) {
        std::size_t entry = gps + 2 + i * 12;
        std::size_t size = TypeSize(view.U16(entry + 2)) * static_cast<std::size_t>(view.U32(entry + 4));
        std::size_t at = view.U32(entry + 8);
        if (size > 4 && view.Has(at, size)) std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), size, 0);
      }
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(gps), 2 + count * 12 + 4, 0);
    }
  }
  // Remove the pointer entry from IFD0: later entries and the next-IFD link move up.
  std::size_t count = view.U16(ifd0);
  std::size_t end = ifd0 + 2 + count * 12 + 4;
  if (!view.Has(ifd0, end - ifd0)) return false;
  auto first = bytes.begin() + static_cast<std::ptrdiff_t>(*pointer);
  std::copy(first + 12, bytes.begin() + static_cast<std::ptrdiff_t>(end), first);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(end - 12), 12, 0);
  view.PutU16(ifd0, static_cast<std::uint16_t>(count - 1));
  return true;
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
