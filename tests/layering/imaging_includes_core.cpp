// Must not compile: imaging sees no core/ header (see tests/CMakeLists.txt).
#include "core/work_observer.h"
