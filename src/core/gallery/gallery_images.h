#pragma once
// The pictures of one gallery image: its thumbnail and its smaller
// original, made with the image engine.
#include <functional>
#include <string>

#include "core/settings/gallery_settings.h"
#include "imaging/image_component.h"

namespace pictaro {

struct TGalleryImageJob {
  std::string Source;
  std::string ThumbnailPath;  // where the thumbnail is written
  std::string SmallerPath;    // where the smaller original is written; empty: none is made
};

struct TGalleryImageResult {
  std::string Error;  // "" when every picture was written; else "path: reason"
  int Width = 0;      // the source's pixel size
  int Height = 0;
  int SmallerWidth = 0;  // the smaller original's pixel size
  int SmallerHeight = 0;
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
TGalleryImageResult MakeGalleryImages(const TGalleryImageJob& job, const GallerySettings& s, TImageComponent& work);

// Runs a maker so that nothing escapes it: an exception (out of memory, a
// file error the maker did not expect) becomes the job's error, so a worker
// thread never ends the program.
TGalleryImageResult RunImageMaker(const TGalleryImageMaker& maker, const TGalleryImageJob& job,
                                  const GallerySettings& s, TImageComponent& work);

}  // namespace pictaro
