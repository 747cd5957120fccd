// Settings files written by many processes at once, and damaged settings
// files, through the real command line.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "core/settings/ini_file.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::RunResult;
using test::TempDir;
using test::WriteFile;

struct SettingsCli : ::testing::Test {
  TempDir home;
  std::string config = home / "config";
  RunResult Pictaro(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), test::PictaroBinary());
    return RunProgram(args, input,
                      {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + config, "XDG_CONFIG_HOME=", "PICTARO_KEYRING=0"});
  }
  SettingsCli() { std::filesystem::create_directories(home / "Pictures"); }

  // Runs all the commands at the same time, each as its own process.
  std::vector<RunResult> RunTogether(const std::vector<std::vector<std::string>>& commands, const std::string& input) {
    std::vector<RunResult> results(commands.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < commands.size(); ++i)
      threads.emplace_back([&, i] { results[i] = Pictaro(commands[i], input); });
    for (auto& t : threads) t.join();
    return results;
  }
};

// Thirty profile adds and thirty preset changes started together: every one
// is stored, the files stay 0600 and no temporary file is left.
TEST_F(SettingsCli, ThirtyConcurrentWritersAllStored) {
  constexpr int kCount = 30;
  std::vector<std::vector<std::string>> adds;
  for (int i = 0; i < kCount; ++i)
    adds.push_back({"profile", "add", "p" + std::to_string(i), "--host", "h" + std::to_string(i) + ".example",
                    "--password-stdin"});
  for (const auto& r : RunTogether(adds, "pw\n")) ASSERT_EQ(r.ExitCode, 0) << r.Err;

  // Six numeric keys in each of the five presets: thirty different fields.
  const char* keys[] = {"ImgWidth", "ImgHeight", "ImgQuality", "TextFontSize", "TextOpacity", "ImageOpacity"};
  const char* presets[] = {"website", "auction", "email", "cd", "custom"};
  std::vector<std::vector<std::string>> sets;
  for (int i = 0; i < kCount; ++i)
    sets.push_back({"preset", "set", presets[i % 5], std::string(keys[i / 5]) + "=" + std::to_string(11 + i)});
  for (const auto& r : RunTogether(sets, "")) ASSERT_EQ(r.ExitCode, 0) << r.Err;

  RunResult list = Pictaro({"profile", "list"});
  IniFile profiles = IniFile::Parse(ReadFile(config + "/Profiles.ini"));
  for (int i = 0; i < kCount; ++i) {
    std::string name = "p" + std::to_string(i);
    bool listed = list.Out.find("  " + name + "\n") != std::string::npos ||
                  list.Out.find("* " + name + "\n") != std::string::npos;  // "*": the one stored last
    EXPECT_TRUE(listed) << name << " is missing:\n" << list.Out;
    EXPECT_EQ(profiles.Get(name, "HostName").value_or(""), "h" + std::to_string(i) + ".example");
  }
  EXPECT_EQ(profiles.Sections().size(), static_cast<std::size_t>(kCount));

  IniFile ini = IniFile::Parse(ReadFile(config + "/KSPictaro.ini"));
  const char* sections[] = {"Website", "Auction", "Email", "CD", "Custom"};
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(ini.Get(sections[i % 5], keys[i / 5]).value_or("missing"), std::to_string(11 + i))
        << sections[i % 5] << "." << keys[i / 5];

  for (const auto& e : std::filesystem::directory_iterator(config)) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "Profiles.ini" || name == "KSPictaro.ini" || name == ".pictaro-settings.lock") << name;
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

// A Profiles.ini that is not a settings file is named on stderr with the
// copy that keeps it, and is not silently taken as "no profiles".
TEST_F(SettingsCli, GarbageProfilesFileIsReportedAndKept) {
  std::filesystem::create_directories(config);
  const std::string garbage = "this is not\na settings file at all\n";
  WriteFile(config + "/Profiles.ini", garbage);
  RunResult list = Pictaro({"profile", "list"});
  EXPECT_EQ(list.ExitCode, 0);
  EXPECT_NE(list.Err.find("warning: the settings file " + config + "/Profiles.ini is damaged"), std::string::npos)
      << list.Err;
  auto copy = list.Err.find(config + "/Profiles.ini.damaged-");
  ASSERT_NE(copy, std::string::npos) << list.Err;
  std::string copyPath = list.Err.substr(copy, list.Err.find_first_of(" \n", copy) - copy);
  EXPECT_EQ(ReadFile(copyPath), garbage);

  RunResult add = Pictaro({"profile", "add", "site", "--host", "h", "--password-stdin"}, "pw\n");
  EXPECT_EQ(add.ExitCode, 0) << add.Err;
  EXPECT_NE(add.Err.find(copyPath), std::string::npos) << "the same copy is named: " << add.Err;
  EXPECT_EQ(ReadFile(copyPath), garbage);
  EXPECT_EQ(ReadFile(config + "/Profiles.ini").find("settings file at all"), std::string::npos);
  EXPECT_EQ(Pictaro({"profile", "list"}).Out, "* site\n");
}

}  // namespace
}  // namespace pictaro
