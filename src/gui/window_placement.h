#pragma once
// Restores and saves a window's place through the core's placement
// arithmetic, with the screens' work areas as Qt reports them.
#include <string>

#include "core/util/window_position.h"

class QWidget;

namespace pictaro::gui {

TScreens CurrentScreens(const QWidget* window);
TRect ToRect(int left, int top, int width, int height);

// Position and size from the "<name>Position" section of `iniPath`
// (position only: the stored state is not applied). False when nothing is
// stored; the caller then centres the window.
bool RestoreWindowPosition(QWidget* window, const std::string& iniPath, const std::string& name);
// Centres the window on the default work area.
void CenterWindow(QWidget* window);
bool SaveWindowPosition(QWidget* window, const std::string& iniPath, const std::string& name);

}  // namespace pictaro::gui
