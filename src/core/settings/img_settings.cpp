#include "core/settings/img_settings.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "core/settings/ini_file.h"

namespace pictaro {
namespace {

using S = TImgSettings;

const std::array<TSettingField, 37> kFields{{
    {"ImgFormat", &S::ImgFormat, 0, 8, true},
    {"ImgResize", &S::ImgResize, 0, 5, true},
    {"ImgWidth", &S::ImgWidth, 1, 20000},
    {"ImgHeight", &S::ImgHeight, 1, 20000},
    {"ImgColors", &S::ImgColors, 0, 6, true},
    {"ImgCustomColors", &S::ImgCustomColors, 2, 16700000},
    {"ImgQuality", &S::ImgQuality, 1, 100},
    {"ImgOnlySmaller", &S::ImgOnlySmaller},
    {"ImgAspect", &S::ImgAspect},
    {"OutFileName", &S::OutFileName},
    {"OutSuffix", &S::OutSuffix, 0, 7, true},
    {"OutCase", &S::OutCase, 0, 2, true},
    {"OutRename", &S::OutRename},
    {"OutFolderSame", &S::OutFolderSame},
    {"OutFolderName", &S::OutFolderName},
    {"OutOverwrite", &S::OutOverwrite, 0, 2, true},
    {"UseTextWatermark", &S::UseTextWatermark},
    {"UseImageWatermark", &S::UseImageWatermark},
    {"WatermarkText", &S::WatermarkText},
    {"WatermarkImage", &S::WatermarkImage},
    {"TextPosition", &S::TextPosition, 0, 6, true},
    {"ImagePosition", &S::ImagePosition, 0, 6, true},
    {"TextFontName", &S::TextFontName},
    {"TextFontSize", &S::TextFontSize, 1, 1638},
    {"TextFontBold", &S::TextFontBold},
    {"TextFontItalics", &S::TextFontItalics},
    {"TextFontUnderline", &S::TextFontUnderline},
    {"TextFontColor", &S::TextFontColor, 0, 0xFFFFFF},
    {"ImgAutoRotate", &S::ImgAutoRotate},
    {"KeepMetadata", &S::KeepMetadata, 0, 2, true},
    {"TextOpacity", &S::TextOpacity, 0, 100},
    {"ImageOpacity", &S::ImageOpacity, 0, 100},
    {"WebpQuality", &S::WebpQuality, 1, 100},
    {"FastResize", &S::FastResize},
    {"AvifQuality", &S::AvifQuality, 1, 100},
    {"ColorProfile", &S::ColorProfile, 0, 2, true},
    {"ImgFilter", &S::ImgFilter, 0, 2, true},
}};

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

constexpr std::array<const char*, 3> kFilterItems{"Bell", "Lanczos 3", "Mitchell"};
constexpr std::array<const char*, 3> kFilterNames{"bell", "lanczos3", "mitchell"};

}  // namespace

std::span<const TSettingField> ImgSettingFields() { return kFields; }

const TSettingField* FindImgSettingField(std::string_view key) {
  for (const auto& f : kFields)
    if (AsciiIEquals(f.Key, key)) return &f;
  return nullptr;
}

std::string FieldText(const TImgSettings& s, const TSettingField& f) {
  if (auto p = std::get_if<int S::*>(&f.Member)) return std::to_string(s.**p);
  if (auto b = std::get_if<bool S::*>(&f.Member)) return s.**b ? "1" : "0";
  return s.*std::get<std::string S::*>(f.Member);
}

std::string SetFieldFromText(TImgSettings& s, const TSettingField& f, std::string_view text) {
  if (auto p = std::get_if<std::string S::*>(&f.Member)) {
    s.**p = std::string(text);
    return {};
  }
  auto n = ParseIniInteger(text);
  if (auto b = std::get_if<bool S::*>(&f.Member)) {
    if (!n || (*n != 0 && *n != 1)) return std::string(f.Key) + ": expected 0 or 1, got \"" + std::string(text) + "\"";
    s.**b = *n == 1;
    return {};
  }
  auto range = std::to_string(f.Min) + ".." + std::to_string(f.Max);
  if (!n) return std::string(f.Key) + ": expected an integer in " + range + ", got \"" + std::string(text) + "\"";
  if (*n < f.Min || *n > f.Max)
    return std::string(f.Key) + ": " + std::to_string(*n) + " is outside the allowed values " + range;
  s.*std::get<int S::*>(f.Member) = *n;
  return {};
}

std::span<const char* const> OutputFormatItems() { return kFormatItems; }

int FormatQuality(const TImgSettings& s, int imgFormat) {
  if (imgFormat == ifWEBP) return s.WebpQuality;
  if (imgFormat == ifAVIF) return s.AvifQuality;
  return s.ImgQuality;
}

void SetFormatQuality(TImgSettings& s, int imgFormat, int quality) {
  if (imgFormat == ifWEBP) s.WebpQuality = quality;
  else if (imgFormat == ifAVIF) s.AvifQuality = quality;
  else s.ImgQuality = quality;
}

bool IsLossyFormat(int imgFormat) { return imgFormat == ifJPEG || imgFormat == ifWEBP || imgFormat == ifAVIF; }
std::span<const char* const> SuffixItems() { return kSuffixItems; }
std::span<const char* const> ColorProfileItems() { return kColorProfileItems; }
std::span<const char* const> ImgFilterItems() { return kFilterItems; }
std::span<const char* const> ImgFilterNames() { return kFilterNames; }

TBox TargetBox(const TImgSettings& s) {
  switch (s.ImgResize) {
    case irSmall: return {640, 480};
    case irMedium: return {800, 600};
    case irLarge: return {1024, 768};
    case irHandheld: return {240, 320};
    case irCustom:  // a damaged settings file may hold any number: keep to the editor's range
      return {std::clamp(s.ImgWidth, 1, 20000), std::clamp(s.ImgHeight, 1, 20000)};
    default: return {-1, -1};
  }
}

int EffectiveQuality(const TImgSettings& s) { return std::clamp(s.ImgQuality, 1, 100); }

}  // namespace pictaro
