#pragma once
// Parsing of FTP folder listings: MLSD lines (machine-readable facts) and
// the LIST formats servers commonly send (Unix "ls -l" and DOS/IIS).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro {

struct TRemoteItem {
  std::string Name;
  bool IsFolder = false;
  std::int64_t Size = -1;  // -1 when unknown
  std::string Modified;    // as the server gave it
  // The modification time in seconds since 1970 (UTC), when the listing
  // gives it to the second (MLSD's "modify" fact); -1 otherwise.
  std::int64_t ModifiedTime = -1;
};

// Entries of an MLSD reply; "." and ".." (cdir, pdir) are left out.
std::vector<TRemoteItem> ParseMlsdListing(std::string_view text);
// An MLSD/MDTM time value, "YYYYMMDDHHMMSS" with optional ".fraction"
// (UTC), as seconds since 1970; -1 when the text is not one.
std::int64_t ParseFtpTimeValue(std::string_view text);
// Entries of a LIST reply; lines in no known format are skipped.
std::vector<TRemoteItem> ParseListListing(std::string_view text);

}  // namespace pictaro
