/*
 * Builds the texts shown for a server's identity and computes and normalizes fingerprints. The
 * message functions switch on Kind and Status: certificates are named by host, host keys by host
 * and port, and refused statuses share RefusalText with the log summary. The fingerprint helpers
 * produce the two stored forms, colon-separated hex of a SHA-256 digest for certificates and
 * "SHA256:" with unpadded Base64 for SSH keys, and NormalizeFingerprint maps typed text onto them.
 */
#include "core/publish/server_identity.h"

#include <cctype>
#include <sodium.h>

#include "base/ascii.h"

namespace pictaro {
namespace {

// Only host keys add the port to the shown endpoint, as "host:22"; certificates show the host
// alone.
std::string Endpoint(const TServerIdentity& id) {
  return id.Kind == TServerIdentity::HostKey ? id.Host + ":" + std::to_string(id.Port) : id.Host;
}

std::string KeyLine(const TServerIdentity& id) { return id.KeyType + " key " + id.Fingerprint; }

std::string CertificateLines(const TServerIdentity& id) {
  std::string text;
  if (!id.Subject.empty()) text += "Subject: " + id.Subject + "\n";
  if (!id.Issuer.empty()) text += "Issued by: " + id.Issuer + "\n";
  // The validity line appears only when ValidFrom is known and then carries ValidUntil as it
  // stands; the fingerprint line is always written.
  if (!id.ValidFrom.empty()) text += "Valid from " + id.ValidFrom + " until " + id.ValidUntil + "\n";
  text += "SHA-256 fingerprint: " + id.Fingerprint + "\n";
  return text;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool IsBase64Digit(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '/';
}

// Case-insensitive, so "SHA256:" and "sha256:" are both removed; text without the prefix comes
// back unchanged.
std::string_view StripPrefix(std::string_view text, std::string_view prefix) {
  if (text.size() >= prefix.size() && AsciiIEquals(text.substr(0, prefix.size()), prefix))
    text.remove_prefix(prefix.size());
  return text;
}

}  // namespace

std::string RefusalText(const TServerIdentity& id) {
  switch (id.Status) {
    case TServerIdentity::Untrusted: {
      std::string text = "The certificate of " + id.Host + " is not trusted: " + id.Reason +
                         " (SHA-256 fingerprint " + id.Fingerprint + ").";
      if (!id.KnownFingerprint.empty())
        text += " It is not the certificate trusted for this server profile (" + id.KnownFingerprint + ").";
      return text;
    }
    case TServerIdentity::Unknown:
      return "The host key of " + Endpoint(id) + " is not known (" + KeyLine(id) +
             "); the server was not trusted.";
    case TServerIdentity::Changed:
      return "The host key of " + Endpoint(id) + " has changed: the server shows " + KeyLine(id) +
             ", the known hosts hold " + id.KnownFingerprint +
             ". Someone may be intercepting the connection; it was refused. If the server's key was changed on "
             "purpose, remove the old key of this server and connect again.";
    // Statuses that are not refusals have no refusal text.
    default:
      return {};
  }
}

std::string TrustQuestionCaption(const TServerIdentity& id) {
  return id.Kind == TServerIdentity::HostKey ? "Unknown Host Key" : "Untrusted Certificate";
}

std::string TrustQuestion(const TServerIdentity& id, const std::string& profileName) {
  if (id.Kind == TServerIdentity::HostKey) {
    return "The host key of " + Endpoint(id) + " is not known yet.\n\nKey type: " + id.KeyType +
           "\nFingerprint: " + id.Fingerprint +
           "\n\nCompare the fingerprint with the one your hosting provider gives. Trust this key and remember it "
           "for " + Endpoint(id) + "?";
  }
  std::string text = "The certificate of " + id.Host + " cannot be verified: " + id.Reason + ".\n\n" +
                     CertificateLines(id);
  if (!id.KnownFingerprint.empty())
    text += "\nThis is NOT the certificate trusted before for this server profile, whose fingerprint is " +
            id.KnownFingerprint + ".\n";
  text += "\nCompare the fingerprint with the one your hosting provider gives. Trust this certificate for the "
          "server profile \"" + profileName + "\"?";
  return text;
}

std::string IdentitySummary(const TServerIdentity& id) {
  switch (id.Status) {
    case TServerIdentity::Verified:
      return "Certificate of " + id.Host + " verified (SHA-256 " + id.Fingerprint + ")";
    case TServerIdentity::Pinned:
      return "Certificate of " + id.Host + " trusted for this server profile (SHA-256 " + id.Fingerprint + ")";
    case TServerIdentity::Known:
      return "Host key of " + Endpoint(id) + " known (" + KeyLine(id) + ")";
    case TServerIdentity::Added:
      return "Host key of " + Endpoint(id) + " trusted (" + KeyLine(id) + ")" +
             (id.Reason.empty() ? " and added to the known hosts" : ", but " + id.Reason);
    case TServerIdentity::Untrusted:
    case TServerIdentity::Unknown:
    case TServerIdentity::Changed:
      return RefusalText(id);
    case TServerIdentity::Unchecked:
      break;
  }
  return {};
}

std::string IdentityDetails(const TServerIdentity& id) {
  if (id.Kind == TServerIdentity::Certificate) return CertificateLines(id);
  if (id.Kind == TServerIdentity::HostKey) return "Key type: " + id.KeyType + "\nFingerprint: " + id.Fingerprint + "\n";
  return {};
}

std::string HexFingerprint(const unsigned char (&digest)[32]) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : digest) {
    // A colon precedes every byte but the first: 32 bytes give 64 hex digits and 31 colons, the 95
    // characters IsCertificateFingerprint tests.
    if (!out.empty()) out += ':';
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

std::string SshKeyFingerprint(std::string_view keyBlob) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(keyBlob.data()), keyBlob.size());
  constexpr int variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
  // The length libsodium reports includes the terminating NUL, so the string is cut there
  // afterwards; a 32-byte digest ends as 43 Base64 digits.
  std::string out(sodium_base64_encoded_len(sizeof digest, variant), '\0');
  sodium_bin2base64(out.data(), out.size(), digest, sizeof digest, variant);
  out.resize(out.find('\0'));
  return "SHA256:" + out;
}

