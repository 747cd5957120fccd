// Start-up and shut-down of the main window: the settings and the window
// position it reads and writes, and how pages are stored into presets.
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>

#include "core/settings/ini_access.h"
#include "gui/file_list_view.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

// Lifecycle adds nothing to GuiTest, so each test starts with an empty temporary home and config
// folder, and with no stored settings unless it writes them before MakeWindow.
class Lifecycle : public GuiTest {};

TEST_F(Lifecycle, FirstStartIsCentredWithTheFactoryPresets) {
  auto w = MakeWindow();
  QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(w->size(), QSize(640, 490));
  // With no stored position the 640 x 490 window is centred in the available area; for an area of
  // 1024 x 768 at the origin this expects (192, 139).
  EXPECT_EQ(w->pos(), QPoint(area.left() + (area.width() - 640) / 2, area.top() + (area.height() - 490) / 2));
  EXPECT_EQ(w->Model().Step(), 1);
  EXPECT_EQ(w->ActiveSlot(), TProfileSlot::None);
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::CD).ImgWidth, 640);
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::CD).ImgQuality, 100);
  // The factory Website output folder and LastDir both point at the Pictures folder that SetUp
  // creates under the temporary home.
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Website).OutFolderName, Home + "/Pictures");
  EXPECT_EQ(w->Model().Presets().LastDir, Home + "/Pictures");
}

// A settings file that is not one is told at start, once, with the copy
// that keeps its bytes; the window starts with the factory presets.
TEST_F(Lifecycle, ADamagedSettingsFileIsToldOnceAtStart) {
  std::filesystem::create_directories(Config);
  // The length 9 is needed because the text starts with a NUL: without it the string would stop
  // there and the file would be empty.
  WriteFile(Config + "/KSPictaro.ini", std::string("\0\x01binary\xFF", 9));
  auto w = MakeWindow();
  // Several passes of the event loop give a message raised after the window was built time to
  // arrive; the size check of exactly one then shows it is not repeated.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_EQ(Prompts.All.size(), 1u);
  const Shown& m = Prompts.All[0];
  EXPECT_EQ(m.Caption, "Settings");
  EXPECT_EQ(m.Icon, PromptIcon::Warning);
  // The trailing space tells the original file name apart from the copy's name, which continues
  // with ".damaged-".
  EXPECT_NE(m.Text.find(Config + "/KSPictaro.ini "), std::string::npos) << m.Text;
  EXPECT_NE(m.Text.find(Config + "/KSPictaro.ini.damaged-"), std::string::npos) << m.Text;
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::CD).ImgWidth, 640);
}

TEST_F(Lifecycle, CloseAndReopenRestoresPresetsLastDirAndPosition) {
  auto files = MakeFiles(Tmp / "album", {"a.jpg"});
  {
    auto w = MakeWindow();
    AddThroughDialog(*w, Dialogs, files);
    Find<QAbstractButton>(*w, "btnCustomNormal")->click();
    Find<QSlider>(*w, "tbQuality")->setValue(63);
    Find<QAbstractButton>(*w, "rbCustom")->click();
    Find<QSpinBox>(*w, "spinWidth")->setValue(321);
    // Next from the size page stores quality and width into the Custom preset before the renaming
    // page opens.
    Find<QAbstractButton>(*w, "btnNext")->click();
    // Closed on the renaming page: what it shows goes into the preset.
    Find<QLineEdit>(*w, "txtRenameTemplate")->setText("kept");
    Find<QAbstractButton>(*w, "optRenameSameFolder")->click();
    w->move(60, 50);
    w->resize(600, 500);
    w->close();
  }
  auto w = MakeWindow();
  const TImgSettings& s = w->Model().Presets().Slot(TProfileSlot::Custom);
  EXPECT_EQ(s.ImgQuality, 63);
  EXPECT_EQ(s.ImgWidth, 321);
  EXPECT_EQ(s.OutFileName, "kept");
  EXPECT_TRUE(s.OutFolderSame);
  EXPECT_EQ(w->Model().Presets().LastDir, Tmp / "album");
  EXPECT_EQ(w->pos(), QPoint(60, 50));
  EXPECT_EQ(w->size(), QSize(600, 500));
  EXPECT_EQ(w->FileList().Count(), 0);  // the list is not stored
  // State 0 is what a normal, not maximized, window writes.
  EXPECT_EQ(IniReadInteger(Config + "/forminfo.ini", "frmBatchPosition", "State", -1), 0);
  // The command line's default preset is the one used last here.
  EXPECT_EQ(IniReadInteger(Config + "/KSPictaro.ini", "General", "LastPreset", 0), StoredNumber(TProfileSlot::Custom));
}

