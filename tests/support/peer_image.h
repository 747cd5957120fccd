#pragma once
// Pixels of an image file as an independent decoder (Python's PIL) sees
// them, and comparisons with the engine's working image.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/work_bitmap.h"

namespace pictaro::test {

struct PeerImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgba;  // 4 bytes per pixel, rows from the top
  std::string Error;               // set when the peer could not decode the file

  const std::uint8_t* At(int x, int y) const { return Rgba.data() + 4 * (std::size_t(y) * std::size_t(Width) + std::size_t(x)); }
};

// Decodes `path` with /usr/bin/python3 and PIL, converted to RGBA.
PeerImage DecodeWithPil(const std::string& path);

// The engine pixel (x, y) as red, green, blue; 1-bit images give black or white.
void EnginePixel(const TWorkBitmap& image, int x, int y, std::uint8_t rgb[3]);

// Largest channel difference between the engine's image and the peer's RGB,
// and the number of pixels that differ at all. Sizes must match.
struct PixelDiff {
  int MaxDelta = 0;
  std::int64_t Differing = 0;
  double MeanDelta = 0;
  std::string FirstDifference;  // "(x, y): ours r,g,b, peer r,g,b"
};
PixelDiff ComparePixels(const TWorkBitmap& image, const PeerImage& peer);

}  // namespace pictaro::test
