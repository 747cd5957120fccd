// The watermark properties dialog: its preview is the batch run's output
// pixel for pixel, OK stores into the active preset, Cancel stores nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "core/batch/batch_run.h"
#include "core/work_observer.h"
#include "gui/frm_watermark.h"
#include "gui/image_view.h"
#include "gui_fixture.h"
#include "support/engine_corpus.h"
#include "support/image_fixtures.h"

namespace pictaro::test {
namespace {

// Lets the event loop run until `done` holds or `ms` have passed.
template <typename Pred>
bool WaitFor(Pred done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(10);
  return done();
}

class WatermarkDialog : public GuiTest {
 protected:
  // A window with one photo listed and the Custom preset active, set to
  // write PNG files of at most 200 x 150 into Tmp/out.
  std::unique_ptr<gui::TfrmBatch> WindowWithPhoto() {
    // A 320 x 240 source fits the 200 x 150 box at a scale of 0.625 on both axes, so the output is
    // exactly 200 x 150, which is what the preview test asserts.
    SaveImage(GradientImage(320, 240, 3), Tmp / "photo.jpg", 92);
    auto w = MakeWindow();
    w->AddFile(Tmp / "photo.jpg");
    TImgSettings& s = w->Model().Presets().Slot(TProfileSlot::Custom);
    // PNG is lossless, so the file the batch run writes can be compared with the preview pixel by
    // pixel.
    s.ImgFormat = TImgFormat::Png;
    s.ImgResize = TImgResize::Custom;
    s.ImgWidth = 200;
    s.ImgHeight = 150;
    s.ImgColors = TColorDepth::Same;
    s.OutRename = false;
    s.OutFolderSame = false;
    s.OutFolderName = Tmp / "out";
    s.OutOverwrite = TOverwrite::Replace;
    s.WatermarkText = "Old text";
    // Makes Custom the active preset; the dialog's OK writes into ActiveSettings, and the tests
    // read the result from there.
    w->SelectPreset(TProfileSlot::Custom, 2);
    return w;
  }

  // The click does not give the dialog back, so Open polls the window's children until a
  // TfrmWatermark appears. On timeout it returns nullptr after recording a failure, which is why
  // callers ASSERT_NE before using it.
  static gui::TfrmWatermark* Open(gui::TfrmBatch& w) {
    w.btnWatermarkPropertiesClick();
    gui::TfrmWatermark* d = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (d = w.findChild<gui::TfrmWatermark*>()) != nullptr; })) << "no dialog";
    return d;
  }

  // Waits up to 5 s for the dialog to leave the window's children after OK or Cancel, so checks on
  // the preset run only once it has closed.
  static void Gone(gui::TfrmBatch& w) {
    QTRY_VERIFY_WITH_TIMEOUT(w.findChild<gui::TfrmWatermark*>() == nullptr, 5000);
  }
};

TEST_F(WatermarkDialog, ControlsCarryTheirCaptionsAndFollowTheirCheckBoxes) {
  auto w = WindowWithPhoto();
  gui::TfrmWatermark* d = Open(*w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Watermark Properties");
  EXPECT_TRUE(d->isModal());
  const std::pair<QAbstractButton*, const char*> captions[] = {
      {d->chkTextWM, "Use Text Watermark"}, {d->chkImageWM, "Use Image Watermark"},
      {d->btnPreviewFirst, "   Preview First Image..."}, {d->btnOk, "OK"}, {d->btnCancel, "Cancel"}};
  for (const auto& [button, caption] : captions) EXPECT_EQ(button->text().toStdString(), caption);
  for (QComboBox* box : {d->cboTextPosition, d->cboImagePosition}) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items.join(QLatin1Char(',')).toStdString(),
              "Top Left,Top Center,Top Right,Center,Bottom Left,Bottom Center,Bottom Right");
  }
  d->chkTextWM->setChecked(false);
  // Unchecking "Use Text Watermark" must disable every text control, including the font sample and
  // its button.
  for (QWidget* c : std::initializer_list<QWidget*>{d->editWatermarkText, d->cboTextPosition, d->editFont, d->btnFont,
                                                    d->spinTextOpacity})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  d->chkTextWM->setChecked(true);
  EXPECT_TRUE(d->spinTextOpacity->isEnabled());
  EXPECT_FALSE(d->btnBrowseFolder->isEnabled()) << "the image watermark is off in this preset";
  d->btnCancel->click();
}

