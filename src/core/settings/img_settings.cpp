/*
 * Maps each key of the image settings file to a member of TImgSettings, with its allowed range,
 * the names of its list values and whether it is a colour. FieldNumber, FieldText and FieldMeaning
 * read a field as it is stored or shown. SetFieldFromText parses typed text, checks it against the
 * field's range and only then writes it through SetFieldNumber. The remaining functions give the
 * dialog's list texts, the quality that belongs to each output format, and the pixel box of each
 * resize preset.
 */
#include "core/settings/img_settings.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/ascii.h"
#include "core/settings/ini_file.h"

namespace pictaro {
namespace {

using S = TImgSettings;

// Names of list values. The numbers stay what the settings file stores;
// the names are for typing and reading them.
constexpr TValueName kFormatNames[]{
    {0, "bmp", "Windows Bitmap"}, {1, "jpeg", "JPEG"}, {2, "gif", "GIF"},   {3, "pcx", "PaintBrush"},
    {4, "png", "PNG"},            {5, "tiff", "TIFF"}, {6, "same", "same format as the original"},
    {7, "webp", "WebP"},          {8, "avif", "AVIF"}, {1, "jpg", nullptr}, {5, "tif", nullptr}};
// "none" and "original" both stand for 5, the value that keeps the picture size.
constexpr TValueName kResizeNames[]{{0, "small", "640x480"},
                                    {1, "medium", "800x600"},
                                    {2, "large", "1024x768"},
                                    {3, "handheld", "240x320"},
                                    {4, "custom", "ImgWidth x ImgHeight (see ImgResizeBy)"},
                                    {5, "none", "keep the size"},
                                    {5, "original", nullptr}};
constexpr TValueName kColorsNames[]{{0, "same", "no change"},
                                    {1, "24bit", "16.7 million colours (24 bit)"},
                                    {2, "256-colors", "256 colours"},
                                    {3, "16-colors", "16 colours"},
                                    {4, "bw-dither", "black and white, ordered dither"},
                                    {5, "bw-threshold", "black and white, threshold"},
                                    {6, "custom", "ImgCustomColors colours"}};
constexpr TValueName kSuffixNames[]{{0, "n", "_1, _2, _3"},          {1, "nn", "_01, _02, _03"},
                                    {2, "nnn", "_001, _002, _003"},  {3, "letters", "_a, _b, _c"},
                                    {4, "ddmmyy", "date DDMMYY"},    {5, "mmddyy", "date MMDDYY"},
                                    {6, "ddmm", "date DDMM"},        {7, "mmdd", "date MMDD"}};
constexpr TValueName kCaseNames[]{{0, "same", "as is"}, {1, "lower", "lower case"}, {2, "upper", "upper case"}};
// "number" and "keep-both" are two names for the same value, 3.
constexpr TValueName kOverwriteNames[]{{0, "skip", "skip targets that exist"},
                                       {1, "replace", "replace targets that exist"},
                                       {2, "unless-original", "replace, but never the source itself"},
                                       {3, "number", "keep both: the new file takes the next free number"},
                                       {3, "keep-both", nullptr}};
// The entries without a description give the "centre" spellings of 1, 3 and 5.
constexpr TValueName kPositionNames[]{{0, "top-left", "top left"},         {1, "top-center", "top centre"},
                                      {2, "top-right", "top right"},       {3, "center", "centre"},
                                      {4, "bottom-left", "bottom left"},   {5, "bottom-center", "bottom centre"},
                                      {6, "bottom-right", "bottom right"}, {1, "top-centre", nullptr},
                                      {3, "centre", nullptr},              {5, "bottom-centre", nullptr}};
constexpr TValueName kMetadataNames[]{{0, "strip", "drop Exif, XMP and IPTC"},
                                      {1, "keep", "keep all"},
                                      {2, "no-gps", "keep all but where the picture was taken"}};
constexpr TValueName kResizeByNames[]{{0, "box", "fit into ImgWidth x ImgHeight"},
                                      {1, "width", "ImgWidth wide, height in proportion"},
                                      {2, "height", "ImgHeight high, width in proportion"},
                                      {3, "percent", "ImgPercent of both edges"}};
constexpr TValueName kColorProfileNames[]{{0, "srgb", "convert to sRGB"},
                                          {1, "keep", "keep the original profile"},
                                          {2, "ignore", "ignore profiles"}};
constexpr TValueName kFilterValueNames[]{{0, "bell", "Bell"}, {1, "lanczos3", "Lanczos 3"}, {2, "mitchell", "Mitchell"}};

// ImgSettingFields returns this table in this order, and FindImgSettingField searches it in the
// same order. For list fields, Min..Max covers the numbers in the matching name table; for
// example, ImgFormat's 0..8 spans the nine formats from bmp to avif.
const TSettingField kFields[]{
    {"ImgFormat", EnumMember<&S::ImgFormat>(), 0, 8, true, kFormatNames},
    {"ImgResize", EnumMember<&S::ImgResize>(), 0, 5, true, kResizeNames},
    {"ImgWidth", &S::ImgWidth, 1, 20000},
    {"ImgHeight", &S::ImgHeight, 1, 20000},
    {"ImgColors", EnumMember<&S::ImgColors>(), 0, 6, true, kColorsNames},
    {"ImgCustomColors", &S::ImgCustomColors, 2, 16700000},
    {"ImgQuality", &S::ImgQuality, 1, 100},
    {"ImgOnlySmaller", &S::ImgOnlySmaller},
    {"ImgAspect", &S::ImgAspect},
    {"OutFileName", &S::OutFileName},
    {"OutSuffix", EnumMember<&S::OutSuffix>(), 0, 7, true, kSuffixNames},
    {"OutCase", EnumMember<&S::OutCase>(), 0, 2, true, kCaseNames},
    {"OutRename", &S::OutRename},
    {"OutFolderSame", &S::OutFolderSame},
    {"OutFolderName", &S::OutFolderName},
    {"OutOverwrite", EnumMember<&S::OutOverwrite>(), 0, 3, true, kOverwriteNames},
    {"UseTextWatermark", &S::UseTextWatermark},
    {"UseImageWatermark", &S::UseImageWatermark},
    {"WatermarkText", &S::WatermarkText},
    {"WatermarkImage", &S::WatermarkImage},
    {"TextPosition", EnumMember<&S::TextPosition>(), 0, 6, true, kPositionNames},
    {"ImagePosition", EnumMember<&S::ImagePosition>(), 0, 6, true, kPositionNames},
    {"TextFontName", &S::TextFontName},
    {"TextFontSize", &S::TextFontSize, 1, 1638},
    {"TextFontBold", &S::TextFontBold},
    {"TextFontItalics", &S::TextFontItalics},
    {"TextFontUnderline", &S::TextFontUnderline},
    {"TextFontColor", &S::TextFontColor, 0, 0xFFFFFF, false, {}, true},
    {"ImgAutoRotate", &S::ImgAutoRotate},
    {"KeepMetadata", EnumMember<&S::KeepMetadata>(), 0, 2, true, kMetadataNames},
    {"TextOpacity", &S::TextOpacity, 0, 100},
    {"ImageOpacity", &S::ImageOpacity, 0, 100},
    {"WebpQuality", &S::WebpQuality, 1, 100},
    {"FastResize", &S::FastResize},
    {"AvifQuality", &S::AvifQuality, 1, 100},
    {"ColorProfile", EnumMember<&S::ColorProfile>(), 0, 2, true, kColorProfileNames},
    {"ImgFilter", EnumMember<&S::ImgFilter>(), 0, 2, true, kFilterValueNames},
    {"ImgResizeBy", EnumMember<&S::ImgResizeBy>(), 0, 3, true, kResizeByNames},
    {"ImgPercent", &S::ImgPercent, 1, 1000},
};

// The list texts are indexed by the stored number, so their order must follow the numbers in the
// name tables; for example, index 6 of kFormatItems ("Same as Original") matches "same".
constexpr std::array<const char*, 3> kColorProfileItems{
    "Convert to sRGB", "Keep the original profile", "Ignore profiles"};

constexpr std::array<const char*, 9> kFormatItems{
    "*.bmp - Windows Bitmap",           "*.jpg - JPEG Bitmap",
    "*.gif - Graphics Interchange Format", "*.pcx - PaintBrush",
    "*.png - Portable Network Graphics", "*.tif - Tagged Image File Format",
    "*.* - Same as Original",           "*.webp - WebP Image",
    "*.avif - AVIF Image"};

constexpr std::array<const char*, 8> kSuffixItems{
    "1-Digit Numbers - (1,2,3,...)",       "2-Digit Numbers - (01,02,03,...) - Default",
    "3-Digit Numbers - (001,002,003,...)", "Letter Sequence - (a,b,c,...)",
    "Date - (DDMMYY)",                     "Date - (MMDDYY)",
    "Date - (DDMM)",                       "Date - (MMDD)"};

// Both arrays are parallel to kFilterValueNames, so index 0 is Bell, 1 is Lanczos 3 and 2 is
// Mitchell.
constexpr std::array<const char*, 3> kFilterItems{"Bell", "Lanczos 3", "Mitchell"};
constexpr std::array<const char*, 3> kFilterNames{"bell", "lanczos3", "mitchell"};

}  // namespace

std::span<const TSettingField> ImgSettingFields() { return kFields; }

// The search is a linear, ASCII case-insensitive match over kFields, so "imgwidth" also finds
// ImgWidth; it returns null when no key matches.
const TSettingField* FindImgSettingField(std::string_view key) {
  for (const auto& f : kFields)
    if (AsciiIEquals(f.Key, key)) return &f;
  return nullptr;
}

// Plain integer members and enum members, the latter through their stored number, give a value;
// boolean and text fields give nullopt, which FieldText and FieldMeaning use to tell the kinds
// apart.
std::optional<int> FieldNumber(const TImgSettings& s, const TSettingField& f) {
  if (auto p = std::get_if<int S::*>(&f.Member)) return s.**p;
  if (auto e = std::get_if<TEnumMember>(&f.Member)) return e->Get(s);
  return std::nullopt;
}

// Enum members go through TEnumMember::Set; a boolean or text field is left unchanged.
void SetFieldNumber(TImgSettings& s, const TSettingField& f, int value) {
  if (auto e = std::get_if<TEnumMember>(&f.Member)) e->Set(s, value);
  else if (auto p = std::get_if<int S::*>(&f.Member)) s.*(*p) = value;
}

// A number is tried first, then a boolean written as "1" or "0"; any other field is read as text.
std::string FieldText(const TImgSettings& s, const TSettingField& f) {
  if (auto n = FieldNumber(s, f)) return std::to_string(*n);
  if (auto b = std::get_if<bool S::*>(&f.Member)) return s.**b ? "1" : "0";
  return s.*std::get<std::string S::*>(f.Member);
}

namespace {

// "#RRGGBB" of a colour stored as 0x00BBGGRR.
std::string HtmlColor(int color) {
  // The bytes are emitted red first. For example, 0x00336699 gives 0x99 at shift 0, 0x66 at shift
  // 8 and 0x33 at shift 16, so the result is "#996633". Bits above the low 24 are ignored.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (int shift : {0, 8, 16}) {
    int byte = (color >> shift) & 0xFF;
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

// 0x00BBGGRR of "#RRGGBB", or nothing.
std::optional<int> ParseHtmlColor(std::string_view t) {
  // The text must be exactly "#" plus six hex digits, with no surrounding spaces; the caller trims
  // first.
  if (t.size() != 7 || t.front() != '#') return std::nullopt;
  int rgb = 0;
  for (char c : t.substr(1)) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    rgb = rgb * 16 + digit;
  }
  // This swaps the red and blue bytes back, so "#996633" (rgb 0x996633) becomes 0x336699.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

}  // namespace

std::string FieldMeaning(const TImgSettings& s, const TSettingField& f) {
  const std::optional<int> n = FieldNumber(s, f);
  if (!n) return {};
  // Colour fields are shown as "#RRGGBB"; other numeric fields are described through their list
  // names.
  if (f.Color) return HtmlColor(*n);
  return ValueMeaning(f.Names, *n);
}

// Text and boolean fields are checked before the colour flag and the names. A plain integer field
// with no names falls through to its range, for example "1..100" for ImgQuality.
std::string FieldValuesText(const TSettingField& f) {
  if (std::holds_alternative<std::string S::*>(f.Member)) return "text";
  if (std::holds_alternative<bool S::*>(f.Member)) return "0 or 1";
  if (f.Color) return "#RRGGBB";
  std::string out = ValueNamesText(f.Names);
  return out.empty() ? std::to_string(f.Min) + ".." + std::to_string(f.Max) : out;
}

std::string SetFieldFromText(TImgSettings& s, const TSettingField& f, std::string_view text) {
  // Text is stored as given, with no trimming or length limit.
  if (auto p = std::get_if<std::string S::*>(&f.Member)) {
    s.**p = std::string(text);
    return {};
  }
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (auto b = std::get_if<bool S::*>(&f.Member)) {
    auto flag = ParseFlagText(text);
    if (!flag) return std::string(f.Key) + ": expected 0 or 1, got " + quoted;
    s.**b = *flag;
    return {};
  }
  // Parsing runs in a fixed order. Colour fields first try "#RRGGBB", then every numeric field
  // tries an integer, and finally a list name. So "jpeg" and "1" both set ImgFormat to 1, while
  // "#FFFFFF" is refused for a field that is not a colour.
  auto n = f.Color ? ParseHtmlColor(Trim(text)) : std::nullopt;
  if (!n) n = ParseIniInteger(text);
  if (!n) n = ValueOfName(f.Names, text);
  auto range = std::to_string(f.Min) + ".." + std::to_string(f.Max);
  // The wording of the expected values depends on the field: colours mention both accepted forms,
  // plain integers give their range, and list fields list their names.
  std::string allowed = f.Color           ? "#RRGGBB or an integer in " + range
                        : f.Names.empty() ? "an integer in " + range
                                          : FieldValuesText(f);
  if (!n) return std::string(f.Key) + ": expected " + allowed + ", got " + quoted;
  // The range check also covers colours, so TextFontColor accepts only 0..0xFFFFFF. On any failure
  // the function returns before SetFieldNumber, so the settings stay as they were.
  if (*n < f.Min || *n > f.Max)
    return std::string(f.Key) + ": " + std::to_string(*n) + " is outside the allowed values " + range +
           (f.Names.empty() || f.Color ? "" : " (" + allowed + ")");
  SetFieldNumber(s, f, *n);
  return {};
}

std::span<const char* const> OutputFormatItems() { return kFormatItems; }

// WebP and AVIF each keep their own quality; every other format, JPEG included, uses ImgQuality.
int FormatQuality(const TImgSettings& s, TImgFormat format) {
  if (format == TImgFormat::Webp) return s.WebpQuality;
  if (format == TImgFormat::Avif) return s.AvifQuality;
  return s.ImgQuality;
}

// This writes to the same member that FormatQuality reads for the format, so a value set here is
// read back unchanged.
void SetFormatQuality(TImgSettings& s, TImgFormat format, int quality) {
  if (format == TImgFormat::Webp) s.WebpQuality = quality;
  else if (format == TImgFormat::Avif) s.AvifQuality = quality;
  else s.ImgQuality = quality;
}

bool IsLossyFormat(TImgFormat format) {
  // Only these three formats count as lossy; "same as the original" counts as not lossy here.
  return format == TImgFormat::Jpeg || format == TImgFormat::Webp || format == TImgFormat::Avif;
}
std::span<const char* const> SuffixItems() { return kSuffixItems; }
std::span<const char* const> ColorProfileItems() { return kColorProfileItems; }
std::span<const char* const> ImgFilterItems() { return kFilterItems; }
std::span<const char* const> ImgFilterNames() { return kFilterNames; }

TBox TargetBox(const TImgSettings& s) {
  switch (s.ImgResize) {
    // The presets give fixed boxes; Handheld is the only portrait one, at 240 wide and 320 high.
    case TImgResize::Small: return {640, 480};
    case TImgResize::Medium: return {800, 600};
    case TImgResize::Large: return {1024, 768};
    case TImgResize::Handheld: return {240, 320};
    case TImgResize::Custom:  // a damaged settings file may hold any number: keep to the editor's range
      // The limits match the 1..20000 range of ImgWidth and ImgHeight in kFields; for example, a
      // stored width of 0 becomes 1.
      return {std::clamp(s.ImgWidth, 1, 20000), std::clamp(s.ImgHeight, 1, 20000)};
    case TImgResize::None: break;
  }
  // A box of -1 by -1 means no resizing.
  return {-1, -1};  // no resize, also for a number outside the list
}

// Only ImgQuality is clamped here, not the WebP or AVIF qualities; for example, 0 reads as 1 and
// 150 reads as 100.
int EffectiveQuality(const TImgSettings& s) { return std::clamp(s.ImgQuality, 1, 100); }

}  // namespace pictaro
