// Must not compile: the command line sees no gui/ header (see tests/CMakeLists.txt).
#include "gui/qt_text.h"
