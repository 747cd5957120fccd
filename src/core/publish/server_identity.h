#pragma once
// What a secure connection learned about who is at the other end: the
// server's TLS certificate (FTPS) or its SSH host key (SFTP), and whether it
// was trusted. The connection fills it in; the upload session turns a
// refusal into a question, and the command line and windows show it.
#include <optional>
#include <string>
#include <string_view>

namespace pictaro {

struct TServerIdentity {
  enum TKind { None, Certificate, HostKey };
  enum TStatus {
    Unchecked,  // nothing was checked (plain FTP, or the connection failed before)
    Verified,   // the certificate verifies against the certificate authorities
    Pinned,     // it does not verify, but it is the one trusted for the profile
    Known,      // the host key is the one in the known-hosts file
    Added,      // the host key was new, matched the trusted fingerprint and was added to the known hosts
    Untrusted,  // a certificate that does not verify (Reason says why); refused
    Unknown,    // a host key that is not in the known-hosts file; refused
    Changed,    // a host key other than the known one; refused
  };

  TKind Kind = None;
  TStatus Status = Unchecked;
  std::string Host;
  int Port = 0;
  // Why a certificate does not verify ("self-signed certificate").
  std::string Reason;
  // SHA-256 fingerprint: certificates "AB:CD:..." (32 bytes in hex), host
  // keys "SHA256:" and the digest in unpadded Base64, as ssh-keygen shows it.
  std::string Fingerprint;
  // The fingerprint trusted before: the profile's pinned certificate when
  // another one came, or the known host key when the key changed.
  std::string KnownFingerprint;
  // Certificates.
  std::string Subject, Issuer, ValidFrom, ValidUntil;
  // Host keys: "ssh-ed25519" etc. and the key in Base64, as a known-hosts
  // line holds them.
  std::string KeyType, KeyBase64;

  // Refused, but the user may decide to trust it.
  bool NeedsDecision() const { return Status == Untrusted || Status == Unknown; }
  bool Refused() const { return Status == Untrusted || Status == Unknown || Status == Changed; }
};

// The error text of a refused connection: names the host and the reason.
std::string RefusalText(const TServerIdentity& identity);
// The caption and text of the question whether to trust it (for the profile
// `profileName`), with the details and the fingerprint to compare.
std::string TrustQuestionCaption(const TServerIdentity& identity);
std::string TrustQuestion(const TServerIdentity& identity, const std::string& profileName);
// One line for the log: how the server was identified.
std::string IdentitySummary(const TServerIdentity& identity);
// The details, one "Label: value" per line (subject, issuer, validity, key
// type, fingerprint).
std::string IdentityDetails(const TServerIdentity& identity);

// "AB:CD:..." of a SHA-256 digest.
std::string HexFingerprint(const unsigned char (&digest)[32]);
// "SHA256:..." of an SSH public key blob.
std::string SshKeyFingerprint(std::string_view keyBlob);
// The key type named at the start of an SSH public key blob ("" when the
// blob is malformed).
std::string SshKeyType(std::string_view keyBlob);
// A fingerprint as a user types or pastes it, in the stored form above:
// 64 hex digits (colons, blanks and a "SHA256:" or "sha256 Fingerprint="
// prefix allowed) give a certificate fingerprint, "SHA256:" and 43 Base64
// digits a host-key fingerprint. Nothing for anything else.
std::optional<std::string> NormalizeFingerprint(std::string_view text);
bool IsCertificateFingerprint(std::string_view normalized);

}  // namespace pictaro
