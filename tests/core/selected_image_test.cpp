// The selected-image panel's file handling: what counts as a failed read,
// and writing a turned picture back without losing the file or its metadata.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "core/selected/selected_image.h"
#include "imaging/exif.h"
#include "imaging/formats/jpeg_quality.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using namespace test;

// An Exif block with IFD0 holding a camera model and an orientation.
std::vector<std::uint8_t> ExifWithOrientation(int orientation) {
  // Starts with the six-byte "Exif\0\0" header, then a little-endian TIFF header ("II", 42) whose
  // first IFD sits at offset 8; offsets count from the "II".
  std::vector<std::uint8_t> b = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
  // Writes the low byte first, to match the "II" byte order.
  auto u16 = [&](unsigned v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  // The number of IFD entries.
  u16(2);
  // ASCII tag, six bytes including the NUL; the offset 38 is 8 for the header plus 2 for the count
  // plus 2×12 for the entries plus 4 for the next-IFD link.
  u16(0x0110), u16(2), u32(6), u32(38);  // Model "Cam01" after the IFD
  // A SHORT with count 1 fits in the four-byte value field, so it is padded with a zero.
  u16(0x0112), u16(3), u32(1), u16(unsigned(orientation)), u16(0);
  // An offset of 0 means there is no further IFD.
  u32(0);
  for (char c : std::string("Cam01")) b.push_back(std::uint8_t(c));
  b.push_back(0);
  return b;
}

// Views the string's bytes without copying them, so the view is valid only while s lives.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(SelectedImage, AFailedReadLeavesNoPictureAndNamesTheFileAndReason) {
  TempDir tmp;
  SaveImage(GradientImage(20, 10), tmp / "good.png");
  const std::string png = ReadFile(tmp / "good.png");
  WriteFile(tmp / "cut.png", png.substr(0, png.size() / 2));
  WriteFile(tmp / "text.jpg", "this is no picture at all, only words");
  for (const std::string name : {"missing.png", "cut.png", "text.jpg"}) {
    TImageComponent c;
    // Loading a good picture first shows that a failed read also clears the earlier picture.
    ASSERT_EQ(LoadSelectedImage(tmp / "good.png", c), "");
    const std::string error = LoadSelectedImage(tmp / name, c);
    // rfind at position 0 checks that the message starts with this prefix.
    EXPECT_EQ(error.rfind("Could not read " + (tmp / name) + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("Could not read " + (tmp / name) + ": ").size()) << "no reason given";
    EXPECT_TRUE(c.Bitmap().Empty()) << name << ": a half-read or earlier picture is still there";
  }
}

TEST(SelectedImage, JpegsAreRewrittenAtTheirOwnQualityElse90) {
  TempDir tmp;
  SaveImage(GradientImage(40, 30), tmp / "q55.jpg", 55);
  TImageComponent c;
  ASSERT_EQ(LoadSelectedImage(tmp / "q55.jpg", c), "");
  EXPECT_EQ(c.FormatParams().JpegQuality, 55);
  ASSERT_EQ(SaveSelectedImage(c, tmp / "q55.jpg"), "");
  EXPECT_EQ(JpegQualityOfFile(Bytes(ReadFile(tmp / "q55.jpg"))), 55);

  std::string foreign = ReadFile(tmp / "q55.jpg");
  // The +5 steps past the FFDB marker, the two length bytes and the precision/id byte to the first
  // table value.
  const std::size_t table = foreign.find("\xFF\xDB") + 5;
  // One changed table entry should stop the quality from being recognised, so the default
  // kRewriteJpegQuality is expected instead.
  foreign[table + 20] = static_cast<char>(foreign[table + 20] + 1);
  WriteFile(tmp / "camera.jpg", foreign);
  ASSERT_EQ(LoadSelectedImage(tmp / "camera.jpg", c), "");
  EXPECT_EQ(c.FormatParams().JpegQuality, kRewriteJpegQuality);
}

TEST(SelectedImage, SavingATurnedJpegKeepsItsExifWithOrientationOne) {
  TempDir tmp;
  TImageComponent source;
  source.Bitmap() = GradientImage(40, 30);
  source.FormatParams().JpegQuality = 70;
  const auto block = ExifWithOrientation(6);
  // The skip of six bytes leaves out the "Exif\0\0" header.
  source.FormatParams().Metadata.Exif.assign(block.begin() + 6, block.end());
  const std::string xmp = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                          R"(<rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/" tiff:Orientation="6"/>)"
                          R"(</rdf:RDF></x:xmpmeta>)";
  source.FormatParams().Metadata.Xmp.assign(xmp.begin(), xmp.end());  // the block without "Exif\0\0"
  source.SaveToFileJpeg(tmp / "phone.jpg");
  ASSERT_FALSE(source.Aborting());

  TImageComponent c;
  ASSERT_EQ(LoadSelectedImage(tmp / "phone.jpg", c), "");
  // Turning the 40×30 picture by 270 makes it 30 wide, which the check on the reloaded picture's
  // width relies on.
  c.Proc().Rotate(270, false, 0, 0xFFFFFF);
  ASSERT_EQ(SaveSelectedImage(c, tmp / "phone.jpg"), "");

  TImageComponent back;
  LoadImage(back, tmp / "phone.jpg");
  ASSERT_FALSE(back.Aborting());
  EXPECT_EQ(back.Bitmap().Width(), 30);
  const TJpegMarker* exif = FindExifMarker(back.FormatParams().JpegMarkers);
  ASSERT_NE(exif, nullptr);
  // The pixels are already turned, so both the Exif and the XMP orientation must read 1 while the
  // Model string is kept.
  EXPECT_EQ(ExifOrientation(exif->Data), 1);
  EXPECT_NE(std::string(exif->Data.begin(), exif->Data.end()).find("Cam01"), std::string::npos);
  const auto& savedXmp = back.FormatParams().Metadata.Xmp;
  EXPECT_NE(std::string(savedXmp.begin(), savedXmp.end()).find("tiff:Orientation=\"1\""), std::string::npos);
  EXPECT_EQ(JpegQualityOfFile(Bytes(ReadFile(tmp / "phone.jpg"))), 70);
}

