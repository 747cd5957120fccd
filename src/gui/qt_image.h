#pragma once
// The engine's working image as a QImage, for showing it on screen.
#include <QImage>

#include "imaging/work_bitmap.h"

namespace pictaro::gui {

// A deep copy of `image` (any pixel format); with an alpha plane that is not
// fully opaque, the copy carries it. An empty image gives a null QImage.
QImage ToQImage(const TWorkBitmap& image, const TAlphaMask* alpha = nullptr);

}  // namespace pictaro::gui
