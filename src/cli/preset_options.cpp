/*
 * Turns the shared preset options into a chosen slot and edited settings. SelectPreset takes the
 * slot by name, or from the ini's LastPreset entry, and makes it active. It then applies each
 * --set assignment in order through the settings field table, stopping at the first bad one.
 * ParseMemoryOption turns --memory megabytes into bytes. Every error is reported through
 * UsageError under the subcommand's name.
 */
#include "cli/preset_options.h"

#include <exception>
#include <ostream>

#include "cli/args.h"
#include "core/batch/naming.h"
#include "core/settings/ini_access.h"

namespace pictaro::cli {

TProfileSlot LastUsedSlot(const std::string& iniPath) {
  auto slot = FromStoredNumber<TProfileSlot>(
      IniReadInteger(iniPath, "General", "LastPreset", StoredNumber(TProfileSlot::Website)));
  // A stored number that is not a preset slot falls back to Website, as does a missing key through
  // the default passed in.
  return IsPresetSlot(slot) ? slot : TProfileSlot::Website;
}

std::string PresetNameList() {
  std::string out;
  for (const auto& s : SlotTable()) out += std::string(out.empty() ? "" : ", ") + s.CliName;
  return out;
}

int ParseMemoryOption(const ParsedArgs& a, CliContext& ctx, const std::string& command, std::uint64_t* bytes) {
  *bytes = 0;
  if (auto v = a.Value("memory")) {
    long long mb = 0;
    std::size_t used = 0;
    try {
      mb = std::stoll(*v, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // Rejects input that does not parse, trailing text ("12MB" uses 2 of 4 characters) and values
    // outside 1 to 2^30. The cap keeps mb*1024*1024 at no more than 2^50, well inside uint64.
    if (used == 0 || used != v->size() || mb < 1 || mb > (1LL << 30))
      return UsageError(ctx, command, "--memory needs a number of megabytes from 1 to 1073741824");
    *bytes = std::uint64_t(mb) * 1024 * 1024;
  }
  return kExitOk;
}

bool SelectPreset(TPresets& presets, const std::string& presetName, const std::vector<std::string>& sets,
                  CliContext& ctx, const std::string& command) {
  TProfileSlot slot = presetName.empty() ? LastUsedSlot(presets.IniPath) : SlotByName(presetName);
  if (slot == TProfileSlot::None) {
    UsageError(ctx, command, "unknown preset \"" + presetName + "\" (allowed: " + PresetNameList() + ")");
    return false;
  }
  // The slot is made active before the assignments, so each one edits that slot's settings. On a
  // later failure the slot stays switched and the earlier assignments stay applied.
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
