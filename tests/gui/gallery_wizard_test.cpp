// The gallery wizard walked through its three steps on real pictures: the
// settings it shows, stores and shows again, the enabling rules, the check
// of the output folder, the generation with its result buttons, "Stop",
// closing during a generation, and the main window's hand-over.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTimer>
#include <semaphore>

#include "core/gallery/gallery_images.h"
#include "gallery/gallery_fixture.h"
#include "gui/color_picker_button.h"
#include "gui/frm_web_thumbnail_wizard.h"
#include "gui/gallery_output_page.h"
#include "gui/gallery_pages_page.h"
#include "gui/select_files_page.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

using gui::TfrmWebThumbnailWizard;

class GalleryWizardTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The pictures sit under the fixture's home folder, so a wizard made with this folder shows it
    // as the default output folder, as the first-use test expects.
    Pictures = Home + "/Pictures/Trip";
    Out = Tmp / "site";
    // The output folder exists from the start, which is what the "exists" case of the
    // output-folder check relies on.
    std::filesystem::create_directories(Out);
    // The walks below make Classic pages, as a settings file stored before
    // the page styles gives them (GIF pictures, 100-pixel thumbnails).
    const std::string settings = DefaultGalleryFiles().Settings;
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    // Only the page style is stored here, so every other setting still comes from the factory
    // values while the walks get the Classic look, GIF pictures included.
    WriteFile(settings, "[STEP1]\nPageStyle=0\n");
  }

  // JPEG photos of different sizes, named trip01.jpg ...
  std::vector<std::string> Photos(int count) {
    std::filesystem::create_directories(Pictures);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      // Each photo is 20 pixels wider than the one before (300, 320, 340, ...) and all are 200
      // high, so derived sizes can be told apart per photo.
      QImage img(300 + 20 * i, 200, QImage::Format_RGB32);
      img.fill(QColor(40 * i % 255, 120, 200));
      char name[32];
      // %02d pads the number, so photo 1 is trip01.jpg and photo 12 is trip12.jpg, and the names
      // sort in the order they were made.
      std::snprintf(name, sizeof name, "trip%02d.jpg", i + 1);
      const std::string path = Pictures + "/" + name;
      // A failed save is reported, but the path is still returned, so the caller's list keeps its
      // length.
      EXPECT_TRUE(img.save(QString::fromStdString(path), "JPEG"));
      out.push_back(path);
    }
    return out;
  }

  std::unique_ptr<TfrmWebThumbnailWizard> MakeWizard(const std::vector<std::string>& files = {}) {
    // The prompt, dialog and opener fakes come from the fixture; the font chooser ignores its
    // arguments and hands back whatever ChosenFont holds when the button is clicked, so a test
    // sets ChosenFont before it presses "btnPageFont".
    gui::TGalleryWizardServices services{&Prompts, &Dialogs, &Opener, [this](QWidget*, const QFont&) {
                                           return ChosenFont;
                                         }};
    auto w = std::make_unique<TfrmWebThumbnailWizard>(Pictures, services);
    // The input files are set before the wizard is shown, so the first page already sees them.
    w->SetInputFiles(files);
    w->show();
    // Pending events are run so that visibility and enabling are settled before the tests read
    // them.
    QApplication::processEvents();
    return w;
  }

  // A control of the wizard, found by its object name.
  template <typename T = QWidget>
  static T* Ctl(const TfrmWebThumbnailWizard& w, const char* name) {
    // A control that is not found is reported with its name, and the null pointer is returned as
    // it is.
    T* c = Find<T>(w, name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // Finish on step 2 and wait for the generation to end; returns whether it was stopped.
  static bool FinishAndWait(TfrmWebThumbnailWizard& w) {
    // The spy is made before the click, so an emission that happens during the click itself is
    // still caught.
    QSignalSpy finished(&w, &TfrmWebThumbnailWizard::GenerationFinished);
    Ctl<QPushButton>(w, "btnFinish")->click();
    // Finish switches to step 3 at once, before the generation ends.
    EXPECT_EQ(w.CurrentStep(), 3);
    if (!finished.wait(60000)) {
      ADD_FAILURE() << "the generation did not end";
      return false;
    }
    // The first argument of the first emission is the stopped flag; on a timeout the helper
    // returns false next to the failure it has already added.
    return finished.first().first().toBool();
  }

  std::string Pictures;
  std::string Out;
  // Empty until a test sets it; the font chooser in MakeWizard returns it unchanged.
  std::optional<QFont> ChosenFont;
};

TEST_F(GalleryWizardTest, FirstUseShowsTheFactorySettingsOnStepOne) {
  // Removing the stored settings that SetUp wrote gives the factory values instead of the Classic
  // ones.
  std::filesystem::remove(DefaultGalleryFiles().Settings);
  auto w = MakeWizard();
  EXPECT_EQ(w->windowTitle(), "Create HTML Thumbnail Table");
  EXPECT_EQ(w->CurrentStep(), 1);
  EXPECT_TRUE(Ctl<QWidget>(*w, "pnlStepOne")->isVisible());
  EXPECT_FALSE(Ctl<QWidget>(*w, "pnlStepTwo")->isVisible());
  EXPECT_FALSE(Ctl<QWidget>(*w, "pnlProcessing")->isVisible());
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnBack")->isEnabled());
  EXPECT_TRUE(Ctl<QPushButton>(*w, "btnNext")->isVisible());
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnFinish")->isVisible());
  EXPECT_EQ(Ctl<QLineEdit>(*w, "editPagePrefix")->text(), "pictures");
  EXPECT_EQ(Ctl<QSpinBox>(*w, "spinCols")->value(), 5);
  EXPECT_EQ(Ctl<QSpinBox>(*w, "spinRows")->value(), 5);
  // A first use makes Modern pages: JPEG pictures and larger thumbnails.
  EXPECT_EQ(Ctl<QComboBox>(*w, "cboPageStyle")->currentText(), "Modern");
  EXPECT_EQ(Ctl<QSpinBox>(*w, "spinWidth")->value(), 200);
  EXPECT_EQ(Ctl<QComboBox>(*w, "cboImageFormat")->currentText(), ".jpg");
  EXPECT_EQ(Ctl<QComboBox>(*w, "cboTblAlign")->currentText(), "Center");
  EXPECT_EQ(Ctl<gui::TColorPickerButton>(*w, "cpbBorderColor")->Caption(), "None");
  EXPECT_EQ(Ctl<gui::TColorPickerButton>(*w, "cpbBackGround")->Caption(), "None");
  EXPECT_EQ(Ctl<QLineEdit>(*w, "txtOutputFolder")->text().toStdString(), Pictures);
  EXPECT_EQ(Ctl<QLabel>(*w, "lblProcStatus")->text(), "Processing...");
  // isVisibleTo is used because the field is hidden within the wizard itself; it only appears once
  // a generation has produced a first page.
  EXPECT_FALSE(Ctl<QLineEdit>(*w, "editFirstPage")->isVisibleTo(w.get()));
  // Only "Reset Colors to Default" has a hint.
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c != Ctl<QPushButton>(*w, "btnRestoreDefaultColors")) {
      EXPECT_TRUE(c->toolTip().isEmpty()) << c->objectName().toStdString();
    }
  }
  EXPECT_EQ(Ctl<QPushButton>(*w, "btnRestoreDefaultColors")->toolTip(), "Reset Colors to Default");
}

