#pragma once
// --max-pixels, for the commands that read pictures.
#include <string>

#include "cli/args.h"
#include "cli/cli_context.h"
#include "imaging/limits.h"

namespace pictaro::cli {

// The option's entry for ParseArgs.
inline OptionSpec MaxPixelsOptionSpec() { return {"max-pixels", 0, true}; }

// Sets limits->MaxPixels from --max-pixels when given. On a bad value prints
// the reason and returns kExitUsage, else kExitOk.
int ApplyMaxPixelsOption(const ParsedArgs& a, CliContext& ctx, const std::string& command, TLimits* limits);

}  // namespace pictaro::cli
