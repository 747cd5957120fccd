// Must not compile: core sees no gui/ header (see tests/CMakeLists.txt).
#include "gui/qt_text.h"
