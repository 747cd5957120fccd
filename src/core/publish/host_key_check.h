#pragma once
// Host-key checking of SFTP connections: libcurl (through libssh2) matches
// the server's key against the known-hosts file and asks this check what to
// do. A known key is accepted, a changed one refused. An unknown key is
// refused too, unless it has the fingerprint the user trusted (accepting it
// just now, or pinning it in the profile); it is then added to the file.
#include <curl/curl.h>
#include <string>
#include <string_view>

#include "core/publish/server_identity.h"

namespace pictaro {

class THostKeyCheck {
 public:
  enum TMatch { Match, Mismatch, Missing };

  // Before connecting.
  void Reset(const std::string& host, int port, const std::string& knownHostsFile,
             const std::string& trustedFingerprint);
  // Sets the request's options for the check.
  void Install(CURL* curl);
  // The decision on the key the server showed (`keyBlob`, the SSH public key
  // blob); `knownBase64` is the key the file holds for the host when the
  // match is a mismatch. True to go on with the connection.
  bool Decide(TMatch match, std::string_view keyBlob, std::string_view knownBase64);
  TServerIdentity Result() const { return seen_; }

 private:
  std::string host_;
  int port_ = 22;
  std::string file_;
  std::string trusted_;
  TServerIdentity seen_;
};

}  // namespace pictaro
