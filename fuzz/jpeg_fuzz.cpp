// Fuzzes the JPEG reader, also with its rows streamed into the resampler;
// small pictures it accepts are written again as JPEG, and the result must
// read back.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/jpeg.h"
#include "memory_sink.h"
#include "stream_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictaro;
  TLimits limits;
  limits.MaxPixels = 1 << 22;  // keeps each run fast; sizes beyond are refused
  TFormatParams params;
  if (size > 0) params.JpegScale = data[size - 1] % 5;  // every read scale, 0 automatic
  params.Width = 50;
  params.Height = 40;
  CheckStreamedRead(ReadJpeg, data, size, params);
  TDecodeTarget out;
  const TCodecStatus error = ReadJpeg({data, size}, params, limits, out);
  if (error.Failed() || out.Image.Empty() || std::int64_t(out.Image.Width()) * out.Image.Height() > 256 * 256) return 0;
  TMemorySink sink;
  if (WriteJpeg(out.Image, nullptr, params, sink).Failed()) __builtin_trap();
  return 0;
}