TEST_F(WatermarkDialog, ThePreviewIsWhatTheBatchRunWrites) {
  SaveImage(GradientImage(30, 20, 9), Tmp / "mark.png");
  auto w = WindowWithPhoto();
  gui::TfrmWatermark* d = Open(*w);
  ASSERT_NE(d, nullptr);
  d->ChooseFont = [](QWidget*, const QFont&) {
    QFont f(QStringLiteral("DejaVu Sans"), 14);
    f.setBold(true);
    return std::optional<QFont>(f);
  };
  d->ChooseColor = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(230, 20, 40)); };
  d->chkTextWM->setChecked(true);
  d->editWatermarkText->setText(QStringLiteral("Pictaro Ünïcode"));
  d->btnFont->click();
  d->cpbFontColor->click();
  d->spinTextOpacity->setValue(60);
  // Index 5 in the position list checked above is "Bottom Center", and index 3 is "Center",
  // matching the stored positions asserted after OK.
  d->cboTextPosition->setCurrentIndex(5);
  d->chkImageWM->setChecked(true);
  d->editWatermarkImage->setText(QString::fromStdString(Tmp / "mark.png"));
  d->cboImagePosition->setCurrentIndex(3);
  d->spinImageOpacity->setValue(50);
  // The preview is taken from the dialog's current state before OK, and is later compared with the
  // real output.
  const TWorkBitmap preview = d->PreviewBitmap();
  ASSERT_EQ(preview.Width(), 200);
  ASSERT_EQ(preview.Height(), 150);
  EXPECT_EQ(d->editFont->text(), "Pictaro Ünïcode") << "the sample box shows the text";
  d->btnOk->click();
  Gone(*w);

  const TImgSettings& s = w->Model().Presets().ActiveSettings();
  EXPECT_TRUE(s.UseTextWatermark && s.UseImageWatermark);
  EXPECT_EQ(s.WatermarkText, "Pictaro Ünïcode");
  EXPECT_EQ(s.TextFontName, "DejaVu Sans");
  EXPECT_EQ(s.TextFontSize, 14);
  EXPECT_TRUE(s.TextFontBold);
  // The colour is stored with red in the low byte: 230 | 20 << 8 | 40 << 16 = 230 + 5120 + 2621440
  // = 2626790.
  EXPECT_EQ(s.TextFontColor, 230 | 20 << 8 | 40 << 16);
  EXPECT_EQ(s.TextPosition, TWatermarkPosition::BottomCenter);
  EXPECT_EQ(s.ImagePosition, TWatermarkPosition::Center);
  EXPECT_EQ(s.TextOpacity, 60);
  EXPECT_EQ(s.ImageOpacity, 50);

  std::atomic<bool> cancel{false};
  TWorkObserver quiet;
  // Runs the batch directly on the stored settings, without the window, so what is compared is
  // what a real run writes.
  TBatchResult r = BatchRun(s, {Tmp / "photo.jpg"}, quiet, Prompts, cancel, TBatchOptions{});
  ASSERT_EQ(r.ProducedFiles.size(), 1u);
  TImageComponent out;
  LoadImage(out, r.ProducedFiles[0]);
  ASSERT_FALSE(out.Aborting()) << out.LastError();
  // A largest difference of 0 means every pixel of the written file equals the preview.
  EXPECT_EQ(MaxDifference(PixelsOf(out.Bitmap(), nullptr), PixelsOf(preview, nullptr), false), 0);

  // And the watermarks are really there: without them the picture differs.
  TImgSettings plain = s;
  plain.UseTextWatermark = plain.UseImageWatermark = false;
  // A separate folder, so the plain run writes its own file and leaves the first output alone.
  plain.OutFolderName = Tmp / "plain";
  r = BatchRun(plain, {Tmp / "photo.jpg"}, quiet, Prompts, cancel, TBatchOptions{});
  ASSERT_EQ(r.ProducedFiles.size(), 1u);
  LoadImage(out, r.ProducedFiles[0]);
  // The plain picture must differ from the preview by more than 40 somewhere, proving the
  // watermarks changed pixels and the equality above was not trivial.
  EXPECT_GT(MaxDifference(PixelsOf(out.Bitmap(), nullptr), PixelsOf(preview, nullptr), false), 40);
}

