/*
 * Turns the named preset options (--format, --size, --quality and the rest) into changes of a
 * TImgSettings for one run, and builds the help texts that list them and the preset keys. Most
 * options go through the settings field table by key name, so they take the same values as --set
 * and report its errors prefixed with the option. ApplyNamedPresetOptions applies them in a fixed
 * order and stops at the first error.
 */
#include "cli/named_options.h"

#include <algorithm>

#include "base/ascii.h"
#include "core/batch/name_template.h"
#include "core/settings/ini_file.h"
#include "core/settings/size_geometry.h"

namespace pictaro::cli {

// The bracketed names are the preset keys each option changes; they match the keys used in the Set
// calls below.
const char* const kNamedPresetOptionsHelp = R"(Preset options (each changes the preset for this run, as --set does):
  --format FMT       jpeg (jpg), png, gif, bmp, pcx, tiff (tif), webp, avif,
                     or same (keep each file's format)        [ImgFormat]
  --size GEOMETRY    1200x1200  fit into the box, proportions kept
                     1200x, x800  that edge, the other in proportion
                     50%  both edges scaled; 1200x1200!  stretch to the box
                     a trailing > only makes pictures smaller
                     (1200x1200> as ImageMagick's -resize);
                     original  keep the size
                     [ImgResize, ImgWidth, ImgHeight, ImgResizeBy,
                      ImgPercent, ImgAspect, ImgOnlySmaller]
  --quality N        1..100 for JPEG, WebP or AVIF output (the quality key
                     of the chosen format; with --format same, all of them)
  --colors C         24bit, 256, 16, 2 (black and white) or a number of
                     colours                        [ImgColors, ImgCustomColors]
  --strip            drop Exif, XMP and IPTC            [KeepMetadata=strip]
  --keep-metadata    keep them                          [KeepMetadata=keep]
  --no-gps           keep them but where the picture was taken
                                                        [KeepMetadata=no-gps]
  --auto-orient, --no-auto-orient
                     turn camera photos upright (default) or keep them as
                     stored                                    [ImgAutoRotate]
  --color-profile P  srgb (convert pictures with an ICC profile to sRGB,
                     the default), keep (keep the original profile) or
                     ignore (ignore profiles)               [ColorProfile]
  --overwrite MODE   when a target exists: skip (default), replace,
                     unless-original (replace but never the source), or
                     number (keep both: the new file takes the next free
                     number, photo_02.jpg, or "photo (2).jpg" for source
                     names)
                                                              [OutOverwrite]
  --name TEMPLATE    rename with a template: {name} the source's name,
                     {n} or {n:3} the number in the run, {date} today,
                     {taken} the capture date (Exif, else the file's date),
                     {ext} the source's extension; with no {n} the suffix
                     of OutSuffix is added. Plain text works as the
                     window's template.             [OutRename, OutFileName]
)";

// Each option listed here is read in ApplyNamedPresetOptions; max-pixels and the others come from
// their own specs.
std::vector<OptionSpec> NamedPresetOptionSpecs() {
  return {{"format", 0, true},          {"size", 0, true},           {"quality", 0, true}, {"colors", 0, true},
          {"strip", 0, false},          {"keep-metadata", 0, false}, {"no-gps", 0, false}, {"auto-orient", 0, false},
          {"no-auto-orient", 0, false}, {"overwrite", 0, true},      {"name", 0, true},    {"color-profile", 0, true}};
}

namespace {

// Returns an empty string on success, else the field's error prefixed with the option, as in
// "--format: ...". A key missing from the field table reads as an unavailable option.
std::string Set(TImgSettings& s, const char* key, const std::string& value, const std::string& option) {
  const TSettingField* f = FindImgSettingField(key);
  if (!f) return "--" + option + " is not available";
  std::string error = SetFieldFromText(s, *f, value);
  return error.empty() ? error : "--" + option + ": " + error;
}

std::string ApplyColors(TImgSettings& s, const std::string& value) {
  // Short names map to the list value by number: "256" becomes ImgColors 2. They are checked
  // first, so "16" means the 16-colour entry rather than a custom count of 16.
  static const std::pair<const char*, const char*> kShort[] = {{"24bit", "1"}, {"256", "2"}, {"16", "3"}, {"2", "4"}};
  for (const auto& [name, code] : kShort)
    if (AsciiIEquals(Trim(value), name)) return Set(s, "ImgColors", code, "colors");
  // Any other whole number, such as "64", is a custom count. ImgColors switches to Custom only
  // after ImgCustomColors accepted it.
  if (auto n = ParseIniInteger(value)) {
    if (std::string error = Set(s, "ImgCustomColors", std::to_string(*n), "colors"); !error.empty()) return error;
    s.ImgColors = TColorDepth::Custom;
    return {};
  }
  // Anything else goes to ImgColors as text, so a list value given by name still works.
  return Set(s, "ImgColors", value, "colors");
}

std::string ApplyQuality(TImgSettings& s, const std::string& value) {
  // The key of each format that has a quality; "same" sets all of them.
  static const std::pair<const char*, const char*> kKeys[] = {
      {"jpeg", "ImgQuality"}, {"webp", "WebpQuality"}, {"avif", "AvifQuality"}};
  const TSettingField* format = FindImgSettingField("ImgFormat");
  std::string current = FieldMeaning(s, *format);
  // Only the first word of the format's meaning is kept for comparison with the names in kKeys.
  current = current.substr(0, current.find(' '));
  bool any = false;
  for (const auto& [name, key] : kKeys) {
    // "same" sets every quality key and a single format sets only its own, so --format png
    // --quality 80 matches none and is refused below.
    if (current != "same" && current != name) continue;
    const TSettingField* f = FindImgSettingField(key);
    if (!f) continue;
    // The first refused value returns at once; a key set earlier in the loop keeps its new value.
    if (std::string error = SetFieldFromText(s, *f, value); !error.empty()) return "--quality: " + error;
    any = true;
  }
  if (!any) return "--quality applies to jpeg, webp and avif output, not " + current;
  return {};
}

}  // namespace

std::string ApplyNamedPresetOptions(const ParsedArgs& a, TImgSettings& s) {
  if (auto v = a.Value("format"))
    if (std::string e = Set(s, "ImgFormat", *v, "format"); !e.empty()) return e;
  if (auto v = a.Value("size"))
    if (std::string e = ApplySizeGeometry(s, *v); !e.empty()) return "--size: " + e;
  if (auto v = a.Value("colors"))
    if (std::string e = ApplyColors(s, *v); !e.empty()) return e;
  // Each bool adds as 0 or 1, so the sum counts how many of the three were given.
  int metadataOptions = a.Has("strip") + a.Has("keep-metadata") + a.Has("no-gps");
  if (metadataOptions > 1) return "choose one of --strip, --keep-metadata and --no-gps";
  if (a.Has("strip")) s.KeepMetadata = TMetadataRule::Strip;
  if (a.Has("keep-metadata")) s.KeepMetadata = TMetadataRule::Keep;
  if (a.Has("no-gps")) s.KeepMetadata = TMetadataRule::NoGps;
  if (a.Has("auto-orient") && a.Has("no-auto-orient")) return "choose one of --auto-orient and --no-auto-orient";
  if (a.Has("auto-orient")) s.ImgAutoRotate = true;
  if (a.Has("no-auto-orient")) s.ImgAutoRotate = false;
  if (auto v = a.Value("overwrite"))
    if (std::string e = Set(s, "OutOverwrite", *v, "overwrite"); !e.empty()) return e;
  if (auto v = a.Value("color-profile"))
    if (std::string e = Set(s, "ColorProfile", *v, "color-profile"); !e.empty()) return e;
  if (auto v = a.Value("name")) {
    if (std::string e = NameTemplateTokenError(*v); !e.empty()) return "--name: " + e;
    // After the token check, an empty template or one with "/" is refused, since it must be a
    // plain file name.
    if (v->find('/') != std::string::npos || v->empty()) return "--name: the template must be a file name without \"/\"";
    s.OutRename = true;
    s.OutFileName = *v;
  }
  // Last: the quality key depends on the format chosen above.
  if (auto v = a.Value("quality"))
    if (std::string e = ApplyQuality(s, *v); !e.empty()) return e;
  return {};
}

// Lists each preset key with its values. The values start at column 22, or one space after a
// longer key: "  ImgFormat" (11 characters) is padded to 22.
std::string PresetKeysHelp() {
  std::string out = "Preset keys (--set KEY=VALUE; a list value by name or number):\n";
  for (const TSettingField& f : ImgSettingFields()) {
    std::string line = std::string("  ") + f.Key;
    line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
    std::string values = FieldValuesText(f);
    // Long value lists wrap under the values column.
    std::size_t column = line.size();
    std::size_t width = column;
    std::size_t start = 0;
    // Splits the values at ", ", keeping the separator on each piece. It wraps before a piece that
    // would pass column 79, but never before the first piece of a line, so one over-long piece
    // stays whole.
    while (start < values.size()) {
      std::size_t end = values.find(", ", start);
      std::string piece = values.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
      if (width + piece.size() > 79 && width > column) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += "\n" + std::string(column, ' ');
        width = column;
      }
      line += piece;
      width += piece.size();
      start = end == std::string::npos ? values.size() : end + 2;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace pictaro::cli
