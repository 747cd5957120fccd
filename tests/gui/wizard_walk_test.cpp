// The wizard walked end to end on real pictures in a temporary folder: the
// presets, editing the size and renaming pages, the confirmation, the run
// with its log and gauges, cancelling, and Start Over.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <semaphore>

#include "core/batch/summary.h"
#include "core/work_observer.h"
#include "gui/file_list_view.h"
#include "gui/qt_text.h"
#include "gui_fixture.h"
#include "held_run.h"

namespace pictaro::test {
namespace {

// Writes `count` JPEG photos named photo01.jpg, photo02.jpg and so on. Each has its own red level,
// 20 * i % 255 (photo03 gets 40), and a yellow top-left quarter, so no two are alike and none is
// flat.
std::vector<std::string> MakePhotos(const std::string& folder, int count, int w = 800, int h = 600) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(20 * i % 255, 120, 200));
    QPainter(&img).fillRect(0, 0, w / 2, h / 2, Qt::yellow);
    char name[32];
    std::snprintf(name, sizeof name, "photo%02d.jpg", i + 1);
    std::string path = folder + "/" + name;
    // EXPECT rather than ASSERT, so a failed save is reported but the path is still returned.
    EXPECT_TRUE(img.save(QString::fromStdString(path), "JPEG"));
    out.push_back(path);
  }
  return out;
}

std::vector<std::string> MemoLines(gui::TfrmBatch& w) {
  std::vector<std::string> out;
  // One string per line of the run log, in order, so a whole log can be compared with an expected
  // list.
  for (const QString& line : w.findChild<QPlainTextEdit*>("memoOutput")->toPlainText().split('\n'))
    out.push_back(line.toStdString());
  return out;
}

std::string Memo(gui::TfrmBatch& w, const char* name) {
  return w.findChild<QPlainTextEdit*>(name)->toPlainText().toStdString();
}

std::string Label(gui::TfrmBatch& w, const char* name) { return w.findChild<QLabel*>(name)->text().toStdString(); }


class WizardWalk : public GuiTest {};

TEST_F(WizardWalk, EveryPresetLeadsToItsConfirmation) {
  auto files = MakeFiles(Tmp / "pics", {"a.jpg", "b.png", "c.gif"});
  auto w = MakeWindow();
  AddThroughDialog(*w, Dialogs, files);
  ASSERT_EQ(w->FileList().Count(), 3);
  const char* buttons[] = {"btnWebsite", "btnAuction", "btnEmail", "btnCD", "btnNormal"};
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    // The buttons are listed in slot order, so SlotAt(i) is expected to be the slot that
    // buttons[i] activates.
    const TProfileSlot slot = SlotAt(i);
    SCOPED_TRACE(buttons[i]);
    // The queued answer to the file-name question. Each renaming preset asks with the initial text
    // "filename" and stores the answer as OutFileName.
    Prompts.Texts.push_back("batch" + std::to_string(i + 1));
    Find<QAbstractButton>(*w, buttons[i])->click();
    EXPECT_EQ(w->ActiveSlot(), slot);
    EXPECT_EQ(w->Model().Step(), 4);
    ASSERT_FALSE(Prompts.All.empty());
    EXPECT_EQ(Prompts.All.back().Initial, "filename");
    EXPECT_EQ(w->Model().Presets().Slot(slot).OutFileName, "batch" + std::to_string(i + 1));
    EXPECT_EQ(Memo(*w, "memoConfirm"),
              gui::QLines(ConfirmationSummary(w->Model().Presets().Slot(slot), 3)).toStdString());
    EXPECT_EQ(Label(*w, "lblStepName"), "Step 4 - Confirmation Summary");
    // Cancel on the confirmation page goes back to step 1, so the next preset starts from the
    // first page.
    Find<QAbstractButton>(*w, "btnCancel")->click();
    EXPECT_EQ(w->Model().Step(), 1);
  }
  // A preset that does not rename asks nothing.
  w->Model().Presets().Slot(TProfileSlot::CD).OutRename = false;
  // The prompt count before the click; an unchanged count afterwards shows the non-renaming preset
  // asked nothing.
  std::size_t asked = Prompts.All.size();
  Find<QAbstractButton>(*w, "btnCD")->click();
  EXPECT_EQ(w->Model().Step(), 4);
  EXPECT_EQ(Prompts.All.size(), asked);
}

