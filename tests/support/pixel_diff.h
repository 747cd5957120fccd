#pragma once
// How far the engine's image is from a peer decoder's pixels, with
// tolerances for lossy data and scaled samples.
#include <cstdint>
#include <string>

#include "imaging/work_bitmap.h"
#include "support/reference_images.h"

namespace pictaro::test {

// The engine pixel (x, y) as red, green, blue; 1-bit images give black or white.
void EnginePixel(const TWorkBitmap& image, int x, int y, std::uint8_t rgb[3]);

struct PixelDiff {
  int MaxDelta = 0;              // largest channel difference
  std::int64_t Differing = 0;    // pixels that differ at all
  double MeanDelta = 0;          // mean channel difference
  std::string FirstDifference;   // "(x, y): ours r,g,b, peer r,g,b"
};
// Compares colour only; the sizes must match.
PixelDiff ComparePixels(const TWorkBitmap& image, const TRgbaImage& peer);

}  // namespace pictaro::test
