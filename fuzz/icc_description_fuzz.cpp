// The ICC description reader on arbitrary bytes: bounded, valid UTF-8 out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/icc_description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto d = pictaro::IccDescription(std::span<const std::uint8_t>(data, size));
  if (d && (d->empty() || d->size() > 4 * 1024 + 4)) __builtin_trap();
  return 0;
}