TEST_F(WizardWalk, EditConvertAndStartOver) {
  auto files = MakePhotos(Tmp / "src", 3);
  const std::string out = Tmp / "out/nested";
  auto w = MakeWindow();
  AddThroughDialog(*w, Dialogs, files);
  // Adding files through the dialog remembers their folder as LastDir.
  EXPECT_EQ(w->Model().Presets().LastDir, Tmp / "src");

  // The Website preset's edit button opens the size page, and `s` below is that preset.
  Find<QAbstractButton>(*w, "btnCustomWebsite")->click();
  ASSERT_EQ(w->Model().Step(), 2);
  Find<QComboBox>(*w, "cboOutputFormat")->setCurrentIndex(static_cast<int>(TImgFormat::Png));
  Find<QAbstractButton>(*w, "rbSmall")->click();
  // Clicking the colour-depth box turns it into TColorDepth::Same, as checked below.
  Find<QAbstractButton>(*w, "chkColorDepth")->click();
  Find<QAbstractButton>(*w, "btnNext")->click();
  ASSERT_EQ(w->Model().Step(), 3);
  TImgSettings& s = w->Model().Presets().Slot(TProfileSlot::Website);
  EXPECT_EQ(s.ImgFormat, TImgFormat::Png);
  EXPECT_EQ(s.ImgResize, TImgResize::Small);
  EXPECT_EQ(s.ImgColors, TColorDepth::Same);

  Find<QLineEdit>(*w, "txtRenameTemplate")->setText("Trip");
  // Suffix index 2 is Digits3 and case index 1 is Lower. With the template "Trip" the first file
  // becomes trip_001.png, as the expected log lines build.
  Find<QComboBox>(*w, "cboSuffix")->setCurrentIndex(2);
  Find<QComboBox>(*w, "cboRenameFileCase")->setCurrentIndex(1);
  EXPECT_EQ(Label(*w, "lblFileExt"), ".png");
  Find<QLineEdit>(*w, "txtRenameDestFolder")->setText(QString::fromStdString(out));
  Find<QAbstractButton>(*w, "optFilesOverwrite")->click();
  Find<QAbstractButton>(*w, "btnNext")->click();
  ASSERT_EQ(w->Model().Step(), 4);
  // Next on the renaming page creates the nested destination, which did not exist before.
  EXPECT_TRUE(std::filesystem::is_directory(out));
  EXPECT_EQ(s.OutFileName, "Trip");
  EXPECT_EQ(s.OutSuffix, TSuffixKind::Digits3);
  EXPECT_EQ(s.OutCase, TFileCase::Lower);
  EXPECT_EQ(s.OutFolderName, out);
  EXPECT_EQ(s.OutOverwrite, TOverwrite::Replace);
  EXPECT_EQ(Memo(*w, "memoConfirm"), gui::QLines(ConfirmationSummary(s, 3)).toStdString());

  // The spy is made before the click, so a quick finish is not missed; the run ends
  // asynchronously, hence the wait.
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Find<QAbstractButton>(*w, "btnFinish")->click();
  EXPECT_EQ(w->Model().Step(), 5);
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_EQ(finished.takeFirst().at(0).toInt(), static_cast<int>(TBatchEnd::Completed));

  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) {
    // Each file writes three log lines: loading, resizing and saving, followed by a single
    // "Finished!".
    expected.push_back("Loading Image: " + files[static_cast<std::size_t>(i)]);
    expected.push_back("  Resizing Image...");
    expected.push_back("Saving File: " + out + "/trip_00" + std::to_string(i + 1) + ".png");
  }
  expected.push_back("Finished!");
  EXPECT_EQ(MemoLines(*w), expected);
  EXPECT_EQ(Label(*w, "lblProgress"), "Finished!");
  EXPECT_EQ(Label(*w, "lblStepName"), "Processing Files - Finished");
  auto* overall = Find<QProgressBar>(*w, "pbOverall");
  EXPECT_EQ(overall->maximum(), 3);
  EXPECT_EQ(overall->value(), 3);
  EXPECT_EQ(Find<QProgressBar>(*w, "pbFile")->value(), 100);
  EXPECT_TRUE(Prompts.Saw("Completed", "Image Processing Complete!"));
  ASSERT_EQ(w->ProducedFiles().size(), 3u);
  QImage first(QString::fromStdString(w->ProducedFiles()[0]));
  // rbSmall turns the 800 x 600 sources into 640 x 480.
  EXPECT_EQ(first.size(), QSize(640, 480));
  EXPECT_EQ(Find<QAbstractButton>(*w, "btnFinish")->text(), "Start Over");

  Find<QAbstractButton>(*w, "btnOpenDestination")->click();
  // Opener records the folder it was asked to open instead of opening it.
  EXPECT_EQ(Opener.Opened, std::vector<std::string>{out});
  QSignalSpy upload(w.get(), &gui::TfrmBatch::UploadRequested);
  Find<QAbstractButton>(*w, "btnUploadFiles")->click();
  ASSERT_EQ(upload.size(), 1);
  // The upload request carries the three produced files.
  EXPECT_EQ(upload.at(0).at(0).toStringList().size(), 3);

  Find<QAbstractButton>(*w, "btnFinish")->click();
  EXPECT_EQ(w->Model().Step(), 1);
  // Start Over goes back to step 1 and keeps the file list.
  EXPECT_EQ(w->FileList().Count(), 3);
  EXPECT_EQ(Find<QAbstractButton>(*w, "btnFinish")->text(), "Convert Now");
}

