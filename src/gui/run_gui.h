#pragma once
// The window side of the one executable.
#include <string>
#include <vector>

namespace pictaro::gui {

// Runs the window until it is closed; returns the exit status. `paths` are
// files and folders to open in it. When a window of this user is open
// already and there are paths, they are handed to that window instead and
// the call returns 0 at once.
int RunGui(int argc, char** argv, const std::vector<std::string>& paths);

}  // namespace pictaro::gui
