// Must not compile: base sees no imaging/ header (see tests/CMakeLists.txt).
#include "imaging/limits.h"
