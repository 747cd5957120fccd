/*
 * Reads --max-pixels into the caller's TLimits, leaving them unchanged when it is absent; a
 * ParseMaxPixels result of 0 marks an unreadable value.
 */
#include "cli/limits_option.h"

namespace pictaro::cli {

int ApplyMaxPixelsOption(const ParsedArgs& a, CliContext& ctx, const std::string& command, TLimits* limits) {
  const auto value = a.Value("max-pixels");
  if (!value) return kExitOk;
  const std::int64_t pixels = ParseMaxPixels(*value);
  if (pixels == 0)
    return UsageError(ctx, command,
                      "--max-pixels takes a pixel count or megapixels (e.g. 50000000 or 50M), got \"" + *value + "\"");
  limits->MaxPixels = pixels;
  return kExitOk;
}

}  // namespace pictaro::cli
