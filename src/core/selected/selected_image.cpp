#include "core/selected/selected_image.h"

#include <new>

#include "base/file_error.h"
#include "base/mapped_file.h"
#include "imaging/formats/jpeg_quality.h"
#include "imaging/metadata.h"

namespace pictaro {
namespace {

int QualityOf(const std::string& path) {
  try {
    MappedFile file(path);
    return JpegQualityOfFile(file.Bytes()).value_or(kRewriteJpegQuality);
  } catch (const FileError&) {
    // Read a moment ago: if it has gone since, the save will say so.
    return kRewriteJpegQuality;
  }
}

TCodecStatus LoadInto(const std::string& path, TImageComponent& image) {
  image.ResetFormatParams();
  try {
    image.LoadFromFile(path);
  } catch (const FileError& e) {
    return {TReadError::FileSystem, e.Reason()};
  } catch (const std::bad_alloc&) {
    return {TReadError::OutOfMemory, "not enough memory for this image"};
  }
  if (image.Aborting())
    return {image.LastErrorCode() == TReadError::None ? TReadError::Corrupt : image.LastErrorCode(),
            image.LastError().empty() ? "cannot read the image" : image.LastError()};
  if (image.Bitmap().Empty()) return {TReadError::NoImage, "no image data"};
  return {};
}

}  // namespace

std::string LoadSelectedImage(const std::string& path, TImageComponent& image, TReadError* code) {
  const TCodecStatus status = LoadInto(path, image);
  if (code) *code = status.Code;
  if (status.Failed()) {
    // A half-read picture must never be shown as the file, nor saved over it.
    image.Bitmap().Clear();
    image.Alpha() = TAlphaMask{};
    return "Could not read " + path + ": " + status.Detail;
  }
  if (image.FormatParams().FileType == ftJPEG) image.FormatParams().JpegQuality = QualityOf(path);
  return {};
}

bool KeepsOnlyFirstFrame(const TFormatParams& params) {
  return params.GifImageCount > 1 || params.TiffImageCount > 1;
}

std::string SaveSelectedImage(TImageComponent& image, const std::string& path) {
  // The picture is saved as shown: upright, at its turned size, without
  // the Exif thumbnail of the picture before the turn.
  TMetadataEdit edit;
  edit.Upright = true;
  edit.Width = image.Bitmap().Width();
  edit.Height = image.Bitmap().Height();
  EditPictureMetadata(image.FormatParams().Metadata, edit);
  std::string reason;
  try {
    image.SaveToFile(path);
    if (image.Aborting()) reason = image.LastError().empty() ? "cannot write the image" : image.LastError();
  } catch (const FileError& e) {
    reason = e.Reason();
  } catch (const std::bad_alloc&) {
    reason = "not enough memory to write this image";
  }
  return reason.empty() ? std::string() : "Could not save " + path + ": " + reason;
}

}  // namespace pictaro