TEST(SelectedImage, FilesOfSeveralPagesOrFramesAreRecognised) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  TempDir tmp;
  const std::pair<const char*, bool> cases[] = {{"two.gif", true}, {"two.tif", true}, {"one.gif", false}};
  for (const auto& [name, several] : cases) {
    std::vector<std::string> args = {"/usr/bin/convert", "-size", "8x6", "xc:red"};
    // A second -size/xc pair makes convert write a second frame.
    if (several) args.insert(args.end(), {"-size", "8x6", "xc:blue"});
    args.push_back(tmp / name);
    ASSERT_EQ(RunProgram(args).ExitCode, 0) << name;
    TImageComponent c;
    ASSERT_EQ(LoadSelectedImage(tmp / name, c), "") << name;
    EXPECT_EQ(KeepsOnlyFirstFrame(c.FormatParams()), several) << name;
  }
}

TEST(SelectedImage, NothingOfAnEarlierFileCarriesOverToTheNextSave) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  TempDir tmp;
  // The blue point is made transparent, so this GIF carries a transparent colour.
  ASSERT_EQ(RunProgram({"/usr/bin/convert", "-size", "8x6", "xc:red", "-fill", "blue", "-draw", "point 1,1",
                        "-transparent", "blue", tmp / "clear.gif"})
                .ExitCode,
            0);
  ASSERT_EQ(RunProgram({"/usr/bin/convert", "-size", "8x6", "xc:green", "-fill", "white", "-draw", "point 2,2",
                        tmp / "solid.gif"})
                .ExitCode,
            0);
  // Both loads go through one component, so the second load must reset GifTransparent.
  TImageComponent c;  // one component for both, as the panel's would be
  ASSERT_EQ(LoadSelectedImage(tmp / "clear.gif", c), "");
  ASSERT_TRUE(c.FormatParams().GifTransparent);
  ASSERT_EQ(LoadSelectedImage(tmp / "solid.gif", c), "");
  c.Proc().Rotate(180, false, 0, 0xFFFFFF);
  ASSERT_EQ(SaveSelectedImage(c, tmp / "solid.gif"), "");
  TImageComponent back;
  LoadImage(back, tmp / "solid.gif");
  EXPECT_FALSE(back.FormatParams().GifTransparent) << "the earlier file's transparency was written into this one";
}

TEST(SelectedImage, AFailedWriteLeavesTheOriginalAsItWas) {
  TempDir tmp;
  SaveImage(GradientImage(300, 200), tmp / "big.bmp");
  const std::string before = ReadFile(tmp / "big.bmp");
  TImageComponent c;
  ASSERT_EQ(LoadSelectedImage(tmp / "big.bmp", c), "");
  c.Proc().Rotate(90, false, 0, 0xFFFFFF);
  // When SIGXFSZ is ignored, writing past the limit fails with an error rather than ending the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // A 300×200 picture at 24 bits needs 180000 bytes of pixels, far over the 20000-byte limit.
  small.rlim_cur = 20000;
  setrlimit(RLIMIT_FSIZE, &small);
  const std::string error = SaveSelectedImage(c, tmp / "big.bmp");
  // The old limit is restored before the checks, so later file writes can succeed.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(error.rfind("Could not save " + (tmp / "big.bmp") + ": ", 0), 0u) << error;
  EXPECT_EQ(ReadFile(tmp / "big.bmp"), before);
}

}  // namespace
}  // namespace pictaro