TEST_F(WatermarkDialog, CancelLeavesThePresetAsItWas) {
  auto w = WindowWithPhoto();
  // A copy of all preset slots, compared as a whole after Cancel so a change to any preset is
  // caught.
  const auto before = w->Model().Presets().Slots;
  gui::TfrmWatermark* d = Open(*w);
  ASSERT_NE(d, nullptr);
  d->chkTextWM->setChecked(true);
  d->editWatermarkText->setText(QStringLiteral("changed"));
  d->cboTextPosition->setCurrentIndex(0);
  d->spinTextOpacity->setValue(10);
  d->chkImageWM->setChecked(false);
  d->btnCancel->click();
  Gone(*w);
  EXPECT_TRUE(w->Model().Presets().Slots == before);
}

TEST_F(WatermarkDialog, AMissingPictureBlocksOkOnlyWhileTheImageWatermarkIsOn) {
  auto w = WindowWithPhoto();
  gui::TfrmWatermark* d = Open(*w);
  ASSERT_NE(d, nullptr);
  d->chkImageWM->setChecked(true);
  d->editWatermarkImage->setText(QString::fromStdString(Tmp / "nowhere.png"));
  d->btnOk->click();
  // The missing picture gives exactly one warning. The dialog stays open and the preset keeps
  // UseImageWatermark off.
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Caption, "File Not Found");
  EXPECT_EQ(Prompts.All[0].Text,
            "The image file specified for the watermark could not be found.\r\n\r\nPlease check the image path.");
  EXPECT_EQ(Prompts.All[0].Icon, PromptIcon::Warning);
  EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
  EXPECT_FALSE(w->Model().Presets().ActiveSettings().UseImageWatermark);

  d->chkImageWM->setChecked(false);
  EXPECT_FALSE(d->editWatermarkImage->isEnabled());
  EXPECT_FALSE(d->spinImageOpacity->isEnabled());
  // With the image watermark off, OK goes through despite the missing file. The prompt count
  // staying at 1 shows no second warning was given.
  d->btnOk->click();
  Gone(*w);
  EXPECT_EQ(w->Model().Presets().ActiveSettings().WatermarkImage, Tmp / "nowhere.png")
      << "the path is stored all the same";
  EXPECT_EQ(Prompts.All.size(), 1u);
}

TEST_F(WatermarkDialog, AFirstImageThatCannotBeReadShowsWhyInThePreview) {
  auto w = WindowWithPhoto();
  // The source is removed after it was listed, so the dialog's preview has to fail while reading
  // it.
  std::filesystem::remove(Tmp / "photo.jpg");
  gui::TfrmWatermark* d = Open(*w);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->imgPreview->Image().isNull());
  // An rfind starting at 0 that returns 0 means the message begins with "Could not read " followed
  // by the path.
  EXPECT_EQ(d->imgPreview->Message().toStdString().rfind("Could not read " + (Tmp / "photo.jpg"), 0), 0u)
      << d->imgPreview->Message().toStdString();
  d->btnCancel->click();
}

TEST_F(WatermarkDialog, NothingOpensWithoutAnActivePreset) {
  SaveImage(GradientImage(20, 20), Tmp / "p.png");
  // No SelectPreset here, so no preset is active and the properties click must open nothing.
  auto w = MakeWindow();
  w->AddFile(Tmp / "p.png");
  w->btnWatermarkPropertiesClick();
  // Gives a queued open 200 ms to happen before checking that none did.
  QTest::qWait(200);
  EXPECT_EQ(w->findChild<gui::TfrmWatermark*>(), nullptr);
}

TEST_F(WatermarkDialog, TheFontSampleShowsLettersWhenTheTextIsEmpty) {
  auto w = WindowWithPhoto();
  w->Model().Presets().ActiveSettings().WatermarkText = "";
  gui::TfrmWatermark* d = Open(*w);
  ASSERT_NE(d, nullptr);
  // An empty watermark text makes the font sample fall back to "AaBbYyZz"; typed text replaces it,
  // and clearing the text brings the fallback back.
  EXPECT_EQ(d->editFont->text(), "AaBbYyZz") << "an empty stored text";
  d->editWatermarkText->setText(QStringLiteral("(c) 2026"));
  EXPECT_EQ(d->editFont->text(), "(c) 2026");
  d->editWatermarkText->clear();
  EXPECT_EQ(d->editFont->text(), "AaBbYyZz") << "the text cleared";
  d->btnCancel->click();
  Gone(*w);
}

}  // namespace
}  // namespace pictaro::test
