// Pictures made by the image engine: sizes, formats, and that nothing one
// file's reader found leaks into the pictures of the next.
#include <cctype>
#include <gtest/gtest.h>

#include "gallery_fixture.h"

namespace pictaro::test {
namespace {

// "W H" of a picture and a property of it, read by ImageMagick.
std::string Identify(const std::string& format, const std::string& path) {
  RunResult r = RunProgram({"/usr/bin/identify", "-format", format, path});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  return r.Out;
}

void MakeImage(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/convert"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r = RunProgram(argv);
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
}

struct EngineImages : GalleryFixture {
  EngineImages() { options.MakeImages = nullptr; }  // the real engine
  void SetUp() override { PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert"); }
};

TEST_F(EngineImages, ThumbnailAndSmallerOriginalSizes) {
  MakeImage({"-size", "3000x2000", "gradient:red-blue", "-quality", "90", src + "/big.jpg"});
  MakeImage({"-size", "3000x2000", "gradient:red-blue", src + "/big_png.png"});
  MakeImage({"-size", "50x40", "xc:orange", src + "/small.png"});
  s.FileDim = true;
  struct Case {
    TGalleryFormat Format;
    bool Fast;
    const char* Ext;
    const char* Magick;
  };
  for (const Case c :
       {Case{TGalleryFormat::Gif, false, ".gif", "GIF"}, Case{TGalleryFormat::Jpeg, true, ".jpg", "JPEG"},
        Case{TGalleryFormat::Webp, false, ".webp", "WEBP"}}) {
    SCOPED_TRACE(c.Ext);
    s.Format = c.Format;
    s.FastResize = c.Fast;
    const std::string ext = c.Ext;
    TGalleryResult r = Run({src + "/big.jpg", src + "/big_png.png", src + "/small.png"});
    ASSERT_TRUE(r.Failures.empty()) << r.Failures[0];
    // Decoded in full or (fast) at a reduced DCT scale, the JPEG gives the
    // sizes the PNG gives.
    for (const char* stem : {"tn_big", "tn_big_png"}) {
      EXPECT_EQ(Identify("%w %h %m", OutFile(stem + ext)), std::string("100 67 ") + c.Magick);
      EXPECT_EQ(Identify("%w %h", OutFile(stem + std::string("_sm") + ext)), "640 427");
    }
    EXPECT_EQ(Identify("%w %h", OutFile("tn_small" + ext)), "100 80");      // enlarged
    EXPECT_EQ(Identify("%w %h", OutFile("tn_small_sm" + ext)), "640 512");
    if (c.Format == TGalleryFormat::Jpeg) {
      EXPECT_EQ(Identify("%Q", OutFile("tn_big.jpg")), "80");
    }
    HtmlElement page = Page("pictures.html");
    EXPECT_NE(TableCells(page)[0][0]->InnerText().find("640 x 427"), std::string::npos);
  }
}

// A phone photo as stored: 400 x 200, left half red, right half blue, with
// Exif orientation 6 (shown turned a quarter clockwise: 200 x 400, red on top).
void MakeOrientation6Photo(const std::string& path) {
  RunResult r = RunProgram({"/usr/bin/python3", "-c",
                            "import sys\n"
                            "from PIL import Image\n"
                            "im = Image.new('RGB', (400, 200), (0, 0, 255))\n"
                            "im.paste((255, 0, 0), (0, 0, 200, 200))\n"
                            "exif = Image.Exif()\n"
                            "exif[274] = 6\n"
                            "exif[272] = 'Phone X'\n"
                            "im.save(sys.argv[1], quality=95, exif=exif.tobytes())\n",
                            path});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
}

// "1" when the pixel at (x, y) is mainly red, "0" when mainly blue.
std::string RedAt(const std::string& path, int x, int y) {
  const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  return Identify("%[fx:" + p + ".r > 0.5 && " + p + ".b < 0.5 ? 1 : 0]", path);
}

TEST_F(EngineImages, CameraOrientationTurnsThumbnailsAndSmallerCopiesUpright) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/python3");
  MakeOrientation6Photo(src + "/phone.jpg");
  s.FileDim = true;
  struct Case {
    bool Rotate;
    bool Fast;  // the reduced decode reports the stored size: it must be turned too
    TGalleryFormat Format;
    const char* Thumb;
    const char* Smaller;
    const char* Dim;
  };
  for (const Case c : {Case{true, false, TGalleryFormat::Jpeg, "50 100", "320 640", "320 x 640"},
                       Case{true, true, TGalleryFormat::Webp, "50 100", "320 640", "320 x 640"},
                       Case{true, true, TGalleryFormat::Gif, "50 100", "320 640", "320 x 640"},
                       Case{false, true, TGalleryFormat::Jpeg, "100 50", "640 320", "640 x 320"}}) {
    SCOPED_TRACE(std::to_string(c.Rotate) + std::to_string(c.Fast) + std::to_string(StoredNumber(c.Format)));
    s.ImgAutoRotate = c.Rotate;
    s.FastResize = c.Fast;
    s.Format = c.Format;
    TGalleryResult r = Run({src + "/phone.jpg"});
    ASSERT_TRUE(r.Failures.empty()) << r.Failures[0];
    const std::string ext = ThumbnailExtension(s);
    const std::string thumb = OutFile("tn_phone" + ext), smaller = OutFile("tn_phone_sm" + ext);
    EXPECT_EQ(Identify("%w %h", thumb), c.Thumb);
    EXPECT_EQ(Identify("%w %h", smaller), c.Smaller);
    EXPECT_NE(TableCells(Page("pictures.html"))[0][0]->InnerText().find(c.Dim), std::string::npos);
    if (c.Rotate) {  // red on top, blue below
      EXPECT_EQ(RedAt(thumb, 25, 10), "1");
      EXPECT_EQ(RedAt(thumb, 25, 90), "0");
      EXPECT_EQ(RedAt(smaller, 160, 20), "1");
      EXPECT_EQ(RedAt(smaller, 160, 620), "0");
    } else {  // as stored: red left, blue right
      EXPECT_EQ(RedAt(thumb, 10, 25), "1");
      EXPECT_EQ(RedAt(thumb, 90, 25), "0");
    }
    if (c.Format == TGalleryFormat::Jpeg) {  // a viewer must not turn the upright thumbnail again
      EXPECT_EQ(Identify("%[EXIF:Orientation]", thumb), c.Rotate ? "1" : "6");
    }
  }
}

TEST_F(EngineImages, EachFileStartsFromFreshFormatParameters) {
  // A gray JPEG first: a later colour picture must not come out gray.
  MakeImage({"-size", "64x48", "gradient:white-black", "-colorspace", "Gray", "-type", "Grayscale", src + "/a_gray.jpg"});
  MakeImage({"-size", "64x48", "gradient:red-green", src + "/b_colour.png"});
  // A transparent GIF first (white transparent): a later GIF thumbnail of a
  // picture with white in it must not get holes.
  MakeImage({"-size", "40x40", "xc:white", "-fill", "blue", "-draw", "rectangle 10,10 30,30", "-transparent", "white",
             src + "/c_transparent.gif"});
  MakeImage({"-size", "64x48", "xc:white", "-fill", "red", "-draw", "rectangle 0,0 20,20", src + "/d_white.png"});
  s.Format = TGalleryFormat::Jpeg;
  TGalleryResult r = Run({src + "/a_gray.jpg", src + "/b_colour.png"});
  ASSERT_TRUE(r.Failures.empty()) << r.Failures[0];
  EXPECT_EQ(Identify("%[channels]", OutFile("tn_a_gray.jpg")), "gray");
  EXPECT_EQ(Identify("%[channels]", OutFile("tn_b_colour.jpg")), "srgb");
  s.Format = TGalleryFormat::Gif;
  r = Run({src + "/c_transparent.gif", src + "/d_white.png"});
  ASSERT_TRUE(r.Failures.empty()) << r.Failures[0];
  EXPECT_EQ(Identify("%A", OutFile("tn_c_transparent.gif")), "True");
  EXPECT_EQ(Identify("%A", OutFile("tn_d_white.gif")), "False");
  EXPECT_EQ(Identify("%A", OutFile("tn_d_white_sm.gif")), "False");
}

TEST_F(EngineImages, ABrokenFileIsLeftOutAndNamed) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  MakeImage({"-size", "30x20", "xc:green", src + "/good.png"});
  const std::string broken = CorpusDir() + "/broken/jpeg_no_soi.jpg";
  const std::string missing = src + "/gone.jpg";
  TGalleryResult r = Run({src + "/good.png", broken, missing});
  ASSERT_EQ(r.Failures.size(), 2u);
  // Reported in path order (ignoring case), wherever the corpus and the temporary folder live.
  const auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  const bool missingFirst = lower(missing) < lower(broken);
  const std::string& first = missingFirst ? missing : broken;
  const std::string& second = missingFirst ? broken : missing;
  EXPECT_EQ(r.Failures[0].rfind(first + ": ", 0), 0u) << r.Failures[0];
  EXPECT_EQ(r.Failures[1].rfind(second + ": ", 0), 0u) << r.Failures[1];
  HtmlElement page = Page("pictures.html");
  EXPECT_EQ(TableCells(page)[0].size(), 1u);
  EXPECT_EQ(r.ProducedGalleryFiles.size(), 4u);
}

TEST_F(EngineImages, AThumbnailThatCannotBeWrittenLeavesTheImageOut) {
  MakeImage({"-size", "30x20", "xc:green", src + "/a.png"});
  MakeImage({"-size", "30x20", "xc:blue", src + "/b.png"});
  std::filesystem::create_directories(OutFile("tn_a.gif"));  // a folder where the thumbnail goes
  TGalleryResult r = Run({src + "/a.png", src + "/b.png"});
  ASSERT_EQ(r.Failures.size(), 1u);
  EXPECT_NE(r.Failures[0].find(OutFile("tn_a.gif")), std::string::npos) << r.Failures[0];
  HtmlElement page = Page("pictures.html");
  ASSERT_EQ(page.All("img").size(), 1u);
  EXPECT_EQ(page.All("img")[0]->AttrOr("src"), "tn_b.gif");
  EXPECT_FALSE(FileExists(OutFile("tn_a_sm.gif")));
}

}  // namespace
}  // namespace pictaro::test
