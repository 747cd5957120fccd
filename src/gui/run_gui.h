#pragma once
// The window side of the one executable.
#include <string>
#include <vector>

namespace pictaro::gui {

// True when the arguments ask for the window: none at all.
bool WantsWindow(const std::vector<std::string>& args);
// Runs the window until it is closed; returns the exit status.
int RunGui(int argc, char** argv);

}  // namespace pictaro::gui
