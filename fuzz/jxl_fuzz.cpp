// Feeds arbitrary bytes to the JPEG XL reader: it must fail cleanly, never
// crash, and keep its metadata boxes within their bounds.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/jxl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pictaro::TFormatParams params;
  pictaro::TLimits limits;
  limits.MaxPixels = 1 << 22;
  pictaro::TDecodeTarget out;
  pictaro::ReadJxl({data, size}, params, limits, out);
  return 0;
}
