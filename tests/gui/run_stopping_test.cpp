// A two-job run told to stop: the status line says it is stopping, neither
// "Cancel Processing" nor Exit can be used until the run has ended, and Exit
// then closes the window; "Cancel Processing" cannot be used while the run's
// "Completed" message is up.
#include <QLabel>
#include <QProgressBar>

#include "core/batch/batch_run.h"
#include "core/work_observer.h"
#include "gui_fixture.h"
#include "held_run.h"

namespace pictaro::test {
namespace {

// Records, for every message, whether "Cancel Processing" could be clicked
// while it was shown.
class WatchingPrompter final : public Prompter {
 public:
  QWidget* Window = nullptr;
  std::vector<std::pair<std::string, bool>> Seen;  // text, cancel enabled
  void ShowMessage(const std::string&, const std::string& text, PromptIcon) override {
    auto* b = Window ? Window->findChild<QWidget*>(QStringLiteral("btnCancelProcess")) : nullptr;
    Seen.push_back({text, b && b->isEnabled()});
  }
  bool AskYesNo(const std::string&, const std::string&, PromptIcon) override { return false; }
  std::optional<std::string> AskText(const std::string&, const std::string&, const std::string& initial,
                                     bool) override {
    return initial;
  }
};

class RunStopping : public GuiTest {
 protected:
  // Step 5 of the CD preset on four photos, two jobs, the run held after
  // its first file.
  void StartHeld(gui::TfrmBatch& w, std::binary_semaphore& gate) {
    w.AddFiles(Photos(Tmp / "src", 4));
    w.BatchOptions().Jobs = 2;
    w.SetBatchRunner(HeldRun(gate, AfterTheFirstFile));
    w.Model().Presets().Slot(TProfileSlot::CD).OutFolderName = Tmp / "out";
    w.Model().Presets().Slot(TProfileSlot::CD).OutRename = false;
    Find<QAbstractButton>(w, "btnCD")->click();
    Find<QAbstractButton>(w, "btnFinish")->click();
    QElapsedTimer clock;
    clock.start();
    while (Find<QProgressBar>(w, "pbOverall")->value() < 1 && clock.elapsed() < 30000) QTest::qWait(10);
    ASSERT_EQ(Find<QProgressBar>(w, "pbOverall")->value(), 1);
  }
  static QString Label(gui::TfrmBatch& w) { return Find<QLabel>(w, "lblProgress")->text(); }
  static bool Enabled(gui::TfrmBatch& w, const char* name) { return Find<QWidget>(w, name)->isEnabled(); }
};

TEST_F(RunStopping, CancelShowsTheStoppingStateUntilTheRunHasEnded) {
  auto w = MakeWindow();
  std::binary_semaphore gate(0);
  GateOpener opener(gate);
  StartHeld(*w, gate);
  ASSERT_TRUE(Enabled(*w, "btnCancelProcess"));
  ASSERT_TRUE(Enabled(*w, "btnCancel"));
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Find<QAbstractButton>(*w, "btnCancelProcess")->click();
  EXPECT_EQ(Label(*w), "Stopping after the file(s) in work...");
  EXPECT_FALSE(Enabled(*w, "btnCancelProcess"));
  EXPECT_FALSE(Enabled(*w, "btnCancel")) << "Exit waits for the run too";
  // The files in work still report their lines: to the log, not the label.
  QTest::qWait(50);
  EXPECT_EQ(Label(*w), "Stopping after the file(s) in work...");
  opener.Open();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_EQ(finished.at(0).at(0).toInt(), static_cast<int>(TBatchEnd::Cancelled));
  EXPECT_EQ(Label(*w), "Processing Canceled!");
  EXPECT_FALSE(Enabled(*w, "btnCancelProcess"));
  EXPECT_TRUE(Enabled(*w, "btnCancel"));
  EXPECT_EQ(Find<QAbstractButton>(*w, "btnCancel")->text(), "Exit");
}

TEST_F(RunStopping, ExitStopsTheRunAndClosesTheWindowWhenItHasEnded) {
  auto w = MakeWindow();
  std::binary_semaphore gate(0);
  GateOpener opener(gate);
  StartHeld(*w, gate);
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Find<QAbstractButton>(*w, "btnCancel")->click();  // "Exit"
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Label(*w), "Stopping after the file(s) in work...");
  EXPECT_FALSE(Enabled(*w, "btnCancelProcess"));
  EXPECT_FALSE(Enabled(*w, "btnCancel"));
  opener.Open();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(w->isVisible());
}

TEST_F(RunStopping, CancelProcessingCannotBeUsedWhileTheCompletedMessageIsUp) {
  WatchingPrompter watching;
  gui::TWindowServices services{&watching, &Dialogs, &Opener};
  auto w = std::make_unique<gui::TfrmBatch>(services);
  watching.Window = w.get();
  w->show();
  w->AddFiles(Photos(Tmp / "src", 3));
  w->BatchOptions().Jobs = 2;
  w->Model().Presets().Slot(TProfileSlot::CD).OutFolderName = Tmp / "out";
  w->Model().Presets().Slot(TProfileSlot::CD).OutRename = false;
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Find<QAbstractButton>(*w, "btnCD")->click();
  Find<QAbstractButton>(*w, "btnFinish")->click();
  ASSERT_TRUE(finished.wait(60000));
  ASSERT_EQ(finished.at(0).at(0).toInt(), static_cast<int>(TBatchEnd::Completed));
  ASSERT_EQ(watching.Seen.size(), 1u);
  EXPECT_EQ(watching.Seen[0].first, "Image Processing Complete!");
  EXPECT_FALSE(watching.Seen[0].second) << "Cancel Processing was usable under the message";
}

}  // namespace
}  // namespace pictaro::test
