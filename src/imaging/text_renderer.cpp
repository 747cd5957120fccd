/*
 * Measures and draws UTF-8 text with FreeType faces found through fontconfig. FaceFor turns a
 * family, bold and italic request into a font file and caches the opened face, or the failure,
 * under a key built from that request. Measure and Draw both set the pixel size from points and
 * dpi, take the line metrics, then load each decoded code point, adding bold or slant to the
 * outline when the matched face lacks them. Draw blends glyph coverage into a 1-bit or 24-bit
 * target and can underline the run.
 */
#include "imaging/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <mutex>
#include <vector>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "imaging/canvas.h"

namespace pictaro {
namespace {

// Debian's fonts-wine ships Tahoma outside fontconfig's folders; make it
// findable by name for this process.
void RegisterExtraFontFolders() {
  static std::once_flag once;
  // call_once makes the folder registration happen once per process, even when renderers are
  // created from several threads.
  std::call_once(once, [] {
    FcInit();
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>("/usr/share/wine/fonts"));
  });
}

// A bad lead byte, a truncated sequence or a bad continuation byte gives U+FFFD and advances one
// byte, so decoding picks up again at the next byte.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // For example, 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4, and a stray 0x80 gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

}  // namespace

struct TTextRenderer::Face {
  FT_Face Ft = nullptr;
  std::string File;
  bool SynthBold = false;
  bool SynthItalic = false;
};

struct TTextRenderer::Impl {
  FT_Library Library = nullptr;
  std::map<std::string, Face> Faces;
};

TTextRenderer::TTextRenderer() : impl_(std::make_unique<Impl>()) {
  RegisterExtraFontFolders();
  // If initialisation fails, Library stays null, and FaceFor then returns null, so Measure and
  // Draw do nothing.
  FT_Init_FreeType(&impl_->Library);
}

TTextRenderer::~TTextRenderer() {
  for (auto& [key, face] : impl_->Faces)
    if (face.Ft) FT_Done_Face(face.Ft);
  if (impl_->Library) FT_Done_FreeType(impl_->Library);
}

int TTextRenderer::PixelSize(int points, int dpi) {
  // For example, 12 points at 96 dpi gives (1152 + 36) / 72 = 16 pixels. Negative sizes count as
  // positive, and the result is kept to 1 … 4096.
  long long v = static_cast<long long>(std::abs(points)) * dpi;
  return static_cast<int>(std::clamp<long long>((v + 36) / 72, 1, 4096));
}

TTextRenderer::Face* TTextRenderer::FaceFor(const TFontSpec& font) {
  std::string key = font.Name + (font.Bold ? "|b" : "|") + (font.Italic ? "i" : "");
  auto it = impl_->Faces.find(key);
  // A stored entry with a null Ft records an earlier failure, so a failed lookup is not retried.
  if (it != impl_->Faces.end()) return it->second.Ft ? &it->second : nullptr;
  // The entry is inserted before matching, so every return below leaves a cached result.
  Face& face = impl_->Faces[key];
  if (!impl_->Library) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // The match is the best available font, not necessarily the requested family.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  FcChar8* file = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  // The path is copied before the match that owns it is destroyed.
  if (file) face.File = reinterpret_cast<const char*>(file);
  FcPatternDestroy(match);
  if (face.File.empty() || FT_New_Face(impl_->Library, face.File.c_str(), index, &face.Ft) != 0) {
    face.Ft = nullptr;
    return nullptr;
  }
  // Bold is synthesized when the matched weight is below demibold, and italic only when the
  // matched face is upright.
  face.SynthBold = font.Bold && weight < FC_WEIGHT_DEMIBOLD;
  face.SynthItalic = font.Italic && slant == FC_SLANT_ROMAN;
  return &face;
}

std::string TTextRenderer::ResolvedFile(const TFontSpec& font) {
  Face* face = FaceFor(font);
  return face ? face->File : std::string();
}

namespace {

struct TLineMetrics {
  int Ascent = 0;
  int Descent = 0;
};

// Ascent and descent as Windows measures a font: from the OS/2 table's
// win metrics when present, else the face's own.
TLineMetrics LineMetrics(FT_Face ft, int pixels) {
  auto scale = [&](long units) {
    // Font units are rounded to pixels. For example, 1854 units at 16 px with 2048 per em gives
    // 14.
    return static_cast<int>((units * pixels + ft->units_per_EM / 2) / std::max<long>(1, ft->units_per_EM));
  };
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->usWinAscent > 0)
    return {scale(os2->usWinAscent), scale(os2->usWinDescent)};
  // These metrics are in 26.6 fixed point; they are rounded up, and the negative descender is
  // negated.
  return {static_cast<int>((ft->size->metrics.ascender + 63) >> 6),
          static_cast<int>((-ft->size->metrics.descender + 63) >> 6)};
}

