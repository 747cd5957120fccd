#include "core/gallery/gallery_images.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/file_error.h"
#include "core/batch/fit_in_box.h"
#include "imaging/color_profile.h"
#include "imaging/exif.h"
#include "imaging/metadata.h"
#include "imaging/orient.h"

namespace pictaro {
namespace {

constexpr int kThumbnailQuality = 80;

// The Exif orientation of the loaded JPEG (1 when it has none).
int LoadedOrientation(TImageComponent& work) {
  return ExifOrientation(work.FormatParams().Metadata.Exif).value_or(1);
}

// Loads `source` for a picture that fits into `box`, upright when the
// settings ask for it; returns "" or the reason. `fullSize` is the size of
// the whole picture as it is shown (after turning), even when libjpeg
// decoded it at a reduced scale.
std::string LoadForBox(TImageComponent& work, const std::string& source, const GallerySettings& s, int box,
                       TSize* fullSize) {
  work.ResetFormatParams();
  TFormatParams& p = work.FormatParams();
  if (s.FastResize) {
    p.JpegScale = 0;  // automatic: the smallest DCT scale still at least Width x Height
    p.Width = box;
    p.Height = box;
  }
  try {
    work.LoadFromFile(source);
  } catch (const FileError& e) {
    return e.Reason();
  }
  if (work.Aborting()) return work.LastError().empty() ? "cannot be read" : work.LastError();
  const TFormatParams& read = work.FormatParams();
  const bool scaled = read.FileType == ftJPEG && read.JpegScaleUsed > 1 && read.JpegFullWidth > 0 &&
                      read.JpegFullHeight > 0;
  *fullSize = scaled ? TSize{read.JpegFullWidth, read.JpegFullHeight}
                     : TSize{work.Bitmap().Width(), work.Bitmap().Height()};
  if (s.ImgAutoRotate) {
    // Orientations 5 to 8 turn the picture a quarter: width and height trade places.
    const bool quarterTurn = LoadedOrientation(work) >= 5;
    if (ApplyExifOrientation(work) && quarterTurn) std::swap(fullSize->Width, fullSize->Height);
  }
  return {};
}

// Fits the loaded picture into the box and writes it; returns "" or the reason.
std::string FitAndSave(TImageComponent& work, const GallerySettings& s, TSize full, int box, const std::string& path,
                       TSize* made) {
  const TSize fit = FitInBox(full.Width, full.Height, box, box);
  if (fit.Width > 0 && fit.Height > 0) work.Proc().Resample(fit.Width, fit.Height, rfBell);
  // Browsers take untagged pictures as sRGB: thumbnails are converted to it.
  ApplyColorProfile(work.Bitmap(), work.FormatParams().Metadata, TColorProfileMode::ConvertToSrgb);
  *made = {work.Bitmap().Width(), work.Bitmap().Height()};
  try {
    switch (s.Format) {
      case TGalleryFormat::Jpeg:
        work.FormatParams().JpegQuality = kThumbnailQuality;
        work.SaveToFileJpeg(path);
        break;
      case TGalleryFormat::Webp:
        work.FormatParams().WebpQuality = kThumbnailQuality;
        work.SaveToFileWebp(path);
        break;
      case TGalleryFormat::Gif:
      default: work.SaveToFileGIF(path); break;
    }
  } catch (const FileError& e) {
    return e.what();
  }
  if (work.Aborting()) return path + ": " + (work.LastError().empty() ? "cannot be written" : work.LastError());
  return {};
}

// Writes the picture in work as `format`; returns "" or the reason.
std::string SavePicture(TImageComponent& work, TGalleryFormat format, int quality, const std::string& path) {
  try {
    if (format == TGalleryFormat::Webp) {
      work.FormatParams().WebpQuality = quality;
      work.SaveToFileWebp(path);
    } else {
      work.FormatParams().JpegQuality = quality;
      work.SaveToFileJpeg(path);
    }
  } catch (const FileError& e) {
    return e.what();
  }
  if (work.Aborting()) return path + ": " + (work.LastError().empty() ? "cannot be written" : work.LastError());
  return {};
}

TGalleryImageResult MakeModernImages(const TGalleryImageJob& job, const GallerySettings& s, TImageComponent& work) {
  TGalleryImageResult r;
  // Every picture with its box; the first two are the thumbnail and the display copy.
  std::vector<TGalleryPictureJob> pictures{{job.ThumbnailPath, s.Width, TGalleryFormat::Jpeg, true},
                                           {job.SmallerPath, s.OrgWidth, TGalleryFormat::Jpeg, false}};
  pictures.insert(pictures.end(), job.More.begin(), job.More.end());
  std::vector<std::pair<int, int>> sizes(pictures.size());
  std::vector<std::size_t> order(pictures.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Largest first (0 is the whole picture); each size is made from the one before.
  auto rank = [&](std::size_t i) { return pictures[i].Box == 0 ? 1 << 30 : pictures[i].Box; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank(a) > rank(b); });
  const int largest = rank(order.front());
  TSize full;
  if (std::string e = LoadForBox(work, job.Source, s, largest == 1 << 30 ? 1 << 16 : largest, &full); !e.empty()) {
    r.Error = job.Source + ": " + e;
    return r;
  }
  r.Width = full.Width;
  r.Height = full.Height;
  r.Info = ReadPhotoInfo(work.FormatParams().Metadata);
  // Once, at the largest size: every smaller picture is made from sRGB pixels.
  ApplyColorProfile(work.Bitmap(), work.FormatParams().Metadata, TColorProfileMode::ConvertToSrgb);
  const TPictureMetadata kept = work.FormatParams().Metadata;
  const int quality = PictureQuality(s);
  for (std::size_t i : order) {
    const TGalleryPictureJob& p = pictures[i];
    if (p.Path.empty()) continue;
    if (p.Box > 0) {
      TSize fit = FitInBox(full.Width, full.Height, p.Box, p.Box);
      if (fit.Width > full.Width || fit.Height > full.Height) fit = full;  // web pictures are never enlarged
      if (fit.Width > 0 && fit.Height > 0 &&
          (fit.Width != work.Bitmap().Width() || fit.Height != work.Bitmap().Height()))
        work.Proc().Resample(fit.Width, fit.Height, rfBell);
    }
    TMetadataEdit edit;
    edit.Keep = p.Thumbnail ? TMetadataKeep::Nothing : TMetadataKeep::AllButPosition;
    edit.Upright = s.ImgAutoRotate;
    edit.Width = work.Bitmap().Width();
    edit.Height = work.Bitmap().Height();
    work.FormatParams().Metadata = kept;
    EditPictureMetadata(work.FormatParams().Metadata, edit);
    if (std::string e = SavePicture(work, p.Format, quality, p.Path); !e.empty()) {
      r.Error = e;
      return r;
    }
    sizes[i] = {work.Bitmap().Width(), work.Bitmap().Height()};
  }
  r.SmallerWidth = sizes[1].first;
  r.SmallerHeight = sizes[1].second;
  r.MoreSizes = std::move(sizes);
  return r;
}

}  // namespace

TGalleryImageResult MakeGalleryImages(const TGalleryImageJob& job, const GallerySettings& s, TImageComponent& work) {
  if (s.PageStyle == TGalleryPageStyle::Modern) return MakeModernImages(job, s, work);
  TGalleryImageResult r;
  TSize full, made;
  if (std::string e = LoadForBox(work, job.Source, s, s.Width, &full); !e.empty()) {
    r.Error = job.Source + ": " + e;
    return r;
  }
  r.Width = full.Width;
  r.Height = full.Height;
  if (r.Error = FitAndSave(work, s, full, s.Width, job.ThumbnailPath, &made); !r.Error.empty()) return r;
  if (job.SmallerPath.empty()) return r;
  if (std::string e = LoadForBox(work, job.Source, s, s.OrgWidth, &full); !e.empty()) {
    r.Error = job.Source + ": " + e;
    return r;
  }
  r.Error = FitAndSave(work, s, full, s.OrgWidth, job.SmallerPath, &made);
  r.SmallerWidth = made.Width;
  r.SmallerHeight = made.Height;
  return r;
}

TGalleryImageResult RunImageMaker(const TGalleryImageMaker& maker, const TGalleryImageJob& job,
                                  const GallerySettings& s, TImageComponent& work) {
  try {
    return maker(job, s, work);
  } catch (const std::exception& e) {
    TGalleryImageResult r;
    r.Error = job.Source + ": " + e.what();
    return r;
  }
}

}  // namespace pictaro
