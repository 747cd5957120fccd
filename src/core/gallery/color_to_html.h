#pragma once
#include <string>

namespace pictaro {

// "#RRGGBB" of a colour integer 0x00BBGGRR (blue 16711680 gives "#0000FF").
// A system colour (high byte 0xFF, the system colour index in the low byte)
// gives that colour's usual value on the desktop the settings came from.
std::string ColorToHtml(int color);

}  // namespace pictaro