// Tab runs through the steps' controls in the order they have always had,
// page by page, then along the bottom row.
TEST_F(GalleryWizardTest, TabOrderRunsThroughTheStepsAndTheBottomRow) {
  auto w = MakeWizard();
  std::string chain;
  // The walk starts after the wizard and stops when the focus chain comes back round to it, so
  // each focusable widget is seen once.
  for (QWidget* c = w->nextInFocusChain(); c && c != w.get(); c = c->nextInFocusChain()) {
    // Qt's own parts of a control (a spin box's editor, a tab bar) are left out.
    if (!(c->focusPolicy() & Qt::TabFocus) || c->objectName().isEmpty() || c->objectName().startsWith("qt_") ||
        qobject_cast<QTabBar*>(c->parentWidget()))
      continue;
    // Names are joined with single spaces, which makes the whole order one string to compare.
    chain += (chain.empty() ? "" : " ") + c->objectName().toStdString();
  }
  EXPECT_EQ(chain,
            "cboPageStyle editPagePrefix cboExtension editWebsite tabStepOne "
            "spinWidth cboImageAlignment cboImageFormat chkImageName chkImageSize chkImageDimensions chkShowPhotoData "
            "chkLink cboTarget chkLowercase chkUseSmallerOriginals spinOrgWidth "
            "cboTblAlign spinRows spinCols spinPadding spinBorder cpbBorderColor cpbBackGround "
            "txtOutputFolder btnBrowseFolder chkLauchBrowser cpbPageBackground cpbText cpbLink cpbVisited cpbActive "
            "btnRestoreDefaultColors editPageTitle memoHeading memoComment btnPageFont chkDontUnderline chkHover "
            "btnStop btnOpenPage editFirstPage btnUploadFiles "
            "btnHelp btnBack btnNext btnFinish btnCancel");
}

TEST_F(GalleryWizardTest, LinkChecksEnableTheirControls) {
  auto w = MakeWizard();
  struct Case {
    bool link, smaller;
  };
  // All four combinations are tried, each from the state the previous case left behind, so
  // enabling must follow the checks both ways.
  for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.link) + std::to_string(c.smaller));
    Ctl<QCheckBox>(*w, "chkLink")->setChecked(c.link);
    Ctl<QCheckBox>(*w, "chkUseSmallerOriginals")->setChecked(c.smaller);
    EXPECT_EQ(Ctl<QLabel>(*w, "lblTarget")->isEnabled(), c.link);
    EXPECT_EQ(Ctl<QComboBox>(*w, "cboTarget")->isEnabled(), c.link);
    // The smaller-originals check depends only on the link check, not on its own state.
    EXPECT_EQ(Ctl<QCheckBox>(*w, "chkUseSmallerOriginals")->isEnabled(), c.link);
    // The width spin box follows the smaller-originals check alone: in the case link off and
    // smaller on, it stays enabled while the check itself is disabled.
    EXPECT_EQ(Ctl<QSpinBox>(*w, "spinOrgWidth")->isEnabled(), c.smaller);
    EXPECT_EQ(Ctl<QLabel>(*w, "lblOrgWidth")->isEnabled(), c.smaller);
    EXPECT_EQ(Ctl<QLabel>(*w, "lblOrgPixels")->isEnabled(), c.smaller);
  }
}

