#pragma once
// The file behind the selected-image panel: read for showing and turning,
// and written back over itself.
#include <string>

#include "imaging/image_component.h"

namespace pictaro {

// A JPEG whose tables do not tell its quality is written back at this one.
inline constexpr int kRewriteJpegQuality = 90;

// Loads `path` into `image` from a fresh format record, so nothing of an
// earlier file (transparency, gray, page counts) carries over. Returns "" or
// "Could not read <file>: <reason>"; on failure the image is left empty and
// `code`, when given, says what kind of failure it was.
// For a JPEG, FormatParams().JpegQuality becomes the quality the file was
// written with when its tables tell, else kRewriteJpegQuality.
std::string LoadSelectedImage(const std::string& path, TImageComponent& image, TReadError* code = nullptr);

// Whether the file read held more than one page or frame, of which writing
// it back keeps only the first.
bool KeepsOnlyFirstFrame(const TFormatParams& params);

// Writes the image over `path` in the format of its extension; the old file
// stays as it was until the new one is complete. A kept Exif block is given
// orientation 1, as the pixels now stand the way they are meant to be seen.
// Returns "" or "Could not save <file>: <reason>".
std::string SaveSelectedImage(TImageComponent& image, const std::string& path);

}  // namespace pictaro
