#pragma once
// The settings record of one conversion preset and the table that describes
// its stored fields (INI key, type, range), in the order they are stored.
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "core/settings/enum_member.h"
#include "core/settings/value_names.h"

namespace pictaro {

// What the run does with a target that exists (OutOverwrite). The numbers
// are what the settings file stores.
enum class TOverwrite : int {
  Skip = 0,                 // leave the target, skip the file
  Replace = 1,              // replace the target
  ReplaceUnlessSource = 2,  // replace, but never the source file itself
  KeepBoth = 3,             // keep the target; the new file takes the next free number
};

// The case of output names (OutCase); the numbers are stored.
enum class TFileCase : int { Same = 0, Lower = 1, Upper = 2 };

// Which photo information (Exif, XMP, IPTC) the outputs keep (KeepMetadata);
// the numbers are stored.
enum class TMetadataRule : int {
  Strip = 0,  // drop it, and the JPEG application markers
  Keep = 1,   // keep all of it
  NoGps = 2,  // keep all but where the picture was taken
};

// The suffix a renamed output gets after the template (OutSuffix); the
// numbers are stored. Any other number adds no suffix.
enum class TSuffixKind : int {
  Digits1 = 0,     // _1, _2, _3
  Digits2 = 1,     // _01, _02, _03
  Digits3 = 2,     // _001, _002, _003
  Letters = 3,     // _a, _b, _c
  DateDdMmYy = 4,  // _1_DDMMYY
  DateMmDdYy = 5,  // _1_MMDDYY
  DateDdMm = 6,    // _1_DDMM
  DateMmDd = 7,    // _1_MMDD
};

// The colour depth the outputs are reduced to (ImgColors); the numbers are
// stored.
enum class TColorDepth : int {
  Same = 0,         // no change
  Bits24 = 1,       // 16.7 million colours
  Colors256 = 2,    // 256 colours
  Colors16 = 3,     // 16 colours
  BwDither = 4,     // black and white, ordered dither
  BwThreshold = 5,  // black and white, threshold
  Custom = 6,       // ImgCustomColors colours
};

// Where a watermark goes on the picture (TextPosition, ImagePosition); the
// numbers are stored.
enum class TWatermarkPosition : int {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  Center = 3,
  BottomLeft = 4,
  BottomCenter = 5,
  BottomRight = 6,
};

// What embedded ICC profiles do (ColorProfile); the numbers are stored.
enum class TColorProfileRule : int {
  ConvertToSrgb = 0,  // pixels converted to sRGB, no profile written
  KeepOriginal = 1,   // pixels unchanged, the profile written where the format holds one
  Ignore = 2,         // pixels unchanged, no profile written
};

// The format the outputs are written in (ImgFormat); the numbers are stored
// and are the indexes of OutputFormatItems().
enum class TImgFormat : int {
  Bmp = 0,
  Jpeg = 1,
  Gif = 2,
  Pcx = 3,
  Png = 4,
  Tiff = 5,
  Same = 6,  // each file keeps its format (copied when nothing else changes)
  Webp = 7,
  Avif = 8,
};
constexpr bool IsListed(TImgFormat f) { return f >= TImgFormat::Bmp && f <= TImgFormat::Avif; }

// How the outputs are sized (ImgResize); the numbers are stored.
enum class TImgResize : int {
  Small = 0,     // fits 640 x 480
  Medium = 1,    // fits 800 x 600
  Large = 2,     // fits 1024 x 768
  Handheld = 3,  // fits 240 x 320
  Custom = 4,    // ImgWidth x ImgHeight, or what ImgResizeBy says
  None = 5,      // the size is kept
};
constexpr bool IsListed(TImgResize r) { return r >= TImgResize::Small && r <= TImgResize::None; }

// The resampling filter of a resize (ImgFilter); the numbers are stored.
// Bell is the classic one.
enum class TImgFilter : int { Bell = 0, Lanczos3 = 1, Mitchell = 2 };

// True when an enumerated value is one of its list's values: a damaged
// settings file or a caller may hold any number.
constexpr bool IsListed(TImgFilter f) { return f >= TImgFilter::Bell && f <= TImgFilter::Mitchell; }

// With ImgResize custom: which part of the custom size applies
// (ImgResizeBy); the numbers are stored.
enum class TImgResizeBy : int {
  Box = 0,      // fit into ImgWidth x ImgHeight (as always)
  Width = 1,    // ImgWidth wide, the height in proportion
  Height = 2,   // ImgHeight high, the width in proportion
  Percent = 3,  // ImgPercent of both edges
};
constexpr bool IsListed(TImgResizeBy r) { return r >= TImgResizeBy::Box && r <= TImgResizeBy::Percent; }

struct TImgSettings {
  std::string SectionName;
  TImgFormat ImgFormat = TImgFormat::Jpeg;
  TImgResize ImgResize = TImgResize::Custom;
  int ImgWidth = 450;
  int ImgHeight = 338;
  TColorDepth ImgColors = TColorDepth::Bits24;
  int ImgCustomColors = 16000;
  int ImgQuality = 80;
  bool ImgOnlySmaller = true;
  bool ImgAspect = true;
  std::string OutFileName = "filename";
  TSuffixKind OutSuffix = TSuffixKind::Digits2;
  TFileCase OutCase = TFileCase::Same;
  bool OutRename = true;
  bool OutFolderSame = false;
  std::string OutFolderName;
  TOverwrite OutOverwrite = TOverwrite::Skip;
  bool UseTextWatermark = false;
  bool UseImageWatermark = false;
  std::string WatermarkText;
  std::string WatermarkImage;
  TWatermarkPosition TextPosition = TWatermarkPosition::BottomLeft;
  TWatermarkPosition ImagePosition = TWatermarkPosition::BottomRight;
  std::string TextFontName = "Tahoma";
  int TextFontSize = 10;
  bool TextFontBold = false;
  bool TextFontItalics = false;
  bool TextFontUnderline = false;
  int TextFontColor = 0;
  // Added after the original 28 keys; their defaults keep the classic behaviour
  // except ImgAutoRotate, which turns camera photos upright.
  bool ImgAutoRotate = true;  // apply a JPEG's Exif orientation and store 1
  TMetadataRule KeepMetadata = TMetadataRule::Keep;
  int TextOpacity = 100;      // percent
  int ImageOpacity = 100;     // percent
  int WebpQuality = 80;       // 1..100, 100 = lossless
  bool FastResize = false;    // decode JPEGs scaled down by libjpeg before resampling
  int AvifQuality = 60;       // 1..100 for AVIF (and HEIC kept as HEIC), 100 = lossless
  TColorProfileRule ColorProfile = TColorProfileRule::ConvertToSrgb;
  TImgFilter ImgFilter = TImgFilter::Bell;
  TImgResizeBy ImgResizeBy = TImgResizeBy::Box;  // which part of a custom size applies
  int ImgPercent = 50;        // 1..1000

