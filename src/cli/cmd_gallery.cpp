// pictaro gallery: thumbnail pages of image files and folders.
#include <algorithm>
#include <ostream>
#include <set>
#include <thread>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console_prompter.h"
#include "cli/interrupt.h"
#include "cli/preset_options.h"
#include "cli/progress_printer.h"
#include "core/batch/file_collect.h"
#include "core/gallery/generate_gallery.h"
#include "core/platform/folders.h"
#include "core/platform/shell.h"
#include "core/settings/gallery_settings.h"
#include "core/settings/ini_access.h"
#include "core/util/ensure_folder.h"

namespace pictaro::cli {
namespace {

// PrintHelp prints this, then one line per gallery key, then kHelpEnd.
const char* const kHelp = R"(Usage: pictaro gallery [OPTIONS] --out DIR FILE|DIR...

Makes an HTML thumbnail gallery, as "Make Thumbnail HTML Page..." does in the
window: a thumbnail of each image, a smaller copy (or a plain copy) of it, a
page that shows it, and numbered pages of thumbnails with links from page to
page. Images are taken in path order; a folder adds the images directly in
it. The stored gallery settings apply, changed by --set.

Two page styles: modern (index.html, a grid that fits any screen, a page per
photo with previous and next, an overlay viewer, JPEG or WebP pictures with
no GPS position) and classic (the table pages of the first versions).

A modern gallery keeps a record of its sources beside index.html
(.pictaro-gallery). Made again into the same folder, it makes only the
pictures whose source or picture settings changed, leaves unchanged pages
untouched and removes the files of pictures no longer listed (only files
the record names).

Options:
  --out DIR          write the gallery into DIR (created when missing)
  --set KEY=VALUE    change one gallery setting for this run (repeatable);
                     keys: see below; a list value by name or number
                     (PageStyle=modern, Format=webp, Align=center),
                     colours as #RRGGBB, table colours also as none
  --style STYLE      modern or classic (as --set PageStyle=1 or 0)
  --heading TEXT     the page heading (may hold HTML under classic)
  --comment TEXT     the page comment (may hold HTML under classic)
  --open             open the first page in the web browser when done
  --jobs N           pictures made in parallel (default: number of cores);
                     the gallery is the same for any N
  --memory MB        working memory for the pictures made at the same time
                     (default: a quarter of the physical memory); a large
                     picture starts only when it fits beside those in hand
  --recurse          also take the images of subfolders; with modern
                     pages each folder becomes an album with its own
                     pages, covers of the albums in it and a breadcrumb
  --fast             decode JPEG files at 1/2, 1/4 or 1/8 size while that
                     still covers the box, then resample (as --set
                     FastResize=1, for this run only)
  --save             also store the changed settings (not --out or --open)
  --quiet            print nothing but failures
  --verbose          on stderr: the settings in force, then for each image
                     a line as it starts, its stages with their times and
                     a line as it ends
  -h, --help         show this help

Keys, their values now and the values they take:
)";

const char* const kHelpEnd = R"(
Exit status: 0 gallery complete, 1 some images were left out or files could
not be written (each named on stderr), 2 usage, 130 stopped with Ctrl-C
(the pages then hold the images made before the stop).

Example:
  pictaro gallery --set TableCols=4 --set Format=1 --heading "Summer 2024" \
      --out ~/public_html/summer ~/Pictures/summer
  pictaro gallery --set Format=2 --fast --out ~/public_html/trip ~/Pictures/trip
  pictaro gallery --style modern --set ShowPhotoData=1 --out ~/public_html/walk ~/Pictures/walk
)";

// The gallery's gauge runs to count - 1; the progress bar counts images.
class TImageCountObserver final : public TWorkObserver {
 public:
  TImageCountObserver(TWorkObserver& inner, int count) : inner_(inner), count_(count) {}
  // Status, log and time events pass through unchanged; only the gauge is rescaled.
  void Status(const std::string& line) override { inner_.Status(line); }
  void LogLine(const std::string& line) override { inner_.LogLine(line); }
  void EventTime(std::chrono::steady_clock::time_point when) override { inner_.EventTime(when); }
  // The maximum always becomes count_. A position at or past the gauge's maximum becomes count_
  // too, so a finished run reads count of count. With count 10, (9,9) turns into (10,10) and (3,9)
  // into (3,10). With count 1, (0,0) stays at 0 of 1 because position must be above 0.
  void OverallGauge(int position, int maximum) override {
    inner_.OverallGauge(position >= maximum && position > 0 ? count_ : position, count_);
  }

 private:
  // Held by reference, so the inner observer must outlive this one; in CmdGallery both are locals
  // of the same scope.
  TWorkObserver& inner_;
  int count_;
};

int ParseJobs(const ParsedArgs& a, CliContext& ctx, int* jobs) {
  *jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (auto v = a.Value("jobs")) {
    try {
      *jobs = std::stoi(*v);
    } catch (const std::exception&) {
      *jobs = 0;
    }
    // Returns UsageError's code; kExitOk means *jobs holds 1 to 256.
    if (*jobs < 1 || *jobs > 256) return UsageError(ctx, "gallery", "--jobs needs a number from 1 to 256");
  }
  return kExitOk;
}

