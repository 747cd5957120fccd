#pragma once
// The desktop keyring (a freedesktop Secret Service such as GNOME Keyring or
// KWallet) reached through libsecret. Every call fails quietly when no
// service is reachable, so callers fall back to the scrambled file value.
// Setting PICTARO_KEYRING=0 in the environment turns the keyring off.
#include <optional>
#include <string>

namespace pictaro {

// An item is known by the store file it belongs to, the record's name
// (letter case ignored, as record names are) and the field.
struct TVaultItem {
  std::string StoreFile;
  std::string Record;
  std::string Field;
};

class TPasswordVault {
 public:
  // False when the keyring is turned off or did not take the password.
  static bool Store(const TVaultItem& item, const std::string& label, const std::string& password);
  // Empty when the keyring is off, unreachable or has no such item.
  static std::optional<std::string> Lookup(const TVaultItem& item);
  static void Clear(const TVaultItem& item);
  static bool Enabled();
};

}  // namespace pictaro
