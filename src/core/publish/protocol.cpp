/*
 * Maps each TFtpProtocol to its command-line name, drop-down caption and default port through one
 * table indexed by the stored number. Every lookup into the table goes through IsKnownProtocol
 * first, so numbers outside 0 to 3 read from a profile get a fallback instead of an index out of
 * range. PortAfterProtocolChange uses the default ports to decide whether a typed port follows a
 * protocol change.
 */
#include "core/publish/protocol.h"

#include "base/ascii.h"
#include "core/settings/enum_member.h"

namespace pictaro {
namespace {

struct TProtocolInfo {
  const char* Name;
  const char* Caption;
  int Port;
};

// The order must match the enum's numbers: Info indexes by the number and ProtocolCaptions returns
// the rows in this order.
constexpr TProtocolInfo kProtocols[] = {
    {"ftp", "FTP", 21},
    {"ftps", "FTPS (explicit TLS)", 21},
    {"ftps-implicit", "FTPS (implicit TLS)", 990},
    {"sftp", "SFTP (SSH)", 22},
};

// Only valid for known protocols; callers check IsKnownProtocol first.
const TProtocolInfo& Info(TFtpProtocol protocol) { return kProtocols[StoredNumber(protocol)]; }

}  // namespace

bool IsKnownProtocol(TFtpProtocol protocol) { return protocol >= TFtpProtocol::Ftp && protocol <= TFtpProtocol::Sftp; }

bool IsTlsProtocol(TFtpProtocol protocol) {
  return protocol == TFtpProtocol::FtpsExplicit || protocol == TFtpProtocol::FtpsImplicit;
}

std::string ProtocolName(TFtpProtocol protocol) {
  return IsKnownProtocol(protocol) ? Info(protocol).Name : std::to_string(StoredNumber(protocol));
}

std::optional<TFtpProtocol> ParseProtocolName(std::string_view text) {
  for (int p = StoredNumber(TFtpProtocol::Ftp); p <= StoredNumber(TFtpProtocol::Sftp); ++p)
    if (AsciiIEquals(text, kProtocols[p].Name) || text == std::to_string(p)) return FromStoredNumber<TFtpProtocol>(p);
  return std::nullopt;
}

std::string ProtocolCaption(TFtpProtocol protocol) {
  return IsKnownProtocol(protocol) ? Info(protocol).Caption
                                   : "Unknown (" + std::to_string(StoredNumber(protocol)) + ")";
}

std::vector<std::string> ProtocolCaptions() {
  std::vector<std::string> out;
  for (const auto& p : kProtocols) out.push_back(p.Caption);
  return out;
}

// Unknown numbers fall back to 21.
int DefaultPort(TFtpProtocol protocol) { return IsKnownProtocol(protocol) ? Info(protocol).Port : 21; }

std::string PortAfterProtocolChange(TFtpProtocol oldProtocol, TFtpProtocol newProtocol, const std::string& port) {
  std::string_view typed = Trim(port);
  // Example: FTP to SFTP with "21" or "" gives "22"; with "2121" the text stays. The comparison
  // uses the trimmed text, but a kept port is returned untrimmed.
  if (typed.empty() || typed == std::to_string(DefaultPort(oldProtocol))) return std::to_string(DefaultPort(newProtocol));
  return port;
}

}  // namespace pictaro
