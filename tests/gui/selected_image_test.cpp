// The selected-image panel of page 1 and the full-size preview window: the
// picture follows the selection, turns exactly, is written back over its file
// without ever losing it, and failed reads can never be saved.
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <csignal>
#include <sys/resource.h>

#include "core/batch/preview.h"
#include "gui/file_list_view.h"
#include "gui/frm_preview.h"
#include "gui/image_view.h"
#include "gui/image_windows.h"
#include "gui/qt_text.h"
#include "gui/selected_image_panel.h"
#include "gui_fixture.h"
#include "support/engine_corpus.h"
#include "support/image_fixtures.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

// Lets the event loop run until `done` holds or `ms` have passed.
template <typename Pred>
bool WaitFor(Pred done, int ms = 20000) {
  // qWait processes events while it waits, so worker results reach the window.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(10);
  return done();
}

// Four colours in a pattern with no symmetry, so every turn shows and every
// format (GIF and 16-colour PCX too) stores it without loss.
TWorkBitmap FourColours(int w, int h) {
  TWorkBitmap b;
  b.Allocate(w, h, pf24Bit);
  const TRGB colours[] = {MakeRGB(200, 30, 30), MakeRGB(20, 160, 40), MakeRGB(30, 40, 210), MakeRGB(250, 250, 240)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, colours[(x < w / 3 ? 0 : 1) + (y < h / 4 ? 0 : 2) * (x % 5 == 0)]);
  return b;
}

// Reads the file as the program does and fails the test when the read aborted.
TPixels FilePixels(const std::string& path) {
  TImageComponent c;
  LoadImage(c, path);
  EXPECT_FALSE(c.Aborting()) << path << ": " << c.LastError();
  return PixelsOf(c.Bitmap(), nullptr);
}

class SelectedImage : public GuiTest {
 protected:
  gui::TSelectedImagePanel* Panel(gui::TfrmBatch& w) { return w.findChild<gui::TSelectedImagePanel*>(); }

  // Selects list row `row` and waits until the panel shows it.
  gui::TSelectedImagePanel* Select(gui::TfrmBatch& w, int row) {
    gui::TSelectedImagePanel* p = Panel(w);
    w.FileList().SelectOnly(row);
    Settle(*p);
    return p;
  }

  static void Settle(gui::TSelectedImagePanel& p) {
    // Waits up to 20 s for the read to end, then runs events once more so the panel's update is
    // done.
    QTRY_VERIFY_WITH_TIMEOUT(!p.Loading(), 20000);
    QApplication::processEvents();
  }

  static bool Enabled(gui::TSelectedImagePanel& p, const char* name) {
    return p.findChild<QToolButton*>(QString::fromLatin1(name))->isEnabled();
  }

  static gui::TfrmPreview* WaitForPreview(gui::TfrmBatch& w) {
    gui::TfrmPreview* found = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (found = w.findChild<gui::TfrmPreview*>()) != nullptr; })) << "no preview window";
    return found;
  }

  static void ClosePreviews(gui::TfrmBatch& w) {
    // Deleted directly, so no preview is left open for the next step or test.
    for (auto* p : w.findChildren<gui::TfrmPreview*>()) delete p;
  }
};

TEST_F(SelectedImage, TheButtonsCarryTheirHintsAndStartDisabled) {
  auto w = MakeWindow();
  auto* p = Panel(*w);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->parentWidget(), Find<QWidget>(*w, "pnlSelectedImage"));
  const std::pair<const char*, const char*> hints[] = {
      {"btnRotateCW", "Rotate Clockwise"},
      {"btnRotateCCW", "Rotate Counter-Clockwise"},
      {"btnSave", "Save Image (Overwrite Original File)"},
      {"btnPreviewFullSize", "Preview Image Full Size"},
  };
  for (const auto& [name, hint] : hints) {
    auto* b = Find<QToolButton>(*w, name);
    ASSERT_NE(b, nullptr) << name;
    // Only the first line of the tooltip is compared; the line below checks the rest.
    EXPECT_EQ(b->toolTip().split(QLatin1Char('\n')).first().toStdString(), hint);
    EXPECT_FALSE(b->isEnabled()) << name;
  }
  EXPECT_TRUE(Find<QToolButton>(*w, "btnSave")->toolTip().contains(QStringLiteral("re-encoded")));
  // The picture stays hidden until a file is selected.
  EXPECT_FALSE(Find<QWidget>(*w, "imgSelected")->isVisible());
}

