/*
 * Hooks certificate checking into OpenSSL's own verification for libcurl requests. Install
 * registers OnContext, which puts the TTlsCheck pointer into the SSL context's ex-data slot, swaps
 * in the shared certificate store, sets the host-name parameters and installs OnVerify. OnVerify
 * finds the TTlsCheck again through the SSL object, records the leaf's details and hands each
 * failure to AcceptProblem, which accepts it only for the pinned fingerprint. Reset clears the
 * per-connection verdict before a request, and Result reads it afterwards.
 */
#include "core/publish/tls_check.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace pictaro {
namespace {

int CheckIndex() {
  // One ex-data index for the process, allocated on first use; the local static makes that happen
  // once.
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  std::string text = len > 0 && data ? std::string(data, static_cast<std::size_t>(len)) : std::string();
  // Frees the BIO, so callers hand it over.
  BIO_free(bio);
  return text;
}

std::string NameText(const X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  // RFC 2253 form, but without escaping bytes above 0x7F, so UTF-8 names print readable.
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  return BioText(bio);
}

std::string TimeText(const ASN1_TIME* time) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  ASN1_TIME_print(bio, time);
  return BioText(bio);
}

TServerIdentity Describe(X509* cert) {
  TServerIdentity id;
  id.Kind = TServerIdentity::Certificate;
  unsigned char digest[32];
  unsigned int len = 0;
  // The fingerprint stays empty when the digest fails or is not 32 bytes; Result then returns the
  // identity without a verdict.
  if (X509_digest(cert, EVP_sha256(), digest, &len) == 1 && len == sizeof digest) id.Fingerprint = HexFingerprint(digest);
  id.Subject = NameText(X509_get_subject_name(cert));
  id.Issuer = NameText(X509_get_issuer_name(cert));
  id.ValidFrom = TimeText(X509_get0_notBefore(cert));
  id.ValidUntil = TimeText(X509_get0_notAfter(cert));
  return id;
}

std::string ProblemText(int error, const std::string& host) {
  if (error == X509_V_ERR_HOSTNAME_MISMATCH || error == X509_V_ERR_IP_ADDRESS_MISMATCH)
    return "it was not issued for " + host;
  const char* text = X509_verify_cert_error_string(error);
  return text ? text : "verification error " + std::to_string(error);
}

// OpenSSL's verification callback: called for each certificate of the chain
// and for each problem found.
int OnVerify(int ok, X509_STORE_CTX* store) {
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* check = ssl ? static_cast<TTlsCheck*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), CheckIndex())) : nullptr;
  // X509_STORE_CTX_get0_cert is the certificate being verified, not the chain member the callback
  // is at, so seen_ always holds the server's own certificate.
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (!check || !leaf) return ok;
  check->SawCertificate(Describe(leaf));
  // Each further problem of the handshake comes back here; a pin match accepts every one, since
  // the same leaf is checked each time.
  if (ok) return 1;
  if (!check->AcceptProblem(ProblemText(X509_STORE_CTX_get_error(store), check->Host()))) return 0;
  // Trusted anyway: clear the error, or the handshake's result still holds it.
  X509_STORE_CTX_set_error(store, X509_V_OK);
  return 1;
}

CURLcode OnContext(CURL*, void* sslContext, void* self) {
  auto* ctx = static_cast<SSL_CTX*>(sslContext);
  auto* check = static_cast<TTlsCheck*>(self);
  SSL_CTX_set_ex_data(ctx, CheckIndex(), check);
  // Replaces the context's own store with the shared one; set1 takes a reference, so the TTlsCheck
  // still owns its store.
  if (check->Authorities()) SSL_CTX_set1_cert_store(ctx, check->Authorities());
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &OnVerify);
  // The name check is OpenSSL's, as part of the verification, so that a
  // trusted certificate can pass it too.
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
  const std::string& host = check->Host();
  unsigned char address[16];
  // An IP literal is matched against the certificate's IP entries, and any other text against its
  // DNS names.
  bool isAddress = inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
  int set = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                      : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  // A failed parameter set fails the request rather than connecting without a name check.
  return set == 1 ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

}  // namespace

void TTlsCheck::Reset(const std::string& host, const std::string& trustedFingerprint) {
  host_ = host;
  trusted_ = trustedFingerprint;
  seen_ = {};
  refusedFor_.clear();
  pinUsed_ = false;
}

TTlsCheck::~TTlsCheck() {
  if (store_) X509_STORE_free(store_);
}

void TTlsCheck::LoadAuthorities(CURL* curl, const std::string& caFile) {
  // The marker keeps the system store's cache key apart from ordinary caFile values.
  std::string source = caFile.empty() ? std::string("\n(system)") : caFile;
  if (store_ && storeFor_ == source) return;
  if (store_) X509_STORE_free(store_);
  store_ = X509_STORE_new();
  storeFor_ = source;
  // When X509_STORE_new fails, store_ stays null: Authorities() is null, OnContext keeps the
  // context's own store, and AuthorityCount reads 0.
  if (!store_) return;
  if (!caFile.empty()) {
    X509_STORE_load_file(store_, caFile.c_str());
  } else {
    // Where libcurl itself would look: its built-in bundle and folder.
    char* file = nullptr;
    char* folder = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CAINFO, &file);
    curl_easy_getinfo(curl, CURLINFO_CAPATH, &folder);
    if (file) X509_STORE_load_file(store_, file);
    if (folder) X509_STORE_load_path(store_, folder);
    if (!file && !folder) X509_STORE_set_default_paths(store_);
  }
  ERR_clear_error();  // a missing bundle is not this connection's error
  // As libcurl does: an intermediate certificate in the store is enough.
  X509_STORE_set_flags(store_, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
}

int TTlsCheck::AuthorityCount() const {
  if (!store_) return 0;
  int count = 0;
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store_);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
    if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_X509) ++count;
  return count;
}

bool TTlsCheck::Install(CURL* curl, const std::string& caFile) {
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // When the TLS backend takes no context callback, libcurl's own checks stay: the CA file and
  // VERIFYHOST 2.
  if (curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &OnContext) != CURLE_OK) {
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    return false;
  }
  LoadAuthorities(curl, caFile);
  // The shared store replaces what libcurl would read for every connection.
  curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
  // OpenSSL checks the name (see OnContext); libcurl's own check would
  // refuse a trusted certificate issued for another name.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  return true;
}

bool TTlsCheck::AcceptProblem(const std::string& reason) {
  // Accepts only when a pin exists and matches the fingerprint of the leaf seen; pinUsed_ then
  // turns a clean Result into Pinned.
  if (!trusted_.empty() && seen_.Fingerprint == trusted_) {
    pinUsed_ = true;
    return true;
  }
  // Only the first refused problem is kept as the reason.
  if (refusedFor_.empty()) refusedFor_ = reason;
  return false;
}

TServerIdentity TTlsCheck::Result() const {
  TServerIdentity id = seen_;
  id.Host = host_;
  if (id.Fingerprint.empty()) return id;
  id.Kind = TServerIdentity::Certificate;
  if (!refusedFor_.empty()) {
    id.Status = TServerIdentity::Untrusted;
    id.Reason = refusedFor_;
    // KnownFingerprint is filled only when a different certificate was pinned, so a changed server
    // can be shown.
    if (!trusted_.empty() && trusted_ != id.Fingerprint) id.KnownFingerprint = trusted_;
  } else {
    id.Status = pinUsed_ ? TServerIdentity::Pinned : TServerIdentity::Verified;
  }
  return id;
}

}  // namespace pictaro
