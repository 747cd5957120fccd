// Feeds arbitrary bytes to the HEIF/AVIF reader, first for the headers alone
// (which must allocate no pixels), then whole, and writes small pictures it
// reads back as AVIF: it must fail cleanly, never crash.
#include "format_fuzz.h"

#include "imaging/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pictaro::TCodec& codec = pictaro::AvifCodec();
  pictaro::TLimits limits;
  limits.MaxPixels = 1 << 22;
  pictaro::TFormatParams probed;
  pictaro::TDecodeTarget header;
  header.HeaderOnly = true;
  (void)codec.Read(std::span(data, size), probed, limits, header);
  if (!header.Image.Empty() || !header.Alpha.Empty()) __builtin_trap();
  pictaro::TFormatParams params;
  pictaro::TDecodeTarget target;
  if (codec.Read(std::span(data, size), params, limits, target).Failed() || target.Image.Empty()) return 0;
  if (target.Image.Width() * std::int64_t(target.Image.Height()) > (1 << 14)) return 0;  // encoding is slow
  pictaro::fuzz::TMemorySink sink;
  (void)codec.Write(target.Image, target.Alpha.Empty() ? nullptr : &target.Alpha, params, sink);
  return 0;
}
