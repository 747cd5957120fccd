#pragma once
// The processing part of an image component: resampling, colour-depth
// reduction and rotation, all working in place on the component's image.
#include "imaging/work_bitmap.h"

namespace pictaro {

class TImageProc {
 public:
  TImageProc(TWorkBitmap& image, TAlphaMask& alpha) : image_(image), alpha_(alpha) {}

 private:
  [[maybe_unused]] TWorkBitmap& image_;
  [[maybe_unused]] TAlphaMask& alpha_;
};

}  // namespace pictaro
