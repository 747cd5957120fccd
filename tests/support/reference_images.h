#pragma once
// The image corpus manifest, and pixels decoded by ImageMagick for
// comparing with the engine's own decoders.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/work_bitmap.h"

namespace pictaro::test {

struct TManifestEntry {
  std::string Path;  // relative to the corpus folder, e.g. "gif/8colours.gif"
  std::string Format;
  int Width = 0;
  int Height = 0;
  std::string Layout;
  std::string Compression;
  std::string Expect;
  std::string Notes;
};

// Test names print the file only.
inline void PrintTo(const TManifestEntry& e, std::ostream* os) { *os << e.Path; }

// The lines of MANIFEST.tsv (empty when the corpus is absent).
std::vector<TManifestEntry> ReadCorpusManifest();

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

// "" when both have the same size and colours (and alpha when `alpha`),
// otherwise where they first differ.
std::string CompareRgba(const TRgbaImage& ours, const TRgbaImage& theirs, bool alpha);

// Raw 8-bit RGB triplets of `path` as decoded by giflib's gif2rgb.
std::string DecodeWithGif2Rgb(const std::string& path, int width, int height, TRgbaImage& out);

}  // namespace pictaro::test
