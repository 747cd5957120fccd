/*
 * Tests the naming rules of a batch run. MakeSuffix builds "_" plus a number, letters or a date,
 * widening numbers by the BatchSize held in TLetterState. MakeOutputName joins the rename
 * template, suffix, target extension and letter case. IsSafeNameTemplate and NameTemplateError
 * reject templates that leave the output folder, and OutputExtension picks the extension.
 */
#include "core/batch/naming.h"

#include <gtest/gtest.h>
#include <set>

namespace pictaro {
namespace {

// Other time fields stay zero, which is enough for date suffixes.
std::tm Day(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  return t;
}

// Digit kinds pad to a minimum width and never cut a longer number. Date kinds put the number
// before the date, as in "_1_091226" for 9 December 2026. An unknown kind such as 9 gives an empty
// suffix.
TEST(MakeSuffix, NumberKinds) {
  using K = TSuffixKind;
  struct Case {
    K kind;
    int n;
    const char* suffix;
  } cases[] = {
      {K::Digits1, 1, "_1"},           {K::Digits1, 9, "_9"},           {K::Digits1, 10, "_10"},
      {K::Digits1, 12, "_12"},         {K::Digits2, 1, "_01"},          {K::Digits2, 9, "_09"},
      {K::Digits2, 10, "_10"},         {K::Digits2, 100, "_100"},       {K::Digits3, 1, "_001"},
      {K::Digits3, 9, "_009"},         {K::Digits3, 10, "_010"},        {K::Digits3, 99, "_099"},
      {K::Digits3, 100, "_100"},       {K::Digits3, 1000, "_1000"},     {static_cast<K>(9), 1, ""},
      {K::DateDdMmYy, 1, "_1_091226"}, {K::DateMmDdYy, 2, "_2_120926"}, {K::DateDdMm, 3, "_3_0912"},
      {K::DateMmDd, 4, "_4_1209"},
  };
  for (const auto& c : cases) {
    TLetterState letters;
    EXPECT_EQ(MakeSuffix(c.kind, c.n, letters, Day(2026, 12, 9)), c.suffix) << static_cast<int>(c.kind) << "/" << c.n;
  }
}

// Number suffixes widen with the run so the names sort; up to 99 files the
// two-digit kind stays as it always was.
TEST(MakeSuffix, NumbersWidenWithTheBatch) {
  using K = TSuffixKind;
  struct Case {
    K kind;
    std::size_t batch;
    int n;
    const char* suffix;
  } cases[] = {
      {K::Digits2, 99, 1, "_01"},
      {K::Digits2, 99, 99, "_99"},
      {K::Digits2, 100, 1, "_001"},
      {K::Digits2, 100, 100, "_100"},
      {K::Digits2, 999, 7, "_007"},
      {K::Digits2, 1000, 7, "_0007"},
      {K::Digits1, 9, 3, "_3"},
      {K::Digits1, 10, 3, "_3"},
      {K::Digits1, 150, 3, "_3"},
      {K::Digits3, 150, 3, "_003"},
      {K::Digits3, 1000, 3, "_0003"},
      {K::Letters, 150, 1, "_a"},
      {K::DateDdMmYy, 150, 1, "_1_091226"},
  };
  // For Digits2, 100 files widen to three digits and 1000 to four. Digits1 never widens, and
  // letter and date kinds ignore the batch size.
  for (const auto& c : cases) {
    TLetterState letters;
    letters.BatchSize = c.batch;
    EXPECT_EQ(MakeSuffix(c.kind, c.n, letters, Day(2026, 12, 9)), c.suffix)
        << static_cast<int>(c.kind) << "/" << c.batch << "/" << c.n;
  }
}

TEST(MakeSuffix, LetterSequenceStaysDistinctThroughARun) {
  TLetterState letters;
  std::vector<std::string> all;
  // The same state is used for every call, as in one run.
  for (int n = 1; n <= 26 * 30; ++n) all.push_back(MakeSuffix(TSuffixKind::Letters, n, letters));
  // Letters count without a zero: 1 to 26 give a to z, and 27 gives "aa". So n = 702 (26 + 676) is
  // "zz" and 703 is "aaa".
  EXPECT_EQ(all[0], "_a");
  EXPECT_EQ(all[25], "_z");
  EXPECT_EQ(all[26], "_aa");
  EXPECT_EQ(all[27], "_ab");
  EXPECT_EQ(all[51], "_az");
  EXPECT_EQ(all[52], "_ba");
  EXPECT_EQ(all[26 * 27 - 1], "_zz");
  EXPECT_EQ(all[26 * 27], "_aaa");
  std::set<std::string> distinct(all.begin(), all.end());
  EXPECT_EQ(distinct.size(), all.size());
  for (const auto& s : all) EXPECT_EQ(s.find_first_not_of("_abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

// Without rename, the source name is kept and only its extension changes. "Same" keeps the source
// extension letters when they name a known format, and otherwise gives ".jpg". Case applies to the
// whole name but only to ASCII letters, so "Ä" stays. Tiff gives ".tif".
TEST(MakeOutputName, Examples) {
  struct Case {
    const char* source;
    bool rename;
    const char* tmpl;
    TSuffixKind suffix;
    TImgFormat format;
    TFileCase outCase;
    int counter;
    const char* expected;
  } cases[] = {
      {"a.jpg", true, "holiday", TSuffixKind::Digits2, TImgFormat::Jpeg, TFileCase::Same, 1, "holiday_01.jpg"},
      {"a.jpg", true, "holiday", TSuffixKind::Digits2, TImgFormat::Jpeg, TFileCase::Same, 100, "holiday_100.jpg"},
      {"Photo.Large.jpeg", false, "x", TSuffixKind::Digits2, TImgFormat::Png, TFileCase::Upper, 1, "PHOTO.LARGE.PNG"},
      {"scan.GIF", true, "filename", TSuffixKind::Digits2, TImgFormat::Same, TFileCase::Same, 1, "filename_01.GIF"},
      {"photo.jpeg", true, "filename", TSuffixKind::Digits2, TImgFormat::Same, TFileCase::Same, 2, "filename_02.jpeg"},
      {"scan.GIF", false, "filename", TSuffixKind::Digits2, TImgFormat::Same, TFileCase::Same, 1, "scan.GIF"},
      {"noext", false, "filename", TSuffixKind::Digits2, TImgFormat::Same, TFileCase::Same, 1, "noext.jpg"},
      {"odd.xyz", false, "filename", TSuffixKind::Digits2, TImgFormat::Same, TFileCase::Same, 1, "odd.jpg"},
      {"a.jpg", true, "Trip", TSuffixKind::Digits2, TImgFormat::Jpeg, TFileCase::Lower, 1, "trip_01.jpg"},
      {"a.jpg", true, "my.trip", TSuffixKind::Digits2, TImgFormat::Tiff, TFileCase::Same, 3, "my.trip_03.tif"},
      {"Ärger Bild.JPG", false, "", TSuffixKind::Digits2, TImgFormat::Bmp, TFileCase::Lower, 1, "Ärger bild.bmp"},
  };
  for (const auto& c : cases) {
    TImgSettings s;
    s.OutRename = c.rename;
    s.OutFileName = c.tmpl;
    s.OutSuffix = c.suffix;
    s.ImgFormat = c.format;
    s.OutCase = c.outCase;
    TLetterState letters;
    EXPECT_EQ(MakeOutputName(c.source, s, c.counter, letters), c.expected) << c.source;
  }
}

TEST(NameTemplate, OnlyNamesInsideTheOutputFolderAreAccepted) {
  using namespace std::string_literals;
  // Rejected are a parent step, any slash, a leading "/", a bare "." or "..", and an embedded NUL.
  // Each error message starts with "OutFileName: ".
  for (std::string bad : {"../escaped"s, "a/b"s, "/abs"s, "."s, ".."s, "x\0y"s}) {
    EXPECT_FALSE(IsSafeNameTemplate(bad)) << bad;
    EXPECT_EQ(NameTemplateError(bad).rfind("OutFileName: ", 0), 0u) << bad;
  }
  // Dots inside or leading a name are fine, as is an empty template.
  for (std::string good : {"filename"s, "...x"s, ".hidden"s, "a..b"s, "Trip 2024"s, ""s}) {
    EXPECT_TRUE(IsSafeNameTemplate(good)) << good;
    EXPECT_EQ(NameTemplateError(good), "");
  }
  EXPECT_EQ(NameTemplateError("x\0y"s).find('\0'), std::string::npos) << "the message shows NUL as \\0";
}

TEST(OutputExtension, SameAsOriginalKeepsTheSourceExtensionLetters) {
  // A known source extension is kept with its own letter case.
  EXPECT_EQ(OutputExtension("x.xxx", TImgFormat::Same, ".TiFF", TFileCase::Same), "x.TiFF");
  EXPECT_EQ(OutputExtension("x.xxx", TImgFormat::Same, ".webp", TFileCase::Same), "x.webp");
  EXPECT_EQ(OutputExtension("x.xxx", TImgFormat::Same, ".xyz", TFileCase::Same), "x.jpg");
  // Upper applies to the base name as well as the new extension.
  EXPECT_EQ(OutputExtension("x.xxx", TImgFormat::Webp, ".jpg", TFileCase::Upper), "X.WEBP");
  EXPECT_EQ(OutputExtension("x", TImgFormat::Same, "", TFileCase::Same), "x.jpg");
}

}  // namespace
}  // namespace pictaro
