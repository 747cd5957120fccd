#pragma once
// The two watermarks of a preset: a line of text and a picture, placed at
// one of seven positions without margin and drawn onto the working image.
#include <string>

#include "core/settings/img_settings.h"

namespace pictaro {

class TImageComponent;
class TTextRenderer;
class TWorkObserver;

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Top-left corner of a w x h watermark at `position` on a W x H image.
TPoint WatermarkOrigin(TWatermarkPosition position, int W, int H, int w, int h);

// Draws WatermarkText in the preset's font, colour and style; an empty text draws nothing.
void DrawTextWatermark(TImageComponent& work, const TImgSettings& s, TTextRenderer& text);

// Loads WatermarkImage into `picture` (from a fresh format record) and draws
// it: a ".gif" with a transparent colour keyed by that colour, a picture
// with a partly transparent alpha plane blended by it, any other copied
// opaquely. A missing file logs "Watermark Image NOT FOUND:" and the path;
// an unreadable one is left out silently. Returns false when nothing was drawn.
bool DrawImageWatermark(TImageComponent& work, TImageComponent& picture, const TImgSettings& s,
                        TWorkObserver& observer);

}  // namespace pictaro
