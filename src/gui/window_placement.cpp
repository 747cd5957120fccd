/*
 * Connects Qt windows to the core's placement functions. It converts Qt rectangles into TRect,
 * collects the available geometry of every screen, and applies or records a window's position and
 * size through RestoreFormPosition and SaveFormPosition.
 */
#include "gui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pictaro::gui {
namespace {

TRect FromQRect(const QRect& r) { return ToRect(r.left(), r.top(), r.width(), r.height()); }

}  // namespace

// Right and bottom lie just past the area: left 10 with width 100 gives right 110, so Width()
// recovers 100.
TRect ToRect(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }

TScreens CurrentScreens(const QWidget* window) {
  TScreens s;
  for (const QScreen* screen : QGuiApplication::screens()) s.WorkAreas.push_back(FromQRect(screen->availableGeometry()));
  // The default work area is that of the window's own screen, then the primary screen, then the
  // first listed screen; with no screens it keeps TRect's default.
  const QScreen* main = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (main) s.DefaultWorkArea = FromQRect(main->availableGeometry());
  else if (!s.WorkAreas.empty()) s.DefaultWorkArea = s.WorkAreas.front();
  return s;
}

bool RestoreWindowPosition(QWidget* window, const std::string& iniPath, const std::string& name) {
  TRect current = ToRect(window->x(), window->y(), window->width(), window->height());
  auto restored = RestoreFormPosition(iniPath, name, true, CurrentScreens(window), current, true, false);
  if (!restored) return false;
  // The stored bounds are applied as a client size plus a frame corner, matching what
  // SaveWindowPosition recorded.
  window->resize(restored->Bounds.Width(), restored->Bounds.Height());
  window->move(restored->Bounds.Left, restored->Bounds.Top);
  return true;
}

void CenterWindow(QWidget* window) {
  TRect r = CenterOnWorkArea(CurrentScreens(window).DefaultWorkArea, window->width(), window->height());
  window->move(r.Left, r.Top);
}

bool SaveWindowPosition(QWidget* window, const std::string& iniPath, const std::string& name) {
  TWindowState state = window->isMinimized()   ? TWindowState::Minimized
                       : window->isMaximized() ? TWindowState::Maximized
                                               : TWindowState::Normal;
  // The top-left corner is the frame's (what move() takes), the size the
  // client area's (what resize() takes), so a restore puts the window back
  // exactly where it was.
  QRect normal = state == TWindowState::Normal ? QRect(window->pos(), window->size()) : window->normalGeometry();
  // Returns whatever SaveFormPosition reports for the write.
  return SaveFormPosition(iniPath, name, FromQRect(normal), state);
}

}  // namespace pictaro::gui
