// Feeds arbitrary bytes to the HEIF/AVIF reader and writes what it reads back
// as AVIF: it must fail cleanly, never crash.
#include "format_fuzz.h"

#include "imaging/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pictaro::fuzz::ReadThenWrite(pictaro::AvifCodec(), data, size);
  return 0;
}
