/*
 * Converts between names and numbers for enumerated settings, lists the listed names, and parses
 * typed flags; all comparisons are trimmed and ignore ASCII case.
 */
#include "core/settings/value_names.h"

#include "base/ascii.h"

namespace pictaro {

std::optional<int> ValueOfName(std::span<const TValueName> names, std::string_view text) {
  const std::string_view t = Trim(text);
  // The first match in table order wins, aliases included.
  for (const TValueName& n : names)
    if (AsciiIEquals(t, n.Name)) return n.Value;
  return std::nullopt;
}

std::string ValueNamesText(std::span<const TValueName> names) {
  std::string out;
  for (const TValueName& n : names)
    if (n.Meaning) out += std::string(out.empty() ? "" : ", ") + n.Name + " (" + std::to_string(n.Value) + ")";
  return out;
}

std::string ValueMeaning(std::span<const TValueName> names, int value) {
  for (const TValueName& n : names)
    if (n.Meaning && n.Value == value) return std::string(n.Name) + " - " + n.Meaning;
  return {};
}

std::optional<bool> ParseFlagText(std::string_view text) {
  const std::string_view t = Trim(text);
  // " On " reads as true; "2" matches neither list and gives nothing.
  for (const char* yes : {"1", "yes", "true", "on"})
    if (AsciiIEquals(t, yes)) return true;
  for (const char* no : {"0", "no", "false", "off"})
    if (AsciiIEquals(t, no)) return false;
  return std::nullopt;
}

}  // namespace pictaro
