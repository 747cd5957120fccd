#pragma once
// One line of text drawn onto the working image with FreeType: the face is
// found by name through fontconfig, the size is given in points and turned
// into pixels at a resolution (96 dpi by default), bold and italic use the
// family's own faces where they exist and are synthesised otherwise. Only
// the glyphs' pixels change: the background stays as it is.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "imaging/color.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

struct TFontSpec {
  std::string Name = "Tahoma";
  int SizePoints = 10;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  TRGB Color{};
  int Dpi = 96;
  int Opacity = 100;  // percent; below 100 the glyphs are blended in 8.8 fixed point
};

struct TTextExtent {
  int Width = 0;
  int Height = 0;  // ascent + descent of the font: the height of the text's box
};

// Not shared between threads: each worker owns its renderer.
class TTextRenderer {
 public:
  TTextRenderer();
  ~TTextRenderer();
  TTextRenderer(const TTextRenderer&) = delete;
  TTextRenderer& operator=(const TTextRenderer&) = delete;

  TTextExtent Measure(const TFontSpec& font, std::string_view utf8);
  // Draws with the top-left corner of the text's box at (x, y), clipped.
  void Draw(TWorkBitmap& target, const TFontSpec& font, int x, int y, std::string_view utf8);
  // The font file the name resolves to (for diagnostics and tests).
  std::string ResolvedFile(const TFontSpec& font);

  // The pixel height of the em for a point size: size * dpi / 72, rounded.
  static int PixelSize(int points, int dpi);

 private:
  struct Face;
  Face* FaceFor(const TFontSpec& font);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pictaro
