/*
 * Checks the texts a user sees before a run. ConfirmationSummary is built from a preset, a file
 * count or file list, and a day for date suffixes, and PresetSummary is a shorter listing of the
 * same preset. Most tests start from the factory Website preset, change one field and look for a
 * single line, so a change to the wording or the CRLF breaks of any section shows up here. Website
 * and Today are rebuilt in every test, so no test sees another's edits.
 */
#include "core/batch/summary.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace pictaro {
namespace {

// The factory Website preset with a fixed output folder. Every other field keeps its default,
// which the expected texts below spell out: 450x338, JPEG at quality 80, 24-bit colour, two-digit
// rename and skip existing files.
TImgSettings Website() {
  TImgSettings s;
  s.SectionName = "Website";
  s.OutFolderName = "/home/ann/Pictures";
  return s;
}

// A fixed calendar day, so date suffixes are the same on every run. tm_year counts from 1900 and
// tm_mon from zero, and only the day, month and year fields are set.
std::tm Today() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 9;
  return t;
}

// The whole confirmation text. A count above one gives the plural "images", sections are separated
// by blank CRLF lines, and the closing line follows one more blank line.
TEST(ConfirmationSummary, FactoryWebsiteWithTwelveFiles) {
  EXPECT_EQ(ConfirmationSummary(Website(), 12, Today()),
            "The 12 images you have selected will be converted using the following settings:\r\n\r\n"
            "Size: 450x338\r\n\r\n"
            "Format: *.jpg - JPEG Bitmap\r\n"
            "Quality: 80%\r\n"
            "Colors: 16.7 million colors (24 bit)\r\n\r\n"
            "Renaming: Custom, \"filename\" + 2-Digit Numbers - (01,02,03,...) - Default\r\n"
            "Example rename: filename_01.jpg, filename_02.jpg, \r\n"
            "Filename Case: Same (No Change)\r\n\r\n"
            "Output Folder: /home/ann/Pictures\r\n\r\n"
            "If File Exists: Skip, Do not Overwrite\r\n"
            "\r\nClick Finish to process the file(s).");
}

TEST(ConfirmationSummary, Variants) {
  TImgSettings letters = Website();
  letters.OutSuffix = TSuffixKind::Letters;
  letters.OutFileName = "Trip";
  letters.ImgFormat = TImgFormat::Png;
  std::string t = ConfirmationSummary(letters, 1, Today());
  // A count of one takes the singular. The letter suffix ends its example with "etc.", where the
  // digit suffixes leave a trailing comma and space, and PNG gets no Quality line.
  EXPECT_EQ(t.rfind("The 1 image you have selected will be converted", 0), 0u);
  EXPECT_NE(t.find("Example rename: Trip_a.png, Trip_b.png, etc.\r\n"), std::string::npos);
  EXPECT_EQ(t.find("Quality:"), std::string::npos);

  TImgSettings same = Website();
  same.ImgFormat = TImgFormat::Same;
  same.OutSuffix = TSuffixKind::Digits3;
  same.OutCase = TFileCase::Upper;
  t = ConfirmationSummary(same, 0, Today());
  // Zero still reads as plural. With Same as the format, the example extension is ".*" and no
  // Quality line sits between Format and Colors.
  EXPECT_EQ(t.rfind("The 0 images", 0), 0u);
  EXPECT_NE(t.find("Format: Same as Original File\r\n\r\nColors:"), std::string::npos);
  EXPECT_NE(t.find("Example rename: filename_001.*, filename_002.*, \r\n"), std::string::npos);
  EXPECT_NE(t.find("Filename Case: Uppercase"), std::string::npos);

  TImgSettings none = Website();
  none.OutRename = false;
  none.ImgResize = TImgResize::None;
  none.OutFolderSame = true;
  none.OutOverwrite = TOverwrite::ReplaceUnlessSource;
  t = ConfirmationSummary(none, 3, Today());
  // With renaming off, no example line is written, so the case line follows the Renaming line
  // directly.
  EXPECT_NE(t.find("Size: NO CHANGE\r\n"), std::string::npos);
  EXPECT_NE(t.find("Renaming: None\r\nFilename Case: Same (No Change)"), std::string::npos);
  EXPECT_NE(t.find("Output Folder: Same as Original Folder\r\n\r\n"), std::string::npos);
  EXPECT_NE(t.find("If File Exists: Overwrite Unless Original\r\n"), std::string::npos);

  TImgSettings dates = Website();
  dates.OutSuffix = TSuffixKind::DateDdMmYy;
  // A date suffix puts the running number before the day: entry 1 on the fixed day gives
  // filename_1_ followed by two-digit day, month and year.
  EXPECT_NE(ConfirmationSummary(dates, 2, Today()).find("filename_1_091226.jpg, filename_2_091226.jpg, \r\n"),
            std::string::npos);
}

