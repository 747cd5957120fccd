#pragma once
// Window placement as arithmetic on rectangles: the window code supplies the
// geometry of the window and of the screens' work areas and applies the result.
#include <optional>
#include <string>
#include <vector>

namespace pictaro {

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The state of a window, stored as the number of the section's `State`.
enum class TWindowState : int { Normal = 0, Maximized = 1, Minimized = 2 };

// Moves `r`, keeping its size, to lie inside `area` (right, bottom, then left, top).
TRect FitRectInto(const TRect& area, TRect r);
// The top-left corner that centres a window of the given size on `workArea`.
TRect CenterOnWorkArea(const TRect& workArea, int width, int height);

struct TScreens {
  std::vector<TRect> WorkAreas;  // one per monitor
  TRect DefaultWorkArea;         // the monitor of the main window, or the primary one
};

struct TRestoredPosition {
  TRect Bounds;                  // position always; size as the rules say
  std::optional<TWindowState> State;  // set unless position only; a stored number as it is
};

// Reads the "<name>Position" section of `iniPath`. Empty when nothing is
// stored (Left missing or -1). `isMainWindow` chooses the monitor containing
// the stored corner as the area; `current` supplies the size to keep.
std::optional<TRestoredPosition> RestoreFormPosition(const std::string& iniPath, const std::string& name,
                                                      bool isMainWindow, const TScreens& screens,
                                                      const TRect& current, bool positionOnly, bool keepSize);
// Writes the normal-state bounds and the state. False when the write failed.
bool SaveFormPosition(const std::string& iniPath, const std::string& name, const TRect& normalBounds,
                      TWindowState state);

}  // namespace pictaro
