#pragma once
// The preset choice shared by the subcommands that run or describe a preset:
// --preset NAME (else the preset chosen last in the window) and --set KEY=VALUE.
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "core/settings/presets.h"

namespace pictaro::cli {

// The stored slot the window used last ([General] LastPreset), Website when none.
int LastUsedSlot(const std::string& iniPath);

// Chooses the slot from `presetName` (empty: the last used) and applies the
// KEY=VALUE assignments to it in memory. On a bad name, key or value, prints
// the reason and returns false.
bool SelectPreset(TPresets& presets, const std::string& presetName, const std::vector<std::string>& sets,
                  CliContext& ctx, const std::string& command);

// "website, auction, email, cd, custom"
std::string PresetNameList();

}  // namespace pictaro::cli
