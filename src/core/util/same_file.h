#pragma once
#include <string>

namespace pictaro {

// Two paths name the same file when the file system says so (both exist);
// otherwise when their absolute, normalised texts are equal. Letter case
// matters: photo.jpg and Photo.jpg are two files on Linux.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace pictaro
