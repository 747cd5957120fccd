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

struct x509_store_st;

namespace pictaro {

class TTlsCheck {
 public:
  TTlsCheck() = default;
  ~TTlsCheck();
  TTlsCheck(const TTlsCheck&) = delete;
  TTlsCheck& operator=(const TTlsCheck&) = delete;

  // Before connecting: the host the certificate must be issued for and the
  // fingerprint of a certificate trusted anyway ("" for none).
  void Reset(const std::string& host, const std::string& trustedFingerprint);
  // Sets the request's TLS options so that its connections run this check;
  // `caFile` replaces the system's authorities when not empty. False when
  // the TLS library libcurl uses does not allow the check (the connection
  // then verifies as libcurl does, and no certificate can be trusted).
  //
  // The authorities are read once (on the first Install, again only when
  // `caFile` changes) and shared by every TLS connection after it: reading
  // the system's bundle costs more than a whole small FTPS upload, and each
  // file's data connection would read it again.
  bool Install(CURL* curl, const std::string& caFile);
  // How many certificate authorities the check trusts (after Install).
  int AuthorityCount() const;
  x509_store_st* Authorities() const { return store_; }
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
  x509_store_st* store_ = nullptr;
  std::string storeFor_;
  void LoadAuthorities(CURL* curl, const std::string& caFile);
};

}  // namespace pictaro
