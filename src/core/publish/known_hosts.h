#pragma once
// The known-hosts file of SFTP servers, in OpenSSH's format: one key per
// line, "HOSTS KEY-TYPE BASE64-KEY [COMMENT]", HOSTS being comma-separated
// names, each "host" for port 22 or "[host]:port" for other ports. The
// connection itself matches keys through libssh2; these functions add,
// list and remove the plain (not hashed) entries this program writes.
#include <string>
#include <vector>

namespace pictaro {

struct TKnownHostKey {
  std::string KeyType;
  std::string KeyBase64;
  std::string Fingerprint;  // "SHA256:..."
};

// SettingsFile("known_hosts").
std::string KnownHostsPath();
// "host" for port 22, else "[host]:port".
std::string KnownHostName(const std::string& host, int port);
// The keys the file holds for the host and port (none when the file is
// missing or unreadable).
std::vector<TKnownHostKey> FindKnownHostKeys(const std::string& file, const std::string& host, int port);
// Adds a line for the key, keeping the rest of the file; written atomically
// with mode 0600. Throws FileError.
void AddKnownHostKey(const std::string& file, const std::string& host, int port, const std::string& keyType,
                     const std::string& keyBase64);
// Removes the host and port from every line (a line left without hosts
// goes). Returns the number of keys that no longer apply to it. Throws
// FileError.
int ForgetKnownHost(const std::string& file, const std::string& host, int port);

}  // namespace pictaro
