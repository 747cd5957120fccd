// The bash completion script, sourced in a real bash and asked as readline
// would ask it.
#include <gtest/gtest.h>

#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunProgram;
using test::RunResult;
using test::TempDir;

struct Completion : ::testing::Test {
  TempDir home;
  std::string script = home / "pictaro.bash";
  Completion() {
    RunResult r = RunProgram({test::PictaroBinary(), "completion", "bash"}, "",
                             {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    test::WriteFile(script, r.Out);
  }
  // The completions of `line` (split into words as bash does, "=" apart).
  std::string Complete(const std::string& words) {
    RunResult r = RunProgram({"/bin/bash", "--norc", "-c",
                              "source \"$1\"; COMP_WORDS=(" + words +
                                  "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _pictaro; "
                                  "printf '%s\\n' \"${COMPREPLY[@]}\"",
                              "bash", script});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
  }
};

TEST_F(Completion, BashCompletesCommandsOptionsPresetsKeysValuesAndFiles) {
  test::WriteFile(home / "beach.png", "");
  struct Case {
    std::string Words;
    std::string Expected;
  } cases[] = {
      {"pictaro con", "convert\n"},
      {"pictaro comp", "completion\n"},
      {"pictaro convert --for", "--format\n"},
      {"pictaro convert --no-", "--no-gps\n--no-auto-orient\n"},
      {"pictaro convert --format we", "webp\n"},
      {"pictaro convert --overwrite n", "number\n"},
      {"pictaro convert --preset e", "email\n"},
      {"pictaro convert --set ImgFo", "ImgFormat=\n"},
      {"pictaro convert --set KeepMetadata = ''", "strip\nkeep\nno-gps\n"},
      {"pictaro convert --set TextPosition = bottom-r", "bottom-right\n"},
      {"pictaro convert " + home / "bea", home / "beach.png\n"},
      {"pictaro preset ''", "show\nset\nreset\n"},
      {"pictaro preset show we", "website\n"},
      {"pictaro preset set website OutOver", "OutOverwrite=\n"},
      {"pictaro completion f", "fish\n"},
      {"pictaro upload --q", "--quiet\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Complete(c.Words), c.Expected) << c.Words;
  // The gallery's --set offers the gallery's keys, not the preset's.
  std::string gallery = Complete("pictaro gallery --set ''");
  EXPECT_EQ(gallery.find("ImgFormat="), std::string::npos);
  EXPECT_NE(gallery.find("="), std::string::npos);
}

TEST_F(Completion, EveryShellHasAScriptAndOthersAreRefused) {
  for (auto [shell, option] : {std::pair{"zsh", "'--no-gps'"}, std::pair{"fish", "-l no-gps"}}) {
    RunResult r = RunProgram({test::PictaroBinary(), "completion", shell});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Out.find(option), std::string::npos) << shell;
    EXPECT_NE(r.Out.find("website"), std::string::npos) << shell;
  }
  EXPECT_EQ(RunProgram({test::PictaroBinary(), "completion", "tcsh"}).ExitCode, 2);
  EXPECT_EQ(RunProgram({test::PictaroBinary(), "completion"}).ExitCode, 2);
}

}  // namespace
}  // namespace pictaro
