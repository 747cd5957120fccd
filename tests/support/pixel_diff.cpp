/*
 * Measures how far the engine's bitmap is from a peer decoder's TRgbaImage, colour only.
 * EnginePixel reduces any engine pixel to three bytes. ComparePixels makes one row-major pass that
 * gathers the largest channel delta, the count of differing pixels, the mean delta and a
 * description of the first difference.
 */
#include "support/pixel_diff.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace pictaro::test {

void EnginePixel(const TWorkBitmap& image, int x, int y, std::uint8_t rgb[3]) {
  if (image.PixelFormat() == pf1Bit) {
    std::uint8_t v = image.BitAt(x, y) ? 255 : 0;
    rgb[0] = rgb[1] = rgb[2] = v;
    return;
  }
  TRGB c = image.PixelAt(x, y);
  rgb[0] = c.r;
  rgb[1] = c.g;
  rgb[2] = c.b;
}

PixelDiff ComparePixels(const TWorkBitmap& image, const TRgbaImage& peer) {
  PixelDiff d;
  std::int64_t total = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      std::uint8_t ours[3];
      EnginePixel(image, x, y, ours);
      const std::uint8_t* theirs = peer.At(x, y);
      int pixelMax = 0;
      for (int c = 0; c < 3; ++c) {
        int delta = std::abs(int(ours[c]) - int(theirs[c]));
        total += delta;
        pixelMax = std::max(pixelMax, delta);
      }
      // The post-increment counts every differing pixel, while the comparison with zero records
      // the text only for the first one.
      if (pixelMax > 0 && d.Differing++ == 0) {
        std::ostringstream s;
        s << "(" << x << ", " << y << "): ours " << int(ours[0]) << "," << int(ours[1]) << "," << int(ours[2])
          << ", peer " << int(theirs[0]) << "," << int(theirs[1]) << "," << int(theirs[2]);
        d.FirstDifference = s.str();
      }
      // MaxDelta is updated for every pixel; identical pixels add 0.
      d.MaxDelta = std::max(d.MaxDelta, pixelMax);
    }
  std::int64_t samples = std::int64_t(image.Width()) * image.Height() * 3;
  // The mean divides by width*height*3 samples and is 0 for an empty image; two pixels with a
  // total delta of 6 give 1.0.
  d.MeanDelta = samples ? double(total) / double(samples) : 0;
  return d;
}

}  // namespace pictaro::test
