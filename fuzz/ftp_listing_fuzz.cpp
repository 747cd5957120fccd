// The folder listings a server sends (MLSD facts and LIST lines) and the
// time values in them, on arbitrary bytes: MLSD entries have names, sizes
// and exact times are known or -1, and every line read as a time value is in range.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/publish/ftp_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& item : pictaro::ParseMlsdListing(text)) {
    if (item.Name.empty() || item.ModifiedTime < -1) __builtin_trap();
  }
  for (const auto& item : pictaro::ParseListListing(text)) {
    if (item.Size < -1) __builtin_trap();
  }
  // Largest value: 9999-12-31 23:59:60.
  std::int64_t t = pictaro::ParseFtpTimeValue(text);
  if (t < -1 || t > 253402300800) __builtin_trap();
  return 0;
}
