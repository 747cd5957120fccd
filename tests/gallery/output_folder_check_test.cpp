/*
 * Runs CheckGalleryOutputFolder against a scripted prompter. Blank names are refused, an existing
 * folder passes without any prompt, and a missing folder asks whether to create it. A path under a
 * plain file cannot be created, so it ends in an extra message. Each case also checks the exact
 * prompts shown and whether the folder exists afterwards.
 */
#include "core/gallery/output_folder_check.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "support/scripted_prompter.h"
#include "support/test_env.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

TEST(CheckGalleryOutputFolder, EachOutcomeWithItsTexts) {
  TempDir dir;
  // The plain file makes any folder path beneath it impossible to create.
  WriteFile(dir / "file", "x");
  struct Case {
    std::string folder;
    std::deque<PromptAnswer> answers;
    TOutputFolderCheck expected;
    std::vector<std::string> shown;  // kind + ":" + text
    bool createdAfter;
  } cases[] = {
      {"", {}, TOutputFolderCheck::EmptyFolder, {"message:You must enter an output folder."}, false},
      {"    ", {}, TOutputFolderCheck::EmptyFolder, {"message:You must enter an output folder."}, false},
      {dir.Path(), {}, TOutputFolderCheck::Proceed, {}, true},
      {dir / "new/deeper", {PromptAnswer::No}, TOutputFolderCheck::Stay,
       {"yesnocancel:The output folder does not exist, would you like to create it?"}, false},
      {dir / "new/deeper", {PromptAnswer::Cancel}, TOutputFolderCheck::Stay,
       {"yesnocancel:The output folder does not exist, would you like to create it?"}, false},
      {dir / "new/deeper", {PromptAnswer::Yes}, TOutputFolderCheck::Proceed,
       {"yesnocancel:The output folder does not exist, would you like to create it?"}, true},
      {dir / "file/sub", {PromptAnswer::Yes}, TOutputFolderCheck::Stay,
       {"yesnocancel:The output folder does not exist, would you like to create it?",
        "message:The output folder could not be created."},
       false},
  };
  for (auto& c : cases) {
    ScriptedPrompter prompter;
    prompter.YesNoCancelAnswers = c.answers;
    // The scripted prompter hands out the queued answers in order.
    EXPECT_EQ(CheckGalleryOutputFolder(c.folder, prompter), c.expected) << c.folder;
    std::vector<std::string> shown;
    for (const auto& p : prompter.Shown) shown.push_back(p.Kind + ":" + p.Text);
    EXPECT_EQ(shown, c.shown) << c.folder;
    // Blank inputs name no folder on disk, so only the others are checked for existence.
    if (!c.folder.empty() && c.folder.find_first_not_of(' ') != std::string::npos) {
      EXPECT_EQ(fs::is_directory(c.folder), c.createdAfter) << c.folder;
    }
  }
}

}  // namespace
}  // namespace pictaro::test