std::string SshKeyType(std::string_view blob) {
  if (blob.size() < 4) return {};
  // The blob starts with a 4-byte big-endian length and the type name: bytes 0 0 0 11 followed by
  // "ssh-ed25519" give 11.
  std::size_t len = (std::size_t(static_cast<unsigned char>(blob[0])) << 24) |
                    (std::size_t(static_cast<unsigned char>(blob[1])) << 16) |
                    (std::size_t(static_cast<unsigned char>(blob[2])) << 8) | static_cast<unsigned char>(blob[3]);
  // Zero, over 64, or more than the bytes after the header makes the blob malformed; blob.size() -
  // 4 cannot wrap because the size was checked first.
  if (len == 0 || len > 64 || len > blob.size() - 4) return {};
  std::string type(blob.substr(4, len));
  for (char c : type)
    if (!std::isgraph(static_cast<unsigned char>(c))) return {};
  return type;
}

std::optional<std::string> NormalizeFingerprint(std::string_view text) {
  text = Trim(text);
  // Both prefixes are tried in turn, so "sha256 Fingerprint=SHA256:..." loses both.
  text = StripPrefix(text, "sha256 fingerprint=");
  text = StripPrefix(text, "sha256:");
  std::string hex;
  bool onlyHex = true;
  for (char c : text) {
    // Colons and blanks are separators; any other non-hex character only marks the text as not a
    // hex fingerprint.
    if (c == ':' || c == ' ') continue;
    if (!IsHex(c)) onlyHex = false;
    hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (onlyHex && hex.size() == 64) {
    std::string out;
    // Pairs joined by colons give the same 95-character form HexFingerprint produces.
    for (std::size_t i = 0; i < hex.size(); i += 2) out += (i ? ":" : "") + hex.substr(i, 2);
    return out;
  }
  // The Base64 form of ssh-keygen, perhaps with its padding.
  std::string_view b64 = text;
  // Only one '=' is dropped, and the check runs on the prefix-stripped text itself, so colons or
  // blanks in it make it fail.
  if (!b64.empty() && b64.back() == '=') b64.remove_suffix(1);
  if (b64.size() != 43) return std::nullopt;
  for (char c : b64)
    if (!IsBase64Digit(c)) return std::nullopt;
  return "SHA256:" + std::string(b64);
}

// Host-key forms start "SHA256:", whose third character is 'A', so a colon at index 2 marks the
// hex-pair form.
bool IsCertificateFingerprint(std::string_view normalized) { return normalized.size() == 95 && normalized[2] == ':'; }

}  // namespace pictaro
