#pragma once
// The processing part of an image component: resampling, colour-depth
// reduction and rotation, all working in place on the component's image.
#include <cstdint>

#include "imaging/color_reduce.h"
#include "imaging/resample.h"
#include "imaging/rotate.h"
#include "imaging/work_bitmap.h"

namespace pictaro {

class TImageProc {
 public:
  TImageProc(TWorkBitmap& image, TAlphaMask& alpha) : image_(image), alpha_(alpha) {}

  void Resample(int newWidth, int newHeight, TResampleFilter filter) {
    pictaro::Resample(image_, alpha_, newWidth, newHeight, filter);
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
};

}  // namespace pictaro