// The colour-profile line appears only for the choices other than the default.
TEST(ConfirmationSummary, ColorProfileLineOnlyWhenNotConverting) {
  const struct {
    TColorProfileRule mode;
    const char* line;
  } cases[] = {{TColorProfileRule::ConvertToSrgb, nullptr},
               {TColorProfileRule::KeepOriginal, "Color Profile: Original Kept\r\n"},
               {TColorProfileRule::Ignore, "Color Profile: Ignored\r\n"}};
  for (const auto& c : cases) {
    TImgSettings s = Website();
    s.ColorProfile = c.mode;
    const std::string t = ConfirmationSummary(s, 2, Today());
    // The first "Color Profile" in the text must be the case's own line. For the default rule both
    // sides are npos, so any such line fails the check.
    EXPECT_EQ(t.find("Color Profile"), c.line ? t.find(c.line) : std::string::npos) << static_cast<int>(c.mode);
    if (c.line) {
      EXPECT_NE(t.find(c.line), std::string::npos) << static_cast<int>(c.mode);
    }
  }
}

TEST(SizeLine, ShowsTheBoxTheRunUses) {
  struct Case {
    TImgResize resize;
    const char* line;
  } cases[] = {{TImgResize::Small, "Size: 640x480"},         {TImgResize::Medium, "Size: 800x600"},
               {TImgResize::Large, "Size: 1024x768"},        {TImgResize::Handheld, "Size: 240x320"},
               {TImgResize::Custom, "Size: 450x338"},        {TImgResize::None, "Size: NO CHANGE"},
               {static_cast<TImgResize>(9), "Size: 450x338"}};  // a damaged file's number: the stored box
  // An out-of-range resize value falls back to the width and height stored in the preset, here
  // 450x338, rather than to one of the named sizes.
  for (const auto& c : cases) {
    TImgSettings s = Website();
    s.ImgResize = c.resize;
    EXPECT_NE(PresetSummary(s).find(std::string(c.line) + "\r\n"), std::string::npos) << static_cast<int>(c.resize);
  }
}

TEST(PresetSummary, FactoryWebsite) {
  // The preset text puts Quality after Colors, each in its own section, while the confirmation
  // text puts Quality directly under Format.
  EXPECT_EQ(PresetSummary(Website()),
            "Convert Using the following settings:\r\n\r\nSize: 450x338\r\n\r\n"
            "Format: *.jpg - JPEG Bitmap\r\n\r\nColors: 16.7 million colors (24 bit)\r\n\r\n"
            "Quality: 80%\r\n\r\nOutput Folder: /home/ann/Pictures");
}

TEST(ConfirmationSummary, WarnsOfFilesThatWouldReplaceAnotherPictureOfTheBatch) {
  test::TempDir dir;
  std::vector<std::string> files;
  for (const char* name : {"a.jpg", "filename_01.jpg", "filename_02.jpg"}) {
    test::WriteFile(dir / name, name);
    files.push_back(dir / name);
  }
  TImgSettings s = Website();
  s.OutFolderSame = true;
  // The file-list overload works out each output name. With the output in the source folder, a.jpg
  // would become filename_01.jpg and filename_01.jpg would become filename_02.jpg, both names of
  // other inputs, so two lines are listed. filename_02.jpg becomes filename_03.jpg, which clashes
  // with nothing.
  const std::string t = ConfirmationSummary(s, files, Today());
  const std::string warning =
      "\r\nWARNING: 2 files would replace other pictures of this batch; they will not be written:\r\n"
      "  a.jpg -> filename_01.jpg\r\n  filename_01.jpg -> filename_02.jpg\r\n\r\nClick Finish to process the file(s).";
  // The warning block takes the place of the closing line and repeats that line at its end, so the
  // text before it equals the plain summary.
  EXPECT_EQ(t, ConfirmationSummary(s, 3, Today()).substr(0, t.size() - warning.size()) + warning);
  // Into another folder nothing clashes: the text is the plain summary.
  s.OutFolderSame = false;
  s.OutFolderName = dir / "out";
  EXPECT_EQ(ConfirmationSummary(s, files, Today()), ConfirmationSummary(s, 3, Today()));
  // A preset that cannot run says so before the run is started.
  s.UseImageWatermark = true;
  s.WatermarkImage = dir / "gone.png";
  // A missing watermark image is reported in the summary with the same not-found wording the run
  // logs.
  EXPECT_NE(ConfirmationSummary(s, files, Today()).find("WARNING: the run will not start: Watermark Image NOT FOUND: " +
                                                          (dir / "gone.png")),
            std::string::npos);
}

