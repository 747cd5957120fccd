// pictaro image: one picture through the engine: load, resize, colours,
// rotation, save.
#include <charconv>
#include <optional>
#include <ostream>

#include "base/file_error.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/limits_option.h"
#include "core/batch/fit_in_box.h"
#include "imaging/color_profile.h"
#include "imaging/image_component.h"
#include "imaging/resample.h"

namespace pictaro::cli {
namespace {

// Printed by StartCommand for --help.
const char* const kHelp = R"(Usage: pictaro image IN -o OUT [OPTIONS]

Loads IN, applies the options in the order listed here and saves the result
as OUT, in the format of OUT's extension (.jpg, .png, .gif, .bmp, .pcx, .tif).
A picture with an embedded colour profile is converted to sRGB after the
resize; OUT carries no profile.

Options:
  -o, --out FILE          the file to write (required)
  --resize WxH            resample to exactly W x H; leave out W or H
                          ("640x", "x480") to keep the proportions
  --fit WxH               resample to the largest size that fits the box,
                          keeping the proportions (small pictures grow)
  --filter NAME           none, triangle, hermite, bell (default), bspline,
                          lanczos3, mitchell, nearest, linear
  --colors N              reduce to N colours (2 black and white, 3 to 1024)
  --bw ordered            black and white by ordered dithering
  --bw threshold[=T]      black and white at luminance T (0 to 255;
                          without T the average colour decides)
  --rotate 90|180|270     turn counter-clockwise by that many degrees
                          (270 is a clockwise quarter turn)
  --quality Q             JPEG quality 1 to 100 (default 80)
  --fast                  decode JPEG files at 1/2, 1/4 or 1/8 size when
                          that still covers the --fit or --resize size
  --quiet                 print nothing but errors
  --max-pixels N          refuse pictures of more than N pixels: a count,
                          or megapixels as 50M (default 268435456, 2^28)
  -h, --help              show this help

Example:
  pictaro image photo.jpg -o small.png --fit 640x480 --colors 256
)";

struct TBox {
  // An open side is -1; ParseBox stores only values above 0.
  int Width = -1;   // -1: keep the proportions
  int Height = -1;
};

// "640x480", "640x" or "x480".
std::optional<TBox> ParseBox(const std::string& text, bool allowOpen) {
  // Splits at the first 'x'. Each side must be a whole positive decimal with no sign or space, so
  // "640x480x2" fails and "x" alone fails. "640x" gives 640 by -1. With allowOpen false, as for
  // --fit, both sides are needed.
  auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  auto number = [](std::string_view s, int* out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size() && *out > 0;
  };
  TBox box;
  std::string_view w(text.data(), x), h(text.data() + x + 1, text.size() - x - 1);
  if (!w.empty() && !number(w, &box.Width)) return std::nullopt;
  if (!h.empty() && !number(h, &box.Height)) return std::nullopt;
  if (w.empty() && h.empty()) return std::nullopt;
  if (!allowOpen && (w.empty() || h.empty())) return std::nullopt;
  return box;
}

// The whole text must be one decimal number within lo..hi; otherwise it returns nullopt.
std::optional<int> ParseInt(const std::string& text, int lo, int hi) {
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

struct TPlan {
  std::string In, Out;
  std::optional<TBox> Resize, Fit;
  TResampleFilter Filter = rfBell;
  std::optional<int> Colors;
  std::optional<int> Threshold;  // -1 automatic
  bool Ordered = false;
  std::optional<int> Rotate;
  std::optional<int> Quality;
  bool Fast = false;
};

// Reads the options into `plan`; returns the usage error or "".
std::string MakePlan(const ParsedArgs& a, TPlan& plan) {
  // The checks run in order, so only the first bad option is reported.
  if (a.Positional().size() != 1) return "give exactly one input file";
  plan.In = a.Positional()[0];
  if (!a.Value("out")) return "missing -o OUT";
  plan.Out = *a.Value("out");
  // The assignment inside the test stores the parsed box, or nullopt, before the failure check.
  if (auto v = a.Value("resize"); v && !(plan.Resize = ParseBox(*v, true))) return "bad --resize size \"" + *v + "\"";
  if (auto v = a.Value("fit"); v && !(plan.Fit = ParseBox(*v, false))) return "bad --fit box \"" + *v + "\"";
  if (auto v = a.Value("filter"); v && !ResampleFilterFromName(*v, &plan.Filter)) return "unknown filter \"" + *v + "\"";
  if (auto v = a.Value("colors"); v && !(plan.Colors = ParseInt(*v, 2, 1 << 24))) return "bad colour count \"" + *v + "\"";
  if (auto v = a.Value("bw")) {
    if (*v == "ordered") {
      plan.Ordered = true;
    } else if (*v == "threshold") {
      plan.Threshold = -1;
    } else if (v->rfind("threshold=", 0) == 0) {
      if (!(plan.Threshold = ParseInt(v->substr(10), 0, 255))) return "bad threshold in \"" + *v + "\"";
    } else {
      return "--bw takes ordered, threshold or threshold=T";
    }
  }
  if (auto v = a.Value("rotate")) {
    // The range check alone would let 91 through; the multiple-of-90 test leaves only 90, 180 and
    // 270.
    plan.Rotate = ParseInt(*v, 90, 270);
    if (!plan.Rotate || *plan.Rotate % 90 != 0) return "--rotate takes 90, 180 or 270";
  }
  if (auto v = a.Value("quality"); v && !(plan.Quality = ParseInt(*v, 1, 100))) return "bad --quality \"" + *v + "\" (1 to 100)";
  plan.Fast = a.Has("fast");
  return {};
}

// The engine's part; returns the reason of the first failure or "".
std::string Run(const TPlan& plan, TImageComponent& c) {
  TFormatParams& params = c.FormatParams();
  // Reduced JPEG decoding is set up only when a size is asked for. The box is --fit's when given,
  // else --resize's, and an open side becomes 1.
  if (plan.Fast && (plan.Fit || plan.Resize)) {
    const TBox box = plan.Fit ? *plan.Fit : *plan.Resize;
    params.JpegScale = 0;
    params.Width = box.Width > 0 ? box.Width : 1;
    params.Height = box.Height > 0 ? box.Height : 1;
    // A fitted picture needs one edge to cover the box, a resized one both.
    params.JpegScaleEitherEdge = !plan.Resize;
  }
  // The fitted size comes from the whole picture's size, also when libjpeg
  // decoded it at a reduced scale: --fast changes pixels, not the size.
  // (After a --resize the picture in hand is the one to fit.)
  auto fitted = [&](const TFormatParams& read, int w, int h) {
    // Fit-only, decoded at reduced scale, full size known. A 4000x3000 JPEG decoded at 1/4 is
    // 1000x750 in hand, but its box is computed from 4000x3000.
    const bool scaled = !plan.Resize && read.JpegScaleUsed > 1 && read.JpegFullWidth > 0;
    return scaled ? FitInBox(read.JpegFullWidth, read.JpegFullHeight, plan.Fit->Width, plan.Fit->Height)
                  : FitInBox(w, h, plan.Fit->Width, plan.Fit->Height);
  };
  // A single resize that makes the picture smaller is done while it is
  // decoded (the same pixels, without the whole picture in memory).
  TResampleSink sink(
      plan.Filter,
      [&](const TFormatParams& read, int w, int h) -> std::optional<TStreamPlan> {
        // With both --resize and --fit, nothing streams; the loaded picture is resized and then
        // fitted below.
        if (plan.Resize && plan.Fit) return std::nullopt;
        TStreamPlan stream;
        if (plan.Resize) {
          stream.Width = plan.Resize->Width;
          stream.Height = plan.Resize->Height;
        } else if (plan.Fit) {
          const TSize size = fitted(read, w, h);
          // A fit with no positive size streams nothing.
          if (size.Width <= 0 || size.Height <= 0) return std::nullopt;
          stream.Width = size.Width;
          stream.Height = size.Height;
        } else {
          return std::nullopt;
        }
        return stream;
      },
      c.IO().Limits);
  // The sink may resample while decoding; Taken() below tells whether it did.
  c.LoadFromFile(plan.In, &sink);
  // Load errors are prefixed with the input path, save errors below with the output path.
  if (c.Aborting()) return plan.In + ": " + c.LastError();
  auto failed = [&] { return plan.In + ": " + c.LastError(); };
  if (!sink.Taken()) {
    // Not streamed: --resize first, then --fit on the picture in hand, which after a resize is the
    // resized one.
    if (plan.Resize && !c.Proc().Resample(plan.Resize->Width, plan.Resize->Height, plan.Filter)) return failed();
    if (plan.Fit) {
      const TSize size = fitted(params, c.Bitmap().Width(), c.Bitmap().Height());
      // A fitted size that is not positive skips the resample without an error.
      if (size.Width > 0 && size.Height > 0 && !c.Proc().Resample(size.Width, size.Height, plan.Filter)) return failed();
    }
  }
  // Embedded colour profiles: the pixels become sRGB, the output carries none.
  ApplyColorProfile(c.Bitmap(), params.Metadata, TColorProfileMode::ConvertToSrgb);
  // Colour reduction, black and white, and rotation follow the order the help lists.
  if (plan.Colors) c.Proc().ConvertTo(*plan.Colors, false);
  if (plan.Ordered) c.Proc().ConvertToBWOrdered();
  if (plan.Threshold) c.Proc().ConvertToBWThreshold(*plan.Threshold);
  if (plan.Rotate) c.Proc().Rotate(*plan.Rotate, false, 0, 0xFFFFFF);
  // Quality goes into the format parameters that SaveToFile uses.
  if (plan.Quality) params.JpegQuality = *plan.Quality;
  c.SaveToFile(plan.Out);
  if (c.Aborting()) return plan.Out + ": " + c.LastError();
  return {};
}

}  // namespace

std::vector<OptionSpec> ImageOptionSpecs() {
  return {{"out", 'o', true},  {"resize", 0, true},   {"fit", 0, true},     {"filter", 0, true},
          {"colors", 0, true}, {"bw", 0, true},       {"rotate", 0, true},  {"quality", 0, true},
          {"fast", 0, false},  {"quiet", 'q', false}, MaxPixelsOptionSpec()};
}

int CmdImage(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  if (auto end = StartCommand(args, ImageOptionSpecs(), ctx, "image", kHelp, a)) return *end;
  std::string error;
  TLimits limits;
  // The pixel limit is parsed before the plan, and a bad value ends the command here.
  if (int rc = ApplyMaxPixelsOption(a, ctx, "image", &limits); rc != kExitOk) return rc;
  TPlan plan;
  if (std::string usage = MakePlan(a, plan); !usage.empty()) return UsageError(ctx, "image", usage);
  TImageComponent component;
  // Limits are set before Run, which hands c.IO().Limits to the resample sink.
  component.IO().Limits = limits;
  // Only FileError and bad_alloc become messages; any other exception propagates.
  try {
    error = Run(plan, component);
  } catch (const FileError& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = plan.In + ": not enough memory";
  }
  if (!error.empty()) {
    ctx.Err << "pictaro image: " << error << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace pictaro::cli
