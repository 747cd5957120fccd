/*
 * Validates picture sizes against a TLimits record and parses the --max-pixels option text into a
 * pixel count.
 */
#include "imaging/limits.h"

#include <limits>

namespace pictaro {

TCodecStatus CheckImageSize(std::int64_t width, std::int64_t height, const TLimits& limits) {
  auto size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) return {TReadError::Corrupt, "invalid image size: " + size};
  // Each side is tested against the int32 bound before the product is taken, so width * height is
  // at most about 2^62 and cannot overflow int64.
  if (width > std::numeric_limits<std::int32_t>::max() || height > std::numeric_limits<std::int32_t>::max() ||
      width * height > limits.MaxPixels)
    return {TReadError::TooLarge, "image too large: " + size};
  return {};
}

std::int64_t ParseMaxPixels(const std::string& text) {
  constexpr std::int64_t kMost = std::int64_t(1) << 40;
  std::int64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kMost) return 0;
  }
  if (i == 0) return 0;
  // The suffix counts only as the very last character: "50M" gives 50,000,000, while "50MB" fails
  // the check below.
  if (i + 1 == text.size() && (text[i] == 'M' || text[i] == 'm')) {
    value *= 1000000;
    ++i;
  }
  if (i != text.size() || value < 1 || value > kMost) return 0;
  return value;
}

}  // namespace pictaro
