#pragma once
// A stored server profile: everything needed to reach one web server.
#include <string>
#include <vector>

#include "core/publish/protocol.h"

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
  // Stored as its number: 0 FTP, 1 FTPS explicit, 2 FTPS implicit, 3 SFTP.
  // A stored profile without the value is plain FTP; a number outside the
  // list is kept, and the upload refuses it.
  TFtpProtocol Protocol = TFtpProtocol::Ftp;
  // FTPS: the SHA-256 fingerprint ("AB:CD:...") of a certificate the user
  // trusts although it does not verify. SFTP: the fingerprint ("SHA256:...")
  // of the host key to accept on the first connection (known keys live in
  // the known-hosts file). Empty: none.
  std::string TrustedFingerprint;
  // SFTP: the private key file to log in with; empty: the usual key in ~/.ssh.
  std::string KeyFile;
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

// Writes only the trusted fingerprint of the stored profile `name` (other
// fields, the password above all, stay as stored); nothing when there is no
// such profile. Throws FileError.
void StoreTrustedFingerprint(const std::string& name, const std::string& fingerprint);

// Fills `list` with the stored profile names and returns the index of the
// current server in it (ASCII case ignored), or -1.
int LoadProfilesIntoStringList(std::vector<std::string>& list);
// The name of the current server ("" when none was stored).
std::string CurrentServerName();
// The publishing window's "Skip files the server holds unchanged", kept
// beside the current server (false when never stored).
bool StoredSkipUnchanged();
// Throws FileError.
void StoreSkipUnchanged(bool on);
bool ProfileExists(const std::string& name);
// The stored spelling of a profile's name (ASCII case ignored), empty when none.
std::string FindProfileName(const std::string& name);

}  // namespace pictaro
