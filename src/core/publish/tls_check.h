#pragma once
// Certificate checking of FTPS connections, run inside OpenSSL's own
// verification on every TLS context libcurl creates for a request (the
// control connection and each data connection). The chain must verify
// against the certificate authorities libcurl loaded (the system store, or
// a file given), and the certificate must be issued for the host; a
// certificate that fails either check is accepted only when it is the very
// certificate, by SHA-256 fingerprint, the user trusted for the profile.
#include <curl/curl.h>
#include <string>

#include "core/publish/server_identity.h"

namespace pictaro {

class TTlsCheck {
 public:
  // Before connecting: the host the certificate must be issued for and the
  // fingerprint of a certificate trusted anyway ("" for none).
  void Reset(const std::string& host, const std::string& trustedFingerprint);
  // Sets the request's TLS options so that its connections run this check;
  // `caFile` replaces the system's authorities when not empty. False when
  // the TLS library libcurl uses does not allow the check (the connection
  // then verifies as libcurl does, and no certificate can be trusted).
  bool Install(CURL* curl, const std::string& caFile);
  // How the server was identified, once a request has run.
  TServerIdentity Result() const;

  const std::string& Host() const { return host_; }

  // Called during the handshake (by the verification callback): the
  // server's certificate as seen so far, and the verdict on one problem.
  void SawCertificate(const TServerIdentity& details) { seen_ = details; }
  bool AcceptProblem(const std::string& reason);

 private:
  std::string host_;
  std::string trusted_;
  TServerIdentity seen_;
  std::string refusedFor_;
  bool pinUsed_ = false;
};

}  // namespace pictaro