// The table, alignment, colour, font and link-style controls only shape
// Classic pages, GIF pictures likewise; the photo data line only Modern ones.
TEST_F(GalleryWizardTest, PageStyleEnablesItsControls) {
  auto w = MakeWizard();
  std::vector<QWidget*> classicOnly;
  for (const char* name : {"cboImageAlignment", "cboTblAlign", "spinPadding", "spinBorder", "cpbBorderColor",
                           "cpbBackGround", "editWebsite", "cpbPageBackground", "btnRestoreDefaultColors",
                           "btnPageFont", "chkDontUnderline", "chkHover"})
    classicOnly.push_back(Ctl(*w, name));
  // The format list's model must be a QStandardItemModel, so that a single entry's enabled flag
  // can be read.
  auto* formats = qobject_cast<QStandardItemModel*>(Ctl<QComboBox>(*w, "cboImageFormat")->model());
  ASSERT_NE(formats, nullptr);
  Ctl<QComboBox>(*w, "cboPageStyle")->setCurrentIndex(gpsClassic);
  // GIF is chosen while Classic allows it, so that the switch to Modern below has a GIF choice to
  // replace.
  Ctl<QComboBox>(*w, "cboImageFormat")->setCurrentIndex(gfGif);
  for (QWidget* c : classicOnly) EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_FALSE(Ctl<QCheckBox>(*w, "chkShowPhotoData")->isEnabled());
  EXPECT_TRUE(formats->item(gfGif)->isEnabled());
  Ctl<QComboBox>(*w, "cboPageStyle")->setCurrentIndex(gpsModern);
  for (QWidget* c : classicOnly) EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_TRUE(Ctl<QCheckBox>(*w, "chkShowPhotoData")->isEnabled());
  // Under Modern, the GIF entry stays in the list but cannot be chosen.
  EXPECT_FALSE(formats->item(gfGif)->isEnabled());
  EXPECT_EQ(Ctl<QComboBox>(*w, "cboImageFormat")->currentIndex(), gfJpeg);  // a chosen GIF becomes JPEG
  Ctl<QCheckBox>(*w, "chkShowPhotoData")->setChecked(true);
  // ControlSettings reads the current state of the controls, without closing the wizard.
  const GallerySettings s = w->ControlSettings();
  EXPECT_EQ(s.PageStyle, gpsModern);
  EXPECT_TRUE(s.ShowPhotoData);
  // The choice is stored and shown again.
  w->reject();
  auto again = MakeWizard();
  EXPECT_EQ(Ctl<QComboBox>(*again, "cboPageStyle")->currentIndex(), gpsModern);
  EXPECT_TRUE(Ctl<QCheckBox>(*again, "chkShowPhotoData")->isChecked());
}

TEST_F(GalleryWizardTest, TableColorPickersTakeNoneAndColours) {
  auto w = MakeWizard();
  Ctl<QComboBox>(*w, "cboPageStyle")->setCurrentIndex(gpsClassic);
  // The colour 0x12, 0x34, 0x56 (red, green, blue) is stored as 0x563412, with red in the lowest
  // byte.
  Ctl<gui::TColorPickerButton>(*w, "cpbBorderColor")->PickColor(QColor(0x12, 0x34, 0x56));
  // A picked colour shows no caption; only the default shows "None".
  EXPECT_EQ(Ctl<gui::TColorPickerButton>(*w, "cpbBorderColor")->Caption(), "");
  EXPECT_EQ(w->ControlSettings().BorderColor, 0x563412);
  Ctl<gui::TColorPickerButton>(*w, "cpbBorderColor")->PickDefault();
  EXPECT_EQ(Ctl<gui::TColorPickerButton>(*w, "cpbBorderColor")->Caption(), "None");
  // With no colour, the button shows the palette's button colour, and the setting becomes
  // kColorNone.
  EXPECT_EQ(Ctl<gui::TColorPickerButton>(*w, "cpbBorderColor")->Color(), w->palette().color(QPalette::Button));
  EXPECT_EQ(w->ControlSettings().BorderColor, kColorNone);
  // Page colours back to white, black, blue, fuchsia and red.
  Ctl<gui::TColorPickerButton>(*w, "cpbLink")->PickColor(Qt::green);
  Ctl<gui::TColorPickerButton>(*w, "cpbPageBackground")->PickColor(Qt::gray);
  Ctl<QPushButton>(*w, "btnRestoreDefaultColors")->click();
  const GallerySettings s = w->ControlSettings();
  EXPECT_EQ(s.PageBackground, 0xFFFFFF);
  EXPECT_EQ(s.PageText, 0);
  // In the same layout, 16711680 is 0xFF0000, only the blue byte set; 16711935 below is 0xFF00FF,
  // blue plus red, and 255 is red alone.
  EXPECT_EQ(s.PageLink, 16711680);
  EXPECT_EQ(s.PageVLink, 16711935);
  EXPECT_EQ(s.PageALink, 255);
}