TEST_F(Lifecycle, AStoredPositionIsKeptOnTheScreen) {
  QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const std::string ini = Config + "/forminfo.ini";
  std::filesystem::create_directories(Config);
  // The stored box lies 3000 pixels beyond the right edge of the screen.
  IniWriteInteger(ini, "frmBatchPosition", "Left", area.right() + 3000);
  IniWriteInteger(ini, "frmBatchPosition", "Top", 10);
  IniWriteInteger(ini, "frmBatchPosition", "Right", area.right() + 3000 + 8);  // a width of 8 is not applied
  IniWriteInteger(ini, "frmBatchPosition", "Bottom", 10 + 500);
  IniWriteInteger(ini, "frmBatchPosition", "State", 1);  // the state is not restored
  auto w = MakeWindow();
  EXPECT_EQ(w->width(), 640);
  EXPECT_EQ(w->height(), 500);
  // For an area 1024 wide at x 0 this expects 1016: the box is moved until its 8 pixels fit, while
  // the window keeps its 640 width and the stored height of 500.
  EXPECT_EQ(w->x(), area.left() + area.width() - 8);  // the stored 8-wide box moved inside
  EXPECT_FALSE(w->isMaximized());
}

TEST_F(Lifecycle, AStoredLastDirThatHasGoneFallsBackToThePicturesFolder) {
  std::filesystem::create_directories(Config);
  // The stored folder is never created, so it is gone at start.
  IniWriteString(Config + "/KSPictaro.ini", "General", "LastDir", Tmp / "gone");
  auto w = MakeWindow();
  EXPECT_EQ(w->Model().Presets().LastDir, Home + "/Pictures");
  w->btnFilesAddClick();
  // FileStarts gets one entry per add-images dialog, so back() is the one this click opened.
  EXPECT_EQ(Dialogs.FileStarts.back().toStdString(), Home + "/Pictures");
  w->close();
  // Closing writes the fallback folder back over the gone one.
  EXPECT_EQ(IniReadString(Config + "/KSPictaro.ini", "General", "LastDir", ""), Home + "/Pictures");
}

TEST_F(Lifecycle, SizePageNeverCarriesAnotherPresetsQualityOrBox) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  TImgSettings& custom = w->Model().Presets().Slot(TProfileSlot::Custom);
  // PNG and the Small size disable the fields whose values the test checks, so a disabled field
  // that takes Website's values would show up here.
  custom.ImgFormat = TImgFormat::Png;  // quality slider disabled for it
  custom.ImgQuality = 55;
  custom.ImgResize = TImgResize::Small;  // box fields disabled for it
  custom.ImgWidth = 300;
  custom.ImgHeight = 200;
  // Visit Website (JPEG 80, 450 x 338) first, then Custom, and store it.
  Find<QAbstractButton>(*w, "btnCustomWebsite")->click();
  // Cancel returns to step 1 without storing the Website page.
  Find<QAbstractButton>(*w, "btnCancel")->click();
  Find<QAbstractButton>(*w, "btnCustomNormal")->click();
  EXPECT_EQ(Find<QSlider>(*w, "tbQuality")->value(), 55);
  EXPECT_FALSE(Find<QSlider>(*w, "tbQuality")->isEnabled());
  // Next stores page two; the disabled fields must keep Custom's own 55, 300 and 200.
  Find<QAbstractButton>(*w, "btnNext")->click();
  EXPECT_EQ(custom.ImgQuality, 55);
  EXPECT_EQ(custom.ImgWidth, 300);
  EXPECT_EQ(custom.ImgHeight, 200);
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Website).ImgQuality, 80);
}

