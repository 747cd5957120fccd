#include "imaging/formats/jpeg_quality.h"

#include <algorithm>
#include <array>

namespace pictaro {
namespace {

using TTable = std::array<int, 64>;

// The standard tables of the JPEG standard's annex K, in the zig-zag order
// in which a DQT marker stores them.
constexpr TTable kLuminance = {16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40,
                               26, 24, 22, 22, 24, 49, 35, 37, 29, 40, 58, 51, 61, 60, 57, 51,
                               56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
                               95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr TTable kChrominance = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// libjpeg's scaling of a standard table for a quality, with baseline limits.
TTable Scaled(const TTable& base, int quality) {
  const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
  TTable t{};
  for (std::size_t i = 0; i < 64; ++i) t[i] = std::clamp((base[i] * scale + 50) / 100, 1, 255);
  return t;
}

struct TFoundTables {
  std::optional<TTable> Luma;    // table slot 0
  std::optional<TTable> Chroma;  // table slot 1
};

// Reads the tables of one DQT segment; false when it is malformed.
bool ReadDqt(std::span<const std::uint8_t> seg, TFoundTables& found) {
  std::size_t at = 0;
  while (at < seg.size()) {
    const int precision = seg[at] >> 4;
    const int slot = seg[at] & 0x0F;
    const std::size_t size = precision == 0 ? 64 : 128;
    if (precision > 1 || seg.size() - at - 1 < size) return false;
    TTable t{};
    for (std::size_t i = 0; i < 64; ++i)
      t[i] = precision == 0 ? seg[at + 1 + i] : (seg[at + 1 + 2 * i] << 8) | seg[at + 2 + 2 * i];
    if (slot == 0) found.Luma = t;
    if (slot == 1) found.Chroma = t;
    at += 1 + size;
  }
  return true;
}

// The tables defined before the first scan, or nothing when the stream is
// damaged on the way there.
std::optional<TFoundTables> ReadTables(std::span<const std::uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  TFoundTables found;
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return found;  // start of scan, end of image
    const std::size_t length = (std::size_t{b[at + 2]} << 8) | b[at + 3];
    if (length < 2 || length > b.size() - at - 2) return std::nullopt;
    if (marker == 0xDB && !ReadDqt(b.subspan(at + 4, length - 2), found)) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> JpegQualityOfFile(std::span<const std::uint8_t> bytes) {
  std::optional<TFoundTables> tables = ReadTables(bytes);
  if (!tables || !tables->Luma) return std::nullopt;
  for (int q = 100; q >= 1; --q) {
    if (Scaled(kLuminance, q) != *tables->Luma) continue;
    if (tables->Chroma && Scaled(kChrominance, q) != *tables->Chroma) return std::nullopt;
    return q;
  }
  return std::nullopt;
}

}  // namespace pictaro
