// The window's program. `pictaro` starts it (in its place, with the same
// arguments) when they ask for a window, so the commands never load Qt and
// its libraries: a command that converts one picture starts in a fraction of
// the time. It lives beside `pictaro`, so both find their data and a
// portable settings file in the same folder.
#include <string>
#include <vector>

#include "gui/run_gui.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return pictaro::gui::RunGui(argc, argv, args);
}
