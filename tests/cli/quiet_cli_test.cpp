// --quiet on every command and action: nothing but errors.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

#include "cli/commands.h"
#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

using test::RunResult;
using test::TempDir;

// Every run goes through test::RunPictaroIn with this test's own home.
struct QuietCli : ::testing::Test {
  TempDir home;
  RunResult Pictaro(std::vector<std::string> args) { return test::RunPictaroIn(home, std::move(args)); }
};

TEST_F(QuietCli, EveryCommandTakesIt) {
  // Walks the command table: each command must have an Options function, and its list must include
  // "quiet", checked by name.
  for (const cli::Command& c : cli::Commands()) {
    ASSERT_NE(c.Options, nullptr) << c.Name;
    const auto specs = c.Options();
    EXPECT_TRUE(std::any_of(specs.begin(), specs.end(), [](const cli::OptionSpec& s) { return s.Name == "quiet"; }))
        << c.Name;
  }
}

// Runs a table of actions in order. Each one runs once with --quiet or -q and must exit 0 with
// both outputs empty.
TEST_F(QuietCli, EveryActionPrintsNothingButErrors) {
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");
  test::WriteFile(home / "pw", "secret\n");
  const std::string a = home / "a.png";
  struct Case {
    std::vector<std::string> Args;
    bool PrintsWithoutQuiet;  // the same line without --quiet says something
  };
  // In this order: each action finds what the ones before it stored.
  const std::vector<Case> cases{
      {{"convert", "--preset", "website", "--overwrite", "replace", "--out", home / "o", a}, true},
      {{"convert", "--preset", "website", "--out", home / "o", a}, true},  // skips, says so without --quiet
      {{"convert", "--dry-run", "--out", home / "o", a}, true},
      {{"gallery", "--out", home / "web", a}, true},
      {{"summary", a}, true},
      {{"preset", "show"}, true},
      {{"preset", "show", "email", "--raw"}, true},
      {{"preset", "set", "email", "ImgQuality=70"}, false},
      {{"preset", "reset", "--yes"}, true},
      {{"image", a, "-o", home / "small.png", "--fit", "10x10"}, false},
      {{"info", a}, true},
      {{"profile", "add", "site", "--host", "127.0.0.1", "--user", "me", "--password-file", home / "pw"}, false},
      {{"profile", "list"}, true},
      {{"profile", "show", "site"}, true},
      {{"profile", "edit", "site", "--port", "2121"}, false},
      {{"firewall", "add", "office", "--type", "socks5", "--server", "10.0.0.1", "--password-file", home / "pw"},
       false},
      {{"firewall", "list"}, true},
      {{"firewall", "show", "office"}, true},
      {{"firewall", "edit", "office", "--port", "1081"}, false},
      {{"firewall", "remove", "office", "--yes"}, false},
      {{"profile", "remove", "site", "--yes"}, false},
      {{"completion", "bash"}, true},
      {{"completion", "fish"}, true},
  };
  // covered collects the finished command lines, and its size decides which spelling comes next.
  // commands collects the first words, for the completeness check at the end.
  std::set<std::string> covered, commands;
  for (const Case& c : cases) {
    const std::string line = [&] {
      std::string s;
      for (const auto& w : c.Args) s += w + " ";
      return s;
    }();
    // Cases marked true first run without quiet and must print something, so the silence later is
    // due to the option. Actions that store something are marked false and run only once.
    if (c.PrintsWithoutQuiet) {
      RunResult loud = Pictaro(c.Args);
      EXPECT_EQ(loud.ExitCode, 0) << line << loud.Err;
      EXPECT_FALSE(loud.Out.empty() && loud.Err.empty()) << line;
    }
    // Both spellings, by turns (an action that stores runs once).
    const std::string option = covered.size() % 2 ? "-q" : "--quiet";
    std::vector<std::string> args = c.Args;
    // The option goes right after the command word, for example "preset -q show", so it comes
    // before any subcommand.
    args.insert(args.begin() + 1, option);
    RunResult r = Pictaro(args);
    EXPECT_EQ(r.ExitCode, 0) << option << " " << line << r.Err;
    EXPECT_EQ(r.Out, "") << option << " " << line;
    EXPECT_EQ(r.Err, "") << option << " " << line;
    covered.insert(line);
    commands.insert(c.Args[0]);
  }
  // Every command is in the table; upload has its own test beside a real
  // server (CliPublish.UploadQuietPrintsNothingButErrors).
  commands.insert("upload");
  // Every command in the table must appear as the first word of some case.
  for (const cli::Command& c : cli::Commands()) EXPECT_TRUE(commands.count(c.Name)) << c.Name;
}

// With --quiet, failures must keep their exit code and their message on stderr, and stdout must
// stay empty.
TEST_F(QuietCli, ErrorsStillShowAndJsonIsStillWritten) {
  test::SaveImage(test::GradientImage(40, 30), home / "a.png");
  test::WriteFile(home / "pw", "secret\n");
  // "twice" is created here so that adding it again below is refused with "already exists".
  ASSERT_EQ(Pictaro({"profile", "add", "twice", "--host", "h", "--password-file", home / "pw"}).ExitCode, 0);
  struct Case {
    std::vector<std::string> Args;
    int Exit;
    const char* InErr;
  } cases[] = {
      {{"info", "--quiet", home / "missing.png"}, 1, "missing.png"},
      {{"convert", "--quiet", "--out", home / "o", home / "missing.png"}, 1, "missing.png"},
      {{"preset", "--quiet", "show", "nosuch"}, 2, "unknown preset"},
      {{"profile", "--quiet", "show", "nosuch"}, 1, "no server profile named"},
      {{"firewall", "--quiet", "show", "nosuch"}, 1, "no firewall definition named"},
      {{"completion", "--quiet", "tcsh"}, 2, "unknown shell"},
      // A refusal the window shows as an information box is still told.
      {{"profile", "--quiet", "add", "twice", "--host", "h", "--password-file", home / "pw"}, 1, "already exists"},
      {{"summary", "--quiet", "--set", "ImgFormat=jpegx", home / "a.png"}, 2, "ImgFormat"},
  };
  // For each case: the expected exit code, nothing on stdout, and the expected text on stderr.
  for (const Case& c : cases) {
    RunResult r = Pictaro(c.Args);
    EXPECT_EQ(r.ExitCode, c.Exit) << c.Args[0] << " " << r.Err;
    EXPECT_EQ(r.Out, "") << c.Args[0];
    EXPECT_NE(r.Err.find(c.InErr), std::string::npos) << c.Args[0] << ": " << r.Err;
  }
  // --json output is asked for: --quiet keeps it and drops the rest.
  RunResult r = Pictaro({"info", "--quiet", "--json", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 0);
  // The JSON record must be the very first thing on stdout.
  EXPECT_EQ(r.Out.rfind("{\"file\":", 0), 0u) << r.Out;
  r = Pictaro({"convert", "--quiet", "--json", "--out", home / "o", home / "a.png"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_NE(r.Out.find("\"result\":\"converted\""), std::string::npos) << r.Out;
  // A successful convert with --quiet --json writes its JSON line and nothing at all on stderr.
  EXPECT_EQ(r.Err, "");
  // --help is asked for too.
  EXPECT_NE(Pictaro({"preset", "--quiet", "--help"}).Out.find("Usage: pictaro preset"), std::string::npos);
}

}  // namespace
}  // namespace pictaro
