// Compiles: core sees its own headers and those of the layers below.
#include "base/ascii.h"
#include "core/work_observer.h"
#include "imaging/limits.h"
