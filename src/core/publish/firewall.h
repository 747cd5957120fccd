#pragma once
// A stored firewall or proxy definition, referred to by server profiles.
#include <string>
#include <vector>

namespace pictaro {

// The kinds of firewall; the numbers are the stored `FirewallType` and the
// index of the editor's type list.
enum class TFirewallType : int { Proxy = 0, Socks = 1, Socks4A = 2, Socks5 = 3 };

class TFirewall {
 public:
  std::string FirewallName = "Untitled";
  std::string Comment;
  std::string ProxyServer;
  std::string SocksPassword;  // in clear in memory only
  std::string SocksServer;
  std::string SocksUserCode;
  bool SavePassword = true;  // off: the password is asked for when needed, never stored
  bool Shared = true;
  TFirewallType FirewallType = TFirewallType::Proxy;  // a stored number outside the list is kept
  int SocksPort = 0;
  // Set by Load when the password lies in a keyring that could not give it.
  bool PasswordUnavailable = false;

  void Reset();
  // Reads the record `name`; a stored ItemName replaces the name.
  void Load(const std::string& name);
  // Writes every field under `name`. The password is written only when
  // SavePassword is on. Throws FileError.
  void Save(const std::string& name, const std::string& replaces = {});
  // Removes the record and resets the fields. Throws FileError.
  void Delete(const std::string& name);
};

void ListFirewalls(std::vector<std::string>& list);
// True when a definition of that name exists, ASCII case ignored.
bool FirewallExists(const std::string& name);
// The stored spelling of a definition's name, empty when there is none.
std::string FindFirewallName(const std::string& name);
// The text of a type: "Proxy", "Socks", "Socks4A", "Socks5".
std::string FirewallTypeName(TFirewallType type);

}  // namespace pictaro
