#pragma once
// The named preset options of `pictaro convert` (--format, --size, --quality,
// --colors, --strip, --keep-metadata, --no-gps, --auto-orient,
// --no-auto-orient, --overwrite): each sets preset keys for the run, as
// --set does, and --save stores them.
#include <string>
#include <vector>

#include "cli/args.h"
#include "core/settings/img_settings.h"

namespace pictaro::cli {

// The options' specs, for ParseArgs.
std::vector<OptionSpec> NamedPresetOptionSpecs();

// Their help lines.
extern const char* const kNamedPresetOptionsHelp;

// Applies the named options in `a` to `s`; on a bad value returns the
// message and `s` may be partly changed (the caller stops).
std::string ApplyNamedPresetOptions(const ParsedArgs& a, TImgSettings& s);

// "Keys for --set" help: every preset key with the values it takes, from
// the settings table.
std::string PresetKeysHelp();

}  // namespace pictaro::cli
