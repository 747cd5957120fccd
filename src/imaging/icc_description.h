#pragma once
// The description of an ICC profile ("sRGB IEC61966-2.1", "Display P3"): the
// 'desc' tag, as a version 2 textDescriptionType or a version 4
// multiLocalizedUnicodeType (the first record). Bounds-checked: any bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pictaro {

// The description in UTF-8, or nothing when the profile has no readable one.
std::optional<std::string> IccDescription(std::span<const std::uint8_t> icc);

}  // namespace pictaro
