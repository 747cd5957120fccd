#pragma once
// The window's built-in resources (the program icon).
#include <QIcon>

namespace pictaro::gui {

// Makes the resources available; resources linked from a static library
// are registered only when asked for. Safe to call more than once.
void InitResources();
QIcon ProgramIcon();

}  // namespace pictaro::gui