TEST_F(SelectedImage, FourTurnsAndASaveGiveBackTheSamePixelsInEveryLosslessFormat) {
  // Odd sizes, so width and height differ and any turn changes the picture.
  const TWorkBitmap original = FourColours(37, 22);
  std::vector<std::string> files;
  for (const char* ext : {"png", "bmp", "tif", "gif", "pcx"}) {
    files.push_back(Tmp / (std::string("pic.") + ext));
    SaveImage(original, files.back());
  }
  auto w = MakeWindow();
  w->AddFiles(files);
  for (int row = 0; row < static_cast<int>(files.size()); ++row) {
    const std::string& file = w->FileList().FullPath(row);
    // Read before any turn, for comparison after four turns and a save.
    const TPixels stored = FilePixels(file);
    auto* p = Select(*w, row);
    ASSERT_EQ(p->ShownPath().toStdString(), file);
    ASSERT_TRUE(Enabled(*p, "btnRotateCW")) << file;
    EXPECT_FALSE(Enabled(*p, "btnSave"));
    // Four clockwise quarter turns bring the picture back to where it started.
    for (int i = 0; i < 4; ++i) p->btnRotateCW->click();
    EXPECT_TRUE(Enabled(*p, "btnSave")) << "turned pictures can be saved, even when they are back at the start";
    p->btnSave->click();
    EXPECT_FALSE(Enabled(*p, "btnSave"));
    EXPECT_TRUE(Prompts.All.empty()) << Prompts.All.front().Text;
    // Zero difference means no pixel was changed by the turns or by re-encoding.
    EXPECT_EQ(MaxDifference(FilePixels(file), stored, false), 0) << file;
  }
}

TEST_F(SelectedImage, OneTurnIsWrittenAsTheTurnedPicture) {
  const TWorkBitmap original = FourColours(9, 5);
  SaveImage(original, Tmp / "t.png");
  auto w = MakeWindow();
  w->AddFile(Tmp / "t.png");
  auto* p = Select(*w, 0);
  p->btnRotateCCW->click();  // counter-clockwise: the top right corner comes to the top left
  p->btnSave->click();
  TImageComponent back;
  LoadImage(back, Tmp / "t.png");
  // After the turn, the 9x5 picture is 5 wide and 9 high.
  ASSERT_EQ(back.Bitmap().Width(), 5);
  ASSERT_EQ(back.Bitmap().Height(), 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.Bitmap().PixelAt(x, y), original.PixelAt(8 - y, x)) << x << "," << y;
}

