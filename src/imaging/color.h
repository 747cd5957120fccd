#pragma once
#include <cstdint>

namespace pictaro {

// A colour as the engine stores it: blue, green, red bytes in that order.
struct TRGB {
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};

inline TRGB MakeRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return TRGB{b, g, r}; }

}  // namespace pictaro
