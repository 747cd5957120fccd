#pragma once
// The store keys of the FTP records. Each key is kept as one INI file in the
// settings folder, named after the key's last part ("Profiles.ini",
// "Firewalls.ini").
#include <string>
#include <string_view>

namespace pictaro {

inline constexpr std::string_view StoreBaseKey = "Software/Kestrelle Software/Internet/";
inline const std::string ProfilesKey = std::string(StoreBaseKey) + "Profiles/";
inline const std::string FirewallsKey = std::string(StoreBaseKey) + "Firewalls/";

// The INI file that holds a store key: SettingsFile(last part + ".ini").
std::string StoreFileFor(const std::string& storeKey);

}  // namespace pictaro
