/*
 * Turns images into plain TPixels for comparison. PixelsOf reads the engine's bitmap and an
 * optional alpha plane, ParsePnm reads a peer's binary PPM or PGM, and MaxDifference reports the
 * largest channel gap between two TPixels. Both producers store rows top to bottom with x varying
 * fastest, which is the order TPixels::At expects.
 */
#include "support/engine_corpus.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_env.h"

namespace pictaro::test {

TPixels PixelsOf(const TWorkBitmap& image, const TAlphaMask* alpha) {
  TPixels p;
  p.Width = image.Width();
  p.Height = image.Height();
  p.Data.resize(static_cast<std::size_t>(p.Width) * static_cast<std::size_t>(p.Height));
  // Alpha is copied only when the mask exists, is non-empty and has exactly the image's size.
  // Otherwise every pixel keeps the default opaque 255.
  const bool withAlpha = alpha && !alpha->Empty() && alpha->Width == p.Width && alpha->Height == p.Height;
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      TRgba& px = p.Data[static_cast<std::size_t>(y) * p.Width + x];
      // A 1-bit image is read bit by bit and expanded to black or white; every other format goes
      // through PixelAt.
      if (image.PixelFormat() == pf1Bit) {
        px.r = px.g = px.b = image.BitAt(x, y) ? 255 : 0;
      } else {
        const TRGB c = image.PixelAt(x, y);
        px.r = c.r;
        px.g = c.g;
        px.b = c.b;
      }
      if (withAlpha) px.a = alpha->Row(y)[x];
    }
  return p;
}

TPixels ParsePnm(const std::string& bytes) {
  TPixels p;
  std::size_t pos = 0;
  // Returns the next whitespace-separated token, skipping '#' comments to the end of their line.
  // At the end of the input it returns an empty string.
  auto token = [&]() {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    std::size_t start = pos;
    while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  const std::string magic = token();
  if (magic != "P6" && magic != "P5") return p;
  const int w = std::atoi(token().c_str()), h = std::atoi(token().c_str()), max = std::atoi(token().c_str());
  // Only one byte is skipped after maxval, because the next byte may already be pixel data whose
  // value happens to be whitespace.
  ++pos;  // the single whitespace after maxval
  const int channels = magic == "P6" ? 3 : 1;
  // Every failure returns the default 0x0 TPixels. For example, a 2x2 P6 needs at least 2*2*3 = 12
  // bytes after the header.
  if (max != 255 || w <= 0 || h <= 0 || bytes.size() - pos < std::size_t(w) * h * channels) return p;
  p.Width = w;
  p.Height = h;
  p.Data.resize(std::size_t(w) * h);
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
  for (std::size_t i = 0; i < p.Data.size(); ++i, d += channels) {
    p.Data[i].r = d[0];
    // PGM has one sample per pixel, and it is copied into all three channels.
    p.Data[i].g = d[channels == 3 ? 1 : 0];
    p.Data[i].b = d[channels == 3 ? 2 : 0];
  }
  return p;
}

int MaxDifference(const TPixels& a, const TPixels& b, bool withAlpha) {
  // -1 on a size mismatch lets callers tell that case apart from a zero difference.
  if (a.Width != b.Width || a.Height != b.Height) return -1;
  int worst = 0;
  for (std::size_t i = 0; i < a.Data.size(); ++i) {
    const TRgba &p = a.Data[i], &q = b.Data[i];
    worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    if (withAlpha) worst = std::max(worst, std::abs(p.a - q.a));
  }
  return worst;
}

}  // namespace pictaro::test
