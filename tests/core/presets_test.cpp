/*
 * Tests TPresets, which holds the five preset slots (Website, Auction, Email, CD and Custom) read
 * from and written to an INI file, together with the field table that names each preset key. A
 * fixture points HOME at a temporary folder that holds a Pictures folder, so factory values that
 * depend on the home folder come out the same on each run. The tests cover factory values on first
 * start, how stored values out of range are read, how saving keeps keys and comments it does not
 * own, how RestoreDefaults works behind a confirmation prompt, and how text is parsed into a
 * single field.
 */
#include "core/settings/presets.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "core/settings/ini_access.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A home folder with a Pictures folder, so the defaults are predictable.
struct PresetsFixture : ::testing::Test {
  // Members are set up in the order they are declared, so home must come before homeEnv and ini,
  // which both use its path.
  TempDir home;
  test::ScopedEnv homeEnv{"HOME", home.Path().c_str()};
  test::ScopedEnv xdgEnv{"XDG_CONFIG_HOME", nullptr};
  // The fixture never creates this file, so each test starts with no settings file unless it
  // writes one itself.
  std::string ini = home / "KSPictaro.ini";
  // Without this folder the factory output folder and LastDir could not be the Pictures folder
  // that the tests expect.
  PresetsFixture() { std::filesystem::create_directory(home / "Pictures"); }
};

TEST_F(PresetsFixture, FirstStartGivesTheFactoryPresets) {
  TPresets p(ini);
  p.LoadAllSettings();
  struct Expect {
    const char* section;
    int w, h, q;
  } expect[] = {{"Website", 450, 338, 80}, {"Auction", 400, 300, 80}, {"Email", 350, 263, 80},
                {"CD", 640, 480, 100},     {"Custom", 450, 338, 80}};
  // The heights are three quarters of the widths, rounded half up: 450 gives 337.5, which becomes
  // 338, and 350 gives 262.5, which becomes 263.
  for (int i = 0; i < 5; ++i) {
    const TImgSettings& s = p.Slots[static_cast<std::size_t>(i)];
    EXPECT_EQ(s.SectionName, expect[i].section);
    EXPECT_EQ(s.ImgWidth, expect[i].w);
    EXPECT_EQ(s.ImgHeight, expect[i].h);
    EXPECT_EQ(s.ImgQuality, expect[i].q);
    EXPECT_EQ(s.ImgFormat, TImgFormat::Jpeg);
    EXPECT_EQ(s.ImgResize, TImgResize::Custom);
    EXPECT_EQ(s.OutFileName, "filename");
    EXPECT_EQ(s.OutFolderName, home / "Pictures");
    EXPECT_TRUE(s.ImgOnlySmaller);
    EXPECT_EQ(s.TextFontName, "Tahoma");
  }
  EXPECT_FALSE(test::FileExists(ini));  // loading writes nothing
}

