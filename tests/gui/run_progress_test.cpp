// The run page during a two-job run: the status line names the files in
// work now, the title counts the files that are finished, the file gauge
// follows the oldest file in work through its steps, and the log is the one
// a one-job run writes.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <atomic>
#include <semaphore>

#include "core/batch/batch_run.h"
#include "core/work_observer.h"
#include "gui_fixture.h"
#include "held_run.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

// Holds a parallel run's workers: file `Stepped` waits after each step it
// reports until the test lets it take the next; file `Parked` waits at its
// first report until the end. Everything is let go when the holds end.
struct StageHolds {
  static constexpr int Stepped = 3;  // the oldest file in work once three are finished
  static constexpr int Parked = 4;
  std::counting_semaphore<64> Step{0};
  std::binary_semaphore Park{0};
  std::atomic<int> Reached{-1};  // the last step of `Stepped` that the window was sent
  std::atomic<bool> ParkedNow{false};

  THoldingObserver::TOnStage OnStage() {
    return [this](int file, TFileStage stage) {
      if (file == Stepped) {
        Reached = static_cast<int>(stage);
        Step.acquire();
      } else if (file == Parked && stage == TFileStage::Start) {
        ParkedNow = true;
        Park.acquire();
      }
    };
  }
  void LetGo() {
    if (done_) return;
    done_ = true;
    Step.release(16);
    Park.release();
  }
  ~StageHolds() { LetGo(); }

 private:
  bool done_ = false;
};

class RunProgress : public GuiTest {
 protected:
  // The CD preset as a PNG with resizing, 24-bit colour and a text
  // watermark, so a file goes through every step, on six photos.
  void Prepare(gui::TfrmBatch& w, int jobs) {
    w.AddFiles(files_);
    w.BatchOptions().Jobs = jobs;
    TImgSettings& s = w.Model().Presets().Slot(TProfileSlot::CD);
    s.OutFolderName = Tmp / "out";
    s.OutRename = false;
    s.ImgFormat = TImgFormat::Png;
    s.ImgColors = TColorDepth::Bits24;
    s.UseTextWatermark = true;
    s.WatermarkText = "Kestrel";
  }
  static void Start(gui::TfrmBatch& w) {
    Find<QAbstractButton>(w, "btnCD")->click();
    Find<QAbstractButton>(w, "btnFinish")->click();
  }
  static std::string Text(gui::TfrmBatch& w, const char* label) { return Find<QLabel>(w, label)->text().toStdString(); }
  static std::string Log(gui::TfrmBatch& w) {
    return Find<QPlainTextEdit>(w, "memoOutput")->toPlainText().toStdString();
  }
  static bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
  static int FileGauge(gui::TfrmBatch& w) { return Find<QProgressBar>(w, "pbFile")->value(); }
  static int Overall(gui::TfrmBatch& w) { return Find<QProgressBar>(w, "pbOverall")->value(); }
  int OutputsOnDisk() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(Tmp / "out"))
      if (e.path().filename().string()[0] != '.') ++n;
    return n;
  }

  std::vector<std::string> files_ = Photos(Tmp / "src", 6);
};

TEST_F(RunProgress, TwoJobsShowTheFilesInWorkAndTheirStepsAndKeepTheOneJobLog) {
  ASSERT_EQ(files_.size(), 6u);
  // The log of a one-job run, as the reference.
  std::string oneJobLog;
  {
    auto w = MakeWindow();
    Prepare(*w, 1);
    QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
    Start(*w);
    ASSERT_TRUE(finished.wait(60000));
    oneJobLog = Log(*w);
    ASSERT_TRUE(EndsWith(oneJobLog, "Saving File: " + (Tmp / "out/shot6.png") + "\nFinished!")) << oneJobLog;
  }
  fs::remove_all(Tmp / "out");

  auto w = MakeWindow();
  Prepare(*w, 2);
  std::binary_semaphore gate(0);
  GateOpener opener(gate);
  StageHolds holds;
  w->SetBatchRunner(HeldRun(gate, Halfway, holds.OnStage()));
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Start(*w);

  // Three files finished; the run's own thread waits before the fourth's
  // turn, the workers hold shot4 at its start and shot5 at its start.
  QElapsedTimer clock;
  clock.start();
  while (!(Overall(*w) == 3 && holds.Reached == static_cast<int>(TFileStage::Start) && holds.ParkedNow) &&
         clock.elapsed() < 30000)
    QTest::qWait(10);
  ASSERT_EQ(Overall(*w), 3);
  ASSERT_EQ(holds.Reached, static_cast<int>(TFileStage::Start));
  ASSERT_TRUE(holds.ParkedNow);

  struct Step {
    TFileStage Stage;
    const char* Label;
    int Gauge;
  };
  const Step steps[] = {
      {TFileStage::Start, "Loading Image: shot4.jpg; Loading Image: shot5.jpg", 0},
      {TFileStage::Load, "Loading Image: shot4.jpg; Loading Image: shot5.jpg", 0},
      {TFileStage::Resize, "Resizing Image: shot4.jpg; Loading Image: shot5.jpg", 10},
      {TFileStage::Colors, "Changing Color Depth: shot4.jpg; Loading Image: shot5.jpg", 20},
      {TFileStage::Watermark, "Adding Watermark: shot4.jpg; Loading Image: shot5.jpg", 30},
      {TFileStage::Save, "Saving File: shot4.png; Loading Image: shot5.jpg", 90},
      // shot4 is converted and waits for its turn: shot5 is the file in work.
      {TFileStage::Finished, "Loading Image: shot5.jpg", 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Label);
    clock.restart();
    while (holds.Reached != static_cast<int>(step.Stage) && clock.elapsed() < 30000) QTest::qWait(5);
    ASSERT_EQ(holds.Reached, static_cast<int>(step.Stage));
    QTest::qWait(20);  // the window takes the reports the worker posted before it stopped
    EXPECT_EQ(Text(*w, "lblProgress"), step.Label);
    EXPECT_EQ(FileGauge(*w), step.Gauge);
    // The title counts the files finished on the disk, never one in work.
    EXPECT_EQ(Text(*w, "lblStepName"), "Processing Files - 3 of 6");
    EXPECT_EQ(OutputsOnDisk(), 3);
    // The log is not ahead of the title: it ends with the third file.
    EXPECT_TRUE(EndsWith(Log(*w), "Saving File: " + (Tmp / "out/shot3.png"))) << Log(*w);
    holds.Step.release();
  }

  holds.LetGo();
  opener.Open();
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_EQ(finished.at(0).at(0).toInt(), static_cast<int>(TBatchEnd::Completed));
  EXPECT_EQ(Log(*w), oneJobLog);
  EXPECT_EQ(Text(*w, "lblProgress"), "Finished!");
  EXPECT_EQ(Text(*w, "lblStepName"), "Processing Files - Finished");
  EXPECT_EQ(FileGauge(*w), 100);
  EXPECT_EQ(OutputsOnDisk(), 6);
}

}  // namespace
}  // namespace pictaro::test
