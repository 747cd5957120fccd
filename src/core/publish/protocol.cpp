#include "core/publish/protocol.h"

#include "base/ascii.h"

namespace pictaro {
namespace {

struct TProtocolInfo {
  const char* Name;
  const char* Caption;
  int Port;
};

constexpr TProtocolInfo kProtocols[] = {
    {"ftp", "FTP", 21},
    {"ftps", "FTPS (explicit TLS)", 21},
    {"ftps-implicit", "FTPS (implicit TLS)", 990},
    {"sftp", "SFTP (SSH)", 22},
};

}  // namespace

bool IsKnownProtocol(int protocol) { return protocol >= fpFtp && protocol <= fpSftp; }

bool IsTlsProtocol(int protocol) { return protocol == fpFtpsExplicit || protocol == fpFtpsImplicit; }

std::string ProtocolName(int protocol) {
  return IsKnownProtocol(protocol) ? kProtocols[protocol].Name : std::to_string(protocol);
}

std::optional<int> ParseProtocolName(std::string_view text) {
  for (int p = fpFtp; p <= fpSftp; ++p)
    if (AsciiIEquals(text, kProtocols[p].Name) || text == std::to_string(p)) return p;
  return std::nullopt;
}

std::string ProtocolCaption(int protocol) {
  return IsKnownProtocol(protocol) ? kProtocols[protocol].Caption : "Unknown (" + std::to_string(protocol) + ")";
}

std::vector<std::string> ProtocolCaptions() {
  std::vector<std::string> out;
  for (const auto& p : kProtocols) out.push_back(p.Caption);
  return out;
}

int DefaultPort(int protocol) { return IsKnownProtocol(protocol) ? kProtocols[protocol].Port : 21; }

std::string PortAfterProtocolChange(int oldProtocol, int newProtocol, const std::string& port) {
  std::string_view typed = Trim(port);
  if (typed.empty() || typed == std::to_string(DefaultPort(oldProtocol))) return std::to_string(DefaultPort(newProtocol));
  return port;
}

}  // namespace pictaro