// The panel says what kind of fault it met, from the reader's code, under
// the reason itself.
TEST_F(SelectedImage, TheKindOfFaultIsToldInPlainWords) {
  SaveImage(FourColours(20, 10), Tmp / "good.png");
  const std::string png = ReadFile(Tmp / "good.png");
  // Half the PNG's bytes, so the reader runs out of data.
  WriteFile(Tmp / "cut.png", png.substr(0, png.size() / 2));
  WriteFile(Tmp / "text.png", "a text file with a picture's name");
  struct Case {
    const char* File;
    TReadError Code;
    const char* Hint;
  } cases[] = {
      {"cut.png", TReadError::Truncated, "The file ends early"},
      {"text.png", TReadError::BadSignature, "The file is not a picture of the kind its name says."},
  };
  for (const Case& c : cases) {
    const gui::TDecodedImage d = gui::DecodeForScreen(gui::QPath(Tmp / c.File), 1);
    EXPECT_EQ(d.Code, c.Code) << c.File;
    const std::string error = d.Error.toStdString();
    // rfind with position 0 returning 0 is a starts-with test.
    EXPECT_EQ(error.rfind("Could not read " + (Tmp / c.File) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(std::string("\n") + c.Hint), std::string::npos) << error;
  }
  const gui::TDecodedImage good = gui::DecodeForScreen(gui::QPath(Tmp / "good.png"), 1);
  EXPECT_EQ(good.Code, TReadError::None);
  EXPECT_TRUE(good.Error.isEmpty());
}

TEST_F(SelectedImage, AFileThatCannotBeReadIsShownAsSuchAndCanNeverBeSaved) {
  SaveImage(FourColours(20, 10), Tmp / "good.png");
  const std::string png = ReadFile(Tmp / "good.png");
  // Dropping the last 30 bytes leaves a PNG whose read fails.
  WriteFile(Tmp / "broken.png", png.substr(0, png.size() - 30));
  auto w = MakeWindow();
  w->AddFiles({Tmp / "good.png", Tmp / "broken.png"});
  auto* p = Select(*w, 1);
  EXPECT_TRUE(p->imgSelected->isVisible());
  EXPECT_TRUE(p->imgSelected->Image().isNull()) << "no picture, not even the previous one";
  EXPECT_EQ(p->imgSelected->Message().toStdString().rfind("Could not read " + (Tmp / "broken.png") + ": ", 0), 0u)
      << p->imgSelected->Message().toStdString();
  for (const char* b : {"btnRotateCW", "btnRotateCCW", "btnSave", "btnPreviewFullSize"}) EXPECT_FALSE(Enabled(*p, b)) << b;
  p->btnSaveClick();  // even called directly, nothing is written
  // The broken file's bytes are exactly as written.
  EXPECT_EQ(ReadFile(Tmp / "broken.png"), png.substr(0, png.size() - 30));

  p = Select(*w, 0);
  EXPECT_FALSE(p->imgSelected->Image().isNull());
  EXPECT_TRUE(Enabled(*p, "btnRotateCW") && Enabled(*p, "btnRotateCCW") && Enabled(*p, "btnPreviewFullSize"));
  // Nothing was turned, so there is nothing to save.
  EXPECT_FALSE(Enabled(*p, "btnSave"));
}

TEST_F(SelectedImage, SeveralSelectedEntriesHideThePictureAndDropUnsavedTurns) {
  SaveImage(FourColours(20, 10), Tmp / "a.png");
  SaveImage(FourColours(30, 10), Tmp / "b.png");
  auto w = MakeWindow();
  w->AddFiles({Tmp / "a.png", Tmp / "b.png"});
  auto* p = Select(*w, 0);
  p->btnRotateCW->click();
  // Selecting both rows hides the picture while an unsaved turn is pending.
  w->FileList().selectAll();
  Settle(*p);
  EXPECT_FALSE(p->imgSelected->isVisible());
  for (const char* b : {"btnRotateCW", "btnRotateCCW", "btnSave", "btnPreviewFullSize"}) EXPECT_FALSE(Enabled(*p, b)) << b;
  p = Select(*w, 0);
  EXPECT_TRUE(p->imgSelected->isVisible());
  // 20x10 is the stored size; a kept turn would give 10x20.
  EXPECT_EQ(p->CurrentPicture().size(), QSize(20, 10)) << "the file as stored, without the turn";
  EXPECT_FALSE(Enabled(*p, "btnSave"));
}

TEST_F(SelectedImage, ANewerSelectionWinsOverAnOlderReadStillInWork) {
  // Large enough that its read is still running when the selection moves on.
  SaveImage(GradientImage(3000, 2000), Tmp / "large.jpg", 90);
  SaveImage(FourColours(12, 8), Tmp / "small.png");
  auto w = MakeWindow();
  w->AddFiles({Tmp / "large.jpg", Tmp / "small.png"});  // selects the large one: its read starts
  auto* p = Panel(*w);
  QSignalSpy shown(p, &gui::TSelectedImagePanel::SelectionShown);
  w->FileList().SelectOnly(1);
  Settle(*p);
  // An extra 50 ms so a late result from the older read would still be recorded.
  QTest::qWait(50);
  ASSERT_FALSE(shown.isEmpty());
  // Every SelectionShown signal must name the small file; none may name the large one.
  for (const auto& call : shown) EXPECT_EQ(call.at(0).toString().toStdString(), Tmp / "small.png");
  EXPECT_EQ(p->CurrentPicture().size(), QSize(12, 8));
}

TEST_F(SelectedImage, AFileOfSeveralFramesIsOnlyOverwrittenWhenTheUserSaysSo) {
  PICTARO_SKIP_WITHOUT_TOOL("/usr/bin/convert");
  // A GIF of two 8x6 frames, one red and one blue.
  ASSERT_EQ(RunProgram({"/usr/bin/convert", "-size", "8x6", "xc:red", "-size", "8x6", "xc:blue", Tmp / "anim.gif"}).ExitCode,
            0);
  const std::string before = ReadFile(Tmp / "anim.gif");
  auto w = MakeWindow();
  w->AddFile(Tmp / "anim.gif");
  auto* p = Select(*w, 0);
  p->btnRotateCW->click();
  p->btnSave->click();  // scripted answer: No
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Kind, "yesno");
  EXPECT_EQ(Prompts.All[0].Text, "Only the first page/frame will be kept. Overwrite the file?");
  EXPECT_EQ(ReadFile(Tmp / "anim.gif"), before);
  EXPECT_TRUE(Enabled(*p, "btnSave"));
  // Queues a yes for the next question.
  Prompts.YesNo.push_back(true);
  p->btnSave->click();
  EXPECT_FALSE(Enabled(*p, "btnSave"));
  TImageComponent back;
  LoadImage(back, Tmp / "anim.gif");
  EXPECT_EQ(back.FormatParams().GifImageCount, 1);
  // One frame remains, and it is 6 wide because the 8x6 frame was turned.
  EXPECT_EQ(back.Bitmap().Width(), 6);
}

