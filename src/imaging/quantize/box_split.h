#pragma once
// The box-splitting palette for small colour counts: a 32x32x32 histogram is
// cut, box by box, along the axis that leaves the least variance, and each
// histogram cell maps to the box that holds it.
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/color.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

class TBoxSplit {
 public:
  // Splits the 24-bit `image` into at most `palette.size()` boxes and writes
  // their mean colours to the first UsedColors() entries of `palette`.
  TBoxSplit(const TWorkBitmap& image, std::span<TRGB> palette);
  int UsedColors() const { return used_; }
  int Map(TRGB c) const { return cells_[(c.r >> 3) * 1024 + (c.g >> 3) * 32 + (c.b >> 3)]; }

 private:
  int used_ = 0;
  std::vector<std::uint16_t> cells_;  // histogram cell -> box
};

}  // namespace pictaro
