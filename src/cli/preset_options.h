#pragma once
// The preset choice shared by the subcommands that run or describe a preset:
// --preset NAME (else the preset chosen last in the window) and --set KEY=VALUE.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/cli_context.h"
#include "core/settings/presets.h"

namespace pictaro::cli {

// The stored slot the window used last ([General] LastPreset), Website when none.
TProfileSlot LastUsedSlot(const std::string& iniPath);

// Chooses the slot from `presetName` (empty: the last used) and applies the
// KEY=VALUE assignments to it in memory. On a bad name, key or value, prints
// the reason and returns false.
bool SelectPreset(TPresets& presets, const std::string& presetName, const std::vector<std::string>& sets,
                  CliContext& ctx, const std::string& command);

// "website, auction, email, cd, custom"
std::string PresetNameList();

// --memory MB of the commands that convert pictures in parallel: the bytes of
// working memory for the pictures in hand (0 when not given: the default).
// On a bad value prints the reason and returns kExitUsage, else kExitOk.
int ParseMemoryOption(const ParsedArgs& a, CliContext& ctx, const std::string& command, std::uint64_t* bytes);

}  // namespace pictaro::cli
