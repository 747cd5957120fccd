/*
 * Read probes the file for its full size, then reloads it from a fresh format record, asking for
 * the box on the longer side. It turns the result by the Exif orientation and resamples it down.
 * LoadSmallPicture wraps Read, turning thrown file and memory errors into reasons and emptying the
 * image on any failure.
 */
#include "core/selected/small_picture.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/file_error.h"
#include "imaging/orient.h"
#include "imaging/resample.h"

namespace pictaro {
namespace {

std::string Read(const std::string& path, int box, TImageComponent& image, TSmallPictureInfo& info) {
  const TCodec* codec = CodecForPath(path);
  if (!codec || !codec->Read) return "not a picture this program reads";
  info.Format = codec->Name;
  image.ResetFormatParams();
  image.ProbeFile(path);
  if (image.Aborting()) return image.LastError().empty() ? "cannot read the image" : image.LastError();
  info.FullWidth = image.FormatParams().Width;
  info.FullHeight = image.FormatParams().Height;
  // Resetting again keeps the probe's values out of the real load; only the requested size set
  // below goes in.
  image.ResetFormatParams();
  // JPEG: the smallest DCT scale whose result still covers the box on the
  // picture's longer side; the other formats read at full size.
  image.FormatParams().JpegScale = 0;
  const bool wide = info.FullWidth >= info.FullHeight;
  // The shorter side is asked for as 1, so only the longer side decides the scale. A 4000x3000
  // JPEG with box 160 is asked for as 160x1.
  image.FormatParams().Width = wide ? std::min(box, info.FullWidth) : 1;
  image.FormatParams().Height = wide ? 1 : std::min(box, info.FullHeight);
  image.LoadFromFile(path);
  if (image.Aborting()) return image.LastError().empty() ? "cannot read the image" : image.LastError();
  if (image.Bitmap().Empty()) return "no image data";
  // Wideness is taken before the turn. If the turn changes which side is longer, the full size is
  // swapped to match: a 4000x3000 picture turned a quarter reports 3000x4000.
  const bool wasWide = image.Bitmap().Width() >= image.Bitmap().Height();
  // A quarter turn by the camera's orientation: the picture's size as seen.
  if (ApplyExifOrientation(image) && (image.Bitmap().Width() >= image.Bitmap().Height()) != wasWide)
    std::swap(info.FullWidth, info.FullHeight);
  const int w = image.Bitmap().Width();
  const int h = image.Bitmap().Height();
  // Example: a 640x480 decode with box 160 is resampled by width to 160 wide. A picture already
  // within the box is left as it is.
  if (w > box || h > box) {
    const bool byWidth = w >= h;
    if (!image.Proc().Resample(byWidth ? box : -1, byWidth ? -1 : box, rfTriangle))
      return image.LastError().empty() ? "cannot shrink the image" : image.LastError();
  }
  return {};
}

}  // namespace

std::string LoadSmallPicture(const std::string& path, int box, TImageComponent& image, TSmallPictureInfo& info) {
  info = TSmallPictureInfo{};
  std::string reason;
  try {
    // A box of zero or less is treated as 1.
    reason = Read(path, std::max(1, box), image, info);
  } catch (const FileError& e) {
    reason = e.Reason();
  } catch (const std::bad_alloc&) {
    reason = "not enough memory for this image";
  }
  if (!reason.empty()) {
    image.Bitmap().Clear();
    image.Alpha() = TAlphaMask{};
  }
  return reason;
}

}  // namespace pictaro
