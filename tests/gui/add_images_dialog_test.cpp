// The "Add Image(s)" dialog: Qt's own file dialog with a picture preview
// beside its list, read through the engine on a worker thread.
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "gui/add_images_dialog.h"
#include "gui/picture_preview.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

class AddImagesDialog : public GuiTest {
 protected:
  // As the dialog names it: without "..".
  static QString Photos() { return QFileInfo(QString::fromStdString(CorpusDir() + "/photos")).canonicalFilePath(); }
  static QString Photo(const char* name) { return Photos() + QLatin1Char('/') + QLatin1String(name); }

  // Lets the event loop run until `done` holds or 20 s have passed.
  template <typename Pred>
  static bool WaitFor(Pred done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) QTest::qWait(10);
    return done();
  }
  // Clicks `path` in the dialog's file list, as the user does, once the
  // dialog has listed its folder.
  static bool Pick(QFileDialog& dlg, const QString& path) {
    auto* view = dlg.findChild<QListView*>(QStringLiteral("listView"));
    auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    if (!model) return false;
    QModelIndex index;
    if (!WaitFor([&] {
          index = model->index(path);
          return index.isValid() && !view->visualRect(index).isEmpty();
        }))
      return false;
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return true;
  }
  // Waits until the preview has read the file it was last given.
  static void Settle(gui::TPicturePreview& p) {
    ASSERT_TRUE(WaitFor([&] { return !p.Loading(); }));
    QApplication::processEvents();
  }
};

TEST_F(AddImagesDialog, ShowsTheSelectedPictureWithItsSizeAndFormat) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  gui::TAddImagesDialog dlg(nullptr, Photos());
  dlg.show();
  ASSERT_TRUE(WaitFor([&] { return dlg.isVisible(); }));
  gui::TPicturePreview* preview = dlg.Preview;
  ASSERT_NE(preview, nullptr);
  // Beside the dialog's own list, inside the dialog.
  EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_TRUE(preview->isVisibleTo(&dlg));

  ASSERT_TRUE(Pick(dlg, Photo("Bridge_by_Sander_Klootwijk.jpg")));
  ASSERT_TRUE(WaitFor([&] { return preview->ShownPath() == Photo("Bridge_by_Sander_Klootwijk.jpg"); }));
  Settle(*preview);
  const QPixmap shown = preview->imgPreview->pixmap();
  ASSERT_FALSE(shown.isNull());
  // 4352 x 2448 scaled into the box keeps its proportions.
  EXPECT_EQ(shown.width(), gui::TPicturePreview::kBox);
  EXPECT_NEAR(shown.height(), gui::TPicturePreview::kBox * 2448 / 4352, 1);
  EXPECT_EQ(preview->lblPreviewInfo->text(), QStringLiteral("4352 x 2448, JPEG"));

  // Another picture replaces it, with its own proportions.
  ASSERT_TRUE(Pick(dlg, Photo("Dragonfly_by_Bolly.jpg")));
  ASSERT_TRUE(WaitFor([&] { return preview->ShownPath() == Photo("Dragonfly_by_Bolly.jpg"); }));
  Settle(*preview);
  EXPECT_EQ(preview->lblPreviewInfo->text(), QStringLiteral("4224 x 3168, JPEG"));
  EXPECT_NEAR(preview->imgPreview->pixmap().height(), gui::TPicturePreview::kBox * 3168 / 4224, 1);
}

TEST_F(AddImagesDialog, AFileItCannotReadShowsTheReasonAndNoPicture) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  const std::string folder = Tmp / "pics";
  MakeFiles(folder, {"empty.jpg"});
  gui::TPicturePreview preview;
  preview.ShowFile(QString::fromStdString(folder + "/empty.jpg"));
  Settle(preview);
  EXPECT_TRUE(preview.imgPreview->pixmap().isNull());
  EXPECT_FALSE(preview.lblPreviewInfo->text().isEmpty());
  // A folder clears the pane.
  preview.ShowFile(Photo("Bridge_by_Sander_Klootwijk.jpg"));
  Settle(preview);
  ASSERT_FALSE(preview.imgPreview->pixmap().isNull());
  preview.ShowFile(QString::fromStdString(folder));
  Settle(preview);
  EXPECT_TRUE(preview.imgPreview->pixmap().isNull());
  EXPECT_TRUE(preview.lblPreviewInfo->text().isEmpty());
}

TEST_F(AddImagesDialog, OnlyTheLastOfQuickSelectionsIsShown) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  gui::TPicturePreview preview;
  QStringList shown;
  QObject::connect(&preview, &gui::TPicturePreview::Shown, [&](const QString& p) { shown << p; });
  for (const char* name : {"Bridge_by_Sander_Klootwijk.jpg", "Dragonfly_by_Bolly.jpg", "Wine_by_Jakkub_Mede.jpg"})
    preview.ShowFile(Photo(name));
  Settle(preview);
  EXPECT_EQ(shown, QStringList{Photo("Wine_by_Jakkub_Mede.jpg")});
  EXPECT_FALSE(preview.imgPreview->pixmap().isNull());
}

TEST_F(AddImagesDialog, TheWindowsAddImagesCommandUsesIt) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  gui::TQtDialogs dialogs;
  bool sawPreview = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<gui::TAddImagesDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    sawPreview = Pick(*dlg, Photo("Wine_by_Jakkub_Mede.jpg")) &&
                 WaitFor([&] { return !dlg->Preview->imgPreview->pixmap().isNull(); });
    static_cast<QDialog*>(dlg)->accept();
  });
  QStringList chosen = dialogs.ChooseImageFiles(nullptr, Photos());
  EXPECT_TRUE(sawPreview);
  EXPECT_EQ(chosen, QStringList{Photo("Wine_by_Jakkub_Mede.jpg")});
}

}  // namespace
}  // namespace pictaro::test
