#pragma once
#include <string>
#include <string_view>

namespace pictaro {

// A folder typed by the user, made absolute: "~" and "~/..." name the home
// folder, and a relative path is taken from the home folder (not from
// whatever folder the program was started in). Empty stays empty.
std::string AbsoluteTypedFolder(std::string_view typed);

}  // namespace pictaro