TEST_F(PresetsFixture, StoredValuesFollowTheReadRules) {
  // Only Email holds bad values; Auction holds a single key, so every other field of Auction shows
  // how a missing key is read.
  WriteFile(ini,
            "[Email]\nImgQuality=55\nImgOnlySmaller=2\nImgAspect=3\nOutFileName=\nOutFolderName=\n"
            "WatermarkText=\nImgFormat=9\nOutSuffix=-1\nTextPosition=7\nImgWidth=0\nImgCustomColors=abc\n"
            "ImgResize=6\nImgColors=7\nOutCase=3\nOutOverwrite=-1\nImagePosition=99\nKeepMetadata=3\n"
            "ColorProfile=3\n[Auction]\nImgQuality=70\n");
  TPresets p(ini);
  p.LoadAllSettings();
  const TImgSettings& e = p.Slot(TProfileSlot::Email);
  EXPECT_EQ(e.ImgQuality, 55);
  EXPECT_FALSE(e.ImgOnlySmaller);  // 2 reads as false
  EXPECT_TRUE(e.ImgAspect);        // 3 reads as the default
  // An empty OutFileName or OutFolderName falls back to the factory value, but an empty
  // WatermarkText stays empty.
  EXPECT_EQ(e.OutFileName, "filename");
  EXPECT_EQ(e.OutFolderName, home / "Pictures");
  EXPECT_EQ(e.WatermarkText, "");
  EXPECT_EQ(e.ImgFormat, TImgFormat::Jpeg);  // list indexes out of range take the factory value
  EXPECT_EQ(e.OutSuffix, TSuffixKind::Digits2);
  EXPECT_EQ(e.TextPosition, TWatermarkPosition::BottomLeft);
  EXPECT_EQ(e.ImgResize, TImgResize::Custom);
  EXPECT_EQ(e.ImgColors, TColorDepth::Bits24);
  EXPECT_EQ(e.OutCase, TFileCase::Same);
  EXPECT_EQ(e.OutOverwrite, TOverwrite::Skip);
  EXPECT_EQ(e.ImagePosition, TWatermarkPosition::BottomRight);
  EXPECT_EQ(e.KeepMetadata, TMetadataRule::Keep);
  EXPECT_EQ(e.ColorProfile, TColorProfileRule::ConvertToSrgb);  // out of the list: convert to sRGB
  EXPECT_EQ(p.Slot(TProfileSlot::Auction).ColorProfile,
            TColorProfileRule::ConvertToSrgb);  // stored before the key existed
  EXPECT_EQ(e.ImgWidth, 0);        // kept as stored; the run clamps it where used
  // TargetBox is what the run uses, so a stored width of 0 becomes 1 only there.
  EXPECT_EQ(TargetBox(e).Width, 1);
  // A value that is not a number reads as 16000.
  EXPECT_EQ(e.ImgCustomColors, 16000);
  EXPECT_EQ(e.ImgHeight, 263);     // missing key: the slot's factory value
}

TEST_F(PresetsFixture, SaveWritesEveryKeyAndReadsBackIdentically) {
  // The comment line, the unknown key Mine and the unknown key Future are there to show that
  // saving keeps what it does not write itself.
  WriteFile(ini, "; hand-written comment\n[General]\nLastDir=/x\nMine=1\n[Website]\nFuture=keep\n");
  TPresets p(ini);
  p.LoadAllSettings();
  TImgSettings& w = p.Slot(TProfileSlot::Website);
  w.ImgQuality = 91;
  // The values hold non-ASCII text and the INI characters =, ; and [ ], which must all survive the
  // round trip.
  w.OutFileName = "Ferien Ä";
  w.WatermarkText = "(c) me = you; [x]";
  w.TextFontColor = 0x123456;
  w.OutFolderSame = true;
  ASSERT_TRUE(p.SaveAllSettings());
  TPresets back(ini);
  back.LoadAllSettings();
  for (std::size_t i = 0; i < p.Slots.size(); ++i) EXPECT_EQ(back.Slots[i], p.Slots[i]) << i;
  std::string text = ReadFile(ini);
  EXPECT_NE(text.find("; hand-written comment"), std::string::npos);
  EXPECT_NE(text.find("Mine=1"), std::string::npos);
  EXPECT_NE(text.find("Future=keep"), std::string::npos);
  // The Website factory values Jpeg and Custom are stored as the numbers 1 and 4, and keys are
  // written in the order of the field table.
  EXPECT_NE(text.find("ImgFormat=1\nImgResize=4\nImgWidth=450"), std::string::npos);  // table order
}

TEST_F(PresetsFixture, EmptyFolderIsWrittenEmptyThenReplacedByLastDir) {
  TPresets p(ini);
  p.LoadAllSettings();
  p.LastDir = "/last/dir";
  p.Slot(TProfileSlot::CD).OutFolderName = "";
  ASSERT_TRUE(p.SaveAllSettings());
  // The file is read directly, so this shows what was written and not what is held in memory.
  EXPECT_EQ(IniFile::Load(ini).Get("CD", "OutFolderName"), "");
  // After the save, the empty folder held in memory is replaced by LastDir.
  EXPECT_EQ(p.Slot(TProfileSlot::CD).OutFolderName, "/last/dir");
}

