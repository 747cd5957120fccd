#pragma once

namespace pictaro {

struct TSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// The proportional fit of a w x h image into a W x H box by the smaller of
// the two percentages, truncated (3000 x 2000 into 640 x 480 gives 639 x 426).
TSize FitInBox(int w, int h, int boxW, int boxH);

}  // namespace pictaro
