#include "core/batch/fit_in_box.h"

#include <gtest/gtest.h>

namespace pictaro {
namespace {

TEST(FitInBox, Examples) {
  struct Case {
    int w, h, W, H, ew, eh;
  } cases[] = {
      {3000, 2000, 640, 480, 639, 426},  // the stored double just below 21 1/3 truncates to 639
      {4000, 3000, 450, 338, 450, 337},
      {1000, 750, 640, 480, 640, 480},
      {2592, 1944, 100, 100, 99, 74},
      {50, 40, 100, 100, 100, 80},
      {700, 200, 640, 480, 640, 182},
      {0, 100, 640, 480, 0, 0},
      {100, 0, 640, 480, 0, 0},
      {640, 300, 640, 480, 640, 300},
      {100, 100, 0, 480, 0, 0},
      {100, 100, -5, 480, -5, -5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitInBox(c.w, c.h, c.W, c.H), (TSize{c.ew, c.eh})) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
}

}  // namespace
}  // namespace pictaro
