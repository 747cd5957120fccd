#pragma once

namespace pictaro {

struct TSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// The proportional fit of a w x h image into a W x H box, enlarging a
// smaller image: the edge that binds becomes the box's edge exactly, the
// other the proportional size rounded to the nearest pixel and at least 1
// (3000 x 2000 into 640 x 480 gives 640 x 427), the sizes ImageMagick's
// "-resize WxH" gives. A non-positive size or box gives 0 x 0.
TSize FitInBox(int w, int h, int boxW, int boxH);

}  // namespace pictaro