TEST_F(SelectedImage, AFailedSaveSaysWhichFileAndWhyAndKeepsTheOriginal) {
  SaveImage(GradientImage(300, 200), Tmp / "photo.bmp");
  const std::string before = ReadFile(Tmp / "photo.bmp");
  auto w = MakeWindow();
  w->AddFile(Tmp / "photo.bmp");
  auto* p = Select(*w, 0);
  p->btnRotateCW->click();
  // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // 20000 bytes is less than the 60000 pixels of the turned picture, so the write fails part way.
  small.rlim_cur = 20000;
  setrlimit(RLIMIT_FSIZE, &small);
  p->btnSave->click();
  // Restored before the checks, so later writes in the test and in the fixture work.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(ReadFile(Tmp / "photo.bmp"), before);
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Text.rfind("Could not save " + (Tmp / "photo.bmp") + ": ", 0), 0u) << Prompts.All[0].Text;
  EXPECT_TRUE(Enabled(*p, "btnSave")) << "the turned picture can still be saved elsewhere or again";
}

TEST_F(SelectedImage, FullSizeShowsTheTurnedPictureAndTheListShowsTheFileAsStored) {
  SaveImage(FourColours(64, 40), Tmp / "wide.png");
  auto w = MakeWindow();
  w->AddFile(Tmp / "wide.png");
  auto* p = Select(*w, 0);
  p->btnRotateCW->click();
  p->btnPreviewFullSize->click();
  gui::TfrmPreview* preview = WaitForPreview(*w);
  ASSERT_NE(preview, nullptr);
  // The title is the turned size, 40x64.
  EXPECT_EQ(preview->windowTitle(), "40x64");
  EXPECT_EQ(preview->imgPreview->pixmap().size(), QSize(40, 64));
  EXPECT_TRUE(preview->isModal());
  // Escape closes the preview; QTRY waits until it is gone.
  QTest::keyRelease(preview, Qt::Key_Escape);
  QTRY_VERIFY(w->findChild<gui::TfrmPreview*>() == nullptr);

  // A double-click on the list shows the file as stored, so the title is 64x40 again.
  w->lvFilesDblClick();
  preview = WaitForPreview(*w);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->windowTitle(), "64x40");
  ClosePreviews(*w);
}

TEST_F(SelectedImage, AListEntryThatCannotBeReadShowsWhyInThePreview) {
  // An empty file cannot be read as a picture.
  WriteFile(Tmp / "empty.jpg", "");
  auto w = MakeWindow();
  w->AddFile(Tmp / "empty.jpg");
  w->lvFilesDblClick();
  gui::TfrmPreview* preview = WaitForPreview(*w);
  ASSERT_NE(preview, nullptr);
  // With no picture, the title is plain "Preview".
  EXPECT_EQ(preview->windowTitle(), "Preview");
  EXPECT_EQ(preview->imgPreview->text().toStdString().rfind("Could not read " + (Tmp / "empty.jpg") + ": ", 0), 0u);
  ClosePreviews(*w);
}

TEST(PreviewWindow, IsThePicturesSizeButSmallerThanTheScreen) {
  struct Case {
    QSize Picture, Screen, Window;
  } const cases[] = {
      {{3000, 2000}, {1280, 1024}, {1230, 924}},
      {{450, 337}, {1280, 1024}, {450, 337}},
      {{1300, 600}, {1280, 1024}, {1230, 600}},
      {{800, 1024}, {1280, 1024}, {800, 1024}},  // as tall as the screen: not shrunk
  };
  // On a 1280x1024 screen, the window is at most 1230 wide and 924 high: 3000x2000 is cut on both
  // sides, 1300x600 only in width, and 800x1024 is kept.
  for (const Case& c : cases) EXPECT_EQ(gui::TfrmPreview::SizeFor(c.Picture, c.Screen), c.Window) << c.Picture.width();
}