TEST_F(PresetsFixture, RestoreDefaultsAnsweredNoChangesNothing) {
  WriteFile(ini, "[Website]\nImgQuality=20\n");
  TPresets p(ini);
  p.LoadAllSettings();
  test::ScriptedPrompter ask;
  // The scripted prompter gives its answers in order; one "no" is queued here.
  ask.YesNoAnswers = {false};
  EXPECT_FALSE(p.RestoreDefaults(ask));
  ASSERT_EQ(ask.Shown.size(), 1u);
  EXPECT_EQ(ask.Shown[0].Caption, "Confirm Reset");
  EXPECT_EQ(ask.Shown[0].Text, "Do you wish to reset all the defaults except \"Custom Settings\"?");
  EXPECT_EQ(ask.Shown[0].Icon, PromptIcon::Question);
  EXPECT_EQ(p.Slot(TProfileSlot::Website).ImgQuality, 20);
  // A "no" leaves the file byte for byte as it was.
  EXPECT_EQ(ReadFile(ini), "[Website]\nImgQuality=20\n");
}

TEST_F(PresetsFixture, RestoreDefaultsKeepsCustomGeneralAndUnsavedCustomEdits) {
  WriteFile(ini, "[General]\nLastDir=/x\n[Website]\nImgQuality=20\n[CD]\nImgWidth=9\n[Custom]\nImgQuality=33\n");
  TPresets p(ini);
  p.LoadAllSettings();
  // This edit is held only in memory, so it shows whether Custom is reloaded from the file.
  p.Slot(TProfileSlot::Custom).ImgQuality = 44;  // edited, not saved
  test::ScriptedPrompter ask;
  ask.YesNoAnswers = {true};
  EXPECT_TRUE(p.RestoreDefaults(ask));
  EXPECT_EQ(p.Slot(TProfileSlot::Website).ImgQuality, 80);
  EXPECT_EQ(p.Slot(TProfileSlot::CD).ImgWidth, 640);
  EXPECT_EQ(p.Slot(TProfileSlot::Custom).ImgQuality, 44);
  // The Website and CD sections are removed, not rewritten with factory values; General and Custom
  // are kept as they were.
  EXPECT_EQ(ReadFile(ini), "[General]\nLastDir=/x\n[Custom]\nImgQuality=33\n");
}

TEST_F(PresetsFixture, LastDirDefaultsToThePicturesFolder) {
  TPresets p(ini);
  // With no file yet, LastDir falls back to the Pictures folder.
  p.LoadLastDir();
  EXPECT_EQ(p.LastDir, home / "Pictures");
  WriteFile(ini, "[General]\nLastDir=/photos/2026\n");
  // Each call reads the file again, so the value written after the first call is picked up.
  p.LoadLastDir();
  EXPECT_EQ(p.LastDir, "/photos/2026");
}

TEST(ImgSettingFields, SetFieldFromTextChecksTypeAndRange) {
  TImgSettings s;
  // The key lookup ignores case, and an empty result means the text was accepted.
  EXPECT_EQ(SetFieldFromText(s, *FindImgSettingField("imgquality"), "90"), "");
  EXPECT_EQ(s.ImgQuality, 90);
  // A refused value returns a message that names the allowed range or the key.
  EXPECT_NE(SetFieldFromText(s, *FindImgSettingField("ImgQuality"), "500").find("1..100"), std::string::npos);
  EXPECT_NE(SetFieldFromText(s, *FindImgSettingField("ImgFormat"), "jpegx").find("ImgFormat"), std::string::npos);
  EXPECT_NE(SetFieldFromText(s, *FindImgSettingField("ImgAspect"), "2").find("0 or 1"), std::string::npos);
  // The three refused values left the earlier 90 in place.
  EXPECT_EQ(s.ImgQuality, 90);
  EXPECT_EQ(FindImgSettingField("NoSuchKey"), nullptr);
  // The classic 28 keys come first, in their order; later additions follow.
  const char* classic[] = {"ImgFormat", "ImgResize", "ImgWidth", "ImgHeight", "ImgColors", "ImgCustomColors",
                           "ImgQuality", "ImgOnlySmaller", "ImgAspect", "OutFileName", "OutSuffix", "OutCase",
                           "OutRename", "OutFolderSame", "OutFolderName", "OutOverwrite", "UseTextWatermark",
                           "UseImageWatermark", "WatermarkText", "WatermarkImage", "TextPosition", "ImagePosition",
                           "TextFontName", "TextFontSize", "TextFontBold", "TextFontItalics", "TextFontUnderline",
                           "TextFontColor"};
  // Only the first 28 entries are fixed; entries added later may follow in any order.
  for (std::size_t i = 0; i < 28; ++i) EXPECT_STREQ(ImgSettingFields()[i].Key, classic[i]);
}

