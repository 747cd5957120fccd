#pragma once
// Turns command-line arguments into the list of source files: a file is
// taken as given; a folder adds the images directly in it, sorted by name,
// and with `recurse` those of its subfolders too (names starting with a dot
// are skipped, as the folder search does; a linked folder is entered once).
// Other files of those folders are listed as skipped.
#include <string>
#include <vector>

namespace pictaro {

struct TCollectResult {
  std::vector<std::string> Files;
  std::vector<std::string> Errors;  // "path: reason" for arguments that could not be read
  // Files of the folders that no reader takes (by extension), for a warning
  // each ("skipped: not a picture this program reads").
  std::vector<std::string> Skipped;
};

// The warning text for one skipped file.
std::string SkippedWarning(const std::string& path);

// With `keepUnreadable`, an argument that cannot be looked at (a missing
// file) stays in Files, in its place, for the run to report with the other
// files, instead of going to Errors.
TCollectResult CollectImageFiles(const std::vector<std::string>& args, bool recurse, bool keepUnreadable = false);

}  // namespace pictaro
