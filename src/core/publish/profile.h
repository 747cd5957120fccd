#pragma once
// A stored FTP server profile: everything needed to reach one web server.
#include <string>
#include <vector>

namespace pictaro {

class TProfile {
 public:
  std::string ProfileName = "Untitled";
  std::string HostName;
  std::string HostDirName;
  std::string Password;  // in clear in memory only
  std::string Port = "21";
  std::string Username;
  std::string Comment;
  std::string Firewall;
  bool PassiveMode = true;
  int Timeout = 60;
  // Set by Load when the password lies in a keyring that could not give it;
  // the upload then asks for it.
  bool PasswordUnavailable = false;

  // The new-profile values.
  void Reset();
  // Reads the record `name` (missing values give their defaults) and makes
  // it the current server.
  void Load(const std::string& name);
  // Reads the record without making it the current server.
  void Read(const std::string& name);
  // Writes every field under `name` and makes it the current server. When
  // `replaces` names another record (an edit that renamed the profile), that
  // record is removed in the same write. Throws FileError.
  void Save(const std::string& name, const std::string& replaces = {});
  // Removes the record and resets the fields. Throws FileError.
  void Delete(const std::string& name);
};

// Fills `list` with the stored profile names and returns the index of the
// current server in it (ASCII case ignored), or -1.
int LoadProfilesIntoStringList(std::vector<std::string>& list);
// The name of the current server ("" when none was stored).
std::string CurrentServerName();
bool ProfileExists(const std::string& name);
// The stored spelling of a profile's name (ASCII case ignored), empty when none.
std::string FindProfileName(const std::string& name);

}  // namespace pictaro
