#pragma once
// The load/save part of an image component: the parameter record, the
// failure flag, the code and text of the last failure and the warnings of
// the last load.
#include <string>
#include <vector>

#include "imaging/codec.h"

namespace pictaro {

class TImageIO {
 public:
  TFormatParams FormatParams;
  bool Aborting = false;
  std::string LastError;  // why the last load or save failed; empty after success
  TReadError LastErrorCode = TReadError::None;  // what kind of failure LastError is
  // What the last load read past: the picture is whole or usable, but the
  // file is not quite right (a library's warnings, a missing end).
  std::vector<std::string> Warnings;
  TLimits Limits;

  // Loads `path` into `image`/`alpha` with the codec of its extension.
  // Throws FileError when the file cannot be opened. With `rows`, a reader
  // that can stream offers it the rows, and the image becomes what the sink
  // makes of them (see TRowSink); a failed read then leaves the image as it
  // was.
  void LoadFromFile(const std::string& path, TWorkBitmap& image, TAlphaMask& alpha, TRowSink* rows = nullptr);
  // Reads only the headers of `path` into FormatParams, as LoadFromFile would
  // fill it (Width and Height are the size a load would give), without
  // decoding or allocating pixels. Throws FileError when the file cannot be
  // opened; a file the reader refuses sets Aborting and LastError.
  void ProbeFile(const std::string& path);
  // Writes with the codec of the path's extension.
  void SaveToFile(const std::string& path, TWorkBitmap& image, const TAlphaMask& alpha);
  // Writes with the given codec whatever the extension. The file is written
  // to a temporary name and renamed over `path` only when complete.
  void SaveWith(const TCodec& codec, const std::string& path, TWorkBitmap& image, const TAlphaMask& alpha);

 private:
  void Fail(TReadError code, std::string reason);
  // Reads `path` into `target` with the reader of its extension, as far as
  // the target asks (HeaderOnly, Rows), keeping the reader's warnings and the
  // record it filled. Returns the reader, or null after Fail when there is
  // none or it failed. Throws FileError when the file cannot be opened.
  const TCodec* ReadFile(const std::string& path, TDecodeTarget& target);
};

}  // namespace pictaro
