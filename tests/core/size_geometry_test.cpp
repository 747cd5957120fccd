#include "core/settings/size_geometry.h"

#include <gtest/gtest.h>

#include "core/batch/resize_decision.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

// The size ImageMagick's "-resize GEOMETRY" gives a w x h picture.
std::string MagickSize(int w, int h, const std::string& geometry) {
  test::RunResult r = test::RunProgram({"/usr/bin/convert", "-size", std::to_string(w) + "x" + std::to_string(h),
                                        "xc:red", "-resize", geometry, "-format", "%wx%h", "info:"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return r.Out;
}

std::string OurSize(int w, int h, const std::string& geometry) {
  TImgSettings s;
  std::string error = ApplySizeGeometry(s, geometry);
  EXPECT_EQ(error, "") << geometry;
  TSize size{w, h};
  if (auto t = ResizeTargetFor(s, w, h)) size = *t;
  return std::to_string(size.Width) + "x" + std::to_string(size.Height);
}

// Every geometry on pictures larger, smaller, equal to the box, landscape,
// portrait and with proportions that round at .5, against ImageMagick.
TEST(SizeGeometry, GivesTheSizesImageMagickGives) {
  const char* geometries[] = {"1200x1200", "1200x1200>", "640x480",  "640x480>", "1200x",     "1200x>",
                              "x800",      "x800>",      "50%",      "50%>",     "150%",      "150%>",
                              "33%",       "1x1",        "640x480!", "7x",       "x3"};
  const std::pair<int, int> pictures[] = {{3000, 2000}, {2000, 3000}, {1200, 900}, {800, 600},  {640, 480},
                                          {101, 51},    {1, 1},       {2880, 2160}, {1199, 1201}};
  for (const char* g : geometries)
    for (auto [w, h] : pictures)
      if (!(w == 1 && std::string(g) == "33%")) {  // 0x0 there, which ImageMagick refuses; ours keeps 1x1
        EXPECT_EQ(OurSize(w, h, g), MagickSize(w, h, g)) << w << "x" << h << " -resize " << g;
      }
  // A long strip, with the geometries whose result stays of a sane size.
  // ("7x" would be 7x0, which ImageMagick refuses; ours keeps 1 pixel.)
  for (const char* g : {"1200x1200", "1200x1200>", "1200x", "1200x>", "x3", "50%", "640x480!"})
    EXPECT_EQ(OurSize(5000, 3, g), MagickSize(5000, 3, g)) << "5000x3 -resize " << g;
}

TEST(SizeGeometry, MapsOntoThePresetKeys) {
  TImgSettings s;
  ASSERT_EQ(ApplySizeGeometry(s, "1200x1200>"), "");
  EXPECT_EQ(s.ImgResize, TImgResize::Custom);
  EXPECT_EQ(s.ImgWidth, 1200);
  EXPECT_EQ(s.ImgHeight, 1200);
  EXPECT_TRUE(s.ImgAspect);
  EXPECT_TRUE(s.ImgOnlySmaller);
  EXPECT_EQ(s.ImgResizeBy, TImgResizeBy::Box);
  ASSERT_EQ(ApplySizeGeometry(s, "x800"), "");
  EXPECT_EQ(s.ImgResizeBy, TImgResizeBy::Height);
  EXPECT_EQ(s.ImgHeight, 800);
  EXPECT_FALSE(s.ImgOnlySmaller);
  ASSERT_EQ(ApplySizeGeometry(s, "25%"), "");
  EXPECT_EQ(s.ImgResizeBy, TImgResizeBy::Percent);
  EXPECT_EQ(s.ImgPercent, 25);
  ASSERT_EQ(ApplySizeGeometry(s, "original"), "");
  EXPECT_EQ(s.ImgResize, TImgResize::None);
}

TEST(SizeGeometry, RefusesBadGeometriesAndChangesNothing) {
  for (const char* bad : {"", "x", "1200", "abcx12", "0x100", "100x0", "20001x10", "0%", "1001%", "50%x",
                          "12.5%", "-5x5", "5x5>>", "50%!", "1200x!", "640x480!>", "99999999999x1", "1200y800"}) {
    TImgSettings s;
    const TImgSettings before = s;
    EXPECT_NE(ApplySizeGeometry(s, bad), "") << bad;
    EXPECT_EQ(s, before) << bad;
  }
}

// A preset stored before these keys existed reads ImgResizeBy 0 and fits
// into its box exactly as before.
TEST(SizeGeometry, StoredPresetsKeepTheirBox) {
  TImgSettings s;
  EXPECT_EQ(s.ImgResizeBy, TImgResizeBy::Box);
  auto t = ResizeTargetFor(s, 3000, 2000);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, (TSize{450, 300}));
  s.ImgResizeBy = static_cast<TImgResizeBy>(7);  // a damaged file's number: the box as well
  t = ResizeTargetFor(s, 3000, 2000);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, (TSize{450, 300}));
}

}  // namespace
}  // namespace pictaro
