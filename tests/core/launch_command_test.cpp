/*
 * Tests splitting a launch command template into an argument list without a shell, and placing one
 * file path into it. The path stays a single argument whatever quotes or shell characters it
 * holds, so nothing in it can be run.
 */
#include <gtest/gtest.h>

#include "core/platform/launch_command.h"

namespace pictaro {
namespace {

using Args = std::vector<std::string>;

// Double and single quotes group words, and a backslash escapes a quote or a space. Runs of spaces
// separate words, an unclosed quote fails, and a blank template gives an empty list.
TEST(LaunchCommand, SplitsQuotedTemplates) {
  EXPECT_EQ(*SplitCommandLine("gimp-2.10 %U"), (Args{"gimp-2.10", "%U"}));
  EXPECT_EQ(*SplitCommandLine(R"("/opt/My Viewer/view" --title="a \"b\"" 'x y'  z\ w)"),
            (Args{"/opt/My Viewer/view", "--title=a \"b\"", "x y", "z w"}));
  EXPECT_FALSE(SplitCommandLine(R"(viewer "unclosed)").has_value());
  EXPECT_TRUE(SplitCommandLine("   ")->empty());
}

// %U, %f, %F and a quoted %1 each give the path, but only once per template. %i, %c and %k are
// dropped while "--icon" stays. %% gives "%". With no file code, the path is appended at the end.
TEST(LaunchCommand, FileIsOneArgumentWhateverItHolds) {
  const std::string nasty = "/tmp/$(touch x) `id` \"q\" 'a' %f;|&.jpg";
  struct Case {
    const char* Template;
    Args Expected;
  } cases[] = {
      {"eog %U", {"eog", nasty}},
      {"viewer %f %F", {"viewer", nasty}},
      {"viewer --open=%f --icon %i %c %k", {"viewer", "--open=" + nasty, "--icon"}},
      {"viewer", {"viewer", nasty}},
      {"viewer \"%1\"", {"viewer", nasty}},
      {"viewer 100%% %f", {"viewer", "100%", nasty}},
      {"\"/opt/My Viewer/view\" -x", {"/opt/My Viewer/view", "-x", nasty}},
  };
  for (const Case& c : cases) {
    auto got = BuildLaunchArguments(c.Template, nasty);
    ASSERT_TRUE(got.has_value()) << c.Template;
    EXPECT_EQ(*got, c.Expected) << c.Template;
  }
  // An empty template, an empty program name and an unclosed quote all fail.
  EXPECT_FALSE(BuildLaunchArguments("", nasty).has_value());
  EXPECT_FALSE(BuildLaunchArguments("\"\" %f", nasty).has_value());
  EXPECT_FALSE(BuildLaunchArguments("'broken %f", nasty).has_value());
}

}  // namespace
}  // namespace pictaro
