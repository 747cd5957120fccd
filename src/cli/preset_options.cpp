#include "cli/preset_options.h"

#include <ostream>

#include "cli/args.h"
#include "core/batch/naming.h"
#include "core/settings/ini_access.h"

namespace pictaro::cli {

int LastUsedSlot(const std::string& iniPath) {
  int slot = IniReadInteger(iniPath, "General", "LastPreset", psWebsite);
  return slot >= psWebsite && slot <= psCustom ? slot : psWebsite;
}

std::string PresetNameList() {
  std::string out;
  for (const auto& s : SlotTable()) out += std::string(out.empty() ? "" : ", ") + s.CliName;
  return out;
}

bool SelectPreset(TPresets& presets, const std::string& presetName, const std::vector<std::string>& sets,
                  CliContext& ctx, const std::string& command) {
  int slot = presetName.empty() ? LastUsedSlot(presets.IniPath) : SlotByName(presetName);
  if (slot == psNone) {
    UsageError(ctx, command, "unknown preset \"" + presetName + "\" (allowed: " + PresetNameList() + ")");
    return false;
  }
  presets.ActiveSlot = slot;
  for (const auto& assignment : sets) {
    std::string key, value;
    if (!SplitAssignment(assignment, &key, &value)) {
      UsageError(ctx, command, "--set needs KEY=VALUE, got \"" + assignment + "\"");
      return false;
    }
    const TSettingField* field = FindImgSettingField(key);
    if (!field) {
      UsageError(ctx, command, "unknown key \"" + key + "\" (see 'pictaro preset show' for the keys)");
      return false;
    }
    // A renaming template is a file name inside the output folder: one
    // that leaves it is refused here, before it can be used or stored.
    std::string error = std::string_view(field->Key) == "OutFileName" ? NameTemplateError(value) : std::string();
    if (error.empty()) error = SetFieldFromText(presets.ActiveSettings(), *field, value);
    if (!error.empty()) {
      UsageError(ctx, command, error);
      return false;
    }
  }
  return true;
}

}  // namespace pictaro::cli
