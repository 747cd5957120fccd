#pragma once
// The pictures of one gallery image: its thumbnail and its smaller
// original, made with the image engine.
#include <functional>
#include <string>

#include <vector>

#include "core/settings/gallery_settings.h"
#include "imaging/image_component.h"
#include "imaging/photo_info.h"

namespace pictaro {

// One more picture of a Modern gallery image: a size (the box it fits into,
// 0 for the whole picture) and the format it is written in.
struct TGalleryPictureJob {
  std::string Path;
  int Box = 0;
  TGalleryFormat Format = TGalleryFormat::Jpeg;
  bool Thumbnail = false;  // written without metadata
};

struct TGalleryImageJob {
  std::string Source;
  std::string ThumbnailPath;  // where the thumbnail is written
  std::string SmallerPath;    // where the smaller original is written; empty: none is made
  // Modern: the pictures at twice the size, the whole picture and the WebP
  // twins, in the order of TGalleryNames' fields (see ModernPictureNames
  // after its first two).
  std::vector<TGalleryPictureJob> More;
};

struct TGalleryImageResult {
  std::string Error;  // "" when every picture was written; else "path: reason"
  int Width = 0;      // the source's pixel size
  int Height = 0;
  int SmallerWidth = 0;  // the smaller original's pixel size
  int SmallerHeight = 0;
  // Modern: the pixel size of every picture, the thumbnail first, the
  // display copy second, then those of More; and what the source's metadata
  // says for the caption.
  std::vector<std::pair<int, int>> MoreSizes;
  TPhotoInfo Info;
};

// Makes the pictures of one job. Every load starts from a fresh format
// parameter record, so nothing a reader found in one file (a transparent
// colour, a gray JPEG) changes the pictures of another.
using TGalleryImageMaker =
    std::function<TGalleryImageResult(const TGalleryImageJob&, const GallerySettings&, TImageComponent&)>;

// The engine's way: each picture is the source loaded anew, turned upright
// by its camera orientation (ImgAutoRotate), fitted into its box (FitInBox,
// enlarging small pictures), resampled with the Bell filter and saved as
// GIF, or as JPEG or WebP with quality 80. With FastResize a JPEG is decoded
// at the smallest DCT scale (1/2, 1/4, 1/8) that still covers the box, which
// changes nothing in the sizes: they are computed from the full picture size.
//
// Modern pages: the source is read once, its caption taken from its
// metadata, and every picture is made from the one before it, largest
// first (JPEG or WebP with quality 82). No picture keeps where it was taken:
// thumbnails carry no Exif, XMP or IPTC at all, the larger ones carry them
// without the GPS position and the location fields.
TGalleryImageResult MakeGalleryImages(const TGalleryImageJob& job, const GallerySettings& s, TImageComponent& work);

// Runs a maker so that nothing escapes it: an exception (out of memory, a
// file error the maker did not expect) becomes the job's error, so a worker
// thread never ends the program.
TGalleryImageResult RunImageMaker(const TGalleryImageMaker& maker, const TGalleryImageJob& job,
                                  const GallerySettings& s, TImageComponent& work);

}  // namespace pictaro
