// pictaro convert: the batch run of a preset over files and folders.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/ascii.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console_prompter.h"
#include "cli/interrupt.h"
#include "cli/json.h"
#include "cli/limits_option.h"
#include "cli/named_options.h"
#include "cli/preset_options.h"
#include "cli/progress_printer.h"
#include "core/batch/batch_run.h"
#include "core/batch/batch_shard.h"
#include "core/batch/file_collect.h"
#include "core/platform/folders.h"
#include "core/settings/ini_file.h"

namespace pictaro::cli {
namespace {

const char* const kHelp = R"(Usage: pictaro convert [OPTIONS] FILE|DIR...

Runs a preset over image files, as "Convert Now" does in the window: each
image is fitted into the preset's box, its colours reduced, watermarked and
saved in the preset's format under a name from the renaming template. A
folder adds the images directly in it, sorted by name.

Options:
  --preset NAME      website, auction, email, cd or custom
                     (default: the preset chosen last in the window)
  --set KEY=VALUE    change one preset field for this run (repeatable);
                     'pictaro preset show' lists the keys
  --out DIR          write into DIR (else the preset's own folder rule)
  --recurse          also take the images of subfolders
  --jobs N           files converted in parallel (default: number of cores);
                     names, log and results are the same for any N
  --memory MB        working memory for the pictures converted at the same
                     time (default: a quarter of the physical memory); each
                     picture's need is estimated from its headers, a large
                     one starts only when it fits beside those in hand, and
                     one that alone needs more fails with the reason
  --fast             decode JPEG files at 1/2, 1/4 or 1/8 size while that
                     still covers their size in the box, then resample (as
                     --set FastResize=1, for this run only)
  --filter NAME      resample with bell, lanczos3 (sharper) or mitchell
                     (as --set ImgFilter=0, 1 or 2, for this run only;
                     without it the preset's own filter, Bell by default)
  --max-pixels N     refuse pictures of more than N pixels: a count, or
                     megapixels as 50M (default 268435456, 2^28); such a
                     file fails (--json code "TooLarge")
  --shard K/N        convert only the files whose position in the list is K
                     modulo N (K from 0), with the names and numbers the
                     whole run gives them: N processes or machines share a
                     run (see docs/scale-out.md)
  --dry-run          print each source -> target and what would happen
  --save             also store the changed preset (--set and the preset
                     options below) in the settings
  --quiet            print nothing but failures
  --verbose          on stderr: the preset's settings in force, then for
                     each file a line as it starts, its stages with their
                     times and a line as it ends (with --jobs above 1, in
                     list order with the times the worker noted)
  --json             one JSON object per file on standard output
  -h, --help         show this help

The run ends with a line on stderr such as "Finished: 298 converted,
2 skipped (target exists), 0 errors", after one line per skipped file
naming the target it found.

A file whose new name is the name of another file of the same run (say
a.jpg renamed to filename_01.jpg while filename_01.jpg is also converted)
is not written, whatever the overwrite rule, and counts as failed: it
would destroy a picture of the run. A missing file counts as failed too.

Exit status: 0 all files done; 1 some failed (each named on stderr with the
reason), the output folder could not be made, or the preset cannot run
(a missing or unreadable watermark picture, a renaming template holding
"/"); 2 usage; 130 stopped with Ctrl-C (it finishes the file in hand
first).

Examples:
  pictaro convert --preset website --set ImgQuality=75 --out ~/web ~/Pictures/trip
  pictaro convert --size '1200x1200>' --quality 82 --format webp --no-gps \
      --out ~/web ~/Pictures/trip
    (as "mogrify -resize 1200x1200\> -quality 82 -format webp -path ~/web")
)";

// The run's closing message box has no place on a terminal; everything
// else (the folder message) is shown.
class TRunPrompter final : public Prompter {
 public:
  // Wraps the context's prompter for the batch run: only a message captioned exactly "Completed"
  // is dropped, and questions and every other message pass through unchanged.
  explicit TRunPrompter(Prompter& inner) : inner_(inner) {}
  void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) override {
    if (caption != "Completed") inner_.ShowMessage(caption, text, icon);
  }
  bool AskYesNo(const std::string& c, const std::string& t, PromptIcon i) override { return inner_.AskYesNo(c, t, i); }
  std::optional<std::string> AskText(const std::string& c, const std::string& p, const std::string& i,
                                     bool s) override {
    return inner_.AskText(c, p, i, s);
  }

 private:
  Prompter& inner_;
};

const char* OutcomeName(TFileOutcome::Kind k) {
  switch (k) {
    case TFileOutcome::Converted: return "converted";
    case TFileOutcome::Copied: return "copied";
    case TFileOutcome::Moved: return "moved";
    case TFileOutcome::Skipped: return "skipped";
    case TFileOutcome::Failed: return "failed";
    case TFileOutcome::Untouched: return "untouched";
  }
  // Reached only for a value outside the listed kinds.
  return "untouched";
}

// "K/N": this process's share of the run, K from 0.
int ParseShard(const ParsedArgs& a, CliContext& ctx, TBatchShard* shard) {
  // Without --shard the shard stays default and the run is not split.
  auto v = a.Value("shard");
  if (!v) return kExitOk;
  auto slash = v->find('/');
  try {
    std::size_t used = 0;
    // stoi reports how many characters it read, and demanding all of them rejects "1x/3". Without
    // "/" slash is npos, the whole text is read, used differs and it fails. "2/3" reads 1 of "2"
    // and 1 of "3" and passes.
    shard->Index = std::stoi(v->substr(0, slash), &used);
    if (used != slash) throw std::invalid_argument("index");
    shard->Count = std::stoi(v->substr(slash + 1), &used);
    if (used != v->size() - slash - 1) throw std::invalid_argument("count");
  } catch (const std::exception&) {
    // Any parse failure, including out_of_range, zeroes Count so the check below rejects it.
    shard->Count = 0;
  }
  // E.g. "3/3" fails as Index >= Count, while "0/1" passes as one shard holding everything.
  if (slash == std::string::npos || shard->Count < 1 || shard->Count > 100000 || shard->Index < 0 ||
      shard->Index >= shard->Count)
    return UsageError(ctx, "convert", "--shard needs K/N with 0 <= K < N (e.g. 0/3, 1/3, 2/3)");
  return kExitOk;
}

int ParseJobs(const ParsedArgs& a, CliContext& ctx, int* jobs) {
  *jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (auto v = a.Value("jobs")) {
    try {
      *jobs = std::stoi(*v);
    } catch (const std::exception&) {
      *jobs = 0;
    }
    // Non-numbers and out-of-range numbers became 0 above and fail here with the same message.
    if (*jobs < 1 || *jobs > 256) return UsageError(ctx, "convert", "--jobs needs a number from 1 to 256");
  }
  return kExitOk;
}

// Each skipped file with the target it found, then the counts: a second run
// into the same folder must not look like a run that did the work.
void PrintClosingLine(const TBatchResult& result, int argumentErrors, CliContext& ctx) {
  int converted = 0, copied = 0, moved = 0, skipped = 0;
  // Failed and Untouched files are not counted here; failures reach the line through
  // result.Errors.
  for (const auto& f : result.Files) {
    if (f.What == TFileOutcome::Converted) ++converted;
    if (f.What == TFileOutcome::Copied) ++copied;
    if (f.What == TFileOutcome::Moved) ++moved;
    if (f.What == TFileOutcome::Skipped) {
      ++skipped;
      // Printed while counting, so each skipped line comes before the Finished line.
      ctx.Err << "pictaro convert: skipped " << f.Source << ": " << f.Target << " exists\n";
    }
  }
  // Collection errors count too, so the line agrees with the exit status, which also fails on
  // them.
  const int errors = result.Errors + argumentErrors;
  ctx.Err << "Finished: " << converted << " converted";
  // Copied and moved appear only when nonzero, e.g. "Finished: 3 converted, 1 skipped (target
  // exists), 1 error", plus the overwrite hint when anything was skipped.
  if (copied) ctx.Err << ", " << copied << " copied";
  if (moved) ctx.Err << ", " << moved << " moved";
  ctx.Err << ", " << skipped << " skipped (target exists), " << errors << (errors == 1 ? " error" : " errors");
  if (skipped) ctx.Err << " (--overwrite number keeps both, --overwrite replace replaces)";
  ctx.Err << "\n";
}

// --filter NAME as an ImgFilter value.
int ParseFilter(const ParsedArgs& a, CliContext& ctx, std::optional<TImgFilter>* filter) {
  const auto v = a.Value("filter");
  if (!v) return kExitOk;
  const auto names = ImgFilterNames();
  // Lower-cased first, so "Lanczos3" matches; the position in the name list is the enum value.
  const auto it = std::find(names.begin(), names.end(), AsciiLower(*v));
  if (it == names.end()) return UsageError(ctx, "convert", "--filter takes bell, lanczos3 or mitchell, got \"" + *v + "\"");
  *filter = static_cast<TImgFilter>(it - names.begin());  // the names are in ImgFilter order
  return kExitOk;
}

// --verbose: what the run works with, before its first file.
void PrintRunSettings(const TImgSettings& s, TProfileSlot slot, std::size_t files, const TBatchOptions& options,
                      const TBatchShard& shard, CliContext& ctx) {
  // MemoryBudget is shifted down to megabytes, e.g. 536870912 shows "512 MB"; zero shows
  // "default".
  ctx.Err << "pictaro convert: preset " << SlotTable()[SlotIndex(slot)].CliName << ", " << files
          << (files == 1 ? " file" : " files") << ", " << options.Jobs << (options.Jobs == 1 ? " job" : " jobs")
          << ", memory "
          << (options.MemoryBudget ? std::to_string(options.MemoryBudget >> 20) + " MB" : std::string("default"));
  // Only a real split, with Count above 1, is shown.
  if (shard.Count > 1) ctx.Err << ", shard " << shard.Index << "/" << shard.Count;
  ctx.Err << "; settings in force:\n";
  // One line per preset key with its value in force, and its meaning as a "#" note when there is
  // one.
  for (const TSettingField& f : ImgSettingFields()) {
    ctx.Err << "  " << f.Key << "=" << FieldText(s, f);
    if (std::string meaning = FieldMeaning(s, f); !meaning.empty()) ctx.Err << "  # " << meaning;
    ctx.Err << "\n";
  }
}

}  // namespace

std::vector<OptionSpec> ConvertOptionSpecs() {
  // The same table parses the arguments in CmdConvert; max-pixels and the named preset options are
  // added after the fixed ones.
  std::vector<OptionSpec> specs{
      {"preset", 0, true},     {"set", 0, true},    {"out", 'o', true},    {"recurse", 'r', false}, {"jobs", 'j', true},
      {"dry-run", 'n', false}, {"save", 0, false},  {"quiet", 'q', false}, {"json", 0, false},      {"fast", 0, false},
      {"shard", 0, true},      {"memory", 0, true}, {"filter", 0, true},   {"verbose", 'v', false}};
  specs.push_back(MaxPixelsOptionSpec());
  for (const OptionSpec& named : NamedPresetOptionSpecs()) specs.push_back(named);
  return specs;
}

int CmdConvert(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  // Help is kHelp, then the named preset options and the preset keys.
  const auto help = [&] { ctx.Out << kHelp << "\n" << kNamedPresetOptionsHelp << "\n" << PresetKeysHelp(); };
  if (auto end = StartCommand(args, ConvertOptionSpecs(), ctx, "convert", help, a)) return *end;
  if (a.Positional().empty()) return UsageError(ctx, "convert", "no files or folders given");
  if (a.Has("quiet") && a.Has("verbose")) return UsageError(ctx, "convert", "choose one of --quiet and --verbose");
  TBatchOptions options;
  // Each parser prints its own usage message and returns its status; the first failure ends the
  // command before any settings are read.
  if (int rc = ParseJobs(a, ctx, &options.Jobs); rc != kExitOk) return rc;
  if (int rc = ApplyMaxPixelsOption(a, ctx, "convert", &options.Limits); rc != kExitOk) return rc;
  if (int rc = ParseMemoryOption(a, ctx, "convert", &options.MemoryBudget); rc != kExitOk) return rc;
  TBatchShard shard;
  if (int rc = ParseShard(a, ctx, &shard); rc != kExitOk) return rc;
  options.DryRun = a.Has("dry-run");
  std::optional<TImgFilter> filter;
  if (int rc = ParseFilter(a, ctx, &filter); rc != kExitOk) return rc;
  // The settings are loaded in full before SelectPreset applies --preset and the --set values to
  // the active preset; an absent --preset passes an empty name.
  TPresets presets(SettingsFile("KSPictaro.ini"));
  presets.LoadLastDir();
  presets.LoadAllSettings();
  if (!SelectPreset(presets, a.Value("preset").value_or(""), a.Values("set"), ctx, "convert")) return kExitUsage;
  // The named options change the active preset in place after --set, so --save stores them too.
  if (std::string named = ApplyNamedPresetOptions(a, presets.ActiveSettings()); !named.empty())
    return UsageError(ctx, "convert", named);
  // Saving comes before --fast, --filter and --out, which go only into the copy below and so are
  // never stored. A failed save is only a warning and the run goes on.
  if (a.Has("save")) {
    std::string saveError;
    if (!presets.SaveAllSettings(&saveError))
      ctx.Err << "pictaro convert: warning: could not store the preset in " << presets.IniPath << ": " << saveError
              << "\n";
  }
  TImgSettings settings = presets.ActiveSettings();
  if (a.Has("fast")) settings.FastResize = true;
  if (filter) settings.ImgFilter = *filter;
  if (auto out = a.Value("out")) {
    settings.OutFolderSame = false;
    settings.OutFolderName = *out;
  }
  // A missing file is handed to the run, which reports and counts it.
  TCollectResult files = CollectImageFiles(a.Positional(), a.Has("recurse"), true);
  for (const auto& e : files.Errors) ctx.Err << "pictaro convert: " << e << "\n";
  // --quiet hides the skipped-file warnings but not the collection errors above.
  if (!a.Has("quiet"))
    for (const auto& s : files.Skipped) ctx.Err << "pictaro convert: " << SkippedWarning(s) << "\n";

  // Quiet for --quiet or --json; a dry run lists lines on Out; otherwise a bar on a terminal and
  // lines when stderr is redirected.
  auto mode = a.Has("quiet") || a.Has("json") ? TProgressPrinter::Mode::Quiet
              : options.DryRun               ? TProgressPrinter::Mode::Lines
              : ctx.StderrIsTerminal         ? TProgressPrinter::Mode::Bar
                                             : TProgressPrinter::Mode::Lines;
  TProgressPrinter printer(options.DryRun ? ctx.Out : ctx.Err, mode, "convert");
  TVerbosePrinter verbose(ctx.Err, files.Files);
  // --verbose has no effect on a dry run.
  const bool isVerbose = a.Has("verbose") && !options.DryRun;
  if (isVerbose) PrintRunSettings(settings, presets.ActiveSlot, files.Files.size(), options, shard, ctx);
  // TInterruptGuard holds the flag for the whole run; BatchRun gets the same flag, and it is
  // checked again after the run.
  std::atomic<bool> cancel{false};
  TInterruptGuard interrupt(cancel);
  // Only a ConsolePrompter is told to keep quiet; any other prompter is used as it is.
  if (auto* console = dynamic_cast<ConsolePrompter*>(&ctx.Ask)) console->Quiet(a.Has("quiet") || a.Has("json"));
  TRunPrompter prompter(ctx.Ask);
  // Exactly one observer gets the progress: with --verbose the verbose printer replaces the
  // progress printer.
  TBatchResult result = BatchRun(settings, files.Files, isVerbose ? static_cast<TWorkObserver&>(verbose) : printer,
                                 prompter, cancel, options, shard);
  // Both are closed whichever one was used.
  printer.Finish();
  verbose.End();
  // One object per file in result order: "reason" only for skipped files, "error" when one was
  // recorded, and "code" only for failed ones.
  if (a.Has("json"))
    for (const auto& f : result.Files)
      ctx.Out << "{\"source\":" << JsonString(f.Source) << ",\"target\":" << JsonString(f.Target) << ",\"result\":\""
              << OutcomeName(f.What) << "\"" << (f.What == TFileOutcome::Skipped ? ",\"reason\":\"target exists\"" : "")
              << (f.Error.empty() ? "" : ",\"error\":" + JsonString(f.Error))
              << (f.What == TFileOutcome::Failed ? ",\"code\":\"" + std::string(ReadErrorName(f.Code)) + "\"" : "")
              << "}\n";
  // The closing line is only for a completed run that is not quiet, not JSON and not a dry run.
  if (!a.Has("quiet") && !a.Has("json") && !options.DryRun && result.End == TBatchEnd::Completed)
    PrintClosingLine(result, static_cast<int>(files.Errors.size()), ctx);
  // A folder failure or a refused preset exits 1 and a cancelled run 130, before the counts are
  // weighed.
  if (result.End == TBatchEnd::FolderFailed) {
    ctx.Err << "pictaro convert: cannot create the output folder " << result.Reason << "\n";
    return kExitFailed;
  }
  if (result.End == TBatchEnd::Refused) {
    ctx.Err << "pictaro convert: " << result.Reason << "; no file was processed\n";
    return kExitFailed;
  }
  if (result.End == TBatchEnd::Cancelled) {
    ctx.Err << "pictaro convert: stopped after " << result.Files.size() << " of " << files.Files.size() << " files\n";
    return kExitInterrupted;
  }
  if (cancel.load()) return kExitInterrupted;  // Ctrl-C came after the last file
  // Success needs a completed run with no file errors and no collection errors; skipped files do
  // not count against it.
  bool ok = result.End == TBatchEnd::Completed && result.Errors == 0 && files.Errors.empty();
  return ok ? kExitOk : kExitFailed;
}

}  // namespace pictaro::cli
