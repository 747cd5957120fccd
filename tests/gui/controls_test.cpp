// Every documented control of the main window exists under its documented
// name, with its documented caption and hint.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include "gui_fixture.h"

namespace pictaro::test {
namespace {

// The fixture adds nothing to GuiTest. MakeWindow, Find, Prompts, Config and Tmp all come from it.
class Controls : public GuiTest {};

TEST_F(Controls, EveryDocumentedControlIsFoundByItsName) {
  auto w = MakeWindow();
  EXPECT_EQ(w->objectName(), "frmBatch");
  // The names before the page 1 group are the frame around the pages. The groups that follow are
  // grouped by the wizard page that holds them.
  const char* names[] = {
      "pnlStepHost", "lblStepName", "imgHelp", "pnlBottomHost", "btnRestoreDefaults", "btnBack", "btnNext",
      "btnFinish", "btnCancel", "btnChangeSettings", "pnlSelectFiles", "pnlSize", "pnlRename", "pnlConfirm",
      "pnlProcess",
      // page 1
      "btnWebsite", "btnAuction", "btnEmail", "btnCD", "btnNormal", "btnCustomWebsite", "btnCustomAuction",
      "btnCustomEmail", "btnCustomCD", "btnCustomNormal", "btnThumbnail", "lvFiles", "btnFilesAdd", "btnAddFolder",
      "btnFilesRemove", "btnMoveUp", "btnMoveDown", "pumFiles", "miOpenWithList",
      // page 2
      "cboOutputFormat", "tbQuality", "lblQuality1", "lblQuality3", "rbSmall", "rbMedium", "rbLarge", "rbHandheld",
      "rbCustom", "rbDoNotResize", "spinWidth", "spinHeight", "lblW", "lblH", "chkAspect", "chkOnlySmaller",
      "chkColorDepth", "optColor24bit", "optColor8bit", "optColor4bit", "optColor1bitOrdered",
      "optColor1bitThreshold", "optColorCustom", "spinColor", "cboFilter",
      // page 3
      "optNoRename", "optRenameTemplate", "txtRenameTemplate", "cboSuffix", "lblFileExt", "cboRenameFileCase",
      "optRenameSameFolder", "optRenameSpecFolder", "txtRenameDestFolder", "btnRenameDest", "optFilesSkip",
      "optFilesOverwrite", "optFilesOverwriteOriginal", "optFilesKeepBoth", "chkTextWM", "chkImageWM", "btnWatermarkProperties",
      // pages 4 and 5
      "memoConfirm", "btnPreviewFirst", "pbOverall", "pbFile", "lblProgress", "memoOutput", "btnCancelProcess",
      "btnOpenDestination", "btnUploadFiles"};
  // This loop only checks that each name is found. The lookups after it also check the widget
  // class of a few names.
  for (const char* name : names) EXPECT_NE(Find<QWidget>(*w, name), nullptr) << name;
  // A QAction is not a QWidget, so it is looked up directly with findChild.
  EXPECT_NE(w->findChild<QAction*>("miRemove"), nullptr);
  EXPECT_NE(Find<QMenu>(*w, "pumFiles"), nullptr);
  EXPECT_NE(Find<QTreeWidget>(*w, "lvFiles"), nullptr);
  EXPECT_NE(Find<QSlider>(*w, "tbQuality"), nullptr);
  EXPECT_NE(Find<QPlainTextEdit>(*w, "memoOutput"), nullptr);
  EXPECT_NE(Find<QProgressBar>(*w, "pbOverall"), nullptr);
}

TEST_F(Controls, CaptionsAndHintsAreTheDocumentedTexts) {
  auto w = MakeWindow();
  // An ampersand marks the next letter as the keyboard mnemonic. The leading spaces in some
  // captions are part of the expected text.
  const std::pair<const char*, const char*> captions[] = {
      {"btnWebsite", "Convert for use on &My Website"}, {"btnAuction", "Convert for an A&uction Site"},
      {"btnEmail", "Convert for Sending in &Email"}, {"btnCD", "Convert for Sending on C&D"},
      {"btnNormal", "Convert using &Custom Settings"}, {"btnThumbnail", "Make Thumbnail &HTML Page..."},
      {"btnFilesAdd", "&Add Image(s)..."}, {"btnAddFolder", "Add &Folder(s)..."},
      {"btnFilesRemove", "&Remove File(s)"}, {"btnRestoreDefaults", "   Restore Defaults..."},
      {"btnFinish", "Convert Now"}, {"btnCancel", "Exit"}, {"btnChangeSettings", "Change Settings"},
      {"rbSmall", "Small - Fits a 640 x 480 screen"}, {"rbMedium", "Medium - Fits a 800 x 600 screen"},
      {"rbLarge", "Large - Fits a 1024 x 768 screen"}, {"rbHandheld", "Handheld - Fits a 240 x 320 screen"},
      {"rbCustom", "Custom Size"}, {"rbDoNotResize", "Do Not Resize"},
      {"chkAspect", "Maintain original image proportions"}, {"chkOnlySmaller", "Make images smaller but not larger"},
      {"chkColorDepth", "Change Color Depth"}, {"optColor24bit", "16.7 million colors (24 bit)"},
      {"optColor8bit", "256 colors (8 bit)"}, {"optColor4bit", "16 colors (4 bit)"},
      {"optColor1bitOrdered", "2 colors (1 bit - Ordered)"}, {"optColor1bitThreshold", "2 colors (1 bit - Threshold)"},
      {"optColorCustom", "Custom:"}, {"optNoRename", "Do Not Rename file(s)"},
      {"optRenameTemplate", "Rename file(s) as follows:"}, {"optRenameSameFolder", "Same Folder"},
      {"optRenameSpecFolder", "Specified Folder:"}, {"optFilesSkip", "Skip"}, {"optFilesOverwrite", "Overwrite"},
      {"optFilesOverwriteOriginal", "Overwrite unless original"},
      {"optFilesKeepBoth", "Keep both (next free number)"}, {"chkTextWM", "Use Text Watermark"},
      {"chkImageWM", "Use Image Watermark"}, {"btnWatermarkProperties", " Watermark Properties..."},
      {"btnPreviewFirst", "   Preview First Image..."}, {"btnCancelProcess", "Cancel Processing"},
      {"btnOpenDestination", "Open Destination Folder"}, {"btnUploadFiles", "Upload Files..."},
  };
  for (const auto& [name, caption] : captions) {
    // Every captioned control must be a QAbstractButton. A missing or differently typed control
    // stops the test here, before its text is read.
    auto* b = Find<QAbstractButton>(*w, name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->text().toStdString(), caption) << name;
  }
  EXPECT_EQ(Find<QLabel>(*w, "lblQuality1")->text(), "Output Quality:");
  EXPECT_EQ(Find<QLabel>(*w, "lblW")->text(), "Max Width (pixels)");
  EXPECT_EQ(Find<QLabel>(*w, "lblH")->text(), "Max Height (pixels)");
  EXPECT_EQ(Find<QLabel>(*w, "lblStepName")->text(), "Step 1 - Select Image File(s) for Batch Processing");

  // Four of the preset edit hints end with this paragraph, but the Custom Settings hint does not.
  const std::string tail =
      "\n\nThe settings you choose during this will be the defaults for the next time you use the regular button.";
  const std::pair<const char*, std::string> hints[] = {
      {"btnCustomWebsite", "Edit Settings for \"My Website\"." + tail},
      {"btnCustomAuction", "Edit Settings for \"Auction Site\"." + tail},
      {"btnCustomEmail", "Edit Settings for \"Sending In Email\"." + tail},
      {"btnCustomCD", "Edit Settings for \"Sending on CD\"." + tail},
      {"btnCustomNormal", "Edit Settings for \"Custom Settings\"."},
      {"btnThumbnail", "Start the HTML Thumbnail Wizard. Use this to automatically thumbnail the images and create "
                       "an HTML page or multiple pages for the images."},
      {"btnRestoreDefaults", "Restore all of the presets except \"My Own Settings\" to their defaults"},
      {"btnFilesAdd", "Add selected image file(s) from one or more folders."},
      {"btnAddFolder", "Add all the image files from a folder, and if desired, its sub-folders"},
      {"btnFilesRemove", "Remove Selected File(s)."},
      {"lvFiles", "Use the ALT+Arrow Keys to move a file Up or Down in the list"},
  };
  // Each tooltip is compared whole, so a changed line break or blank line fails the check.
  for (const auto& [name, hint] : hints) EXPECT_EQ(Find<QWidget>(*w, name)->toolTip().toStdString(), hint) << name;
  // No other wizard button carries a hint.
  for (const char* name : {"btnBack", "btnNext", "btnFinish", "btnCancel", "btnChangeSettings", "btnPreviewFirst"})
    EXPECT_TRUE(Find<QWidget>(*w, name)->toolTip().isEmpty()) << name;

  auto* formats = Find<QComboBox>(*w, "cboOutputFormat");
  EXPECT_EQ(formats->itemText(0), "*.bmp - Windows Bitmap");
  // Index 6 is the last expected entry and also the default selection.
  EXPECT_EQ(formats->itemText(6), "*.* - Same as Original");
  EXPECT_EQ(formats->currentIndex(), 6);
  auto* filter = Find<QComboBox>(*w, "cboFilter");
  EXPECT_EQ(filter->currentText(), "Bell");
  // The filter combo exists with Bell selected but stays hidden within the window.
  EXPECT_FALSE(filter->isVisibleTo(w.get()));
  EXPECT_EQ(Find<QComboBox>(*w, "cboSuffix")->itemText(1), "2-Digit Numbers - (01,02,03,...) - Default");
  EXPECT_EQ(Find<QComboBox>(*w, "cboRenameFileCase")->itemText(2), "Change to UPPERCASE");
  // spinColor allows up to 16700000 colours, and spinWidth starts at 640.
  EXPECT_EQ(Find<QSpinBox>(*w, "spinColor")->maximum(), 16700000);
  EXPECT_EQ(Find<QSpinBox>(*w, "spinWidth")->value(), 640);
  auto* list = Find<QTreeWidget>(*w, "lvFiles");
  EXPECT_EQ(list->headerItem()->text(0), "File");
  EXPECT_EQ(list->headerItem()->text(1), "Path");
  EXPECT_EQ(w->windowTitle(), "Kestrelle Pictaro - Version 3.5");
  // The window cannot be shrunk below 550 by 490.
  EXPECT_EQ(w->minimumSize(), QSize(550, 490));
}

TEST_F(Controls, HooksForTheWindowsBuiltOnThisOne) {
  // Creates and adds two files so the gallery signal and the double click have known paths.
  auto files = MakeFiles(Tmp / "h", {"a.jpg", "b.jpg"});
  auto w = MakeWindow();
  w->AddFiles(files);
  // The spy records every emission of ThumbnailWizardRequested along with its file list argument.
  QSignalSpy gallery(w.get(), &gui::TfrmBatch::ThumbnailWizardRequested);
  // The hook opens the gallery wizard modally: close it once it shows.
  QTimer::singleShot(0, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  Find<QAbstractButton>(*w, "btnThumbnail")->click();
  ASSERT_EQ(gallery.size(), 1);
  // The signal carries the added files in list order.
  EXPECT_EQ(gallery.at(0).at(0).toStringList(),
            (QStringList{QString::fromStdString(files[0]), QString::fromStdString(files[1])}));

  QSignalSpy full(w.get(), &gui::TfrmBatch::FullSizePreviewRequested);
  auto* list = Find<QTreeWidget>(*w, "lvFiles");
  // Both mouse events land on the second row's rectangle, in viewport coordinates.
  QRect second = list->visualItemRect(list->topLevelItem(1));
  // A double click is a click followed by the double-click event.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(full.size(), 1);
  // The full-size request names the double-clicked file.
  EXPECT_EQ(full.at(0).at(0).toString().toStdString(), files[1]);

  // Queues a text answer for a prompt that the btnWebsite click may show.
  Prompts.Texts.push_back("p");
  Find<QAbstractButton>(*w, "btnWebsite")->click();
  // The quality is changed in the model after the click, so it can only reach the ini file if the
  // preview button writes the presets.
  w->Model().Presets().Slot(TProfileSlot::Website).ImgQuality = 42;
  QSignalSpy preview(w.get(), &gui::TfrmBatch::PreviewFirstImageRequested);
  Find<QAbstractButton>(*w, "btnPreviewFirst")->click();
  EXPECT_EQ(preview.size(), 1);
  // The presets are written before the preview is made.
  EXPECT_NE(ReadFile(Config + "/KSPictaro.ini").find("ImgQuality=42"), std::string::npos);
}

}  // namespace
}  // namespace pictaro::test
