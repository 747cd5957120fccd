// pictaro summary: the confirmation text of a preset for a list of files.
#include <ostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/named_options.h"
#include "cli/preset_options.h"
#include "core/batch/file_collect.h"
#include "core/batch/summary.h"
#include "core/platform/folders.h"

namespace pictaro::cli {
namespace {

const char* const kHelp = R"(Usage: pictaro summary [--preset NAME] [--set KEY=VALUE]... [--recurse] [FILE|DIR...]

Prints the text the window shows before converting: what the preset will do
with the given files (size, format, colours, renaming, folder, overwriting).

Options:
  --preset NAME      website, auction, email, cd or custom
                     (default: the preset chosen last in the window)
  --set KEY=VALUE    change one preset field for this summary (repeatable);
                     'pictaro preset show' lists the keys
  --recurse          count the images of subfolders too
  --quiet            print nothing but errors (the exit status says whether
                     the preset and files are usable)
  -h, --help         show this help

Example:
  pictaro summary --preset email --set ImgQuality=70 ~/Pictures/party
)";

// The summary's "\r\n" line breaks as plain newlines.
std::string PlainNewlines(const std::string& text) {
  // Drops every '\r', including lone ones. For example, "a\r\nb" becomes "a\nb".
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace

std::vector<OptionSpec> SummaryOptionSpecs() {
  // --preset and --set take values, and --set may repeat; a.Values("set") collects every
  // occurrence.
  return {{"preset", 0, true}, {"set", 0, true}, {"recurse", 0, false}, {"quiet", 'q', false}};
}

int CmdSummary(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  const auto help = [&] { ctx.Out << kHelp << "\n" << PresetKeysHelp(); };
  if (auto end = StartCommand(args, SummaryOptionSpecs(), ctx, "summary", help, a)) return *end;
  TPresets presets(SettingsFile("KSPictaro.ini"));
  presets.LoadLastDir();
  presets.LoadAllSettings();
  // The --set changes go only to the presets loaded for this run; nothing here writes them back.
  if (!SelectPreset(presets, a.Value("preset").value_or(""), a.Values("set"), ctx, "summary")) return kExitUsage;
  TCollectResult files = CollectImageFiles(a.Positional(), a.Has("recurse"));
  // Collection errors are always printed, and skipped files are reported only without --quiet.
  for (const auto& e : files.Errors) ctx.Err << "pictaro summary: " << e << "\n";
  if (!ctx.Quiet)
    for (const auto& s : files.Skipped) ctx.Err << "pictaro summary: " << SkippedWarning(s) << "\n";
  // The summary is printed even when some paths failed; the exit status alone reports those
  // errors.
  ctx.Out << PlainNewlines(ConfirmationSummary(presets.ActiveSettings(), files.Files))
          << "\n";
  return files.Errors.empty() ? kExitOk : kExitFailed;
}

}  // namespace pictaro::cli