  friend bool operator==(const TImgSettings&, const TImgSettings&) = default;
};

// Output formats. The quality the slider and the summary show for a
// format: WebP and AVIF have their own keys, every other format uses
// ImgQuality.
int FormatQuality(const TImgSettings& s, TImgFormat format);
void SetFormatQuality(TImgSettings& s, TImgFormat format, int quality);
// True for the formats written lossy at a quality (JPEG, WebP, AVIF).
bool IsLossyFormat(TImgFormat format);

// A field held as an enum class: read and written through its number, the
// way the settings file stores it (EnumMember<&TImgSettings::OutOverwrite>()).
using TEnumMember = TEnumMemberOf<TImgSettings>;

struct TSettingField {
  const char* Key;
  std::variant<int TImgSettings::*, bool TImgSettings::*, std::string TImgSettings::*, TEnumMember> Member;
  int Min = 0;            // for int fields: the allowed range
  int Max = 0;
  bool Enumerated = false;  // an index into a list: out-of-range values read as the default
  std::span<const TValueName> Names = {};  // names of the list's values, in value order
  bool Color = false;        // a colour stored as 0x00BBGGRR, also written as #RRGGBB
};

// The stored fields, in storage order (every field but SectionName): the
// classic 28, then the later additions.
std::span<const TSettingField> ImgSettingFields();
// The field of an INI key (ignoring case), or null.
const TSettingField* FindImgSettingField(std::string_view key);

// The number a numeric field holds (an integer or an enumeration's stored
// number); nothing for flags and text.
std::optional<int> FieldNumber(const TImgSettings& s, const TSettingField& f);
// Sets a numeric field from its number, unchecked (the caller checks the range).
void SetFieldNumber(TImgSettings& s, const TSettingField& f, int value);
// The field's value as text (integers in decimal, bools as 1/0).
std::string FieldText(const TImgSettings& s, const TSettingField& f);
// What the field's value means, for list fields and colours ("webp - WebP
// image", "#FFFFFF"); empty for the others.
std::string FieldMeaning(const TImgSettings& s, const TSettingField& f);
// The values a field takes, for help texts: "bmp (0), jpeg (1), ..." for a
// list, "#RRGGBB" for a colour, "0 or 1", "1..100", "text".
std::string FieldValuesText(const TSettingField& f);
// Sets a field from text after checking type and range; on failure returns
// a message naming the key and the allowed values, and changes nothing.
// List fields take a value's name (any case) as well as its number; flags
// take 0/1, yes/no, true/false, on/off; colours #RRGGBB or the stored integer.
std::string SetFieldFromText(TImgSettings& s, const TSettingField& f, std::string_view text);

// Item texts of the wizard's lists.
std::span<const char* const> OutputFormatItems();  // "*.bmp - Windows Bitmap", ...
std::span<const char* const> SuffixItems();        // "1-Digit Numbers - (1,2,3,...)", ...
std::span<const char* const> ColorProfileItems();  // "Convert to sRGB", ... by ColorProfile value
std::span<const char* const> ImgFilterItems();     // "Bell", "Lanczos 3", "Mitchell"
// The names `pictaro convert --filter` takes, in ImgFilter order:
// "bell", "lanczos3", "mitchell".
std::span<const char* const> ImgFilterNames();

// The box the run fits into: Small 640x480 ... custom ImgWidth x ImgHeight;
// -1 x -1 for "do not resize". Custom sizes are kept to 1..20000 so a
// damaged settings file cannot ask for an empty or enormous image.
struct TBox {
  int Width;
  int Height;
};
TBox TargetBox(const TImgSettings& s);
// ImgQuality clamped to 1..100 for the encoder.
int EffectiveQuality(const TImgSettings& s);

}  // namespace pictaro
