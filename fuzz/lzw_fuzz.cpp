// Both LZW decoders on arbitrary input. The first byte chooses the coder,
// the next bytes the output size; the rest is the code stream.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/formats/lzw_coders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::span<const std::uint8_t> rest(data + 4, size - 4);
  if (data[0] & 1) {
    const std::size_t expected = (std::size_t(data[1]) << 8 | data[2]) * (1 + (data[3] & 3));
    std::vector<std::uint8_t> out;
    (void)pictaro::kLzwCoders.DecodeTiff(rest, out, expected);
    if (out.size() > expected) __builtin_trap();
  } else {
    const int width = 1 + data[1];
    const int height = 1 + data[2];
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::size_t pos = 0;
    if (!pictaro::kLzwCoders.DecodeGif(rest, pos, width, height, (data[3] & 1) != 0, indices).Failed() &&
        pos > rest.size())
      __builtin_trap();
  }
  return 0;
}
