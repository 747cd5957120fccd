#pragma once
// The NeuQuant neural-network palette (Dekker, 1994) in its integer form:
// learning from a sample of the image, then a search index sorted by green.
#include <array>
#include <span>
#include <vector>

#include "imaging/color.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

class TNeuQuant {
 public:
  // Learns `palette.size()` colours (2 … 1024) from the 24-bit `image` and
  // writes them to `palette`.
  TNeuQuant(const TWorkBitmap& image, std::span<TRGB> palette);
  // Palette index of the neuron nearest to `c`.
  int Map(TRGB c) const;

 private:
  struct TNeuron {
    int b, g, r, index;
  };
  std::vector<TNeuron> sorted_;  // neurons ordered by green
  std::array<int, 256> byGreen_{};
};

}  // namespace pictaro
