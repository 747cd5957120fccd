// The settings-file reader on arbitrary bytes: the damage check, the INI
// parser and its writer. A text judged to be settings parses into sections
// that survive a rewrite.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/settings/ini_file.h"
#include "core/settings/ini_update.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool damaged = pictaro::SettingsFileDamage(text).has_value();
  pictaro::IniFile ini = pictaro::IniFile::Parse(text);
  if (!damaged) {
    pictaro::IniFile again = pictaro::IniFile::Parse(ini.Serialize());
    if (again.Sections() != ini.Sections()) __builtin_trap();
    for (const auto& s : ini.Sections())
      if (again.Entries(s) != ini.Entries(s)) __builtin_trap();
  }
  return 0;
}
