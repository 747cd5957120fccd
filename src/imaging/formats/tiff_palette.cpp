/*
 * Turns a TIFF colour map into a list of RGB colours, one for each entry in each third of the map.
 */
#include "imaging/formats/tiff_palette.h"

#include <algorithm>

namespace pictaro::tiff {

std::vector<TRGB> PaletteColors(const std::vector<std::uint16_t>& map) {
  std::size_t n = map.size() / 3;
  std::vector<TRGB> colors(n);
  // An empty or all-zero map is read as 16-bit values, with a shift of 8.
  bool eightBit = n > 0 && std::all_of(map.begin(), map.end(), [](std::uint16_t v) { return v < 256; }) &&
                  std::any_of(map.begin(), map.end(), [](std::uint16_t v) { return v > 0; });
  int shift = eightBit ? 0 : 8;
  for (std::size_t i = 0; i < n; ++i)
    colors[i] = MakeRGB(std::uint8_t(map[i] >> shift), std::uint8_t(map[n + i] >> shift),
                        std::uint8_t(map[2 * n + i] >> shift));
  return colors;
}

}  // namespace pictaro::tiff
