/*
 * Converts a stored colour integer to an HTML "#RRGGBB" string, taking system colours from a fixed
 * table by their index.
 */
#include "core/gallery/color_to_html.h"

#include <array>
#include <cstdint>

namespace pictaro {
namespace {

// The customary values of the system colours, as 0xRRGGBB, by index.
constexpr std::array<std::uint32_t, 31> kSystemColors{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

}  // namespace

std::string ColorToHtml(int color) {
  const auto c = static_cast<std::uint32_t>(color);
  std::uint32_t r, g, b;
  if ((c >> 24) == 0xFF) {
    const std::uint32_t index = c & 0xFF;
    // A system colour index past the table's end gives black, "#000000".
    const std::uint32_t rgb = index < kSystemColors.size() ? kSystemColors[index] : 0;
    r = rgb >> 16;
    g = (rgb >> 8) & 0xFF;
    b = rgb & 0xFF;
  } else {
    // Red is the low byte: 0x00FF8040 gives r 0x40, g 0x80, b 0xFF, so "#4080FF".
    r = c & 0xFF;
    g = (c >> 8) & 0xFF;
    b = (c >> 16) & 0xFF;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "#";
  // Each channel is at most 0xFF here, so it takes exactly two hex digits, high nibble first.
  for (std::uint32_t v : {r, g, b}) {
    text += kHex[(v >> 4) & 15];
    text += kHex[v & 15];
  }
  return text;
}

}  // namespace pictaro