// The two settings pages between them load and store every setting the
// wizard shows, each value off its default so that a dropped one shows.
TEST_F(GalleryWizardTest, PagesStoreEverySettingTheyLoad) {
  GallerySettings s;
  s.PageNamePrefix = "trip";
  s.Extension = geHtm;
  s.TableCols = 3;
  s.TableRows = 7;
  s.TableBorder = 2;
  s.BackgroundColor = 0x102030;
  s.BorderColor = 0x405060;
  s.Align = gaFullWidth;
  s.CellPadding = 6;
  s.Width = 150;
  s.ImageAlign = 3;
  s.Lowercase = false;
  s.FileName = s.FileSize = s.FileDim = true;
  s.Target = "_blank";
  s.Thumbnail = false;
  s.SmallerOrg = false;
  s.OrgWidth = 800;
  s.Homepage = "https://example.org/";
  s.Format = gfWebp;
  s.PageStyle = gpsModern;
  s.ShowPhotoData = true;
  s.PageTitle = "Trip";
  s.OutputFolder = Out;
  s.Launch = false;
  s.DontUnderline = true;
  s.Hover = true;
  s.PageBackground = 0x010203;
  s.PageText = 0x040506;
  s.PageLink = 0x070809;
  s.PageVLink = 0x0A0B0C;
  s.PageALink = 0x0D0E0F;
  s.PageFontName = "DejaVu Serif";
  s.PageFontSize = 14;
  s.Heading = "Trip\n<i>summer</i>";
  s.Comment = "By the sea.";

  // The two pages are built on their own, outside a wizard; the output page gets the fixture's
  // dialogs and an empty second argument.
  gui::TGalleryPagesPage pages;
  gui::TGalleryOutputPage output(Dialogs, {});
  // Both pages load before either saves, so each writes only its own share of the settings into
  // the fresh struct.
  pages.Load(s);
  output.Load(s);
  GallerySettings stored;
  pages.Save(stored);
  output.Save(stored);
  // A field that either page fails to load or save keeps its default in stored and breaks the
  // equality, because every value in s was set off its default.
  EXPECT_EQ(stored, s);
  EXPECT_EQ(pages.PageStyle(), gpsModern);
}

