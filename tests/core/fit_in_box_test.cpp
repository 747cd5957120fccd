/*
 * Checks FitInBox, which scales a w by h picture to fit a W by H box and returns the result as a
 * TSize. One edge takes the box's value exactly and the other is scaled and rounded. The same
 * table is compared against ImageMagick's resize when that tool is installed, and zero or negative
 * sizes are shown to give 0 by 0.
 */
#include "core/batch/fit_in_box.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;

// w and h are the picture, W and H are the box, and ew and eh are the expected result.
struct FitCase {
  int w, h, W, H, ew, eh;
};

// Landscape, portrait and square pictures; extreme aspect ratios; 1-pixel
// edges; boxes larger than the picture (enlarged); halves that double
// arithmetic rounds down (6 x 15 into 101 x 480: 252.5 is 252.49...).
const FitCase kCases[] = {
    {3000, 2000, 640, 480, 640, 427},    {2880, 2160, 1200, 1200, 1200, 900}, {2000, 3000, 640, 480, 320, 480},
    {4000, 3000, 450, 338, 450, 338},    {1000, 750, 640, 480, 640, 480},     {2592, 1944, 100, 100, 100, 75},
    {1944, 2592, 100, 100, 75, 100},     {50, 40, 100, 100, 100, 80},         {700, 200, 640, 480, 640, 183},
    {640, 300, 640, 480, 640, 300},      {1, 1, 500, 300, 300, 300},          {1, 1000, 100, 100, 1, 100},
    {1000, 1, 100, 100, 100, 1},         {16000, 1, 640, 480, 640, 1},        {1, 16000, 640, 480, 1, 480},
    {16000, 3, 640, 480, 640, 1},        {4, 1, 2, 2, 2, 1},                  {3, 1, 2, 2, 2, 1},
    {5, 3, 2, 2, 2, 1},                  {5, 7, 2, 100, 2, 3},                {7, 5, 3, 3, 3, 2},
    {6, 15, 101, 480, 101, 252},         {10, 15, 333, 768, 333, 499},        {6, 57, 101, 999, 101, 959},
    {4, 5, 2, 100, 2, 3},                {1, 1, 1, 1, 1, 1},                  {2, 2, 1, 1, 1, 1},
    {3, 2, 1, 1, 1, 1},                  {640, 480, 240, 320, 240, 180},      {480, 640, 240, 320, 240, 320},
    {333, 777, 20000, 20000, 8571, 20000}, {20000, 19999, 20000, 20000, 20000, 19999},
};

// The side with the smaller box-to-picture ratio binds. For 3000 by 2000 into 640 by 480, 640/3000
// is below 480/2000, so width is 640 and height is 2000*640/3000 = 426.67, which rounds to 427. A
// rounded edge below 1 comes out as 1, as with 3*640/16000 = 0.12.
TEST(FitInBox, BindingEdgeIsTheBoxOtherIsRounded) {
  for (const auto& c : kCases)
    EXPECT_EQ(FitInBox(c.w, c.h, c.W, c.H), (TSize{c.ew, c.eh})) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
}

// The table is ImageMagick's: -resize WxH of a w x h picture gives these sizes.
TEST(FitInBox, TableMatchesImageMagick) {
  // The test is skipped when the convert program is not installed.
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  for (const auto& c : kCases) {
    if (c.W > 16000 || c.H > 16000) continue;  // beyond ImageMagick's default size policy
    const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    const std::string box = std::to_string(c.W) + "x" + std::to_string(c.H);
    // "xc:red" makes a solid picture of the given size. "-format %wx%h info:" prints the size
    // after the resize, as in "640x427".
    test::RunResult r = RunProgram({"/usr/bin/convert", "-size", size, "xc:red", "-resize", box, "-format", "%wx%h", "info:"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, std::to_string(c.ew) + "x" + std::to_string(c.eh)) << size << " in " << box;
  }
}

// Any zero or negative picture or box edge yields 0 by 0 rather than a division or a negative
// size.
TEST(FitInBox, NoPictureOrNoBoxGivesNothing) {
  const FitCase cases[] = {
      {0, 100, 640, 480, 0, 0}, {100, 0, 640, 480, 0, 0}, {100, 100, 0, 480, 0, 0},
      {100, 100, 640, 0, 0, 0}, {100, 100, -5, 480, 0, 0}, {-100, 100, 640, 480, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitInBox(c.w, c.h, c.W, c.H), (TSize{c.ew, c.eh})) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
}

}  // namespace
}  // namespace pictaro