TEST_F(WizardWalk, CancelAfterTheFirstOfManyFiles) {
  auto files = MakePhotos(Tmp / "src", 6, 320, 240);
  const std::string out = Tmp / "out";
  auto w = MakeWindow();
  w->AddFiles(files);
  // The gate starts at 0. The held run is released by opener.Open() only after Cancel is pressed,
  // so the cancel lands between the first and second file.
  std::binary_semaphore gate(0);
  GateOpener opener(gate);
  w->SetBatchRunner(HeldRun(gate, AfterTheFirstFile));
  w->Model().Presets().Slot(TProfileSlot::Email).OutFolderName = out;
  Prompts.Texts.push_back("mail");
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Find<QAbstractButton>(*w, "btnEmail")->click();
  Find<QAbstractButton>(*w, "btnFinish")->click();
  auto* overall = Find<QProgressBar>(*w, "pbOverall");
  // Polls until the overall gauge shows one finished file, so the checks below run mid-run.
  QTRY_COMPARE_WITH_TIMEOUT(overall->value(), 1, 30000);

  // While it runs: nothing may start another run or change list or preset.
  EXPECT_TRUE(w->RunInProgress());
  for (const char* name : {"btnFinish", "btnChangeSettings", "btnBack"})
    EXPECT_FALSE(Find<QWidget>(*w, name)->isEnabled()) << name;
  EXPECT_TRUE(Find<QWidget>(*w, "btnCancelProcess")->isEnabled());
  // Adding files during the run is refused: the list stays at 6.
  w->AddFiles(MakeFiles(Tmp / "more", {"late.jpg"}));
  EXPECT_EQ(w->FileList().Count(), 6);
  // The slots are called directly, bypassing the disabled buttons, and still change nothing: the
  // step stays 5.
  w->btnChangeSettingsClick();
  w->btnFinishClick();
  EXPECT_EQ(w->Model().Step(), 5);

  Find<QAbstractButton>(*w, "btnCancelProcess")->click();
  opener.Open();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_EQ(finished.takeFirst().at(0).toInt(), static_cast<int>(TBatchEnd::Cancelled));
  // The Email preset's suffix makes two-digit names; only the first file was written before the
  // cancel.
  EXPECT_EQ(w->ProducedFiles(), std::vector<std::string>{out + "/mail_01.jpg"});
  EXPECT_TRUE(std::filesystem::exists(out + "/mail_01.jpg"));
  EXPECT_FALSE(std::filesystem::exists(out + "/mail_02.jpg"));
  EXPECT_EQ(Label(*w, "lblStepName"), "Processing Files - Did not Finish");
  EXPECT_EQ(Label(*w, "lblProgress"), "Processing Canceled!");
  EXPECT_EQ(MemoLines(*w).back(), "Processing Canceled!");
  EXPECT_EQ(overall->value(), 1);
  EXPECT_FALSE(Find<QWidget>(*w, "btnUploadFiles")->isEnabled());
  EXPECT_TRUE(Find<QWidget>(*w, "btnOpenDestination")->isEnabled());
  EXPECT_FALSE(Find<QWidget>(*w, "btnCancelProcess")->isEnabled());
  EXPECT_EQ(Find<QAbstractButton>(*w, "btnFinish")->text(), "Convert Now");
  EXPECT_TRUE(Find<QWidget>(*w, "btnFinish")->isEnabled());
  EXPECT_FALSE(Prompts.Saw("Completed", "Image Processing Complete!"));

  // "Convert Now" after a cancel runs the whole list again.
  w->SetBatchRunner(BatchRun);
  Find<QAbstractButton>(*w, "btnFinish")->click();
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_EQ(w->ProducedFiles().size(), 6u);
  EXPECT_EQ(Find<QAbstractButton>(*w, "btnFinish")->text(), "Start Over");
}

