// Feeds arbitrary bytes to the JPEG XL reader, for the headers alone (no
// pixels allocated, the same size as a full read) and whole: it must fail
// cleanly, never crash, and keep its metadata boxes within their bounds.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/jxl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pictaro::TLimits limits;
  limits.MaxPixels = 1 << 22;
  pictaro::TFormatParams probed;
  pictaro::TDecodeTarget header;
  header.HeaderOnly = true;
  const pictaro::TCodecStatus probeError = pictaro::ReadJxl({data, size}, probed, limits, header);
  if (!header.Image.Empty() || !header.Alpha.Empty()) __builtin_trap();
  pictaro::TFormatParams params;
  pictaro::TDecodeTarget out;
  if (pictaro::ReadJxl({data, size}, params, limits, out).Failed() || out.Image.Empty()) return 0;
  if (probeError.Failed() || probed.Width != out.Image.Width() || probed.Height != out.Image.Height()) __builtin_trap();
  return 0;
}