// An enum-class field keeps its stored numbers and names: each number and
// name sets the enumerator of that number, and reads back as the number.
TEST(ImgSettingFields, EnumeratedFieldTakesItsStoredNumbersAndNames) {
  // The names "keep-both" and "number" both map to KeepBoth.
  const TSettingField& f = *FindImgSettingField("OutOverwrite");
  const struct {
    const char* text;
    TOverwrite value;
    const char* stored;
  } cases[] = {{"0", TOverwrite::Skip, "0"},
               {"replace", TOverwrite::Replace, "1"},
               {"2", TOverwrite::ReplaceUnlessSource, "2"},
               {"keep-both", TOverwrite::KeepBoth, "3"},
               {"number", TOverwrite::KeepBoth, "3"}};
  for (const auto& c : cases) {
    TImgSettings s;
    ASSERT_EQ(SetFieldFromText(s, f, c.text), "") << c.text;
    EXPECT_EQ(s.OutOverwrite, c.value) << c.text;
    // FieldText always writes the number, never the name that was given.
    EXPECT_EQ(FieldText(s, f), c.stored) << c.text;
    EXPECT_EQ(FieldNumber(s, f), std::optional<int>(std::atoi(c.stored))) << c.text;
  }
  TImgSettings s;
  s.OutOverwrite = TOverwrite::Replace;
  // 4 lies past the last enumerator, so it is refused and the earlier Replace stays.
  EXPECT_NE(SetFieldFromText(s, f, "4"), "");
  EXPECT_EQ(s.OutOverwrite, TOverwrite::Replace);
  // FieldMeaning gives the name followed by a short description.
  EXPECT_EQ(FieldMeaning(s, f), "replace - replace targets that exist");
}

TEST_F(PresetsFixture, ImgFilterReadsBellWhenMissingOrOutOfRange) {
  // Email has no ImgFilter key; the -1 and 3 stored in the other sections fall outside 0..2.
  WriteFile(ini, "[Email]\nImgQuality=55\n[Website]\nImgFilter=2\n[Auction]\nImgFilter=3\n[CD]\nImgFilter=-1\n");
  TPresets p(ini);
  p.LoadAllSettings();
  EXPECT_EQ(p.Slot(TProfileSlot::Email).ImgFilter, TImgFilter::Bell);  // stored before the key existed
  EXPECT_EQ(p.Slot(TProfileSlot::Website).ImgFilter, TImgFilter::Mitchell);
  EXPECT_EQ(p.Slot(TProfileSlot::Auction).ImgFilter, TImgFilter::Bell);
  EXPECT_EQ(p.Slot(TProfileSlot::CD).ImgFilter, TImgFilter::Bell);
  EXPECT_EQ(TImgSettings{}.ImgFilter, TImgFilter::Bell);
  ASSERT_TRUE(p.SaveAllSettings());
  // Mitchell is written back as 2.
  EXPECT_NE(ReadFile(ini).find("ImgFilter=2\n"), std::string::npos);
  TImgSettings s;
  EXPECT_NE(SetFieldFromText(s, *FindImgSettingField("imgfilter"), "3").find("0..2"), std::string::npos);
  EXPECT_EQ(SetFieldFromText(s, *FindImgSettingField("ImgFilter"), "1"), "");
  // The number 1 maps to Lanczos3.
  EXPECT_EQ(s.ImgFilter, TImgFilter::Lanczos3);
}

}  // namespace
}  // namespace pictaro
