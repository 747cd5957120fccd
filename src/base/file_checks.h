#pragma once
// The small questions about a path, asked in one place. None of them throws:
// a path that cannot be examined (no permission, too long) answers false.
#include <string>

namespace pictaro {

// Whether the name is taken: a file, a folder, or a symbolic link even when
// it leads nowhere (writing there would replace or follow it).
bool PathExists(const std::string& path);

// Whether the path leads (through links) to a folder; false for "".
bool IsFolder(const std::string& path);

// Whether the path leads (through links) to a regular file; false for "".
bool IsRegularFile(const std::string& path);

}  // namespace pictaro
