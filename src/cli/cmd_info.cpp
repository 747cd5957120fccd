// pictaro info: what the engine reads from image files.
#include <cstdio>
#include <ostream>

#include "base/file_error.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/limits_option.h"
#include "imaging/exif.h"
#include "imaging/icc_description.h"
#include "imaging/image_component.h"

namespace pictaro::cli {
namespace {

// Handed to StartCommand as this command's help text; the keys and words it names, such as the
// colour types and the JSON fields, come from Print, ColourType and PrintJson below.
const char* const kHelp = R"(Usage: pictaro info [--json] FILE...

Reads the headers of each file with the image engine and prints its format,
its size and the format parameters the reader found, as KEY=VALUE lines;
files are separated by a blank line. The pixels are not decoded, so a huge
picture is told as fast as a small one, and damage in the pixel data goes
unnoticed. A file whose headers cannot be read is named on stderr with the
reason (exit status 1).

With --json, one JSON object per file instead: {"file", "format", "width",
"height", "colour" (bilevel, gray, gray+alpha, palette, rgb, rgba, cmyk),
"bits", "profile" (the ICC profile's description, or "none"),
"orientation" (the Exif orientation 1..8; 1 without one), "metadata"
({"exif", "xmp", "iptc", "icc"}: true when present)}; a file that cannot be
read gives {"file", "error"}. Bytes of a file name that are not UTF-8 are
written as \udcXX (as Python's surrogateescape), so every line is valid JSON.

With --quiet, nothing but the names of files that cannot be read (and the
JSON lines when --json asks for them): the exit status tells whether every
file is a picture the program reads.

Options:
  --json           one JSON object per file, as above
  -q, --quiet      only the files that cannot be read, as above
  --max-pixels N   refuse pictures of more than N pixels: a count, or
                   megapixels as 50M (default 268435456, 2^28)
  -h, --help       show this help

Example:
  pictaro info holiday.jpg scan.tif
  pictaro info --json ~/Pictures/*.jpg
)";

// Maps the engine's file-type constants to the names written as "format" in both the text and the
// JSON output; any type without a case here prints as "other".
const char* FormatName(int fileType) {
  switch (fileType) {
    case ftTIFF: return "TIFF";
    case ftGIF: return "GIF";
    case ftJPEG: return "JPEG";
    case ftPCX: return "PCX";
    case ftBMP: return "BMP";
    case ftPNG: return "PNG";
    case ftWEBP: return "WebP";
    case ftHEIF: return "HEIF";
    case ftAVIF: return "AVIF";
    case ftJXL: return "JPEG XL";
    default: return "other";
  }
}

// Writes a colour as "#RRGGBB" in upper-case hex. For example, r=255, g=128, b=0 gives "#FF8000".
// The seven characters and the terminator fill the 8-byte buffer exactly.
std::string Colour(TRGB c) {
  char text[8];
  std::snprintf(text, sizeof(text), "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

// Names a JPEG marker by its type byte. 0xFE gives "COM", and 0xE0..0xEF give "APP0".."APP15"
// (0xE1 gives "APP1"). Any other byte is written in hex, so 0xDB gives "0xDB".
std::string MarkerName(std::uint8_t type) {
  if (type == 0xFE) return "COM";
  if (type >= 0xE0 && type <= 0xEF) return "APP" + std::to_string(type - 0xE0);
  char text[8];
  std::snprintf(text, sizeof(text), "0x%02X", type);
  return text;
}

// Writes KEY=VALUE lines to one stream. Each call returns the same object, so calls chain and
// print in order: l("a", 1)("b", 2) writes "a=1" and then "b=2".
class TLines {
 public:
  explicit TLines(std::ostream& out) : out_(out) {}
  template <typename T>
  TLines& operator()(const char* key, const T& value) {
    out_ << key << "=" << value << "\n";
    return *this;
  }
  // Writes bools as 1 or 0 explicitly, so the output does not depend on the stream's boolalpha
  // setting.
  TLines& Flag(const char* key, bool value) { return (*this)(key, value ? 1 : 0); }

 private:
  // Only a reference is held, so the stream must outlive the TLines.
  std::ostream& out_;
};

void PrintJpeg(TLines& l, const TFormatParams& p) {
  // Enum-typed parameters are cast to int, so their numeric values are printed.
  l("JpegColorSpace", int(p.JpegColorSpace)).Flag("JpegProgressive", p.JpegProgressive);
  l("JpegScaleUsed", p.JpegScaleUsed)("JpegFullWidth", p.JpegFullWidth)("JpegFullHeight", p.JpegFullHeight);
  // Joins the markers with single spaces, each as NAME(payload size in bytes), e.g. "APP0(14)
  // APP1(2048)". With no markers, the key is still written, with an empty value.
  std::string markers;
  for (const auto& m : p.JpegMarkers)
    markers += (markers.empty() ? "" : " ") + MarkerName(m.Type) + "(" + std::to_string(m.Data.size()) + ")";
  l("JpegMarkers", markers);
}

void PrintGif(TLines& l, const TFormatParams& p) {
  l("GifVersion", p.GifVersion)("GifImageIndex", p.GifImageIndex)("GifImageCount", p.GifImageCount);
  l("GifXPos", p.GifXPos)("GifYPos", p.GifYPos)("GifDelayTime", p.GifDelayTime);
  l.Flag("GifTransparent", p.GifTransparent)("GifTransparentColor", Colour(p.GifTransparentColor));
  l.Flag("GifInterlaced", p.GifInterlaced)("GifWinWidth", p.GifWinWidth)("GifWinHeight", p.GifWinHeight);
  l("GifBackground", Colour(p.GifBackground))("GifRatio", p.GifRatio);
  std::string comments;
  // GIF comments are joined with " | " between them. With no comments, the key still appears with
  // an empty value.
  for (const auto& c : p.GifComments) comments += (comments.empty() ? "" : " | ") + c;
  l("GifComments", comments);
}

void PrintTiff(TLines& l, const TFormatParams& p) {
  l("TiffCompression", int(p.TiffCompression))("TiffPhotometric", int(p.TiffPhotometric));
  l("TiffPlanarConfig", p.TiffPlanarConfig)("TiffImageIndex", p.TiffImageIndex)("TiffImageCount", p.TiffImageCount);
  l("TiffXPos", p.TiffXPos)("TiffYPos", p.TiffYPos)("TiffOrientation", p.TiffOrientation);
  l("TiffDocumentName", p.TiffDocumentName)("TiffImageDescription", p.TiffImageDescription);
  l("TiffPageName", p.TiffPageName)("TiffPageNumber", p.TiffPageNumber)("TiffPageCount", p.TiffPageCount);
}

// Writes the keys common to every format first, then the keys of the detected format. WebP, HEIF,
// AVIF, JPEG XL and "other" have no case below, so they get the common keys only.
void Print(std::ostream& out, const std::string& path, const TFormatParams& p) {
  TLines l(out);
  l("file", path)("format", FormatName(p.FileType))("width", p.Width)("height", p.Height);
  l("BitsPerSample", p.BitsPerSample)("SamplesPerPixel", p.SamplesPerPixel)("DpiX", p.DpiX)("DpiY", p.DpiY);
  // ColorMapCount is written only when a palette exists (count above zero), so non-palette
  // pictures omit the key entirely.
  if (p.ColorMapCount > 0) l("ColorMapCount", p.ColorMapCount);
  switch (p.FileType) {
    case ftJPEG: PrintJpeg(l, p); break;
    case ftPNG: l.Flag("PngInterlaced", p.PngInterlaced); break;
    case ftGIF: PrintGif(l, p); break;
    case ftTIFF: PrintTiff(l, p); break;
    case ftPCX: l("PcxVersion", p.PcxVersion).Flag("PcxCompression", p.PcxCompression); break;
    case ftBMP: l("BmpVersion", int(p.BmpVersion))("BmpCompression", int(p.BmpCompression)); break;
    default: break;
  }
}

// The order of the checks decides the result. A palette wins over the sample count. Four samples
// mean "cmyk" only for JPEG and "rgba" for any other format. One sample with 1 bit is "bilevel",
// with more bits "gray". Any other count, including 3 or 0, falls to "rgb".
const char* ColourType(const TFormatParams& p) {
  if (p.ColorMapCount > 0) return "palette";
  if (p.FileType == ftJPEG && p.SamplesPerPixel == 4) return "cmyk";
  switch (p.SamplesPerPixel) {
    case 1: return p.BitsPerSample == 1 ? "bilevel" : "gray";
    case 2: return "gray+alpha";
    case 4: return "rgba";
    default: return "rgb";
  }
}

// Writes one JSON object on one line. The path goes through JsonString. The format and colour
// words come from the fixed tables above, so they are written unescaped. The profile is the ICC
// description when IccDescription finds one; otherwise it is "none" without ICC bytes and
// "unnamed" when bytes exist but give no description. Orientation is the Exif value, or 1 when
// ExifOrientation yields nothing.
void PrintJson(std::ostream& out, const std::string& path, const TFormatParams& p) {
  const TPictureMetadata& m = p.Metadata;
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::optional<std::string> profile = IccDescription(m.Icc);
  out << "{\"file\":" << JsonString(path) << ",\"format\":\"" << FormatName(p.FileType) << "\""
      << ",\"width\":" << p.Width << ",\"height\":" << p.Height << ",\"colour\":\""
      << ColourType(p) << "\",\"bits\":" << p.BitsPerSample
      << ",\"profile\":" << JsonString(profile ? *profile : (m.Icc.empty() ? "none" : "unnamed"))
      << ",\"orientation\":" << ExifOrientation(m.Exif).value_or(1) << ",\"metadata\":{\"exif\":"
      << flag(!m.Exif.empty()) << ",\"xmp\":" << flag(!m.Xmp.empty()) << ",\"iptc\":" << flag(!m.Iptc.empty())
      << ",\"icc\":" << flag(!m.Icc.empty()) << "}}\n";
}

}  // namespace

// --json has no short letter and -q is the short form of --quiet; neither takes a value. The
// max-pixels option comes from the shared spec, so it parses the same as in other commands.
std::vector<OptionSpec> InfoOptionSpecs() { return {{"json", 0, false}, {"quiet", 'q', false}, MaxPixelsOptionSpec()}; }

int CmdInfo(const std::vector<std::string>& args, CliContext& ctx) {
  ParsedArgs a;
  // A returned value means the command ends here, for example after help or a parse error, with
  // that exit status.
  if (auto end = StartCommand(args, InfoOptionSpecs(), ctx, "info", kHelp, a)) return *end;
  TLimits limits;
  // The limit is parsed once, before any file is probed, and copied into each file's component.
  if (int rc = ApplyMaxPixelsOption(a, ctx, "info", &limits); rc != kExitOk) return rc;
  // At least one file must be named; running with none is a usage error.
  if (a.Positional().empty()) return UsageError(ctx, "info", "give at least one file");
  int status = kExitOk;
  bool first = true;
  const bool json = a.Has("json");
  // The loop never stops early, so every file is reported. The status becomes kExitFailed once any
  // file fails and stays so.
  for (const std::string& path : a.Positional()) {
    // A fresh component per file: each file shows only what its own reader set.
    TImageComponent c;
    c.IO().Limits = limits;
    try {
      // A failure can arrive in two ways: as a thrown FileError, or as the component left in the
      // Aborting state with a LastError text. Both are reported alike, on stderr and, with --json,
      // as an {"file","error"} line.
      c.ProbeFile(path);
    } catch (const FileError& e) {
      ctx.Err << "pictaro info: " << e.what() << "\n";
      if (json) ctx.Out << "{\"file\":" << JsonString(path) << ",\"error\":" << JsonString(e.what()) << "}\n";
      status = kExitFailed;
      continue;
    }
    if (c.Aborting()) {
      ctx.Err << "pictaro info: " << path << ": " << c.LastError() << "\n";
      if (json) ctx.Out << "{\"file\":" << JsonString(path) << ",\"error\":" << JsonString(c.LastError()) << "}\n";
      status = kExitFailed;
      continue;
    }
    // JSON records are one per line with no separator, so they skip the blank-line logic below.
    if (json) {
      PrintJson(ctx.Out, path, c.FormatParams());
      continue;
    }
    // The flag puts a blank line only between text records, never before the first or after the
    // last; failed files do not count.
    if (!first) ctx.Out << "\n";
    first = false;
    Print(ctx.Out, path, c.FormatParams());
  }
  return status;
}

}  // namespace pictaro::cli
