// convert --shard K/N: N processes together make exactly what one run makes.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "support/image_fixtures.h"
#include "support/test_env.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

// Splits the text into lines and sorts them, so shard outputs joined in any order can be compared
// with the single run. getline leaves out the newlines.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search goes on after the inserted text, so a replacement that contains `from` is not
  // matched again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Eight pictures of different sizes, so every output file differs from the others.
TEST(ShardCli, ThreeShardsMakeWhatOneRunMakesByteForByte) {
  TempDir home;
  fs::create_directories(home / "photos");
  for (int i = 0; i < 8; ++i)
    test::SaveImage(test::GradientImage(30 + i, 20 + i), home / ("photos/p" + std::to_string(i) + ".png"));
  // The same conversion every time: JSON lines, two jobs, 20x20, over the whole photos folder.
  // Only the output folder and the extra options change.
  auto run = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args{test::PictaroBinary(), "convert", "--json", "--jobs", "2", "--size", "20x20",
                                  "--out", out};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(home / "photos");
    return RunProgram(args, "", {"HOME=" + home.Path(), "PICTARO_CONFIG_DIR=" + (home / "cfg")});
  };
  RunResult one = run(home / "one", {});
  ASSERT_EQ(one.ExitCode, 0) << one.Err;
  std::string shards;
  for (int k = 0; k < 3; ++k) {
    // All three shards write into the same split folder.
    RunResult r = run(home / "split", {"--shard", std::to_string(k) + "/3"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    shards += r.Out;
    // Numbers follow the 0-based position in the whole run plus one, so shard 1 has no filename_01
    // and writes filename_05 for position 4.
    if (k == 1) {  // positions 1, 4, 7: their numbers in the whole run
      EXPECT_EQ(r.Out.find("filename_01"), std::string::npos) << r.Out;
      EXPECT_NE(r.Out.find("filename_05.jpg"), std::string::npos) << r.Out;
    }
  }
  // The sorted JSON lines of all shards must equal the single run's lines once its folder path is
  // swapped for split.
  EXPECT_EQ(SortedLines(shards), SortedLines(Replace(one.Out, home / "one", home / "split")));
  std::size_t count = 0;
  for (auto& e : fs::directory_iterator(home / "one")) {
    ++count;
    // Each file of the single run must exist in split with the same bytes.
    EXPECT_EQ(test::ReadFile(home / ("split/" + e.path().filename().string())), test::ReadFile(e.path()))
        << e.path();
  }
  EXPECT_EQ(count, 8u);
  // split holds exactly eight files, so no shard wrote anything extra.
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "split"), fs::directory_iterator()), 8);
  // Invalid specs exit 2: K not below N, a negative K, no /N, letters, N of zero, and trailing
  // characters.
  for (const char* bad : {"3/3", "-1/3", "1", "a/b", "0/0", "1/2x"})
    EXPECT_EQ(run(home / "bad", {"--shard", bad}).ExitCode, 2) << bad;
}

}  // namespace
}  // namespace pictaro
