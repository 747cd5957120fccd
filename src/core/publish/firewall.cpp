/*
 * Stores one firewall definition as a section named after it under FirewallsKey, through
 * TRegStore. Passwords go through the stored-password helpers, which may place them in a keyring.
 * The free functions list the definitions and look them up by name, ignoring case.
 */
#include "core/publish/firewall.h"

#include "base/ascii.h"
#include "core/publish/reg_store.h"
#include "core/publish/store_keys.h"
#include "core/publish/stored_password.h"
#include "core/settings/enum_member.h"

namespace pictaro {

// Assigning a fresh object brings every field back to its initializer, for example FirewallName
// "Untitled", SocksPort 0 and PasswordUnavailable false.
void TFirewall::Reset() { *this = TFirewall(); }

void TFirewall::Load(const std::string& name) {
  FirewallName = name;
  TRegStore store(FirewallsKey);
  // A stored ItemName replaces the name; a record without one keeps `name`.
  FirewallName = store.ReadText(name, "ItemName", name);
  Comment = store.ReadText(name, "Comment", "");
  ProxyServer = store.ReadText(name, "ProxyServer", "");
  // ReadPasswordField sets PasswordUnavailable through the pointer.
  SocksPassword = ReadPasswordField(store, name, "SocksPassword", &PasswordUnavailable);
  SocksServer = store.ReadText(name, "SocksServer", "");
  SocksUserCode = store.ReadText(name, "SocksUserCode", "");
  // Only exactly 1 counts as true. A missing SavePassword reads as off, even though the class
  // default is on; a missing Shared reads as on.
  SavePassword = store.ReadNumber(name, "SavePassword", 0) == 1;
  Shared = store.ReadNumber(name, "Shared", 1) == 1;
  FirewallType =
      FromStoredNumber<TFirewallType>(store.ReadNumber(name, "FirewallType", StoredNumber(TFirewallType::Proxy)));
  // A record without SocksPort reads as 60, whereas Reset gives 0.
  SocksPort = store.ReadNumber(name, "SocksPort", 60);
}

void TFirewall::Save(const std::string& name, const std::string& replaces) {
  FirewallName = name;
  TRegStore store(FirewallsKey);
  // On a rename, the old section and its password are removed before the new record is written.
  if (!replaces.empty() && replaces != name) {
    ForgetPasswordField(store, replaces, "SocksPassword");
    store.EraseSection(replaces);
  }
  store.WriteText(name, "ItemName", name);
  store.WriteText(name, "Comment", Comment);
  store.WriteText(name, "ProxyServer", ProxyServer);
  // As for profiles: an unreadable stored password not typed again stays.
  bool keepStored = PasswordUnavailable && SocksPassword.empty() && (replaces.empty() || replaces == name);
  if (!SavePassword)
    WriteNoPasswordField(store, name, "SocksPassword");
  else if (!keepStored)
    WritePasswordField(store, name, "SocksPassword", SocksPassword,
                       "Kestrelle Pictaro firewall \"" + name + "\"");
  store.WriteText(name, "SocksServer", SocksServer);
  store.WriteText(name, "SocksUserCode", SocksUserCode);
  store.WriteNumber(name, "SavePassword", SavePassword ? 1 : 0);
  store.WriteNumber(name, "Shared", Shared ? 1 : 0);
  store.WriteNumber(name, "FirewallType", StoredNumber(FirewallType));
  store.WriteNumber(name, "SocksPort", SocksPort);
  // The record is written out here; failures surface as FileError.
  store.Flush();
  // After saving, memory holds the password as written, so the unavailable flag no longer applies.
  PasswordUnavailable = false;
}

void TFirewall::Delete(const std::string& name) {
  TRegStore store(FirewallsKey);
  // The password is forgotten before the section goes, so no keyring entry is left behind.
  ForgetPasswordField(store, name, "SocksPassword");
  store.EraseSection(name);
  store.Flush();
  Reset();
}

void ListFirewalls(std::vector<std::string>& list) { TRegStore(FirewallsKey).ListSections(list); }

std::string FindFirewallName(const std::string& name) {
  std::vector<std::string> list;
  ListFirewalls(list);
  for (const auto& n : list)
    if (AsciiIEquals(n, name)) return n;
  return {};
}

// An empty name is refused without listing the store.
bool FirewallExists(const std::string& name) { return !name.empty() && !FindFirewallName(name).empty(); }

std::string FirewallTypeName(TFirewallType type) {
  switch (type) {
    case TFirewallType::Proxy: return "Proxy";
    case TFirewallType::Socks: return "Socks";
    case TFirewallType::Socks4A: return "Socks4A";
    case TFirewallType::Socks5: return "Socks5";
    // Numbers outside the enum are shown as digits, for example "7".
    default: return std::to_string(StoredNumber(type));
  }
}

}  // namespace pictaro
