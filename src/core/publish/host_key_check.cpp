/*
 * Decides whether an SFTP connection may go on, given the key the server shows. Reset sets the
 * host, port, file and trusted fingerprint before each connection; Install registers OnKey with
 * libcurl and passes this object as its data, so the object must outlive the transfer. OnKey
 * converts libcurl's match result into a TMatch and calls Decide. Decide records in seen_ what was
 * shown and why it was accepted or refused, and Result reports it.
 */
#include "core/publish/host_key_check.h"

#include <sodium.h>

#include "base/file_error.h"
#include "core/publish/known_hosts.h"

namespace pictaro {
namespace {

std::string Base64(std::string_view blob) {
  constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
  // The encoded length counts a terminating NUL, which the resize drops; a 3-byte blob gives 5
  // bytes, resized to 4 characters.
  std::string out(sodium_base64_encoded_len(blob.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(blob.data()), blob.size(), variant);
  out.resize(out.find('\0'));
  return out;
}

std::string FingerprintOfBase64(std::string_view b64) {
  // Decoded data is never longer than its Base64 text, so this buffer is large enough.
  std::string blob(b64.size(), '\0');
  std::size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(blob.data()), blob.size(), b64.data(), b64.size(), nullptr,
                        &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return "(unreadable)";
  blob.resize(len);
  return SshKeyFingerprint(blob);
}

int OnKey(CURL*, const curl_khkey* known, const curl_khkey* found, curl_khmatch match, void* self) {
  auto* check = static_cast<THostKeyCheck*>(self);
  // Without a key from the server there is nothing to judge, so the connection is refused.
  if (!found || !found->key) return CURLKHSTAT_REJECT;
  // libcurl hands the server's key raw (with its length), the stored one as
  // Base64 text (length 0).
  std::string_view blob = found->len ? std::string_view(found->key, found->len) : std::string_view();
  std::string_view stored = known && known->key && known->len == 0 ? std::string_view(known->key) : std::string_view();
  // Every libcurl result other than OK or MISMATCH counts as a missing key.
  THostKeyCheck::TMatch m = match == CURLKHMATCH_OK         ? THostKeyCheck::Match
                            : match == CURLKHMATCH_MISMATCH ? THostKeyCheck::Mismatch
                                                            : THostKeyCheck::Missing;
  return check->Decide(m, blob, stored) ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

}  // namespace

void THostKeyCheck::Reset(const std::string& host, int port, const std::string& knownHostsFile,
                          const std::string& trustedFingerprint) {
  host_ = host;
  port_ = port;
  file_ = knownHostsFile;
  trusted_ = trustedFingerprint;
  seen_ = {};
}

void THostKeyCheck::Install(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, file_.c_str());
  curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, &OnKey);
  curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, this);
}

bool THostKeyCheck::Decide(TMatch match, std::string_view keyBlob, std::string_view knownBase64) {
  // Cleared on each call so that Result describes only the latest key.
  seen_ = {};
  seen_.Kind = TServerIdentity::HostKey;
  seen_.Host = host_;
  seen_.Port = port_;
  seen_.KeyType = SshKeyType(keyBlob);
  seen_.KeyBase64 = Base64(keyBlob);
  seen_.Fingerprint = SshKeyFingerprint(keyBlob);
  // An empty blob, or one whose type cannot be read, is refused as unknown.
  if (keyBlob.empty() || seen_.KeyType.empty()) {
    seen_.Status = TServerIdentity::Unknown;
    return false;
  }
  if (match == Match) {
    seen_.Status = TServerIdentity::Known;
    return true;
  }
  if (match == Mismatch) {
    seen_.Status = TServerIdentity::Changed;
    seen_.KnownFingerprint =
        seen_.KeyType + " key " + (knownBase64.empty() ? std::string("(unreadable)") : FingerprintOfBase64(knownBase64));
    return false;
  }
  // libssh2 matches by key type: a server that now shows a key of another
  // type than the one stored has changed its key all the same.
  auto stored = FindKnownHostKeys(file_, host_, port_);
  if (!stored.empty()) {
    seen_.Status = TServerIdentity::Changed;
    seen_.KnownFingerprint = stored.front().KeyType + " key " + stored.front().Fingerprint;
    return false;
  }
  // The fingerprint must equal the trusted text exactly; an empty trusted value accepts nothing.
  if (trusted_.empty() || trusted_ != seen_.Fingerprint) {
    seen_.Status = TServerIdentity::Unknown;
    return false;
  }
  seen_.Status = TServerIdentity::Added;
  // Accepted before storing, so a storage failure does not refuse the connection.
  try {
    AddKnownHostKey(file_, host_, port_, seen_.KeyType, seen_.KeyBase64);
  } catch (const FileError& e) {
    // Trusted all the same for this connection; the next one asks again.
    seen_.Reason = "the key could not be stored in " + e.Path() + ": " + e.Reason();
  }
  return true;
}

}  // namespace pictaro
