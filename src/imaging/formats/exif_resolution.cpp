/*
 * Extracts the resolution stored in the first IFD of an Exif APP1 block, as dots per inch. A small
 * view reads 16- and 32-bit values in the byte order the TIFF header names, and checks offsets
 * against the data. The IFD entries are walked once, keeping the two rational resolutions and the
 * unit. The values are converted to whole dots per inch at the end.
 */
#include "imaging/formats/exif_resolution.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace pictaro {
namespace {

class TTiffView {
 public:
  TTiffView(std::span<const std::uint8_t> data, bool bigEndian) : data_(data), big_(bigEndian) {}
  // The test is size <= size - offset, so a large offset cannot overflow the sum.
  bool Has(std::size_t offset, std::size_t size) const { return offset <= data_.size() && size <= data_.size() - offset; }
  std::uint32_t U16(std::size_t o) const {
    return big_ ? (data_[o] << 8 | data_[o + 1]) : (data_[o + 1] << 8 | data_[o]);
  }
  std::uint32_t U32(std::size_t o) const {
    return big_ ? (U16(o) << 16 | U16(o + 2)) : (U16(o + 2) << 16 | U16(o));
  }

 private:
  std::span<const std::uint8_t> data_;
  bool big_;
};

constexpr std::uint16_t kXResolution = 0x011A, kYResolution = 0x011B, kResolutionUnit = 0x0128;
constexpr std::uint16_t kTypeShort = 3, kTypeRational = 5;

}  // namespace

std::optional<TExifResolution> ReadExifResolution(std::span<const std::uint8_t> app1) {
  static const std::uint8_t kSignature[6] = {'E', 'x', 'i', 'f', 0, 0};
  // At least 14 bytes are needed: the signature plus the 8-byte TIFF header, which is read below
  // without further checks.
  if (app1.size() < 14 || std::memcmp(app1.data(), kSignature, 6) != 0) return std::nullopt;
  const auto tiff = app1.subspan(6);
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    big = false;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    big = true;
  else
    return std::nullopt;
  TTiffView v(tiff, big);
  if (v.U16(2) != 42) return std::nullopt;
  const std::size_t ifd = v.U32(4);
  if (!v.Has(ifd, 2)) return std::nullopt;
  const std::size_t count = v.U16(ifd);
  double res[2] = {0, 0};
  std::uint32_t unit = 2;  // inches unless the block says otherwise
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    // The walk stops at the first entry that runs past the data, even if the count claims more.
    if (!v.Has(e, 12)) break;
    const std::uint32_t tag = v.U16(e), type = v.U16(e + 2);
    if ((tag == kXResolution || tag == kYResolution) && type == kTypeRational) {
      const std::size_t at = v.U32(e + 8);
      if (!v.Has(at, 8)) continue;
      const std::uint32_t num = v.U32(at), den = v.U32(at + 4);
      // A zero denominator leaves that resolution at 0, which rejects the block below. A repeated
      // tag overwrites the earlier value.
      if (den != 0) res[tag == kXResolution ? 0 : 1] = double(num) / den;
    } else if (tag == kResolutionUnit && type == kTypeShort) {
      // A single SHORT sits in the first two bytes of the value field, in either byte order.
      unit = v.U16(e + 8);
    }
  }
  if (res[0] <= 0 || res[1] <= 0) return std::nullopt;
  auto dpi = [unit](double r) {
    // Unit 3 is centimetres. For example, 118.11 per cm becomes 299.99 and is truncated to 299.
    const double d = unit == 3 ? r * 2.54 : r;
    return static_cast<int>(std::min(std::trunc(d), double(std::numeric_limits<int>::max())));
  };
  return TExifResolution{dpi(res[0]), dpi(res[1])};
}

}  // namespace pictaro