TEST_F(Lifecycle, CancelOnPageThreeKeepsPageTwoAndDropsPageThree) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  Find<QAbstractButton>(*w, "btnCustomEmail")->click();
  Find<QComboBox>(*w, "cboOutputFormat")->setCurrentIndex(static_cast<int>(TImgFormat::Gif));
  Find<QAbstractButton>(*w, "btnNext")->click();
  Find<QLineEdit>(*w, "txtRenameTemplate")->setText("dropped");
  // Cancel drops the renaming page, but page two was already stored when Next was pressed.
  Find<QAbstractButton>(*w, "btnCancel")->click();
  EXPECT_EQ(w->Model().Step(), 1);
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Email).ImgFormat, TImgFormat::Gif);
  // "filename" is the factory Email template, left as it was.
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Email).OutFileName, "filename");
  // Back stores the page it leaves.
  Find<QAbstractButton>(*w, "btnCustomEmail")->click();
  Find<QAbstractButton>(*w, "btnNext")->click();
  Find<QLineEdit>(*w, "txtRenameTemplate")->setText("stored");
  Find<QAbstractButton>(*w, "btnBack")->click();
  EXPECT_EQ(w->Model().Step(), 2);
  EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Email).OutFileName, "stored");
}

TEST_F(Lifecycle, ATypedDestinationIsTakenFromTheHomeFolder) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  const struct {
    const char* Typed;
    std::string Stored;
  } cases[] = {{"~/web/out", Home + "/web/out"}, {"  relative/dir ", Home + "/relative/dir"}, {"~", Home}};
  for (const auto& c : cases) {
    Find<QAbstractButton>(*w, "btnCustomNormal")->click();
    Find<QAbstractButton>(*w, "btnNext")->click();
    Find<QLineEdit>(*w, "txtRenameDestFolder")->setText(c.Typed);
    // Leaving the renaming page with Next stores the folder and creates it on disk.
    Find<QAbstractButton>(*w, "btnNext")->click();
    EXPECT_EQ(w->Model().Step(), 4) << c.Typed;
    EXPECT_EQ(w->Model().Presets().Slot(TProfileSlot::Custom).OutFolderName, c.Stored);
    EXPECT_TRUE(std::filesystem::is_directory(c.Stored));
    Find<QAbstractButton>(*w, "btnCancel")->click();
  }
  // A tilde must be expanded, never made into a folder literally named "~" in the working folder.
  EXPECT_FALSE(std::filesystem::exists("~"));
}

TEST_F(Lifecycle, WatermarkBoxesStoreAtOnceAndChangeSettingsLeadsToStepTwo) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  Find<QAbstractButton>(*w, "btnCustomCD")->click();
  Find<QAbstractButton>(*w, "btnNext")->click();
  // The watermark box is written to the preset when clicked, not when the page is left.
  Find<QAbstractButton>(*w, "chkImageWM")->click();
  EXPECT_TRUE(w->Model().Presets().Slot(TProfileSlot::CD).UseImageWatermark);
  EXPECT_FALSE(w->Model().Presets().Slot(TProfileSlot::CD).UseTextWatermark);
  Find<QAbstractButton>(*w, "btnCancel")->click();  // the flag stays: it was stored at once
  EXPECT_TRUE(w->Model().Presets().Slot(TProfileSlot::CD).UseImageWatermark);
  // No scripted text is queued, so AskText returns nullopt and the click acts as cancelled.
  Find<QAbstractButton>(*w, "btnCD")->click();  // renames: no answer, so it stays on step 1
  EXPECT_EQ(w->Model().Step(), 1);
  // With "cd" as the scripted name the CD preset runs on to step 4.
  Prompts.Texts.push_back("cd");
  Find<QAbstractButton>(*w, "btnCD")->click();
  EXPECT_EQ(w->Model().Step(), 4);
  Find<QAbstractButton>(*w, "btnChangeSettings")->click();
  EXPECT_EQ(w->Model().Step(), 2);
  // Back on step 2 from Change Settings, the finish button reads "Convert Now".
  EXPECT_EQ(Find<QAbstractButton>(*w, "btnFinish")->text(), "Convert Now");
}

}  // namespace
}  // namespace pictaro::test
