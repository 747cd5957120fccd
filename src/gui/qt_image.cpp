/*
 * Converts the engine's working bitmap to a QImage. 24-bit and 1-bit rows are wrapped in place and
 * then copied. Other formats are first converted to 24 bits on a copy. A matching, partly
 * transparent alpha plane is written into an ARGB result.
 */
#include "gui/qt_image.h"

#include "imaging/pixel_convert.h"

namespace pictaro::gui {
namespace {

// The view only points at the bitmap's bytes, so copy detaches the result before the bitmap can
// change or go away.
QImage FromBgr(const TWorkBitmap& image) {
  const QImage view(image.Bits(), image.Width(), image.Height(), static_cast<qsizetype>(image.RowBytes()),
                    QImage::Format_BGR888);
  return view.copy();
}

QImage FromMono(const TWorkBitmap& image) {
  QImage view(image.Bits(), image.Width(), image.Height(), static_cast<qsizetype>(image.RowBytes()),
              QImage::Format_Mono);
  view.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // a set bit is white
  return view.convertToFormat(QImage::Format_RGB32);
}

void ApplyAlpha(QImage& out, const TAlphaMask& alpha) {
  out = out.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    const std::uint8_t* a = alpha.Row(y);
    for (int x = 0; x < out.width(); ++x) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), a[x]);
  }
}

}  // namespace

QImage ToQImage(const TWorkBitmap& image, const TAlphaMask* alpha) {
  if (image.Empty() || image.Width() < 1 || image.Height() < 1) return {};
  QImage out;
  switch (image.PixelFormat()) {
    case pf24Bit: out = FromBgr(image); break;
    case pf1Bit: out = FromMono(image); break;
    default: {
      TWorkBitmap copy(image);
      ConvertToPixelFormat24(copy);
      out = FromBgr(copy);
      break;
    }
  }
  // The alpha plane is applied only when its size matches the image; a full plane would add
  // nothing.
  if (alpha && !alpha->Empty() && !alpha->Full && alpha->Width == image.Width() && alpha->Height == image.Height())
    ApplyAlpha(out, *alpha);
  return out;
}

}  // namespace pictaro::gui
