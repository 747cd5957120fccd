#pragma once
// Names of the values of enumerated settings: "webp" for ImgFormat 7,
// "modern" for the gallery's PageStyle 1. The numbers stay what the settings
// files store; the names are for typing and reading them.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pictaro {

// Entries without a meaning are aliases ("jpg"), accepted but not listed.
struct TValueName {
  int Value;
  const char* Name;
  const char* Meaning;
};

// The value of a name (any case, spaces around ignored), or nothing.
std::optional<int> ValueOfName(std::span<const TValueName> names, std::string_view text);
// "bmp (0), jpeg (1), ...": the listed names with their numbers.
std::string ValueNamesText(std::span<const TValueName> names);
// "webp - WebP" for a value, or empty when no listed name has it.
std::string ValueMeaning(std::span<const TValueName> names, int value);
// A flag typed as 1/0, yes/no, true/false or on/off (any case), or nothing.
std::optional<bool> ParseFlagText(std::string_view text);

}  // namespace pictaro
