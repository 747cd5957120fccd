// Fuzzes the PNG reader, also with its rows streamed into the resampler; small
// pictures it accepts are written again as PNG with the record the reader left
// (palette, 1-bit, alpha paths).
#include <cstddef>
#include <cstdint>

#include "imaging/formats/png.h"
#include "memory_sink.h"
#include "stream_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictaro;
  TLimits limits;
  limits.MaxPixels = 1 << 22;  // keeps each run fast; sizes beyond are refused
  TFormatParams params;
  CheckStreamedRead(ReadPng, data, size, params);
  TDecodeTarget out;
  const TCodecStatus error = ReadPng({data, size}, params, limits, out);
  if (error.Failed() || out.Image.Empty() || std::int64_t(out.Image.Width()) * out.Image.Height() > 256 * 256) return 0;
  TMemorySink sink;
  const TAlphaMask* alpha = out.Alpha.Empty() ? nullptr : &out.Alpha;
  if (WritePng(out.Image, alpha, params, sink).Failed()) __builtin_trap();
  return 0;
}
