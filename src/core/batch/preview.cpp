/*
 * Runs the preset's conversion on the first listed file without saving and leaves the result in
 * ctx.Work. Any failure, including running out of memory, empties the working image and its alpha
 * so that no stale picture is shown.
 */
#include "core/batch/preview.h"

#include <new>

#include "core/util/name_checks.h"

namespace pictaro {

std::string PreviewFirstImage(const TImgSettings& s, const std::vector<std::string>& files, TConvertContext& ctx,
                              TWorkObserver& log) {
  if (files.empty()) {
    ctx.Work.Bitmap().Clear();
    return "Could not read the first image: the file list is empty";
  }
  TFileJob job{files.front(), ExtractFileName(files.front()), ExtractFilePath(files.front()), {}};
  std::string error;
  try {
    error = ProcessImage(job, s, ctx, log, false).Detail;
  } catch (const std::bad_alloc&) {
    // An allocation failure becomes an ordinary error message for this file.
    error = job.Source + ": not enough memory for this image";
  }
  if (error.empty()) return {};
  ctx.Work.Bitmap().Clear();
  ctx.Work.Alpha() = TAlphaMask{};
  return "Could not read " + error;
}

}  // namespace pictaro
