#include "core/gallery/gallery_images.h"

#include <exception>
#include <utility>

#include "base/file_error.h"
#include "core/batch/fit_in_box.h"
#include "imaging/exif.h"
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
  *made = {work.Bitmap().Width(), work.Bitmap().Height()};
  try {
    switch (s.Format) {
      case gfJpeg:
        work.FormatParams().JpegQuality = kThumbnailQuality;
        work.SaveToFileJpeg(path);
        break;
      case gfWebp:
        work.FormatParams().WebpQuality = kThumbnailQuality;
        work.SaveToFileWebp(path);
        break;
      default: work.SaveToFileGIF(path); break;
    }
  } catch (const FileError& e) {
    return e.what();
  }
  if (work.Aborting()) return path + ": " + (work.LastError().empty() ? "cannot be written" : work.LastError());
  return {};
}

}  // namespace

TGalleryImageResult MakeGalleryImages(const TGalleryImageJob& job, const GallerySettings& s, TImageComponent& work) {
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
