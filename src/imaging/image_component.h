#pragma once
// An image component: one working image (which is also its drawing surface),
// an optional alpha plane, the load/save part with its parameter record and
// failure flag, and the processing part. Components share nothing, so each
// worker of a parallel run owns its own.
#include <string>
#include <vector>

#include "imaging/image_io.h"
#include "imaging/image_proc.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

class TImageComponent {
 public:
  TImageComponent() : proc_(image_, alpha_, &io_) {}
  TImageComponent(const TImageComponent&) = delete;
  TImageComponent& operator=(const TImageComponent&) = delete;

  TWorkBitmap& Bitmap() { return image_; }
  const TWorkBitmap& Bitmap() const { return image_; }
  TAlphaMask& Alpha() { return alpha_; }
  const TAlphaMask& Alpha() const { return alpha_; }
  TImageIO& IO() { return io_; }
  TImageProc& Proc() { return proc_; }
  TFormatParams& FormatParams() { return io_.FormatParams; }
  bool Aborting() const { return io_.Aborting; }
  const std::string& LastError() const { return io_.LastError; }
  TReadError LastErrorCode() const { return io_.LastErrorCode; }
  const std::vector<std::string>& Warnings() const { return io_.Warnings; }

  // Throw FileError when the file cannot be opened or created; format
  // errors set Aborting and LastError.
  void LoadFromFile(const std::string& path, TRowSink* rows = nullptr) { io_.LoadFromFile(path, image_, alpha_, rows); }
  // The headers only, into FormatParams; the image stays as it was.
  void ProbeFile(const std::string& path) { io_.ProbeFile(path); }
  void SaveToFile(const std::string& path) { io_.SaveToFile(path, image_, alpha_); }
  void SaveToFileBMP(const std::string& path) { io_.SaveWith(BmpCodec(), path, image_, alpha_); }
  void SaveToFileJpeg(const std::string& path) { io_.SaveWith(JpegCodec(), path, image_, alpha_); }
  void SaveToFileGIF(const std::string& path) { io_.SaveWith(GifCodec(), path, image_, alpha_); }
  void SaveToFilePCX(const std::string& path) { io_.SaveWith(PcxCodec(), path, image_, alpha_); }
  void SaveToFilePNG(const std::string& path) { io_.SaveWith(PngCodec(), path, image_, alpha_); }
  void SaveToFileTIFF(const std::string& path) { io_.SaveWith(TiffCodec(), path, image_, alpha_); }
  void SaveToFileWebp(const std::string& path) { io_.SaveWith(WebpCodec(), path, image_, alpha_); }
  void SaveToFileAvif(const std::string& path) { io_.SaveWith(AvifCodec(), path, image_, alpha_); }

  // Starts over from a fresh parameter record (the creation defaults).
  void ResetFormatParams() { io_.FormatParams = TFormatParams{}; }

 private:
  TWorkBitmap image_;
  TAlphaMask alpha_;
  TImageIO io_;
  TImageProc proc_;
};

}  // namespace pictaro
