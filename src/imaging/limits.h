#pragma once
// Resource bounds of the engine. Every size read from a file is checked
// against these before anything is allocated.
#include <cstdint>
#include <string>

namespace pictaro {

inline constexpr std::int64_t kDefaultMaxPixels = std::int64_t(1) << 28;

struct TLimits {
  std::int64_t MaxPixels = kDefaultMaxPixels;
};

// Empty when w x h is a size the engine may allocate; otherwise the reason,
// e.g. "image too large: 70000 x 70000" or "invalid image size: 0 x 5".
std::string CheckImageSize(std::int64_t width, std::int64_t height, const TLimits& limits);

}  // namespace pictaro
