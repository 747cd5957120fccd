/*
 * Places windows by rectangle arithmetic and keeps their bounds and state in a "<name>Position"
 * ini section. RestoreFormPosition reads what SaveFormPosition wrote, picks a work area, moves the
 * stored rectangle inside it and applies the size rules. The caller applies the result to the
 * window.
 */
#include "core/util/window_position.h"

#include "core/settings/enum_member.h"
#include "core/settings/ini_access.h"
#include "core/settings/ini_update.h"

namespace pictaro {

TRect FitRectInto(const TRect& area, TRect r) {
  auto shift = [&r](int dx, int dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
  };
  // Right and bottom are fixed first and left and top last, so a rectangle larger than the area
  // ends up on its left and top edges. Example: area 0..800 and r 100..1000 shift by -200 to
  // -100..800, then by +100 to 0..900.
  if (r.Right > area.Right) shift(area.Right - r.Right, 0);
  if (r.Bottom > area.Bottom) shift(0, area.Bottom - r.Bottom);
  if (r.Left < area.Left) shift(area.Left - r.Left, 0);
  if (r.Top < area.Top) shift(0, area.Top - r.Top);
  return r;
}

TRect CenterOnWorkArea(const TRect& workArea, int width, int height) {
  // Integer halving: a work area of 0..1920 and a width of 1000 give left 460.
  int left = workArea.Left + (workArea.Width() - width) / 2;
  int top = workArea.Top + (workArea.Height() - height) / 2;
  return TRect{left, top, left + width, top + height};
}

std::optional<TRestoredPosition> RestoreFormPosition(const std::string& iniPath, const std::string& name,
                                                      bool isMainWindow, const TScreens& screens,
                                                      const TRect& current, bool positionOnly, bool keepSize) {
  IniFile ini = LoadSettingsIni(iniPath);
  std::string section = name + "Position";
  int left = IniGetInteger(ini, section, "Left", -1);
  // Only a missing Left means nothing is stored; other missing sides read as -1.
  if (left == -1) return std::nullopt;
  TRect stored{left, IniGetInteger(ini, section, "Top", -1), IniGetInteger(ini, section, "Right", -1),
               IniGetInteger(ini, section, "Bottom", -1)};
  TRect area = screens.DefaultWorkArea;
  // Other windows stay on the default work area. A main window whose stored corner lies on no
  // monitor falls back to it too.
  if (isMainWindow) {
    for (const TRect& a : screens.WorkAreas)
      if (a.Contains(stored.Left, stored.Top)) {
        area = a;
        break;
      }
  }
  TRect fitted = FitRectInto(area, stored);
  TRestoredPosition out;
  int width = current.Width();
  int height = current.Height();
  if (!keepSize) {
    // A stored height or width of 10 or less is ignored, and the current one is kept.
    if (stored.Bottom - stored.Top > 10) height = stored.Bottom - stored.Top;
    if (stored.Right - stored.Left > 10) width = stored.Right - stored.Left;
  }
  out.Bounds = TRect{fitted.Left, fitted.Top, fitted.Left + width, fitted.Top + height};
  if (!positionOnly)
    out.State =
        FromStoredNumber<TWindowState>(IniGetInteger(ini, section, "State", StoredNumber(TWindowState::Normal)));
  return out;
}

bool SaveFormPosition(const std::string& iniPath, const std::string& name, const TRect& normalBounds,
                      TWindowState state) {
  const std::string section = name + "Position";
  // All four sides and the state are written in one update, and its success is returned.
  return UpdateSettingsIni(iniPath, [&](IniFile& ini) {
    IniPutInteger(ini, section, "State", StoredNumber(state));
    IniPutInteger(ini, section, "Top", normalBounds.Top);
    IniPutInteger(ini, section, "Left", normalBounds.Left);
    IniPutInteger(ini, section, "Right", normalBounds.Right);
    IniPutInteger(ini, section, "Bottom", normalBounds.Bottom);
  });
}

}  // namespace pictaro