// GIF, BMP and PCX cannot hold Exif, XMP or IPTC: the summary says so,
// only when something was to be kept.
TEST(PresetSummary, NamesOutputFormatsWithoutMetadata) {
  struct Case {
    TImgFormat format;
    TMetadataRule keep;
    const char* line;  // "" for none
  } const cases[] = {
      {TImgFormat::Gif, TMetadataRule::Keep, "Metadata: Not Kept (GIF files cannot hold Exif, XMP or IPTC)"},
      {TImgFormat::Bmp, TMetadataRule::NoGps, "Metadata: Not Kept (BMP files cannot hold Exif, XMP or IPTC)"},
      {TImgFormat::Pcx, TMetadataRule::Keep, "Metadata: Not Kept (PCX files cannot hold Exif, XMP or IPTC)"},
      {TImgFormat::Gif, TMetadataRule::Strip, ""},
      {TImgFormat::Jpeg, TMetadataRule::Keep, ""},
      {TImgFormat::Png, TMetadataRule::NoGps, ""},
      {TImgFormat::Webp, TMetadataRule::Keep, ""},
      {TImgFormat::Tiff, TMetadataRule::Keep, ""},
  };
  for (const auto& c : cases) {
    TImgSettings s = Website();
    s.ImgFormat = c.format;
    s.KeepMetadata = c.keep;
    const std::string text = PresetSummary(s);
    // Only GIF, BMP and PCX with Keep or NoGps get the line. Strip means nothing was to be kept,
    // and the other formats can hold metadata, so for them no "Not Kept" may appear.
    if (*c.line) EXPECT_NE(text.find(std::string(c.line) + "\r\n"), std::string::npos) << text;
    else EXPECT_EQ(text.find("Not Kept"), std::string::npos) << text;
  }
}

TEST(ExampleExtension, AllFormats) {
  using F = TImgFormat;
  const std::pair<F, const char*> cases[] = {{F::Bmp, ".bmp"}, {F::Jpeg, ".jpg"}, {F::Gif, ".gif"}, {F::Pcx, ".pcx"},
                                             {F::Png, ".png"}, {F::Tiff, ".tif"}, {F::Same, ".*"}};
  for (const auto& [format, ext] : cases) EXPECT_EQ(ExampleExtension(format), ext);
  // An unknown format gives an empty extension rather than any fallback.
  EXPECT_EQ(ExampleExtension(static_cast<F>(42)), "");
}

TEST(PresetSummary, FilterLineOnlyWhenNotBell) {
  // Bell, the default, adds nothing: summaries of existing presets read as before.
  const std::string bell = PresetSummary(Website());
  EXPECT_EQ(bell.find("Resampling"), std::string::npos);
  struct Case {
    TImgFilter filter;
    const char* line;
  } cases[] = {{TImgFilter::Lanczos3, "Resampling Filter: Lanczos 3"},
               {TImgFilter::Mitchell, "Resampling Filter: Mitchell"},
               {static_cast<TImgFilter>(9), nullptr}};
  // An out-of-range filter value is treated as Bell, so the preset text is exactly the default
  // one. Known filters add a line after Quality in the preset text and before Renaming in the
  // confirmation.
  for (const auto& c : cases) {
    TImgSettings s = Website();
    s.ImgFilter = c.filter;
    const std::string preset = PresetSummary(s), confirm = ConfirmationSummary(s, 2, Today());
    if (!c.line) {
      EXPECT_EQ(preset, bell) << static_cast<int>(c.filter);
      continue;
    }
    EXPECT_NE(preset.find(std::string("Quality: 80%\r\n\r\n") + c.line + "\r\n\r\nOutput Folder:"), std::string::npos)
        << preset;
    EXPECT_NE(confirm.find(std::string(c.line) + "\r\n\r\nRenaming:"), std::string::npos) << confirm;
  }
}

}  // namespace
}  // namespace pictaro
