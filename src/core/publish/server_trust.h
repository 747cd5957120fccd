#pragma once
// What the user trusted for a server profile's server: the pinned
// certificate fingerprint (FTPS, in the profile) and the known host keys of
// its host and port (SFTP, in the known-hosts file).
#include <vector>

#include "core/publish/known_hosts.h"
#include "core/publish/profile.h"

namespace pictaro {

// The known host keys of an SFTP profile's host and port (none for the
// other protocols or a port that is not a number).
std::vector<TKnownHostKey> KnownKeysOf(const TProfile& profile);
// Drops the profile's trusted fingerprint (stored at once when the profile
// is) and, for SFTP, the known keys of its host and port, so that the next
// connection asks again. Returns how many were dropped. Throws FileError.
int ForgetServerTrust(TProfile& profile);

}  // namespace pictaro
