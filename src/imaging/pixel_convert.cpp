/*
 * Widens 1-bit, 8-bit palette, 8-bit gray and 16-bit gray images to 24-bit pixels stored blue,
 * green, red. ConvertToPixelFormat24 fills a new bitmap of the same size row by row and moves it
 * over the input. As24Bit converts into the caller's copy only when the image is not 24-bit
 * already.
 */
#include "imaging/pixel_convert.h"

#include <array>
#include <cstring>

namespace pictaro {
namespace {

// Each byte of a 1-bit row expands to eight pixels by a table of 24-byte
// patterns.
void OneBitTo24(const TWorkBitmap& image, TWorkBitmap& out) {
  // Built once on first use: entry v holds the eight pixels of byte v, most significant bit first,
  // so 0xA0 gives white, black, white and then five black pixels.
  static const auto kPatterns = [] {
    std::array<std::array<std::uint8_t, 24>, 256> t{};
    for (int v = 0; v < 256; ++v)
      for (int bit = 0; bit < 8; ++bit) {
        const std::uint8_t level = (v >> (7 - bit)) & 1 ? 255 : 0;
        for (int c = 0; c < 3; ++c) t[static_cast<std::size_t>(v)][static_cast<std::size_t>(bit * 3 + c)] = level;
      }
    return t;
  }();
  const int w = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* src = image.Row(y);
    std::uint8_t* dst = out.Row(y);
    for (int x = 0; x < w; x += 8) {
      // A row's last byte may hold fewer than eight pixels: with w = 10 the second byte copies 2
      // pixels (6 bytes), so the row is not overrun.
      const int count = w - x < 8 ? w - x : 8;
      std::memcpy(dst + 3 * static_cast<std::size_t>(x), kPatterns[src[x >> 3]].data(),
                  3 * static_cast<std::size_t>(count));
    }
  }
}

}  // namespace

void ConvertToPixelFormat24(TWorkBitmap& image) {
  if (image.Empty() || image.PixelFormat() == pf24Bit) return;
  TWorkBitmap out;
  out.Allocate(image.Width(), image.Height(), pf24Bit);
  if (image.PixelFormat() == pf1Bit) {
    OneBitTo24(image, out);
    image = std::move(out);
    return;
  }
  const int w = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* src = image.Row(y);
    std::uint8_t* dst = out.Row(y);
    for (int x = 0; x < w; ++x, dst += 3) {
      TRGB c;
      switch (image.PixelFormat()) {
        case pf8BitPalette: c = image.Palette[src[x]]; break;
        case pf8BitGray: c = TRGB{src[x], src[x], src[x]}; break;
        case pf16BitGray: {
          std::uint16_t v;
          // Read in native byte order; only the high byte is kept, so 0x12AB becomes level 0x12.
          std::memcpy(&v, src + 2 * x, 2);
          auto hi = static_cast<std::uint8_t>(v >> 8);
          c = TRGB{hi, hi, hi};
          break;
        }
        default: break;
      }
      dst[0] = c.b;
      dst[1] = c.g;
      dst[2] = c.r;
    }
  }
  image = std::move(out);
}

const TWorkBitmap& As24Bit(const TWorkBitmap& image, TWorkBitmap& copy) {
  if (image.PixelFormat() == pf24Bit) return image;
  copy = image;
  ConvertToPixelFormat24(copy);
  return copy;
}

}  // namespace pictaro
