/*
 * Keeps the gallery wizard's settings. One table, kFields, ties each GallerySettings member to its
 * INI section, key, kind, range and value names, and every read, write, text conversion and key
 * lookup walks that table. Loading starts from the member defaults or the first-use values, then
 * takes each key from the INI file, checked against the table's range. The page heading and
 * comment live in two separate text files. Saving updates the INI and writes both text files
 * atomically, skipping unchanged values when the loaded settings are passed in.
 */
#include "core/settings/gallery_settings.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/file_error.h"
#include "core/platform/folders.h"
#include "core/settings/ini_access.h"
#include "core/settings/ini_update.h"
#include "core/util/ensure_folder.h"

namespace pictaro {
namespace {

using G = GallerySettings;
using F = TGalleryField;

// Names of the list values, in the order of the wizard's lists.
constexpr TValueName kExtensionNames[]{{0, "html", ".html pages"}, {1, "htm", ".htm pages"}};
// The last two entries give further names, without a description, for numbers 1 and 2.
constexpr TValueName kAlignNames[]{{0, "default", "the browser's default"},
                                   {1, "center", "centred"},
                                   {2, "full-width", "100% of the page width"},
                                   {1, "centre", nullptr},
                                   {2, "100%", nullptr}};
constexpr TValueName kImageAlignNames[]{{0, "default", "the browser's default"},
                                        {1, "left", "align=left"},
                                        {2, "right", "align=right"},
                                        {3, "top", "align=top"},
                                        {4, "bottom", "align=bottom"},
                                        {5, "middle", "align=middle"},
                                        {6, "absmiddle", "align=absmiddle"},
                                        {7, "texttop", "align=texttop"},
                                        {8, "baseline", "align=baseline"},
                                        {9, "absbottom", "align=absbottom"}};
// "jpg" likewise names number 1 a second time.
constexpr TValueName kFormatNames[]{
    {0, "gif", "GIF pictures"}, {1, "jpeg", "JPEG pictures"}, {2, "webp", "WebP pictures"}, {1, "jpg", nullptr}};
constexpr TValueName kPageStyleNames[]{{0, "classic", "the table pages of the first versions"},
                                       {1, "modern", "a grid for any screen, photo pages and a viewer"}};

// Each entry holds section, key, member (a plain pointer or an EnumMember accessor), kind, then
// Min and Max, and for enums the value names. Min and Max are the range for numbers and the
// character limit for text when Max is above 0. The declared size, 37, equals the number of
// entries listed and must change with them.
const std::array<TGalleryField, 37> kFields{{
    {"STEP1", "PageNamePrefix", &G::PageNamePrefix, F::kText, 0, kGalleryTextMaxLength},
    {"STEP1", "Extension", EnumMember<&G::Extension>(), F::kEnum, 0, 1, kExtensionNames},
    {"STEP1", "TableCols", &G::TableCols, F::kInt, 1, 200},
    {"STEP1", "TableRows", &G::TableRows, F::kInt, 1, 200},
    {"STEP1", "TableBorder", &G::TableBorder, F::kInt, 0, 10},
    {"STEP1", "BackgroundColor", &G::BackgroundColor, F::kColorOrNone, -1, 0xFFFFFF},
    {"STEP1", "BorderColor", &G::BorderColor, F::kColorOrNone, -1, 0xFFFFFF},
    {"STEP1", "Align", EnumMember<&G::Align>(), F::kEnum, 0, 2, kAlignNames},
    {"STEP1", "CellPadding", &G::CellPadding, F::kInt, 0, 200},
    {"STEP1", "Width", &G::Width, F::kInt, 10, 1000},
    {"STEP1", "ImageAlign", EnumMember<&G::ImageAlign>(), F::kEnum, 0, 9, kImageAlignNames},
    {"STEP1", "Lowercase", &G::Lowercase, F::kBool},
    {"STEP1", "FileName", &G::FileName, F::kBool},
    {"STEP1", "FileSize", &G::FileSize, F::kBool},
    {"STEP1", "FileDim", &G::FileDim, F::kBool},
    {"STEP1", "Target", &G::Target, F::kText},
    {"STEP1", "Thumbnail", &G::Thumbnail, F::kBool},
    {"STEP1", "SmallerOrg", &G::SmallerOrg, F::kBool},
    {"STEP1", "OrgWidth", &G::OrgWidth, F::kInt, 10, 1000},
    {"STEP1", "Homepage", &G::Homepage, F::kText, 0, kGalleryTextMaxLength},
    {"STEP1", "Format", EnumMember<&G::Format>(), F::kEnum, 0, 2, kFormatNames},
    {"STEP1", "ImgAutoRotate", &G::ImgAutoRotate, F::kBool},
    {"STEP1", "FastResize", &G::FastResize, F::kBool},
    {"STEP1", "PageStyle", EnumMember<&G::PageStyle>(), F::kEnum, 0, 1, kPageStyleNames},
    {"STEP1", "ShowPhotoData", &G::ShowPhotoData, F::kBool},
    {"STEP2", "PageTitle", &G::PageTitle, F::kText},
    {"STEP2", "OutputFolder", &G::OutputFolder, F::kText},
    {"STEP2", "Launch", &G::Launch, F::kBool},
    {"STEP2", "DontUnderline", &G::DontUnderline, F::kBool},
    {"STEP2", "Hover", &G::Hover, F::kBool},
    {"STEP2", "PageBackground", &G::PageBackground, F::kColor, 0, 0xFFFFFF},
    {"STEP2", "PageText", &G::PageText, F::kColor, 0, 0xFFFFFF},
    {"STEP2", "PageLink", &G::PageLink, F::kColor, 0, 0xFFFFFF},
    {"STEP2", "PageVLink", &G::PageVLink, F::kColor, 0, 0xFFFFFF},
    {"STEP2", "PageALink", &G::PageALink, F::kColor, 0, 0xFFFFFF},
    {"STEP2", "PageFontName", &G::PageFontName, F::kText},
    {"STEP2", "PageFontSize", &G::PageFontSize, F::kInt, 1, 1638},
}};

// Display texts of the wizard's lists. Each entry's position is its stored number, so Align 2
// shows "100%".
constexpr std::array<const char*, 2> kExtensionItems{".html", ".htm"};
constexpr std::array<const char*, 3> kAlignItems{"Default", "Center", "100%"};
constexpr std::array<const char*, 10> kImageAlignItems{"Default", "left",     "right",   "top",      "bottom",
                                                       "middle",  "absmiddle", "texttop", "baseline", "absbottom"};
constexpr std::array<const char*, 3> kFormatItems{".gif", ".jpg", ".webp"};
constexpr std::array<const char*, 4> kTargetItems{"_self", "_top", "_blank", "_parent"};
constexpr std::array<const char*, 2> kPageStyleItems{"Classic", "Modern"};

constexpr std::size_t kMaxTextFileSize = 1u << 20;  // larger files are not a page heading

// The first `max` characters of UTF-8 text (continuation bytes do not count).
std::string FirstCharacters(std::string text, int max) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut falls on the lead byte of character max+1. "héllo" with max 2 counts h and é, skips
    // é's second byte, and stops at the first "l", leaving "hé".
    if (count++ == max) {
      text.resize(i);
      break;
    }
  }
  return text;
}

