/*
 * Draws a preset's text and picture watermarks onto the working image. WatermarkOrigin turns one
 * of seven positions into a top-left corner flush with the image's edges; each draw function first
 * learns its watermark's size, then asks WatermarkOrigin for that corner. The picture path loads
 * into a second image component and chooses key-colour, alpha-blended, opacity or plain drawing.
 */
#include "core/batch/watermark.h"

#include <filesystem>

#include "base/ascii.h"
#include "base/file_error.h"
#include "core/util/name_checks.h"
#include "core/work_observer.h"
#include "imaging/canvas.h"
#include "imaging/image_component.h"
#include "imaging/text_renderer.h"

namespace pictaro {

// On a 100 x 80 image a 30 x 10 mark gets centerX 50 - 15 = 35, so Center is (35, 35) and
// BottomRight (70, 70); a mark larger than the image gets negative coordinates.
TPoint WatermarkOrigin(TWatermarkPosition position, int W, int H, int w, int h) {
  const int centerX = W / 2 - w / 2;
  using P = TWatermarkPosition;
  switch (position) {
    case P::TopLeft: return {0, 0};
    case P::TopCenter: return {centerX, 0};
    case P::TopRight: return {W - w, 0};
    case P::Center: return {centerX, H / 2 - h / 2};
    case P::BottomLeft: return {0, H - h};
    case P::BottomCenter: return {centerX, H - h};
    case P::BottomRight: return {W - w, H - h};
  }
  return {0, 0};  // a number outside the list: top left
}

void DrawTextWatermark(TImageComponent& work, const TImgSettings& s, TTextRenderer& text) {
  if (s.WatermarkText.empty() || work.Bitmap().Empty()) return;
  TFontSpec font;
  font.Name = s.TextFontName;
  font.SizePoints = s.TextFontSize;
  font.Bold = s.TextFontBold;
  font.Italic = s.TextFontItalics;
  font.Underline = s.TextFontUnderline;
  font.Opacity = s.TextOpacity;
  // The stored colour is 0x00BBGGRR.
  font.Color = MakeRGB(static_cast<std::uint8_t>(s.TextFontColor & 0xFF),
                       static_cast<std::uint8_t>((s.TextFontColor >> 8) & 0xFF),
                       static_cast<std::uint8_t>((s.TextFontColor >> 16) & 0xFF));
  // The extent is measured with the finished font record, so the corner fits the text exactly as
  // it will be drawn.
  TTextExtent extent = text.Measure(font, s.WatermarkText);
  TWorkBitmap& image = work.Bitmap();
  TPoint at = WatermarkOrigin(s.TextPosition, image.Width(), image.Height(), extent.Width, extent.Height);
  text.Draw(image, font, at.X, at.Y, s.WatermarkText);
}

bool DrawImageWatermark(TImageComponent& work, TImageComponent& picture, const TImgSettings& s,
                        TWorkObserver& observer) {
  std::error_code ec;
  // The error_code overload keeps a failing existence check from throwing; such a failure then
  // counts as not found.
  if (s.WatermarkImage.empty() || !std::filesystem::exists(s.WatermarkImage, ec)) {
    observer.LogLine("Watermark Image NOT FOUND:");
    observer.LogLine(s.WatermarkImage);
    return false;
  }
  picture.ResetFormatParams();  // a previous picture's transparency must not carry over
  try {
    picture.LoadFromFile(s.WatermarkImage);
  } catch (const FileError&) {
    return false;  // unreadable picture: the image is saved without it
  }
  if (picture.Aborting() || picture.Bitmap().Empty() || work.Bitmap().Empty()) return false;
  const TWorkBitmap& src = picture.Bitmap();
  TWorkBitmap& dst = work.Bitmap();
  TPoint at = WatermarkOrigin(s.ImagePosition, dst.Width(), dst.Height(), src.Width(), src.Height());
  const TFormatParams& params = picture.FormatParams();
  // Keyed only when the extension is ".gif" in any letter case and the reader reported a
  // transparent colour.
  const bool keyed = AsciiLower(ExtractFileExt(s.WatermarkImage)) == ".gif" && params.GifTransparent;
  // The alpha plane is used only without a key, and only when it is non-empty and not marked Full.
  const TAlphaMask* alpha = !keyed && !picture.Alpha().Empty() && !picture.Alpha().Full ? &picture.Alpha() : nullptr;
  // Below 100 the opacity draw handles every case and receives the key colour or alpha plane too;
  // at 100 the key comes before alpha, and a picture with neither is copied plainly.
  if (s.ImageOpacity < 100) {
    DrawBitmapWithOpacity(dst, src, at.X, at.Y, s.ImageOpacity, alpha, keyed ? &params.GifTransparentColor : nullptr);
  } else if (keyed) {
    DrawTransparentBitmap(dst, src, at.X, at.Y, params.GifTransparentColor);
  } else if (alpha) {
    DrawBitmapBlended(dst, src, *alpha, at.X, at.Y);
  } else {
    DrawBitmap(dst, src, at.X, at.Y);
  }
  return true;
}

}  // namespace pictaro
