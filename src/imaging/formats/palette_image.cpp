/*
 * Turns an image into one palette index per pixel. For one bit it runs the two-colour reduction
 * and unpacks its bits. Otherwise it makes a 24-bit source, builds a TQuantizer for 2^bits
 * colours, and maps each pixel through it. The quantizer is kept so IndexOf can map later colours
 * the same way. NearestEntry and PackBits are helpers for the palette writers.
 */
#include "imaging/formats/palette_image.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/color_reduce.h"
#include "imaging/pixel_convert.h"

namespace pictaro {
namespace {

void IndicesFromBits(const TWorkBitmap& bilevel, std::vector<std::uint8_t>& indices) {
  const auto w = static_cast<std::size_t>(bilevel.Width());
  indices.resize(w * static_cast<std::size_t>(bilevel.Height()));
  std::uint8_t* out = indices.data();
  for (int y = 0; y < bilevel.Height(); ++y) {
    const std::uint8_t* row = bilevel.Row(y);
    // Pixel x lies in byte x >> 3 at bit 7 - (x & 7); x = 10 reads byte 1, bit 5.
    for (std::size_t x = 0; x < w; ++x) *out++ = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

void IndicesFromQuantizer(const TWorkBitmap& image, const TQuantizer& q, std::vector<std::uint8_t>& indices) {
  const auto w = static_cast<std::size_t>(image.Width());
  indices.resize(w * static_cast<std::size_t>(image.Height()));
  std::uint8_t* out = indices.data();
  // Neighbouring pixels often share a colour: remember the last one mapped.
  TRGB last{};
  // Mapping the value-initialised colour first means the cache holds a real index before the first
  // pixel is compared.
  int lastIndex = q.Map(last);
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* p = image.Row(y);
    for (std::size_t x = 0; x < w; ++x, p += 3) {
      const TRGB c{p[0], p[1], p[2]};
      if (!(c == last)) {
        last = c;
        lastIndex = q.Map(c);
      }
      *out++ = static_cast<std::uint8_t>(lastIndex);
    }
  }
}

}  // namespace

TPaletteImage::TPaletteImage(const TWorkBitmap& image, int bits) : width_(image.Width()), height_(image.Height()) {
  // Out-of-range depths are clamped: 0 becomes 1 and 12 becomes 8.
  bits = std::clamp(bits, 1, 8);
  if (bits == 1) {
    TTwoColorImage two = ReduceToTwoColors(image);
    palette_.assign(two.Palette.begin(), two.Palette.end());
    IndicesFromBits(two.Image, indices_);
    return;
  }
  TWorkBitmap expanded;
  const TWorkBitmap* source = &As24Bit(image, expanded);
  quantizer_ = std::make_unique<TQuantizer>(*source, 1 << bits);
  auto palette = quantizer_->Palette();
  palette_.assign(palette.begin(), palette.end());
  // The quantizer may return fewer colours, and the extra entries are value-initialised, so the
  // palette always has 2^bits entries.
  palette_.resize(std::size_t(1) << bits);
  IndicesFromQuantizer(*source, *quantizer_, indices_);
}

TPaletteImage::~TPaletteImage() = default;

int TPaletteImage::IndexOf(TRGB c) const {
  // Only the 2 ... 8 bit path creates a quantizer; a 1-bit image searches its two entries.
  if (quantizer_) return quantizer_->Map(c);
  return NearestEntry(palette_, c);
}

int NearestEntry(std::span<const TRGB> palette, TRGB c) {
  int best = 0;
  // Any distance is at most 3 x 255 = 765, so the first entry always replaces this start value; an
  // empty palette returns 0.
  int bestDistance = 1 << 30;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const TRGB& e = palette[i];
    const int d = std::abs(e.r - c.r) + std::abs(e.g - c.g) + std::abs(e.b - c.b);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void PackBits(std::span<const std::uint8_t> indices, std::uint8_t* out) {
  const std::size_t n = indices.size();
  for (std::size_t i = 0; i < n; i += 8) {
    std::uint8_t b = 0;
    const std::size_t end = std::min(n, i + 8);
    // Only bit 0 of each index is used, and a final partial byte keeps its low bits zero: 10
    // indices give 2 bytes, the second using bits 7 and 6.
    for (std::size_t j = i; j < end; ++j) b |= static_cast<std::uint8_t>((indices[j] & 1) << (7 - (j - i)));
    out[i / 8] = b;
  }
}

}  // namespace pictaro
