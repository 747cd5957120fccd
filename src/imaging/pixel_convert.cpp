#include "imaging/pixel_convert.h"

#include <cstring>

namespace pictaro {

void ConvertToPixelFormat24(TWorkBitmap& image) {
  if (image.Empty() || image.PixelFormat() == pf24Bit) return;
  TWorkBitmap out;
  out.Allocate(image.Width(), image.Height(), pf24Bit);
  const int w = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* src = image.Row(y);
    std::uint8_t* dst = out.Row(y);
    for (int x = 0; x < w; ++x, dst += 3) {
      TRGB c;
      switch (image.PixelFormat()) {
        case pf1Bit: {
          std::uint8_t v = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
          c = TRGB{v, v, v};
          break;
        }
        case pf8BitPalette: c = image.Palette[src[x]]; break;
        case pf8BitGray: c = TRGB{src[x], src[x], src[x]}; break;
        case pf16BitGray: {
          std::uint16_t v;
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

}  // namespace pictaro