// The value a stored integer gives for a field: spin boxes keep to their
// range, lists and colours fall back to the default.
int IntegerValue(const TGalleryField& f, int stored, int def) {
  switch (f.What) {
    // A stored TableCols of 500 reads as 200. An Align of 7, outside 0..2, reads as the default
    // instead.
    case F::kInt: return std::clamp(stored, f.Min, f.Max);
    default: return stored < f.Min || stored > f.Max ? def : stored;
  }
}

// The memo lines of a text file, joined by "\n"; empty when the file is missing.
std::optional<std::string> ReadLines(const std::string& path) {
  std::string data;
  try {
    data = ReadWholeFile(path, kMaxTextFileSize);
  } catch (const FileError&) {
    return std::nullopt;  // a missing or unreadable file gives the default text
  }
  std::string text;
  std::size_t start = 0;
  // Each line loses a trailing "\r" and lines are joined by "\n", so a final line break is
  // dropped: "a\r\nb\r\n" gives "a\nb". An empty file gives "" and replaces the text, while a
  // missing file gives nothing and the caller keeps its value.
  while (start < data.size()) {
    std::size_t nl = data.find('\n', start);
    std::string_view line(data.data() + start, (nl == std::string::npos ? data.size() : nl) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (start > 0) text += '\n';
    text += line;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return text;
}

// The memo text as a file: every line ended by a line break.
std::string FileLines(const std::string& text) {
  // Empty text writes an empty file. Otherwise "\r" is dropped and one "\n" is added, so "a\nb"
  // becomes "a\nb\n", which ReadLines turns back into "a\nb".
  if (text.empty()) return {};
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out + '\n';
}

void NoteError(std::string* error, const std::string& path, const std::string& reason) {
  // Only the first failure is kept, so a later one cannot hide it.
  if (error && error->empty()) *error = path + ": " + reason;
}

// The number a numeric field holds (an integer, a colour or an enumeration's
// stored number); nothing for flags and text.
std::optional<int> GalleryNumber(const GallerySettings& s, const TGalleryField& f) {
  // s.**p reads the member that *p points to.
  if (auto p = std::get_if<int G::*>(&f.Member)) return s.**p;
  if (auto e = std::get_if<TEnumMemberOf<G>>(&f.Member)) return e->Get(s);
  return std::nullopt;
}

// Sets a numeric field from its number, unchecked (the callers check the range).
void SetGalleryNumber(GallerySettings& s, const TGalleryField& f, int value) {
  if (auto e = std::get_if<TEnumMemberOf<G>>(&f.Member)) e->Set(s, value);
  else if (auto p = std::get_if<int G::*>(&f.Member)) s.** p = value;
}

std::optional<int> ParseColor(std::string_view text) {
  std::string_view t = Trim(text);
  // "#RRGGBB" is read as 0xRRGGBB and its outer bytes are swapped into 0x00BBGGRR, so "#FF8000"
  // gives 0x0080FF. Any other text is read as a plain integer, already in stored order.
  if (t.size() == 7 && t.front() == '#') {
    auto rgb = ParseIniInteger("0x" + std::string(t.substr(1)));
    if (!rgb) return std::nullopt;
    return ((*rgb >> 16) & 0xFF) | (*rgb & 0xFF00) | ((*rgb & 0xFF) << 16);
  }
  return ParseIniInteger(t);
}

}  // namespace

std::span<const char* const> GalleryExtensionItems() { return kExtensionItems; }
std::span<const char* const> GalleryAlignItems() { return kAlignItems; }
std::span<const char* const> GalleryImageAlignItems() { return kImageAlignItems; }
std::span<const char* const> GalleryFormatItems() { return kFormatItems; }
std::span<const char* const> GalleryTargetItems() { return kTargetItems; }
std::span<const char* const> GalleryPageStyleItems() { return kPageStyleItems; }

GallerySettings FactoryGallerySettings() {
  GallerySettings s;
  // These first-use values apply only when no settings file exists yet (see LoadGallerySettings).
  s.PageStyle = TGalleryPageStyle::Modern;
  s.Format = TGalleryFormat::Jpeg;
  s.Width = 200;
  s.OrgWidth = 1000;
  return s;
}

TGalleryFormat PictureFormat(const GallerySettings& s) {
  // The modern style writes only JPEG or WebP, so a stored GIF gives JPEG there. The classic style
  // uses Format as stored.
  if (s.PageStyle == TGalleryPageStyle::Modern)
    return s.Format == TGalleryFormat::Webp ? TGalleryFormat::Webp : TGalleryFormat::Jpeg;
  return s.Format;
}

int PictureQuality(const GallerySettings& s) { return s.PageStyle == TGalleryPageStyle::Modern ? 82 : 80; }

std::string PageExtension(const GallerySettings& s) { return s.Extension == TGalleryExtension::Htm ? ".htm" : ".html"; }
std::string ThumbnailExtension(const GallerySettings& s) {
  // In the modern style the thumbnail extension is ".jpg" whatever Format holds. Otherwise it
  // follows Format, and GIF or any value the switch does not name falls through to ".gif".
  if (s.PageStyle == TGalleryPageStyle::Modern) return ".jpg";
  switch (s.Format) {
    case TGalleryFormat::Jpeg: return ".jpg";
    case TGalleryFormat::Webp: return ".webp";
    case TGalleryFormat::Gif: break;
  }
  return ".gif";
}

std::span<const TGalleryField> GalleryFields() { return kFields; }

const TGalleryField* FindGalleryField(std::string_view key) {
  // Keys match ignoring ASCII case, so "tablecols" finds TableCols. The result is null when no key
  // matches.
  for (const auto& f : kFields)
    if (AsciiIEquals(f.Key, key)) return &f;
  return nullptr;
}

std::string GalleryFieldText(const GallerySettings& s, const TGalleryField& f) {
  // Colours come out as their stored decimal number, not as #RRGGBB; flags come out as "1" or "0".
  if (auto n = GalleryNumber(s, f)) return std::to_string(*n);
  if (auto b = std::get_if<bool G::*>(&f.Member)) return s.**b ? "1" : "0";
  return s.*std::get<std::string G::*>(f.Member);
}

namespace {

// "#RRGGBB" of a colour stored as 0x00BBGGRR.
std::string HtmlColor(int color) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  // Bytes are written low first, reversing ParseColor: 0x0080FF gives "#FF8000".
  for (int shift : {0, 8, 16}) {
    const int byte = (color >> shift) & 0xFF;
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

}  // namespace

std::string GalleryFieldMeaning(const GallerySettings& s, const TGalleryField& f) {
  const std::optional<int> n = GalleryNumber(s, f);
  if (!n) return {};
  // The none marker is tested before the colour conversion, so it never shows as a colour.
  if (f.What == F::kColorOrNone && *n == kColorNone) return "none";
  if (f.What == F::kColor || f.What == F::kColorOrNone) return HtmlColor(*n);
  return ValueMeaning(f.Names, *n);
}

std::string GalleryFieldValuesText(const TGalleryField& f) {
  switch (f.What) {
    case F::kText: return "text";
    case F::kBool: return "0 or 1";
    case F::kColor: return "#RRGGBB";
    case F::kColorOrNone: return "#RRGGBB or none";
    case F::kEnum:
      // An enum with no names, like a plain integer, is described by its range, e.g. "1..200" for
      // TableCols.
      if (std::string names = ValueNamesText(f.Names); !names.empty()) return names;
      break;
    case F::kInt: break;
  }
  return std::to_string(f.Min) + ".." + std::to_string(f.Max);
}

std::string SetGalleryFieldFromText(GallerySettings& s, const TGalleryField& f, std::string_view text) {
  const std::string key = f.Key;
  const std::string quoted = "\"" + std::string(text) + "\"";
  // If cutting to Max characters shortens the text, it holds more than Max characters and is
  // refused. Accepted text is stored untrimmed.
  if (auto p = std::get_if<std::string G::*>(&f.Member)) {
    if (f.Max > 0 && FirstCharacters(std::string(text), f.Max).size() < text.size())
      return key + ": at most " + std::to_string(f.Max) + " characters";
    s.**p = std::string(text);
    return {};
  }
  if (auto b = std::get_if<bool G::*>(&f.Member)) {
    const auto flag = ParseFlagText(text);
    if (!flag) return key + ": expected 0 or 1, got " + quoted;
    s.** b = *flag;
    return {};
  }
  const bool color = f.What == F::kColor || f.What == F::kColorOrNone;
  std::optional<int> n;
  // Numbers are tried in order: "none" for colours that allow it, then the colour or integer form,
  // then a name from the field's list.
  if (f.What == F::kColorOrNone && AsciiIEquals(Trim(text), "none")) n = kColorNone;
  else n = color ? ParseColor(text) : ParseIniInteger(text);
  if (!n) n = ValueOfName(f.Names, text);
  const std::string range = color ? std::string(f.What == F::kColorOrNone ? "none, " : "") + "#RRGGBB or 0..16777215"
                                  : std::to_string(f.Min) + ".." + std::to_string(f.Max);
  const std::string names = f.Names.empty() ? std::string() : " (" + GalleryFieldValuesText(f) + ")";
  const std::string expected = color ? range : f.Names.empty() ? "an integer in " + range : GalleryFieldValuesText(f);
  if (!n) return key + ": expected " + expected + ", got " + quoted;
  // Every parsed number, names included, is checked against Min..Max. TableCols "500" gives
  // "TableCols: 500 is outside the allowed values 1..200".
  if (*n < f.Min || *n > f.Max)
    return key + ": " + std::string(Trim(text)) + " is outside the allowed values " + range + names;
  SetGalleryNumber(s, f, *n);
  return {};
}

TGalleryFiles DefaultGalleryFiles() {
  return {SettingsFile("thumbnail.dat"), SettingsFile("heading.dat"), SettingsFile("comment.dat")};
}

GallerySettings LoadGallerySettings(const TGalleryFiles& files, const std::string& defaultOutputFolder) {
  // Keys missing from a stored file read as the member values (the pages
  // it made before); without a file the first-use values apply.
  std::error_code ec;
  GallerySettings defaults = std::filesystem::exists(files.Settings, ec) ? GallerySettings{} : FactoryGallerySettings();
  // The output folder's default always comes from the caller, for both kinds of defaults.
  defaults.OutputFolder = defaultOutputFolder;
  GallerySettings s = defaults;
  const IniFile ini = LoadSettingsIni(files.Settings);
  // The wizard's settings component reads a boolean as an integer with the
  // default given as 1 or 0, and a text as stored even when it is empty.
  for (const TGalleryField& f : kFields) {
    if (const std::optional<int> def = GalleryNumber(defaults, f)) {
      // Numbers from the file go through IntegerValue, so spin values are clamped and bad list or
      // colour values fall back to the default.
      SetGalleryNumber(s, f, IntegerValue(f, IniGetInteger(ini, f.Section, f.Key, *def), *def));
    } else if (auto b = std::get_if<bool G::*>(&f.Member)) {
      // Only a stored 1 means true; 2 or any other number reads as false.
      s.**b = IniGetInteger(ini, f.Section, f.Key, defaults.**b ? 1 : 0) == 1;
    } else {
      auto m = std::get<std::string G::*>(f.Member);
      s.*m = ini.Get(f.Section, f.Key).value_or(defaults.*m);
      // A stored text longer than Max characters is cut to Max here, where SetGalleryFieldFromText
      // would refuse it.
      if (f.Max > 0) s.*m = FirstCharacters(s.*m, f.Max);
    }
  }
  // The heading and comment keep their default when their file cannot be read.
  if (auto heading = ReadLines(files.Heading)) s.Heading = *heading;
  if (auto comment = ReadLines(files.Comment)) s.Comment = *comment;
  return s;
}

bool SaveGallerySettings(const TGalleryFiles& files, const GallerySettings& s, std::string* error,
                         const GallerySettings* loaded) {
  if (error) error->clear();
  bool ok = true;
  std::string reason;
  if (!UpdateSettingsIni(files.Settings, [&](IniFile& ini) {
        for (const TGalleryField& f : kFields) {
          std::string text = GalleryFieldText(s, f);
          // Without a `loaded` snapshot every key is written. With one, a key is written only when
          // its value changed since loading or the file lacks the key, so an unchanged key keeps
          // whatever the file holds now.
          if (!loaded || text != GalleryFieldText(*loaded, f) || !ini.Get(f.Section, f.Key))
            ini.Set(f.Section, f.Key, text);
        }
      }, &reason)) {
    NoteError(error, files.Settings, reason);
    ok = false;
  }
  const std::pair<const std::string*, const std::string*> texts[] = {{&files.Heading, &s.Heading},
                                                                     {&files.Comment, &s.Comment}};
  for (const auto& [path, text] : texts) {
    // `before` is the loaded text that belongs to this file, found by comparing the address with
    // files.Heading.
    const std::string* before = loaded ? (path == &files.Heading ? &loaded->Heading : &loaded->Comment) : nullptr;
    std::error_code ec;
    // An unchanged text is not rewritten while its file exists as a regular file; a deleted file
    // is written again.
    if (before && *before == *text && std::filesystem::is_regular_file(*path, ec)) continue;
    try {
      EnsureParentFolder(*path);
      // The file is written atomically with mode 0600, readable and writable by the owner only. A
      // failure is noted and the other file is still tried.
      WriteFileAtomically(*path, FileLines(*text), 0600);
    } catch (const FileError& e) {
      NoteError(error, *path, e.Reason());
      ok = false;
    }
  }
  // True only when the INI and both text files were written or rightly skipped.
  return ok;
}

}  // namespace pictaro
