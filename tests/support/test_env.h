#pragma once
// Test helpers: temporary folders, environment overrides, the corpus, and
// running programs (ours or peers) with their output captured.
#include <functional>
#include <string>
#include <vector>

namespace pictaro::test {

// A fresh folder under $TMPDIR, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets (or with nullptr unsets) an environment variable until destroyed.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();

 private:
  std::string name_;
  std::string old_;
  bool had_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The corpus folder, or empty when it is not there.
std::string CorpusDir();
// The pictaro executable of this build.
std::string PictaroBinary();
// The source tree.
std::string SourceDir();

// True in a build under AddressSanitizer, whose shadow memory and quarantine
// make peak memory figures (RunResult::PeakKb) meaningless.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
#else
inline constexpr bool kSanitizerBuild = false;
#endif

struct RunResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
  long PeakKb = 0;  // the program's peak resident memory (ru_maxrss), in KiB
};
// Runs argv[0] (a full path) with the arguments, optional standard input,
// without a shell. Extra environment entries are "NAME=value".
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "",
              const std::vector<std::string>& env = {});
// Runs our pictaro with the arguments, its home folder and settings folder
// inside `home` (HOME=home, PICTARO_CONFIG_DIR=home/cfg), so a test never reads
// or writes the user's settings.
RunResult RunPictaroIn(const TempDir& home, std::vector<std::string> args);
// Runs argv[0] like RunProgram (no input), and sends it SIGINT, as Ctrl-C
// on a terminal does, once `ready()` turns true (checked every few
// milliseconds while it runs). The result says whether the signal was sent.
struct InterruptedRun : RunResult {
  bool Interrupted = false;
};
InterruptedRun RunProgramAndInterrupt(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      const std::function<bool()>& ready);
// True when the program exists and is executable.
bool HaveTool(const std::string& path);

}  // namespace pictaro::test

#define PICTARO_SKIP_WITHOUT_CORPUS()                                                        \
  do {                                                                                       \
    if (::pictaro::test::CorpusDir().empty())                                                \
      GTEST_SKIP() << "image corpus not found at " PICTARO_CORPUS_DIR                        \
                      " (set -DPICTARO_CORPUS_DIR=...)";                                     \
  } while (0)

#define PICTARO_SKIP_WITHOUT_TOOL(path)                                                      \
  do {                                                                                       \
    if (!::pictaro::test::HaveTool(path)) GTEST_SKIP() << (path) << " is not installed";     \
  } while (0)