TEST_F(GalleryWizardTest, WalkWritesTheGalleryAndTheNextUseShowsTheSettings) {
  const auto photos = Photos(3);
  auto w = MakeWizard(photos);
  // Step 1.
  Ctl<QComboBox>(*w, "cboPageStyle")->setCurrentIndex(gpsClassic);
  Ctl<QLineEdit>(*w, "editPagePrefix")->setText("Holiday");
  Ctl<QComboBox>(*w, "cboExtension")->setCurrentIndex(geHtm);
  Ctl<QLineEdit>(*w, "editWebsite")->setText("https://example.org/");
  Ctl<QSpinBox>(*w, "spinWidth")->setValue(80);
  Ctl<QComboBox>(*w, "cboImageAlignment")->setCurrentText("middle");
  Ctl<QComboBox>(*w, "cboImageFormat")->setCurrentIndex(gfJpeg);
  Ctl<QCheckBox>(*w, "chkImageName")->setChecked(true);
  Ctl<QCheckBox>(*w, "chkImageDimensions")->setChecked(true);
  Ctl<QComboBox>(*w, "cboTarget")->setCurrentText("_blank");
  Ctl<QCheckBox>(*w, "chkLowercase")->setChecked(false);
  Ctl<QSpinBox>(*w, "spinOrgWidth")->setValue(150);
  Ctl<QComboBox>(*w, "cboTblAlign")->setCurrentIndex(gaDefault);
  // Two columns and one row give two photos a page, so the three photos make two pages,
  // Holiday1.htm and Holiday2.htm.
  Ctl<QSpinBox>(*w, "spinCols")->setValue(2);
  Ctl<QSpinBox>(*w, "spinRows")->setValue(1);
  Ctl<QSpinBox>(*w, "spinPadding")->setValue(4);
  Ctl<QSpinBox>(*w, "spinBorder")->setValue(2);
  Ctl<gui::TColorPickerButton>(*w, "cpbBorderColor")->PickColor(QColor(0, 128, 0));
  Ctl<QPushButton>(*w, "btnNext")->click();
  // Step 2.
  ASSERT_EQ(w->CurrentStep(), 2);
  EXPECT_TRUE(Ctl<QWidget>(*w, "pnlStepTwo")->isVisible());
  EXPECT_TRUE(Ctl<QPushButton>(*w, "btnBack")->isEnabled());
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnNext")->isVisible());
  EXPECT_TRUE(Ctl<QPushButton>(*w, "btnFinish")->isVisible() && Ctl<QPushButton>(*w, "btnFinish")->isEnabled());
  // The fake folder dialog answers the next folder question with Out.
  Dialogs.Folders.push_back({QString::fromStdString(Out)});
  Ctl<QPushButton>(*w, "btnBrowseFolder")->click();
  EXPECT_EQ(Ctl<QLineEdit>(*w, "txtOutputFolder")->text().toStdString(), Out);
  EXPECT_EQ(Dialogs.FolderAsks.back().first, "Select Folder");
  Ctl<QLineEdit>(*w, "editPageTitle")->setText("Our Trip");
  Ctl<QPlainTextEdit>(*w, "memoHeading")->setPlainText("Trip 2026\n<i>summer</i>");
  Ctl<QPlainTextEdit>(*w, "memoComment")->setPlainText("Three days by the sea.");
  Ctl<gui::TColorPickerButton>(*w, "cpbText")->PickColor(QColor(0x11, 0x22, 0x33));
  // The font is set before the button is clicked, because the chooser hands back ChosenFont when
  // it is asked.
  ChosenFont = QFont("DejaVu Serif", 14);
  Ctl<QPushButton>(*w, "btnPageFont")->click();
  EXPECT_EQ(Ctl<QLineEdit>(*w, "editPageFont")->text(), "DejaVu Serif");
  Ctl<QCheckBox>(*w, "chkDontUnderline")->setChecked(true);
  // The settings are taken from the controls before the generation, to compare with what the next
  // wizard shows.
  const GallerySettings chosen = w->ControlSettings();

  // Step 3.
  EXPECT_FALSE(FinishAndWait(*w));
  EXPECT_EQ(Ctl<QLabel>(*w, "lblProcStatus")->text(), "Processing Completed!");
  EXPECT_EQ(Ctl<QProgressBar>(*w, "pbStatus")->value(), Ctl<QProgressBar>(*w, "pbStatus")->maximum());
  // The progress bar's maximum here is two, and a completed run leaves it full.
  EXPECT_EQ(Ctl<QProgressBar>(*w, "pbStatus")->maximum(), 2);
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnStop")->isEnabled());
  EXPECT_TRUE(Ctl<QPushButton>(*w, "btnBack")->isEnabled());
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnFinish")->isEnabled());
  const std::string first = Out + "/Holiday1.htm";
  // "Launch Default Browser when Finished" is on by default, so exactly the first page is opened,
  // once.
  EXPECT_EQ(Opener.Opened, std::vector<std::string>{first});
  EXPECT_TRUE(Ctl<QLineEdit>(*w, "editFirstPage")->isVisible());
  EXPECT_TRUE(Ctl<QLabel>(*w, "lblFirstPage")->isVisible());
  EXPECT_EQ(Ctl<QLineEdit>(*w, "editFirstPage")->text().toStdString(), first);
  EXPECT_TRUE(Ctl<QPushButton>(*w, "btnOpenPage")->isEnabled());
  EXPECT_TRUE(Ctl<QPushButton>(*w, "btnUploadFiles")->isEnabled());
  // No message was shown, because every picture could be read.
  EXPECT_TRUE(Prompts.All.empty());

  // The pages as a browser reads them.
  ASSERT_EQ(w->ProducedGalleryFiles().size(), 3u * 3 + 2);
  // Every link in the produced files must resolve; the website address is passed in so that links
  // to it are accepted.
  EXPECT_TRUE(BrokenLinks(Out, w->ProducedGalleryFiles(), "https://example.org/").empty());
  const HtmlElement page1 = ParseHtml(ReadFile(first));
  EXPECT_EQ(page1.All("title").at(0)->InnerText(), "Our Trip");
  EXPECT_EQ(page1.All("body").at(0)->AttrOr("text"), "#112233");
  auto rows = TableCells(page1);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 2u);
  const HtmlElement* img = rows[0][0]->All("img").at(0);
  EXPECT_EQ(img->AttrOr("src"), "tn_trip01.jpg");
  EXPECT_EQ(img->AttrOr("align"), "middle");
  // The table border of 2 goes on the table, not on the pictures.
  EXPECT_FALSE(img->Has("border"));
  EXPECT_EQ(rows[0][0]->All("a").at(0)->AttrOr("target"), "_blank");
  EXPECT_EQ(rows[0][0]->All("a").at(0)->AttrOr("href"), "tn_trip01_sm.htm");
  // The text matches OrgWidth 150 applied to trip01's 300 x 200, since "chkImageDimensions" is
  // checked.
  EXPECT_NE(rows[0][0]->InnerText().find("150 x 100"), std::string::npos);
  const HtmlElement* table = page1.All("table").at(0);
  // The colour 0, 128, 0 picked on step 1 is written as #008000.
  EXPECT_EQ(table->AttrOr("bordercolor"), "#008000");
  EXPECT_EQ(table->AttrOr("cellpadding"), "4");
  EXPECT_EQ(page1.All("font").at(0)->AttrOr("face"), "DejaVu Serif");
  // A width of 80 from 300 x 200 gives a height of 200 * 80 / 300 = 53.3, kept as 53.
  EXPECT_EQ(QImage(QString::fromStdString(Out + "/tn_trip01.jpg")).size(), QSize(80, 53));
  // The second page holds only the third photo, yet its row still has two cells.
  EXPECT_EQ(TableCells(ParseHtml(ReadFile(Out + "/Holiday2.htm")))[0].size(), 2u);

  // "Open HTML Thumbnail Page" and "Upload Files...".
  Ctl<QPushButton>(*w, "btnOpenPage")->click();
  EXPECT_EQ(Opener.Opened.back(), first);
  // Upload only raises a signal with the file list; the wizard uploads nothing itself.
  QSignalSpy upload(w.get(), &TfrmWebThumbnailWizard::UploadRequested);
  Ctl<QPushButton>(*w, "btnUploadFiles")->click();
  ASSERT_EQ(upload.size(), 1);
  QStringList handed = upload.first().first().toStringList();
  ASSERT_EQ(static_cast<std::size_t>(handed.size()), w->ProducedGalleryFiles().size());
  for (const QString& f : handed) EXPECT_TRUE(std::filesystem::is_regular_file(f.toStdString())) << f.toStdString();
  // The second argument is the folder to keep as a tree; it is empty for a flat gallery.
  EXPECT_EQ(upload.first().at(1).toString(), QString()) << "a gallery without subfolders goes into one folder";
  // With albums in subfolders, the gallery's folder goes along: the upload keeps the tree.
  const std::vector<std::string> produced = w->ProducedGalleryFiles();
  const std::string folder = w->ProducedGalleryFolder();
  std::vector<std::string> withAlbum = produced;
  // A file in a subfolder of the gallery folder makes the gallery count as having albums.
  withAlbum.push_back(folder + "/album/page.htm");
  w->SetProducedGallery(withAlbum, folder);
  Ctl<QPushButton>(*w, "btnUploadFiles")->click();
  ASSERT_EQ(upload.size(), 2);
  EXPECT_EQ(upload.at(1).at(1).toString().toStdString(), w->ProducedGalleryFolder());
  // The real list is put back, so that the later checks see the gallery as generated.
  w->SetProducedGallery(produced, folder);

  // Closing stores the settings; the next use shows them again.
  Ctl<QPushButton>(*w, "btnCancel")->click();
  EXPECT_FALSE(w->isVisible());
  const std::string dat = ReadFile(Config + "/thumbnail.dat");
  // 32768 is 0x008000, the green border colour in the same red-lowest layout; a cleared colour is
  // stored as -1.
  EXPECT_NE(dat.find("BorderColor=32768"), std::string::npos);
  EXPECT_NE(dat.find("BackgroundColor=-1"), std::string::npos);
  EXPECT_NE(dat.find("PageFontSize=14"), std::string::npos);
  // The heading is stored in its own file, ending with a newline.
  EXPECT_EQ(ReadFile(Config + "/heading.dat"), "Trip 2026\n<i>summer</i>\n");
  // The settings file may be read and written by its owner only.
  EXPECT_EQ(std::filesystem::status(Config + "/thumbnail.dat").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The old wizard is destroyed before the new one is made, so the new one reads only what was
  // stored.
  w.reset();
  auto again = MakeWizard();
  // Every setting made on steps 1 and 2 comes back unchanged.
  EXPECT_EQ(again->ControlSettings(), chosen);
  EXPECT_EQ(Ctl<gui::TColorPickerButton>(*again, "cpbBackGround")->Caption(), "None");
  EXPECT_EQ(Ctl<gui::TColorPickerButton>(*again, "cpbBorderColor")->Caption(), "");
  EXPECT_EQ(Ctl<QLineEdit>(*again, "editPageFont")->font().family(), "DejaVu Serif");
}

