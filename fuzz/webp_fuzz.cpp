// Feeds arbitrary bytes to the WebP reader: it must fail cleanly, never crash.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/webp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pictaro::TFormatParams params;
  pictaro::TLimits limits;
  limits.MaxPixels = 1 << 22;
  pictaro::TDecodeTarget out;
  pictaro::ReadWebp({data, size}, params, limits, out);
  return 0;
}
