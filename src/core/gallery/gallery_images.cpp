#include "core/gallery/gallery_images.h"

#include "base/file_error.h"
#include "core/batch/fit_in_box.h"

namespace pictaro {
namespace {

constexpr int kThumbnailQuality = 80;

// Loads `source` for a picture that fits into `box`; returns "" or the reason.
std::string LoadForBox(TImageComponent& work, const std::string& source, int box, TSize* fullSize) {
  work.ResetFormatParams();
  TFormatParams& p = work.FormatParams();
  p.JpegScale = 0;  // automatic: the smallest scale still at least Width x Height
  p.Width = 2 * box;
  p.Height = 2 * box;
  try {
    work.LoadFromFile(source);
  } catch (const FileError& e) {
    return e.Reason();
  }
  if (work.Aborting()) return work.LastError().empty() ? "cannot be read" : work.LastError();
  const TFormatParams& read = work.FormatParams();
  if (read.FileType == ftJPEG && read.JpegScaleUsed > 1 && read.JpegFullWidth > 0 && read.JpegFullHeight > 0)
    *fullSize = {read.JpegFullWidth, read.JpegFullHeight};
  else
    *fullSize = {work.Bitmap().Width(), work.Bitmap().Height()};
  return {};
}

// Fits the loaded picture into the box and writes it; returns "" or the reason.
std::string FitAndSave(TImageComponent& work, const GallerySettings& s, TSize full, int box, const std::string& path,
                       TSize* made) {
  const TSize fit = FitInBox(full.Width, full.Height, box, box);
  if (fit.Width > 0 && fit.Height > 0) work.Proc().Resample(fit.Width, fit.Height, rfBell);
  *made = {work.Bitmap().Width(), work.Bitmap().Height()};
  try {
    if (s.Format == gfJpeg) {
      work.FormatParams().JpegQuality = kThumbnailQuality;
      work.SaveToFileJpeg(path);
    } else {
      work.SaveToFileGIF(path);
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
  if (std::string e = LoadForBox(work, job.Source, s.Width, &full); !e.empty()) {
    r.Error = job.Source + ": " + e;
    return r;
  }
  r.Width = full.Width;
  r.Height = full.Height;
  if (r.Error = FitAndSave(work, s, full, s.Width, job.ThumbnailPath, &made); !r.Error.empty()) return r;
  if (job.SmallerPath.empty()) return r;
  if (std::string e = LoadForBox(work, job.Source, s.OrgWidth, &full); !e.empty()) {
    r.Error = job.Source + ": " + e;
    return r;
  }
  r.Error = FitAndSave(work, s, full, s.OrgWidth, job.SmallerPath, &made);
  r.SmallerWidth = made.Width;
  r.SmallerHeight = made.Height;
  return r;
}

}  // namespace pictaro
