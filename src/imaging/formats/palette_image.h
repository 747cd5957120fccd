#pragma once
// An image as palette indices, for the writers of palette formats (GIF, BMP,
// PCX): one bit per pixel through the two-colour reduction, more through the
// palette builder.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "imaging/color.h"
#include "imaging/quantizer.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

class TPaletteImage {
 public:
  // `bits` 1: the two-colour reduction (a 1-bit image keeps its bits over
  // black, white); 2 ... 8: a palette of 2^bits colours built for the image
  // (a 1-bit image is expanded to 24 bits first).
  TPaletteImage(const TWorkBitmap& image, int bits);
  ~TPaletteImage();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Exactly 2^bits entries; entries the image does not use are black.
  const std::vector<TRGB>& Palette() const { return palette_; }
  // One index per pixel, rows top to bottom.
  const std::vector<std::uint8_t>& Indices() const { return indices_; }
  std::span<const std::uint8_t> Row(int y) const {
    return std::span(indices_).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                                       static_cast<std::size_t>(width_));
  }
  // The index a colour gets: as the image's pixels of that colour when a
  // palette was built, else the nearest entry.
  int IndexOf(TRGB c) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TRGB> palette_;
  std::vector<std::uint8_t> indices_;
  std::unique_ptr<TQuantizer> quantizer_;
};

// The entry nearest `c` by the sum of absolute channel differences, the
// first on ties.
int NearestEntry(std::span<const TRGB> palette, TRGB c);

// Packs a row of 0/1 indices into bytes, leftmost pixel in bit 7.
void PackBits(std::span<const std::uint8_t> indices, std::uint8_t* out);

}  // namespace pictaro
