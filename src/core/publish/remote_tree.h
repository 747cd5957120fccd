#pragma once
// Uploads that mirror a local folder tree: where below the remote target
// folder each local file goes, and whether a file on the server is the same
// as the local one, so that an unchanged file need not be sent again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/publish/ftp_transfer.h"

namespace pictaro {

// The folder (relative, "/"-separated, "" for the target itself) below the
// remote target that `file` goes into: its folder relative to the first of
// `roots` it lies in (the paths compared as written, "." and ".." steps
// resolved); "" when it lies in none. Nothing, with `error` set, when a
// folder name could not be used on a server (a backslash, a line break)
// or would lead out of the target.
std::optional<std::string> RemoteSubfolder(const std::string& file, const std::vector<std::string>& roots,
                                           std::string* error);

// What is known of the local file for the comparison.
struct TLocalFacts {
  std::int64_t Size = -1;
  std::int64_t ModifiedTime = -1;  // seconds since 1970, UTC
  // Sizes the server may hold for the same text: a text file sent in ASCII
  // mode is stored with the server's line ends.
  std::vector<std::int64_t> OtherSizes;
};
// The local file's size and time; for a text file sent in ASCII mode also
// its size with LF and with CR LF line ends. Nothing when it cannot be read.
std::optional<TLocalFacts> LocalFacts(const std::string& path, bool asciiMode);

// Whether the server's copy counts as unchanged. The size must match. Where
// the server sets modification times (`serverSetsTimes`: the upload set the
// remote time to the local one), the times must be equal to the second;
// otherwise the remote file must not be older than the local one (it was
// sent after the local file last changed). An unknown size or time never
// counts as unchanged.
bool UnchangedOnServer(const TLocalFacts& local, const TRemoteStat& remote, bool serverSetsTimes);

}  // namespace pictaro