TEST_F(WizardWalk, ExitDuringARunStopsItAndThenCloses) {
  auto files = MakePhotos(Tmp / "src", 4, 200, 150);
  auto w = MakeWindow();
  w->AddFiles(files);
  std::binary_semaphore gate(0);
  GateOpener opener(gate);
  w->SetBatchRunner(HeldRun(gate, AfterTheFirstFile));
  w->Model().Presets().Slot(TProfileSlot::CD).OutFolderName = Tmp / "out";
  w->Model().Presets().Slot(TProfileSlot::CD).OutRename = false;
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Find<QAbstractButton>(*w, "btnCD")->click();
  Find<QAbstractButton>(*w, "btnFinish")->click();
  QTRY_COMPARE_WITH_TIMEOUT(Find<QProgressBar>(*w, "pbOverall")->value(), 1, 30000);
  // During a run the Cancel button acts as Exit. It requests the cancel but leaves the window open
  // until the run has finished.
  Find<QAbstractButton>(*w, "btnCancel")->click();  // "Exit"
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->CancelRequested());
  opener.Open();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->ProducedFiles().size(), 1u);
  // Closing writes the settings file into Config.
  EXPECT_TRUE(std::filesystem::exists(Config + "/KSPictaro.ini"));
}

TEST_F(WizardWalk, AnUnusableDestinationLeadsBackToStepThree) {
  auto files = MakePhotos(Tmp / "src", 1, 100, 80);
  WriteFile(Tmp / "plain.txt", "x");
  // A folder path beneath a regular file cannot be created, so the run ends with FolderFailed.
  const std::string bad = Tmp / "plain.txt/sub";
  auto w = MakeWindow();
  w->AddFiles(files);
  w->Model().Presets().Slot(TProfileSlot::Auction).OutFolderName = bad;
  Prompts.Texts.push_back("sale");
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Find<QAbstractButton>(*w, "btnAuction")->click();
  Find<QAbstractButton>(*w, "btnFinish")->click();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_EQ(finished.takeFirst().at(0).toInt(), static_cast<int>(TBatchEnd::FolderFailed));
  EXPECT_EQ(w->Model().Step(), 3);
  auto* dest = Find<QLineEdit>(*w, "txtRenameDestFolder");
  EXPECT_EQ(w->focusWidget(), dest);
  // Back on step 3, the destination field has focus with the bad path selected, ready to be
  // retyped.
  EXPECT_EQ(dest->selectedText().toStdString(), bad);
  EXPECT_TRUE(w->ProducedFiles().empty());
  ASSERT_FALSE(Prompts.All.empty());
  EXPECT_EQ(Prompts.All.back().Caption, "Could Not Create Folder");
}

TEST_F(WizardWalk, ARunThatCannotBeDoneIsStoppedWhereTheSettingIsMade) {
  auto files = MakePhotos(Tmp / "src", 1, 100, 80);
  const std::string out = Tmp / "out";
  auto w = MakeWindow();
  w->AddFiles(files);
  Find<QAbstractButton>(*w, "btnCustomWebsite")->click();
  Find<QAbstractButton>(*w, "btnNext")->click();
  ASSERT_EQ(w->Model().Step(), 3);
  Find<QLineEdit>(*w, "txtRenameDestFolder")->setText(QString::fromStdString(out));
  // A renaming template that would leave the output folder is refused when typed.
  for (const char* bad : {"../escaped", ".."}) {
    Find<QLineEdit>(*w, "txtRenameTemplate")->setText(bad);
    Find<QAbstractButton>(*w, "btnNext")->click();
    EXPECT_EQ(w->Model().Step(), 3) << bad;
    ASSERT_FALSE(Prompts.All.empty());
    EXPECT_EQ(Prompts.All.back().Text, "Filename has invalid characters");
  }
  Find<QLineEdit>(*w, "txtRenameTemplate")->setText("fine");
  Find<QAbstractButton>(*w, "btnNext")->click();
  ASSERT_EQ(w->Model().Step(), 4);
  // A watermark picture that has gone: the run does not start, the message names it.
  TImgSettings& s = w->Model().Presets().Slot(TProfileSlot::Website);
  // The missing watermark picture is set after the confirmation page is reached, so only the run's
  // own check can refuse it.
  s.UseImageWatermark = true;
  s.WatermarkImage = Tmp / "gone.png";
  QSignalSpy finished(w.get(), &gui::TfrmBatch::BatchRunFinished);
  Find<QAbstractButton>(*w, "btnFinish")->click();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_EQ(finished.takeFirst().at(0).toInt(), static_cast<int>(TBatchEnd::Refused));
  EXPECT_EQ(w->Model().Step(), 3);
  EXPECT_EQ(Prompts.All.back().Caption, "Cannot Process Files");
  EXPECT_NE(Prompts.All.back().Text.find(Tmp / "gone.png"), std::string::npos) << Prompts.All.back().Text;
  EXPECT_TRUE(w->ProducedFiles().empty());
  // `out` was created when Next left step 3, so is_empty finds the folder and shows nothing was
  // written into it.
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace
}  // namespace pictaro::test
