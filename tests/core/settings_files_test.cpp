// Settings files shared by several writers, and settings files that are not
// settings: the lock, writes of changed keys only, damaged files set aside.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/settings/ini_update.h"
#include "core/settings/presets.h"
#include "core/settings/settings_warnings.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct SettingsFiles : ::testing::Test {
  TempDir home;
  test::ScopedEnv homeEnv{"HOME", home.Path().c_str()};
  test::ScopedEnv xdgEnv{"XDG_CONFIG_HOME", nullptr};
  std::string ini = home / "KSPictaro.ini";
  std::vector<std::string> warnings;
  TScopedSettingsWarningSink sink{[this](const std::string& w) { warnings.push_back(w); }};

  // The copies "NAME.damaged-..." beside `file`, by name.
  std::vector<std::string> DamagedCopies(const std::string& file) const {
    std::vector<std::string> out;
    std::string prefix = std::filesystem::path(file).filename().string() + ".damaged-";
    for (const auto& e : std::filesystem::directory_iterator(home.Path()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(SettingsFileDamage, TellsSettingsFromOtherFiles) {
  struct Case {
    std::string text;
    bool damaged;
  } cases[] = {
      {"", false},
      {"\n\n", false},
      {"[Website]\nImgQuality=80\n", false},
      {"\xEF\xBB\xBF[Website]\r\nImgQuality=80\r\n", false},
      {"CurrentServer=site\n", false},                                      // keys before any section
      {"; only a comment\n# another\n", false},
      {"[Website]\nOutFileName=F\xE9rien\nstray words\n", false},           // Latin-1 text, a stray line
      {"[Website]\nImgQuality=8", false},                                   // cut short
      {std::string("[Website]\nImgQuality=80\n\0\0\0", 27), true},          // NUL bytes
      {"lorem ipsum dolor\nsit amet\n", true},                              // text, no settings
      {"\x89PNG\r\n\x1a\n", true},
      {"[\x01\x02]\nkey\n", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SettingsFileDamage(c.text).has_value(), c.damaged) << "[" << c.text << "]";
}

// A binary KSPictaro.ini reads as the factory values and is named in a
// warning together with the copy that keeps its bytes; the next write starts
// a clean file. Reading the same damaged file again makes no second copy; a
// later damage with other bytes gets a copy of its own, the first one stays.
TEST_F(SettingsFiles, DamagedFileIsCopiedAsideBeforeItIsRewritten) {
  const std::string binary = "[Website]\nImgQuality=55\n" + std::string("\0\x01\x02\xFF", 4) + " garbage";
  WriteFile(ini, binary);
  TPresets p(ini);
  p.LoadAllSettings();
  EXPECT_EQ(p.Slot(TProfileSlot::Website).ImgQuality, 80) << "the factory value";
  p.LoadAllSettings();
  auto copies = DamagedCopies(ini);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadFile(copies[0]), binary);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(ini + " "), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(copies[0]), std::string::npos) << warnings[0];

  p.Slot(TProfileSlot::Website).ImgQuality = 70;
  ASSERT_TRUE(p.SaveAllSettings());
  std::string clean = ReadFile(ini);
  EXPECT_EQ(clean.find("garbage"), std::string::npos);
  EXPECT_FALSE(SettingsFileDamage(clean));
  EXPECT_NE(clean.find("ImgQuality=70"), std::string::npos);
  EXPECT_EQ(ReadFile(copies[0]), binary) << "the copy is not touched by the write";
  struct stat st {};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Damaged again with other bytes, found this time by a write.
  const std::string other("\0other", 6);
  WriteFile(ini, other);
  ASSERT_TRUE(UpdateSettingsIni(ini, [](IniFile& f) { f.Set("General", "LastDir", "/x"); }));
  copies = DamagedCopies(ini);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(ReadFile(copies[0]) + ReadFile(copies[1]), binary + other);
  EXPECT_EQ(warnings.size(), 2u);
  EXPECT_EQ(ReadFile(ini), "[General]\nLastDir=/x\n");
}

// A window that loaded the presets before another process changed one
// field writes only what it changed itself.
TEST_F(SettingsFiles, PresetSaveKeepsFieldsAnotherWriterChanged) {
  TPresets window(ini);
  window.LoadAllSettings();
  ASSERT_TRUE(window.SaveAllSettings());
  TPresets script(ini);
  script.LoadAllSettings();
  script.Slot(TProfileSlot::Email).ImgQuality = 33;
  ASSERT_TRUE(script.SaveAllSettings());
  window.Slot(TProfileSlot::Website).ImgWidth = 999;
  ASSERT_TRUE(window.SaveAllSettings());
  TPresets after(ini);
  after.LoadAllSettings();
  EXPECT_EQ(after.Slot(TProfileSlot::Email).ImgQuality, 33);
  EXPECT_EQ(after.Slot(TProfileSlot::Website).ImgWidth, 999);
}

// A file that exists but cannot be read is not replaced.
TEST_F(SettingsFiles, UnreadableFileIsNotOverwritten) {
  std::filesystem::create_directory(ini);  // a folder where the file belongs: cannot be read as a file
  WriteFile(ini + "/inside", "x");
  std::string error;
  EXPECT_FALSE(UpdateSettingsIni(ini, [](IniFile& f) { f.Set("Website", "ImgQuality", "1"); }, &error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(ini + "/inside"), "x");
  TPresets p(ini);
  p.LoadAllSettings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("cannot read the settings file " + ini), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace pictaro
