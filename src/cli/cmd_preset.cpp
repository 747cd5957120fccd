// pictaro preset show|set|reset: the stored presets.
#include <ostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console_prompter.h"
#include "cli/named_options.h"
#include "cli/preset_options.h"
#include "core/platform/folders.h"

namespace pictaro::cli {
namespace {

// Combined with PresetKeysHelp by the help lambda in CmdPreset, so the list of keys follows the
// help text.
const char* const kHelp = R"(Usage: pictaro preset show [NAME]
       pictaro preset set NAME KEY=VALUE...
       pictaro preset reset [--yes]

Shows and changes the five stored presets (website, auction, email, cd,
custom), the same ones the window uses.

  show [NAME]      print the preset's fields as KEY=VALUE lines, lists and
                   colours followed by "  # meaning" (--raw: without)
                   (default: the preset chosen last in the window)
  set NAME K=V...  change fields and store them in the settings file
  reset            restore the factory values of website, auction, email
                   and cd (custom is kept); asks first unless --yes

  --quiet          print nothing but errors (show then only checks that
                   the preset can be read; the exit status tells)

Example:
  pictaro preset set website ImgQuality=90 OutFileName=holiday ImgFormat=webp
)";

// Each action starts from a fresh load of the settings file in the settings folder, so it sees
// what the file holds now; LoadLastDir is called before LoadAllSettings.
TPresets LoadPresets() {
  TPresets presets(SettingsFile("KSPictaro.ini"));
  presets.LoadLastDir();
  presets.LoadAllSettings();
  return presets;
}

// Positional()[0] is the action word, so a size of 2 means a preset name was given. An empty name
// lets SelectPreset choose, and the empty list passed means no field is changed.
int Show(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() > 2) return UsageError(ctx, "preset", "show takes at most one preset name");
  TPresets presets = LoadPresets();
  std::string name = a.Positional().size() == 2 ? a.Positional()[1] : "";
  if (!SelectPreset(presets, name, {}, ctx, "preset")) return kExitUsage;
  const TImgSettings& s = presets.ActiveSettings();
  for (const TSettingField& f : ImgSettingFields()) {
    ctx.Out << f.Key << "=" << FieldText(s, f);
    // A meaning is appended only when FieldMeaning returns text and --raw is absent; fields
    // without one print as bare KEY=VALUE.
    if (std::string meaning = FieldMeaning(s, f); !meaning.empty() && !a.Has("raw")) ctx.Out << "  # " << meaning;
    ctx.Out << "\n";
  }
  return kExitOk;
}

// Positional()[1] is the preset name, and everything after it is a KEY=VALUE change that
// SelectPreset applies. When SelectPreset fails, nothing is saved. On success, all presets are
// written back together.
int Set(const ParsedArgs& a, CliContext& ctx) {
  if (a.Positional().size() < 3) return UsageError(ctx, "preset", "set needs a preset name and KEY=VALUE");
  TPresets presets = LoadPresets();
  std::vector<std::string> sets(a.Positional().begin() + 2, a.Positional().end());
  if (!SelectPreset(presets, a.Positional()[1], sets, ctx, "preset")) return kExitUsage;
  std::string error;
  if (!presets.SaveAllSettings(&error)) {
    ctx.Err << "pictaro preset: warning: could not store the presets in " << presets.IniPath << ": " << error << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

int Reset(const ParsedArgs& a, CliContext& ctx) {
  TPresets presets = LoadPresets();
  // --yes reaches the prompter only when it is a ConsolePrompter; any other prompter is left to
  // answer on its own.
  if (auto* console = dynamic_cast<ConsolePrompter*>(&ctx.Ask)) console->AnswerYes(a.Has("yes"));
  std::string error;
  // RestoreDefaults returns false when the question is answered No, which ends with success and no
  // change. When it returns true, a filled error means the restore happened but writing the file
  // failed.
  if (!presets.RestoreDefaults(ctx.Ask, &error)) return kExitOk;  // answered No: nothing changes
  if (!error.empty()) {
    ctx.Err << "pictaro preset: warning: could not write " << presets.IniPath << ": " << error << "\n";
    return kExitFailed;
  }
  ctx.Out << "Restored the factory values of website, auction, email and cd.\n";
  return kExitOk;
}

}  // namespace

// --yes, --raw and --quiet are plain flags shared by all three actions; --raw matters only to show
// and --yes only to reset.
std::vector<OptionSpec> PresetOptionSpecs() { return {{"yes", 'y', false}, {"raw", 0, false}, {"quiet", 'q', false}}; }

int CmdPreset(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  const auto help = [&] { ctx.Out << kHelp << "\n" << PresetKeysHelp(); };
  if (auto end = StartCommand(args, PresetOptionSpecs(), ctx, "preset", help, a)) return *end;
  if (a.Positional().empty()) return UsageError(ctx, "preset", "missing action: show, set or reset");
  // Actions are matched exactly and are case-sensitive; anything else is a usage error that lists
  // the valid ones.
  const std::string& action = a.Positional()[0];
  if (action == "show") return Show(a, ctx);
  if (action == "set") return Set(a, ctx);
  if (action == "reset") return Reset(a, ctx);
  return UsageError(ctx, "preset", "unknown action \"" + action + "\" (show, set or reset)");
}

}  // namespace pictaro::cli