TEST_F(SelectedImage, PreviewFirstImageShowsTheActivePresetsResultUnsaved) {
  SaveImage(GradientImage(4000, 3000), Tmp / "big.jpg", 85);
  auto w = MakeWindow();
  w->AddFile(Tmp / "big.jpg");
  w->SelectPreset(TProfileSlot::Website, 2);
  w->btnPreviewFirstClick();
  gui::TfrmPreview* preview = WaitForPreview(*w);
  ASSERT_NE(preview, nullptr);
  // 4000x3000 at 450 wide gives 337.5 rows, which shows as 338.
  EXPECT_EQ(preview->windowTitle(), "450x338");
  EXPECT_EQ(preview->imgPreview->pixmap().size(), QSize(450, 338));
  EXPECT_TRUE(fs::exists(Config + "/KSPictaro.ini")) << "the presets are written first";
  ClosePreviews(*w);

  // Removing the file makes the second preview fail to read.
  fs::remove(Tmp / "big.jpg");
  w->btnPreviewFirstClick();
  preview = WaitForPreview(*w);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->windowTitle(), "Preview");
  EXPECT_EQ(preview->imgPreview->text().toStdString().rfind("Could not read " + (Tmp / "big.jpg"), 0), 0u)
      << preview->imgPreview->text().toStdString();
  ClosePreviews(*w);
}

TEST_F(SelectedImage, PreviewFirstImageLogsAMissingWatermarkPicture) {
  SaveImage(GradientImage(60, 40), Tmp / "first.png");
  auto w = MakeWindow();
  w->AddFile(Tmp / "first.png");
  TImgSettings& s = w->Model().Presets().Slot(TProfileSlot::Custom);
  // No resize, so the preview keeps the 60x40 size of the file.
  s.ImgResize = TImgResize::None;
  s.UseImageWatermark = true;
  s.WatermarkImage = Tmp / "gone.png";
  w->SelectPreset(TProfileSlot::Custom, 2);
  w->btnPreviewFirstClick();
  gui::TfrmPreview* preview = WaitForPreview(*w);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->windowTitle(), "60x40") << "the picture without the watermark";
  EXPECT_EQ(Find<QPlainTextEdit>(*w, "memoOutput")->toPlainText().toStdString(),
            "Watermark Image NOT FOUND:\n" + (Tmp / "gone.png"));
  ClosePreviews(*w);
}

}  // namespace
}  // namespace pictaro::test

namespace pictaro::test {
namespace {

// The panel shows a picture at the size a conversion into a box of the
// panel's size makes: the binding edge fills the view, the other is rounded.
TEST(ImageView, FitsLargePicturesAsAConversionWould) {
  // Makes sure an application object exists before the view is built.
  App();
  struct Case {
    int w, h, viewW, viewH;
    QSize shown;
  } cases[] = {
      {3000, 2000, 640, 480, QSize(640, 427)},  // QSize::scale gives 640 x 426
      {2000, 3000, 480, 640, QSize(427, 640)},
      {2880, 2160, 1200, 1200, QSize(1200, 900)},
      {100, 80, 640, 480, QSize(100, 80)},  // smaller than the view: never enlarged
      {5000, 2, 300, 200, QSize(300, 1)},
  };
  // 3000x2000 in 640x480 gives 2000*640/3000 = 426.7, shown as 427. For 5000x2, a height that
  // would round to 0 stays at 1.
  for (const auto& c : cases) {
    gui::TImageView view;
    view.resize(c.viewW, c.viewH);
    view.SetImage(QImage(c.w, c.h, QImage::Format_RGB32));
    const QRect target = view.Target();
    EXPECT_EQ(target.size(), c.shown) << c.w << "x" << c.h;
    // The picture is centred, using integer halves of the space left over.
    EXPECT_EQ(target.topLeft(), QPoint((c.viewW - c.shown.width()) / 2, (c.viewH - c.shown.height()) / 2));
  }
}

}  // namespace
}  // namespace pictaro::test
