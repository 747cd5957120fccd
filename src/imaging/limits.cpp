#include "imaging/limits.h"

#include <limits>

namespace pictaro {

std::string CheckImageSize(std::int64_t width, std::int64_t height, const TLimits& limits) {
  auto size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) return "invalid image size: " + size;
  if (width > std::numeric_limits<std::int32_t>::max() || height > std::numeric_limits<std::int32_t>::max() ||
      width * height > limits.MaxPixels)
    return "image too large: " + size;
  return {};
}

}  // namespace pictaro