// Applies --set, --heading and --comment; false (message printed) on a bad one.
bool ApplyChanges(const ParsedArgs& a, GallerySettings& s, CliContext& ctx) {
  // Assignments apply in the order given, so with a repeated key the last one wins. --style comes
  // after them and overrides --set PageStyle, and --heading and --comment are applied last.
  for (const auto& assignment : a.Values("set")) {
    std::string key, value;
    if (!SplitAssignment(assignment, &key, &value)) {
      UsageError(ctx, "gallery", "--set needs KEY=VALUE, got \"" + assignment + "\"");
      return false;
    }
    const TGalleryField* f = FindGalleryField(key);
    if (!f) {
      UsageError(ctx, "gallery", "unknown gallery setting \"" + key + "\" ('pictaro gallery --help' lists them)");
      return false;
    }
    if (std::string error = SetGalleryFieldFromText(s, *f, value); !error.empty()) {
      UsageError(ctx, "gallery", error);
      return false;
    }
  }
  if (auto style = a.Value("style")) {
    if (*style == "modern") s.PageStyle = TGalleryPageStyle::Modern;
    else if (*style == "classic") s.PageStyle = TGalleryPageStyle::Classic;
    else {
      UsageError(ctx, "gallery", "--style needs modern or classic, got \"" + *style + "\"");
      return false;
    }
  }
  if (auto h = a.Value("heading")) s.Heading = *h;
  if (auto c = a.Value("comment")) s.Comment = *c;
  return true;
}

GallerySettings LoadSettings() {
  // LastDir from KSPictaro.ini, or the user's Pictures folder when it is not there, is passed to
  // LoadGallerySettings.
  const std::string lastDir =
      IniReadString(SettingsFile("KSPictaro.ini"), "General", "LastDir", UserPicturesFolder());
  return LoadGallerySettings(DefaultGalleryFiles(), lastDir);
}

// What a key takes, for the help text (nothing for free text).
std::string Choices(const TGalleryField& f) {
  return f.What == TGalleryField::kText ? std::string() : "  (" + GalleryFieldValuesText(f) + ")";
}

void PrintHelp(CliContext& ctx) {
  ctx.Out << kHelp;
  // The settings are loaded here so that each key line shows the value now in force.
  const GallerySettings s = LoadSettings();
  // Colours as they are typed (#RRGGBB, none), the rest as stored.
  for (const TGalleryField& f : GalleryFields()) {
    const bool color = f.What == TGalleryField::kColor || f.What == TGalleryField::kColorOrNone;
    ctx.Out << "  " << f.Key << "=" << (color ? GalleryFieldMeaning(s, f) : GalleryFieldText(s, f)) << Choices(f)
            << "\n";
  }
  ctx.Out << kHelpEnd;
}

// The sources, each path once, in the order given.
std::vector<std::string> Sources(const ParsedArgs& a, CliContext& ctx, bool* argumentErrors) {
  // Errors are printed always, skipped files only without --quiet. Any error later turns the exit
  // status into kExitFailed.
  TCollectResult files = CollectImageFiles(a.Positional(), a.Has("recurse"));
  for (const auto& e : files.Errors) ctx.Err << "pictaro gallery: " << e << "\n";
  if (!a.Has("quiet"))
    for (const auto& s : files.Skipped) ctx.Err << "pictaro gallery: " << SkippedWarning(s) << "\n";
  *argumentErrors = !files.Errors.empty();
  // The set keeps the first occurrence of each path string. A file named twice, or both directly
  // and through its folder, appears once at its first place.
  std::set<std::string> seen;
  std::vector<std::string> unique;
  for (auto& f : files.Files)
    if (seen.insert(f).second) unique.push_back(std::move(f));
  return unique;
}

// Success needs no stop, no failures, no argument errors, at least one image and a first page. The
// first page's path goes to stdout, unless --quiet, even after a stop.
int Report(const TGalleryResult& r, std::size_t count, bool argumentErrors, bool quiet, CliContext& ctx) {
  if (r.Stopped) ctx.Err << "pictaro gallery: stopped; the pages hold the images made before the stop\n";
  if (!r.FirstPage.empty() && !quiet) ctx.Out << r.FirstPage << "\n";
  if (count == 0) ctx.Err << "pictaro gallery: no images to make a gallery of\n";
  const bool ok = !r.Stopped && r.Failures.empty() && !argumentErrors && count > 0 && !r.FirstPage.empty();
  return ok ? kExitOk : kExitFailed;
}

