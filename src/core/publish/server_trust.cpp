/*
 * Reads and clears a profile's server trust: the pinned fingerprint kept with the profile and, for
 * SFTP profiles whose port parses as an integer, the host's entries in the known-hosts file.
 */
#include "core/publish/server_trust.h"

#include "core/publish/protocol.h"
#include "core/settings/ini_file.h"

namespace pictaro {

std::vector<TKnownHostKey> KnownKeysOf(const TProfile& profile) {
  auto port = ParseIniInteger(profile.Port);
  if (profile.Protocol != TFtpProtocol::Sftp || !port) return {};
  return FindKnownHostKeys(KnownHostsPath(), profile.HostName, *port);
}

int ForgetServerTrust(TProfile& profile) {
  int dropped = 0;
  if (!profile.TrustedFingerprint.empty()) {
    profile.TrustedFingerprint.clear();
    StoreTrustedFingerprint(profile.ProfileName, "");
    ++dropped;
  }
  auto port = ParseIniInteger(profile.Port);
  if (profile.Protocol == TFtpProtocol::Sftp && port)
    dropped += ForgetKnownHost(KnownHostsPath(), profile.HostName, *port);
  return dropped;
}

}  // namespace pictaro
