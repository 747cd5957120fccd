/*
 * Turns a 1-bit or 24-bit picture upright by an Exif orientation, along with an alpha plane of the
 * same size. ApplyOrientation builds a new bitmap, fills each output pixel from the source pixel
 * that SourceOf maps it to, and then moves the result in. ApplyExifOrientation reads the value
 * from the component's Exif block, applies it and writes 1 back.
 */
#include "imaging/orient.h"

#include <utility>

#include "imaging/exif.h"
#include "imaging/image_component.h"

namespace pictaro {
namespace {

// The source pixel of output pixel (x, y) for a W x H source.
std::pair<int, int> SourceOf(int orientation, int x, int y, int W, int H) {
  // Example for orientation 6 on a 4 x 3 source: output (0, 0) takes source (0, 2), the
  // bottom-left pixel, which is a quarter turn clockwise.
  switch (orientation) {
    case 2: return {W - 1 - x, y};
    case 3: return {W - 1 - x, H - 1 - y};
    case 4: return {x, H - 1 - y};
    case 5: return {y, x};
    case 6: return {y, H - 1 - x};
    case 7: return {W - 1 - y, H - 1 - x};
    case 8: return {W - 1 - y, x};
    default: return {x, y};
  }
}

}  // namespace

void ApplyOrientation(TWorkBitmap& image, TAlphaMask& alpha, int orientation) {
  if (orientation < 2 || orientation > 8 || image.Empty()) return;
  const TPixelFormat format = image.PixelFormat();
  if (format != pf1Bit && format != pf24Bit) return;
  const int W = image.Width(), H = image.Height();
  const bool swap = orientation >= 5;
  const int outW = swap ? H : W, outH = swap ? W : H;
  TWorkBitmap out;
  out.Allocate(outW, outH, format);
  TAlphaMask outAlpha;
  // An alpha plane of a different size is left as it is.
  const bool withAlpha = alpha.Width == W && alpha.Height == H && !alpha.Empty();
  if (withAlpha) {
    outAlpha.Allocate(outW, outH);
    outAlpha.Full = alpha.Full;
  }
  for (int y = 0; y < outH; ++y) {
    std::uint8_t* dst = out.Row(y);
    for (int x = 0; x < outW; ++x) {
      auto [sx, sy] = SourceOf(orientation, x, y, W, H);
      if (format == pf24Bit) {
        const std::uint8_t* s = image.Row(sy) + 3 * static_cast<std::size_t>(sx);
        dst[3 * x] = s[0];
        dst[3 * x + 1] = s[1];
        dst[3 * x + 2] = s[2];
      } else if (image.BitAt(sx, sy)) {
        dst[x >> 3] = static_cast<std::uint8_t>(dst[x >> 3] | (0x80 >> (x & 7)));
      }
      if (withAlpha) outAlpha.Row(y)[x] = alpha.Row(sy)[sx];
    }
  }
  image = std::move(out);
  if (withAlpha) alpha = std::move(outAlpha);
}

bool ApplyExifOrientation(TImageComponent& component) {
  std::vector<std::uint8_t>& exif = component.FormatParams().Metadata.Exif;
  auto orientation = ExifOrientation(exif);
  if (!orientation || *orientation == 1) return false;
  ApplyOrientation(component.Bitmap(), component.Alpha(), *orientation);
  SetExifOrientation(exif, 1);
  return true;
}

}  // namespace pictaro
