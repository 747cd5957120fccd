#pragma once
// The processing part of an image component: resampling, colour-depth
// reduction and rotation, all working in place on the component's image.
#include <cstdint>
#include <string>
#include <utility>

#include "imaging/color_reduce.h"
#include "imaging/image_io.h"
#include "imaging/resample.h"
#include "imaging/rotate.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

class TImageProc {
 public:
  // With `io`, a refused size sets its Aborting and LastError and the
  // resample uses its limits.
  TImageProc(TWorkBitmap& image, TAlphaMask& alpha, TImageIO* io = nullptr) : image_(image), alpha_(alpha), io_(io) {}

  // False (image unchanged) when the new size is refused.
  bool Resample(int newWidth, int newHeight, TResampleFilter filter) {
    std::string error = pictaro::Resample(image_, alpha_, newWidth, newHeight, filter, io_ ? io_->Limits : TLimits{});
    if (error.empty()) return true;
    if (io_) {
      io_->Aborting = true;
      io_->LastError = std::move(error);
    }
    return false;
  }
  void ConvertTo24Bit() { pictaro::ConvertTo24Bit(image_); }
  void ConvertTo(int colors, bool dither) { pictaro::ConvertTo(image_, colors, dither); }
  void ConvertToBWOrdered() { pictaro::ConvertToBWOrdered(image_); }
  void ConvertToBWThreshold(int threshold) { pictaro::ConvertToBWThreshold(image_, threshold); }
  void Rotate(double angle, bool antialias, std::uint8_t antialiasMode, int background) {
    pictaro::Rotate(image_, alpha_, angle, antialias, antialiasMode, background);
  }

 private:
  TWorkBitmap& image_;
  TAlphaMask& alpha_;
  TImageIO* io_;
};

}  // namespace pictaro
