#pragma once
// Corpus access for the engine tests: the manifest's lines, whole-file
// reading, PPM/PGM parsing of peer output and pixel access of any image.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imaging/image_component.h"
#include "support/corpus_manifest.h"

namespace pictaro::test {

struct TRgba {
  int r = 0, g = 0, b = 0, a = 255;
};

// A decoded picture as plain RGBA, from our image (with its alpha plane)
// or from a peer's PPM/PGM output.
struct TPixels {
  int Width = 0;
  int Height = 0;
  std::vector<TRgba> Data;
  const TRgba& At(int x, int y) const { return Data[static_cast<std::size_t>(y) * Width + x]; }
};

TPixels PixelsOf(const TWorkBitmap& image, const TAlphaMask* alpha);
// Parses binary PPM (P6) or PGM (P5) with maxval 255; empty on a format error.
TPixels ParsePnm(const std::string& bytes);

// Largest channel difference (colour, and alpha when `withAlpha`); -1 when
// the sizes differ.
int MaxDifference(const TPixels& a, const TPixels& b, bool withAlpha);

}  // namespace pictaro::test
