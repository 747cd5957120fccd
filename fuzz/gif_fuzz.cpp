// The GIF reader (and, on success, the GIF writer) on arbitrary input.
#include "format_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pictaro::fuzz::ReadThenWrite(pictaro::GifCodec(), data, size);
  return 0;
}
