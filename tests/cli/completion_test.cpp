// The completion scripts, each loaded in its real shell and asked as the
// shell asks when Tab is pressed: bash through compgen, fish through
// `complete -C`, zsh through its completion system on a pseudo-terminal.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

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
      {"pictaro gallery --set PageStyle = ''", "classic\nmodern\n"},
      {"pictaro gallery --set Format = w", "webp\n"},
      {"pictaro profile tr", "trust\n"},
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

// The candidates of a shell for a typed line, as a set (each shell orders
// and decorates them its own way).
using Words = std::set<std::string>;

Words Lines(const std::string& text) {
  Words out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // zsh's terminal ends lines with CR LF
    if (!line.empty()) out.insert(line);
  }
  return out;
}

std::string Show(const Words& w) {
  std::string out;
  for (const auto& s : w) out += "[" + s + "] ";
  return out;
}

// What every shell must offer. Values of KEY=VALUE are given without the
// key: zsh offers them after the "=" alone, fish as whole words.
struct ShellCase {
  std::string Line;
  Words Expected;
  bool KeyValue = false;
};

std::vector<ShellCase> ShellCases(const std::string& home) {
  return {
      {"pictaro con", {"convert"}},
      {"pictaro convert --for", {"--format"}},
      {"pictaro convert --format we", {"webp"}},
      {"pictaro convert --overwrite n", {"number"}},
      {"pictaro convert --color-profile k", {"keep"}},
      {"pictaro convert --filter l", {"lanczos3"}},
      {"pictaro convert --preset e", {"email"}},
      {"pictaro convert --set KeepMetadata=", {"strip", "keep", "no-gps"}, true},
      {"pictaro gallery --set PageStyle=", {"classic", "modern"}, true},
      {"pictaro gallery --set Align=", {"default", "center", "full-width"}, true},
      {"pictaro preset show we", {"website"}},
      {"pictaro profile tr", {"trust"}},
      {"pictaro info --q", {"--quiet"}},
      {"pictaro convert " + home + "/bea", {"beach.png"}},  // compared by file name
  };
}

// fish: `complete -C LINE` prints "candidate<TAB>description" lines.
TEST_F(Completion, FishCompletesFromTheGeneratedScript) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/fish");
  test::WriteFile(home / "beach.png", "");
  RunResult gen = RunProgram({test::PictaroBinary(), "completion", "fish"}, "",
                             {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
  ASSERT_EQ(gen.ExitCode, 0) << gen.Err;
  test::WriteFile(home / "pictaro.fish", gen.Out);
  for (const ShellCase& c : ShellCases(home.Path())) {
    RunResult r = RunProgram(
        {"/usr/bin/fish", "--no-config", "-c", "source $argv[1]; complete -C $argv[2]", home / "pictaro.fish", c.Line},
        "", {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + (home / "xdg")});
    ASSERT_EQ(r.ExitCode, 0) << c.Line << ": " << r.Err;
    Words got;
    for (std::string w : Lines(r.Out)) {
      w = w.substr(0, w.find('\t'));
      if (c.KeyValue) w = w.substr(w.find('=') + 1);
      got.insert(w.substr(w.rfind('/') + 1));
    }
    EXPECT_EQ(got, c.Expected) << c.Line << ": " << Show(got);
  }
}

// zsh: a zsh on a pseudo-terminal (zsh/zpty) loads compinit and the script,
// types the line and Tab; compadd is wrapped to print the candidates the
// completion system keeps after matching them against the line.
TEST_F(Completion, ZshCompletesFromTheGeneratedScript) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/zsh");
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/timeout");
  test::WriteFile(home / "beach.png", "");
  RunResult gen = RunProgram({test::PictaroBinary(), "completion", "zsh"}, "",
                             {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
  ASSERT_EQ(gen.ExitCode, 0) << gen.Err;
  std::filesystem::create_directory(home / "fpath");
  test::WriteFile(home / "fpath/_pictaro", gen.Out);
  // Sourced (source <(pictaro completion zsh)), or installed in a folder of
  // $fpath and autoloaded by compinit as the package does.
  const std::string sourced = "autoload -Uz compinit && compinit -u -D\nsource ${0:h}/fpath/_pictaro\n";
  const std::string autoloaded = "fpath=(${0:h}/fpath $fpath)\nautoload -Uz compinit && compinit -u -D\n";
  const std::string setup = R"(bindkey '^I' complete-word
zstyle ':completion:*' insert-tab false
zstyle ':completion:*' list-grouped false
_test_done() { print -r -- "<<DONE>>" }
comppostfuncs=(_test_done)
compadd() {
  # The system's own queries (-O, -A, -D) are passed on untouched.
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a hits
  builtin compadd -O hits "$@"
  local h
  for h in $hits; do print -r -- "<<HIT>>$h"; done
  builtin compadd "$@"
}
print -r -- "<<READY>>"
)";
  test::WriteFile(home / "sourced.zsh", "PROMPT='' RPROMPT='' PS2=''\n" + sourced + setup);
  test::WriteFile(home / "autoloaded.zsh", "PROMPT='' RPROMPT='' PS2=''\n" + autoloaded + setup);
  test::WriteFile(home / "drive.zsh", R"(zmodload zsh/zpty || exit 3
zpty z zsh -f -i
zpty -w z "cd ${(q)1:h}; source ${(q)1}"
local line
while zpty -r z line; do [[ $line == *'<<READY>>'* && $line != *print* ]] && break; done
zpty -w -n z "$2"$'\t'
while zpty -r z line; do
  [[ $line == *'<<DONE>>'* && $line != *print* ]] && break
  [[ $line == *'<<HIT>>'* ]] && print -r -- "${line##*<<HIT>>}"
done
zpty -d z
)");
  for (const char* mode : {"sourced.zsh", "autoloaded.zsh"}) {
    for (const ShellCase& c : ShellCases(home.Path())) {
      RunResult r =
          RunProgram({"/usr/bin/timeout", "20", "/usr/bin/zsh", "-f", home / "drive.zsh", home / mode, c.Line}, "",
                     {"HOME=" + home.Path(), "ZDOTDIR=" + home.Path(), "TERM=dumb"});
      ASSERT_EQ(r.ExitCode, 0) << mode << " " << c.Line << ": " << r.Err << r.Out;
      EXPECT_EQ(Lines(r.Out), c.Expected) << mode << " " << c.Line << ": " << Show(Lines(r.Out));
    }
  }
}

}  // namespace
}  // namespace pictaro
