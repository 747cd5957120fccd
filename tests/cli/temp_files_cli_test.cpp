// The hidden temporary files of a run: a later run removes those whose
// writer was killed (and nothing else), and a second Ctrl-C removes the
// file in hand before the program ends.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/image_fixtures.h"
#include "support/test_env.h"

extern char** environ;

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::RunResult;
using test::TempDir;

// Field 22 of /proc/<pid>/stat, the start time in clock ticks after boot.
std::string StartTime(pid_t pid) {
  std::string stat = test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::size_t pos = stat.rfind(')') + 2;
  for (int field = 3; field < 22; ++field) pos = stat.find(' ', pos) + 1;
  return stat.substr(pos, stat.find(' ', pos) - pos);
}

// The pid of a process that has ended and been reaped.
pid_t DeadPid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

std::vector<std::string> HiddenFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename());
  return names;
}

struct TempFilesCli : ::testing::Test {
  TempDir home;
  std::vector<std::string> Env() { return {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")}; }
  RunResult Pictaro(std::vector<std::string> args) { return test::RunPictaroIn(home, std::move(args)); }
  // Starts pictaro in the background, its output discarded.
  pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), test::PictaroBinary());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "PICTARO_CONFIG_DIR=", 19) != 0) env.push_back(*e);
    for (const auto& e : Env()) env.push_back(e);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  // Waits until `folder` holds a hidden file; false when the program ends first.
  bool WaitForHiddenFile(pid_t pid, const std::string& folder) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
      if (fs::exists(folder) && !HiddenFiles(folder).empty()) return true;
      if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Converts to an unresized PNG: writing the large picture takes a while.
  std::vector<std::string> SlowConvert(const std::string& source, const std::string& out) {
    return {"convert", "--preset", "website", "--set", "ImgFormat=4", "--set", "ImgResize=5", "--jobs", "1",
            "--quiet", "--out", out, source};
  }
};

TEST_F(TempFilesCli, ARunRemovesOnlyTheTemporaryFilesOfWritersThatAreGone) {
  const std::string out = home / "out";
  fs::create_directories(out);
  const std::string dead = std::to_string(DeadPid());
  const std::string self = std::to_string(::getpid());
  const std::string selfStart = StartTime(::getpid());
  const std::string otherStart = std::to_string(std::stoull(selfStart) + 1);
  const struct {
    std::string Name;
    bool Stale;
  } files[] = {
      {".photo.jpg.pictaro-tmp-" + dead + "-4711-Ab3dEf", true},         // being written by a killed run
      {".pictaro-tmp-" + dead + "-4711-3.jpg", true},                    // a killed parallel run's result
      {"..pictaro-tmp-" + dead + "-4711-3.jpg.pictaro-tmp-" + dead + "-4711-x1Y2z3", true},
      {".photo.jpg.pictaro-tmp-" + self + "-" + otherStart + "-Ab3dEf", true},  // an earlier process of this pid
      {".photo.jpg.pictaro-tmp-" + self + "-" + selfStart + "-Ab3dEf", false},  // a writer still running
      {".pictaro-tmp-" + self + "-" + selfStart + "-0.png", false},
      {".photo.jpg.tmp-Ab3dEf", false},                                  // no writer named
      {"photo.jpg.pictaro-tmp-" + dead + "-4711-Ab3dEf", false},         // not hidden
      {".photo.jpg.pictaro-tmp-" + dead + "-4711-Ab3dE", false},         // not the random tail
      {".photo.jpg.pictaro-tmp-" + dead + "-Ab3dEf", false},             // no start time
      {".pictaro-tmp-" + dead + "-4711-", false},                        // nothing after the mark
      {".pictaro-tmp-x" + dead + "-4711-1.jpg", false},
      {".photo.jpg.pictaro-tmp-" + dead + "-4711-Ab3dEf.bak", false},
  };
  for (const auto& f : files) test::WriteFile(out + "/" + f.Name, "x");
  // A folder and a link under stale names stay too: only plain files are removed.
  fs::create_directory(out + "/.pictaro-tmp-" + dead + "-4711-9.jpg");
  fs::create_symlink(out + "/.photo.jpg.tmp-Ab3dEf", out + "/.pictaro-tmp-" + dead + "-4711-8.jpg");
  test::SaveImage(test::GradientImage(40, 30), home / "small.bmp");
  RunResult r = Pictaro({"convert", "--preset", "website", "--set", "ImgFormat=4", "--out", out, home / "small.bmp"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  for (const auto& f : files) EXPECT_EQ(fs::exists(out + "/" + f.Name), !f.Stale) << f.Name;
  EXPECT_TRUE(fs::is_directory(out + "/.pictaro-tmp-" + dead + "-4711-9.jpg"));
  EXPECT_TRUE(fs::is_symlink(out + "/.pictaro-tmp-" + dead + "-4711-8.jpg"));
  EXPECT_TRUE(test::FileExists(out + "/filename_01.png"));
}

TEST_F(TempFilesCli, TheFileOfAKilledRunGoesWithTheNextRun) {
  test::SaveImage(test::GradientImage(4000, 3000), home / "large.bmp");
  const std::string out = home / "out";
  pid_t pid = Start(SlowConvert(home / "large.bmp", out));
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForHiddenFile(pid, out));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ASSERT_EQ(HiddenFiles(out).size(), 1u);
  test::SaveImage(test::GradientImage(40, 30), home / "other.bmp");
  RunResult r = Pictaro({"convert", "--preset", "website", "--set", "ImgFormat=1", "--out", out, home / "other.bmp"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_TRUE(HiddenFiles(out).empty());
}

TEST_F(TempFilesCli, SecondCtrlCRemovesTheFileInHandAndEnds) {
  test::SaveImage(test::GradientImage(4000, 3000), home / "large.bmp");
  const std::string out = home / "out";
  pid_t pid = Start(SlowConvert(home / "large.bmp", out));
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForHiddenFile(pid, out));
  ::kill(pid, SIGINT);  // the first: the run would finish the file in hand
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(pid, SIGINT);  // the second: stop now
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_TRUE(HiddenFiles(out).empty());
  EXPECT_FALSE(test::FileExists(out + "/filename_01.png"));
}

}  // namespace
}  // namespace pictaro