TEST_F(GalleryWizardTest, CancelOnStepOneStillWritesAllThreeFiles) {
  auto w = MakeWizard();
  Ctl<gui::TColorPickerButton>(*w, "cpbBorderColor")->PickDefault();
  Ctl<QPlainTextEdit>(*w, "memoComment")->setPlainText("line one\nline two");
  // Escape closes the dialog like Cancel, and this still stores the settings.
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
  EXPECT_NE(ReadFile(Config + "/thumbnail.dat").find("BorderColor=-1"), std::string::npos);
  // The heading was never touched, so its factory text is written, with the same trailing newline.
  EXPECT_EQ(ReadFile(Config + "/heading.dat"), "My Pictures\n");
  EXPECT_EQ(ReadFile(Config + "/comment.dat"), "line one\nline two\n");
}

TEST_F(GalleryWizardTest, FinishChecksTheOutputFolder) {
  struct Case {
    const char* name;
    // Spaces are used as typed; any other entry is joined to the temporary folder.
    std::string folder;  // relative to the temporary folder; "   " as typed
    std::deque<bool> answers;
    bool asked;
    // Only a folder that exists, or one that is created after a yes, moves the wizard to step 3.
    int step;  // the step shown afterwards
    bool created;
  };
  const Case cases[] = {
      {"spaces", "   ", {}, false, 2, false},
      {"no", "new/site", {false}, true, 2, false},
      {"yes", "new/deeper/site", {true}, true, 3, true},
      {"exists", "site", {}, false, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prompts.All.clear();
    // The fake prompt answers each yes/no question from this queue in turn.
    Prompts.YesNo = c.answers;
    auto w = MakeWizard(Photos(1));
    // The browser check is turned off, so that the end-of-run checks below see no page opened.
    Ctl<QCheckBox>(*w, "chkLauchBrowser")->setChecked(false);
    Ctl<QPushButton>(*w, "btnNext")->click();
    const std::string folder = c.folder == "   " ? c.folder : Tmp / c.folder;
    Ctl<QLineEdit>(*w, "txtOutputFolder")->setText(QString::fromStdString(folder));
    QSignalSpy finished(w.get(), &TfrmWebThumbnailWizard::GenerationFinished);
    Ctl<QPushButton>(*w, "btnFinish")->click();
    EXPECT_EQ(w->CurrentStep(), c.step);
    // The question about creating the folder is asked only for a folder that is not there.
    EXPECT_EQ(Prompts.Saw("Confirm", "The output folder does not exist, would you like to create it?"), c.asked);
    if (c.folder == "   ") {
      EXPECT_TRUE(Prompts.Saw("", "You must enter an output folder."));
      // After the "must enter" message, focus goes back to the folder field.
      EXPECT_EQ(w->focusWidget(), Ctl<QLineEdit>(*w, "txtOutputFolder"));
    } else {
      // The nested folder in the "yes" case is created with all its parents; after "no", nothing
      // is made.
      EXPECT_EQ(std::filesystem::is_directory(folder), c.created);
    }
    if (c.step == 3) {
      ASSERT_TRUE(finished.wait(60000));
      // The default prefix and extension name the single page pictures.html.
      EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/pictures.html"));
      // Without "Launch Default Browser when Finished" the page is not
      // opened and its buttons stay as they were.
      EXPECT_TRUE(Opener.Opened.empty());
      EXPECT_FALSE(Ctl<QPushButton>(*w, "btnOpenPage")->isEnabled());
      EXPECT_FALSE(Ctl<QPushButton>(*w, "btnUploadFiles")->isEnabled());
      EXPECT_FALSE(Ctl<QLineEdit>(*w, "editFirstPage")->isVisible());
    }
  }
}

TEST_F(GalleryWizardTest, StopEndsTheGenerationAfterTheImageInWork) {
  auto w = MakeWizard(Photos(5));
  std::binary_semaphore gate{0};
  std::atomic<bool> started{false};
  // The replacement blocks only the first image job on the gate, so the generation is held at a
  // known point: one image in work.
  w->GalleryOptions().MakeImages = [&](const TGalleryImageJob& job, const GallerySettings& s, TImageComponent& work) {
    // The exchange makes only the first call wait; every later call goes straight through.
    if (!started.exchange(true)) gate.acquire();
    return MakeGalleryImages(job, s, work);
  };
  // The guard releases the gate even when an ASSERT returns early, so the worker is never left
  // blocked.
  GateOpener guard(gate);
  Ctl<QPushButton>(*w, "btnNext")->click();
  Ctl<QLineEdit>(*w, "txtOutputFolder")->setText(QString::fromStdString(Out));
  QSignalSpy finished(w.get(), &TfrmWebThumbnailWizard::GenerationFinished);
  Ctl<QPushButton>(*w, "btnFinish")->click();
  // Waiting until the first job has begun guarantees that Stop arrives during a generation.
  ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
  EXPECT_TRUE(Ctl<QPushButton>(*w, "btnStop")->isEnabled());
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnBack")->isEnabled());
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnOpenPage")->isEnabled());
  // Stop is pressed while the image is still held, and only afterwards is the gate opened, so the
  // stop must wait for that image to be finished.
  Ctl<QPushButton>(*w, "btnStop")->click();
  guard.Open();
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_TRUE(finished.first().first().toBool());
  EXPECT_EQ(Ctl<QLabel>(*w, "lblProcStatus")->text(), "Processing ABORTED!");
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnStop")->isEnabled());
  EXPECT_TRUE(Ctl<QPushButton>(*w, "btnBack")->isEnabled());
  EXPECT_FALSE(Ctl<QPushButton>(*w, "btnOpenPage")->isEnabled());
  EXPECT_FALSE(Ctl<QLineEdit>(*w, "editFirstPage")->isVisible());
  EXPECT_TRUE(Opener.Opened.empty());  // the browser is not started
  // The page in work is written with the one image made.
  const HtmlElement page = ParseHtml(ReadFile(Out + "/pictures.html"));
  EXPECT_EQ(page.All("img").size(), 1u);
  // The pictures are GIF files because of the Classic settings stored in SetUp.
  EXPECT_TRUE(std::filesystem::exists(Out + "/tn_trip01.gif"));
  EXPECT_FALSE(std::filesystem::exists(Out + "/tn_trip02.gif"));
  // The page written at the stop is the last file in the produced list.
  EXPECT_EQ(w->ProducedGalleryFiles().back(), Out + "/pictures.html");

  // Back and Finish generate again, completely this time.
  Ctl<QPushButton>(*w, "btnBack")->click();
  EXPECT_EQ(w->CurrentStep(), 2);
  // Back and Finish start a new generation; without a stop, it makes all five pictures.
  EXPECT_FALSE(FinishAndWait(*w));
  EXPECT_EQ(ParseHtml(ReadFile(Out + "/pictures.html")).All("img").size(), 5u);
}

TEST_F(GalleryWizardTest, ClosingDuringTheGenerationStopsItAndThenCloses) {
  auto w = MakeWizard(Photos(4));
  std::binary_semaphore gate{0};
  std::atomic<bool> started{false};
  w->GalleryOptions().MakeImages = [&](const TGalleryImageJob& job, const GallerySettings& s, TImageComponent& work) {
    if (!started.exchange(true)) gate.acquire();
    return MakeGalleryImages(job, s, work);
  };
  GateOpener guard(gate);
  Ctl<QPushButton>(*w, "btnNext")->click();
  Ctl<QLineEdit>(*w, "txtOutputFolder")->setText(QString::fromStdString(Out));
  // The changed prefix lets the test see that closing still stores the settings.
  Ctl<QLineEdit>(*w, "editPagePrefix")->setText("kept");
  QSignalSpy finished(w.get(), &TfrmWebThumbnailWizard::GenerationFinished);
  Ctl<QPushButton>(*w, "btnFinish")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
  // A close during the generation only asks for a stop; the wizard stays open until the image in
  // work is done.
  w->close();
  EXPECT_TRUE(w->isVisible());  // still there while the image in work is made
  EXPECT_TRUE(w->StopRequested());
  guard.Open();
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_TRUE(finished.first().first().toBool());
  EXPECT_FALSE(w->isVisible());
  // Once the stopped generation ends, the wizard closes as rejected and stores its settings.
  EXPECT_EQ(w->result(), QDialog::Rejected);
  EXPECT_NE(ReadFile(Config + "/thumbnail.dat").find("PageNamePrefix=kept"), std::string::npos);
  EXPECT_TRUE(Opener.Opened.empty());
}

TEST_F(GalleryWizardTest, AnImageThatCannotBeReadIsNamedAfterTheGeneration) {
  auto photos = Photos(2);
  const std::string broken = Pictures + "/broken.jpg";
  // A file with a picture's name but no picture data cannot be read as an image.
  WriteFile(broken, "not a picture");
  photos.push_back(broken);
  auto w = MakeWizard(photos);
  Ctl<QPushButton>(*w, "btnNext")->click();
  Ctl<QLineEdit>(*w, "txtOutputFolder")->setText(QString::fromStdString(Out));
  EXPECT_FALSE(FinishAndWait(*w));
  // The bad file is reported in a single message, only after the generation, and the other
  // pictures are still made.
  ASSERT_EQ(Prompts.All.size(), 1u);
  EXPECT_EQ(Prompts.All[0].Caption, "Create HTML Thumbnail Table");
  // The message names the file's path, followed by a colon and the reason.
  EXPECT_NE(Prompts.All[0].Text.find(broken + ": "), std::string::npos) << Prompts.All[0].Text;
  EXPECT_EQ(ParseHtml(ReadFile(Out + "/pictures.html")).All("img").size(), 2u);
}

TEST_F(GalleryWizardTest, MainWindowHandsItsListAndLastFolderToTheWizard) {
  auto window = MakeWindow();
  const auto photos = Photos(2);
  AddThroughDialog(*window, Dialogs, photos);
  // The last folder used in the main window becomes the wizard's output folder.
  window->Model().Presets().LastDir = Pictures;
  QSignalSpy upload(window.get(), &gui::TfrmBatch::UploadRequested);
  std::vector<std::string> seenFiles;
  QString seenFolder;
  bool seen = false;
  // The click below blocks while the wizard runs modally, so this timer is what runs inside the
  // wizard's event loop and reads its state.
  QTimer::singleShot(0, [&] {
    auto* wizard = qobject_cast<TfrmWebThumbnailWizard*>(QApplication::activeModalWidget());
    // Without a modal wizard, seen stays false and the ASSERT below fails.
    if (!wizard) return;
    seen = true;
    seenFiles = wizard->InputFiles();
    seenFolder = Ctl<QLineEdit>(*wizard, "txtOutputFolder")->text();
    // One produced file is set directly, so upload has something to hand on without a generation.
    wizard->SetProducedGallery({Out + "/pictures.html"}, wizard->ProducedGalleryFolder());
    wizard->btnUploadFilesClick();
    // Rejecting ends the modal wizard and returns control to the click below.
    wizard->reject();
  });
  Find<QAbstractButton>(*window, "btnThumbnail")->click();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seenFiles, photos);
  EXPECT_EQ(seenFolder.toStdString(), Pictures);
  ASSERT_EQ(upload.size(), 1);
  // The main window passes the wizard's upload list on through its own signal, unchanged.
  EXPECT_EQ(upload.first().first().toStringList(), QStringList{QString::fromStdString(Out + "/pictures.html")});
}

}  // namespace
}  // namespace pictaro::test
