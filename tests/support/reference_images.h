#pragma once
// The image corpus manifest, and pixels decoded by ImageMagick for
// comparing with the engine's own decoders.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/work_bitmap.h"
#include "support/corpus_manifest.h"

namespace pictaro::test {

// 8-bit RGBA pixels, rows top to bottom.
struct TRgbaImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
  const std::uint8_t* At(int x, int y) const {
    return Pixels.data() + 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x));
  }
};

// The first image of `path` as decoded by /usr/bin/convert; the reason when
// it cannot be decoded.
std::string DecodeWithImageMagick(const std::string& path, TRgbaImage& out);

// The engine image (1-bit or 24-bit) with its alpha plane (255 when empty)
// as RGBA.
TRgbaImage ToRgba(const TWorkBitmap& image, const TAlphaMask& alpha);

// The first image of `path` as decoded by Debian's Python Imaging Library
// (/usr/bin/python3 with PIL); the reason when it cannot be decoded.
std::string DecodeWithPil(const std::string& path, TRgbaImage& out);

// "" when both have the same size and colours (and alpha when `alpha`),
// otherwise where they first differ.
std::string CompareRgba(const TRgbaImage& ours, const TRgbaImage& theirs, bool alpha);

// Raw 8-bit RGB triplets of `path` as decoded by giflib's gif2rgb.
std::string DecodeWithGif2Rgb(const std::string& path, int width, int height, TRgbaImage& out);

}  // namespace pictaro::test