// --verbose: what the gallery is made with, before its first image.
void PrintRunSettings(const GallerySettings& s, std::size_t files, const TGalleryOptions& options, CliContext& ctx) {
  // MemoryBudget is in bytes; the shift by 20 gives MB, so 536870912 prints "512 MB". A budget of
  // 0 prints "default".
  ctx.Err << "pictaro gallery: " << files << (files == 1 ? " image" : " images") << ", " << options.Jobs
          << (options.Jobs == 1 ? " job" : " jobs") << ", memory "
          << (options.MemoryBudget ? std::to_string(options.MemoryBudget >> 20) + " MB" : std::string("default"))
          << "; settings in force:\n";
  for (const TGalleryField& f : GalleryFields()) {
    ctx.Err << "  " << f.Key << "=" << GalleryFieldText(s, f);
    // The readable meaning is added only where the field has one.
    if (std::string meaning = GalleryFieldMeaning(s, f); !meaning.empty()) ctx.Err << "  # " << meaning;
    ctx.Err << "\n";
  }
}

}  // namespace

std::vector<OptionSpec> GalleryOptionSpecs() {
  return {{"set", 0, true},    {"heading", 0, true}, {"comment", 0, true},    {"out", 'o', true}, {"open", 0, false},
          {"jobs", 'j', true}, {"memory", 0, true},  {"recurse", 'r', false}, {"save", 0, false}, {"quiet", 'q', false},
          {"fast", 0, false},  {"style", 0, true},   {"verbose", 'v', false}};
}

int CmdGallery(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  // A lambda, so the help text, which holds the current settings, is built only when help is asked
  // for.
  const auto help = [&] { PrintHelp(ctx); };
  if (auto end = StartCommand(args, GalleryOptionSpecs(), ctx, "gallery", help, a)) return *end;
  std::string error;
  if (a.Positional().empty()) return UsageError(ctx, "gallery", "no files or folders given");
  if (!a.Value("out")) return UsageError(ctx, "gallery", "--out DIR is needed: the folder the gallery goes into");
  if (a.Has("quiet") && a.Has("verbose")) return UsageError(ctx, "gallery", "choose one of --quiet and --verbose");
  TGalleryOptions options;
  if (int rc = ParseJobs(a, ctx, &options.Jobs); rc != kExitOk) return rc;
  if (int rc = ParseMemoryOption(a, ctx, "gallery", &options.MemoryBudget); rc != kExitOk) return rc;
  GallerySettings s = LoadSettings();
  // The settings as loaded are passed to SaveGallerySettings beside the changed ones.
  const GallerySettings loaded = s;
  if (!ApplyChanges(a, s, ctx)) return kExitUsage;
  // Saving comes before OutputFolder, Launch and FastResize are set, so --out, --open and --fast
  // are never stored. A failed save only warns.
  if (a.Has("save") && !SaveGallerySettings(DefaultGalleryFiles(), s, &error, &loaded))
    ctx.Err << "pictaro gallery: warning: could not store the settings: " << error << "\n";
  s.OutputFolder = *a.Value("out");
  s.Launch = a.Has("open");
  if (a.Has("fast")) s.FastResize = true;
  // EnsureFolder may ask through ctx.Ask and gives its reason on failure.
  if (std::string reason; !EnsureFolder(s.OutputFolder, false, &ctx.Ask, &reason)) {
    ctx.Err << "pictaro gallery: cannot create the output folder " << s.OutputFolder << ": " << reason << "\n";
    return kExitFailed;
  }

  bool argumentErrors = false;
  const std::vector<std::string> files = Sources(a, ctx, &argumentErrors);
  const bool quiet = a.Has("quiet");
  if (auto* console = dynamic_cast<ConsolePrompter*>(&ctx.Ask)) console->Quiet(quiet);
  // Quiet prints nothing, a terminal gets a bar, and redirected stderr gets lines.
  const auto mode = quiet ? TProgressPrinter::Mode::Quiet
                    : ctx.StderrIsTerminal ? TProgressPrinter::Mode::Bar
                                           : TProgressPrinter::Mode::Lines;
  TProgressPrinter printer(ctx.Err, mode, "gallery");
  TVerbosePrinter verbose(ctx.Err, files);
  if (a.Has("verbose")) PrintRunSettings(s, files.size(), options, ctx);
  // With --verbose, the verbose printer takes the progress printer's place as the inner observer.
  TImageCountObserver observer(a.Has("verbose") ? static_cast<TWorkObserver&>(verbose) : printer,
                               static_cast<int>(files.size()));
  std::atomic<bool> stop{false};
  // The guard holds stop for the whole run; the generators receive the same flag.
  TInterruptGuard interrupt(stop);
  XdgOpener opener;
  // Modern pages of nested folders: an album per folder.
  const bool albums = a.Has("recurse") && s.PageStyle == TGalleryPageStyle::Modern;
  TGalleryResult r = albums ? GenerateAlbumGallery(a.Positional(), s, observer, stop, opener, ctx.Ask, options)
                            : GenerateGallery(files, s, observer, stop, opener, ctx.Ask, options);
  // Progress output is finished before Report writes its lines.
  printer.Finish();
  verbose.End();
  const int status = Report(r, files.size(), argumentErrors, quiet, ctx);
  // A stop, whether reported by the generator or seen in the flag, outranks every other status.
  return r.Stopped || stop.load() ? kExitInterrupted : status;
}

}  // namespace pictaro::cli