// Loads a glyph and applies synthetic bold/italic to its outline.
bool LoadGlyph(FT_Face ft, char32_t cp, bool bold, bool italic, int pixels) {
  FT_UInt index = FT_Get_Char_Index(ft, cp);
  // Without a bitmap strike the glyph arrives as an outline, so the shear and emboldening can
  // apply.
  if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  if (italic) {
    // In 16.16 form, each point moves right by 0.1875 of its height.
    FT_Matrix shear{0x10000, 0x3000, 0, 0x10000};  // about 11 degrees
    FT_Outline_Transform(&ft->glyph->outline, &shear);
  }
  if (bold) {
    // The strength is in 26.6 units and at least one pixel. For example, 48 px gives 128, which is
    // 2 pixels. The advance grows by the same amount so glyphs do not overlap.
    FT_Pos strength = std::max<FT_Pos>(64, pixels * 64 / 24);
    FT_Outline_Embolden(&ft->glyph->outline, strength);
    ft->glyph->advance.x += strength;
  }
  return true;
}

}  // namespace

TTextExtent TTextRenderer::Measure(const TFontSpec& font, std::string_view utf8) {
  Face* face = FaceFor(font);
  if (!face || utf8.empty()) return {};
  int pixels = PixelSize(font.SizePoints, font.Dpi);
  FT_Set_Pixel_Sizes(face->Ft, 0, static_cast<FT_UInt>(pixels));
  TLineMetrics m = LineMetrics(face->Ft, pixels);
  long width = 0;
  for (char32_t cp : DecodeUtf8(utf8))
    if (LoadGlyph(face->Ft, cp, face->SynthBold, face->SynthItalic, pixels)) width += face->Ft->glyph->advance.x;
  // The summed 26.6 advances are rounded to pixels. The height depends only on the font, not on
  // the text.
  return TTextExtent{static_cast<int>((width + 32) >> 6), m.Ascent + m.Descent};
}

void TTextRenderer::Draw(TWorkBitmap& target, const TFontSpec& font, int x, int y, std::string_view utf8) {
  Face* face = FaceFor(font);
  if (!face || utf8.empty() || (target.PixelFormat() != pf1Bit && target.PixelFormat() != pf24Bit)) return;
  FT_Face ft = face->Ft;
  int pixels = PixelSize(font.SizePoints, font.Dpi);
  // The pixel size is set on the shared cached face, so every call sets it again.
  FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixels));
  TLineMetrics m = LineMetrics(ft, pixels);
  // y is the top of the line, and the baseline lies one ascent below it.
  const long baseline = static_cast<long>(y) + m.Ascent;
  // The pen stays in 26.6 so fractional advances add up without rounding drift.
  long pen = static_cast<long>(x) * 64;
  const bool translucent = font.Opacity < 100;
  const int weight = OpacityWeight(font.Opacity);
  auto plot = [&](long px, long py, int coverage) {
    // Pixels outside the target and zero coverage are skipped.
    if (coverage <= 0 || px < 0 || py < 0 || px >= target.Width() || py >= target.Height()) return;
    int ix = static_cast<int>(px), iy = static_cast<int>(py);
    if (translucent) {
      // Coverage is scaled by the opacity weight before blending.
      int a = (coverage * weight + 127) / 255;
      TRGB d = CanvasPixel(target, ix, iy);
      SetCanvasPixel(target, ix, iy,
                     TRGB{Mix88(font.Color.b, d.b, a), Mix88(font.Color.g, d.g, a), Mix88(font.Color.r, d.r, a)});
      return;
    }
    if (target.PixelFormat() == pf1Bit) {
      // An opaque 1-bit target sets a pixel only when it is at least half covered.
      if (coverage >= 128) SetCanvasPixel(target, ix, iy, font.Color);
      return;
    }
    TRGB d = target.PixelAt(ix, iy);
    // For example, coverage 128 blending 255 over 0 gives 128.
    auto mix = [coverage](int s, int t) { return static_cast<std::uint8_t>((s * coverage + t * (255 - coverage) + 127) / 255); };
    target.SetPixel(ix, iy, TRGB{mix(font.Color.b, d.b), mix(font.Color.g, d.g), mix(font.Color.r, d.r)});
  };
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (!LoadGlyph(ft, cp, face->SynthBold, face->SynthItalic, pixels)) continue;
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = ft->glyph->bitmap;
      long left = (pen >> 6) + ft->glyph->bitmap_left;
      long top = baseline - ft->glyph->bitmap_top;
      // Rows are addressed through pitch, which can differ from width.
      for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col)
          plot(left + col, top + row, bm.buffer[static_cast<long>(row) * bm.pitch + col]);
    }
    // The pen advances even when rendering fails, so later glyphs keep their places.
    pen += ft->glyph->advance.x;
  }
  if (font.Underline) {
    // The underline metrics are in font units; y_scale turns them into 26.6, and the thickness is
    // at least 1 pixel.
    long thickness = std::max<long>(1, FT_MulFix(ft->underline_thickness, ft->size->metrics.y_scale) >> 6);
    long position = FT_MulFix(ft->underline_position, ft->size->metrics.y_scale) >> 6;  // negative: below
    // The position is negative below the baseline, so subtracting it moves the line down.
    long top = baseline - position;
    // The underline runs from x to the rounded end of the last advance, which includes the
    // widening from synthetic bold.
    long right = (pen + 32) >> 6;
    for (long row = top; row < top + thickness; ++row)
      for (long col = x; col < right; ++col) plot(col, row, 255);
  }
}

}  // namespace pictaro
