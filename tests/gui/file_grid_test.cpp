// The file list as thumbnails: the grid shows the listed pictures, each
// above its name, read on worker threads when first shown; selection,
// order, sorting, removal, dropped files and the menu are those of the
// detail list; the choice of view is stored.
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QToolButton>
#include <QTimer>
#include <QUrl>

#include "gui/file_grid_view.h"
#include "gui/file_list_view.h"
#include "gui/picture_preview.h"
#include "gui/select_files_page.h"
#include "gui/thumbnail_cache.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

template <typename Pred>
bool WaitFor(Pred done, int ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(10);
  return done();
}

class FileGrid : public GuiTest {
 protected:
  // Three corpus photos copied into Tmp/pics (and an unreadable "broken.jpg"
  // when asked), in this order.
  std::vector<std::string> Pictures(bool withBroken = false) {
    const std::string folder = Tmp / "pics";
    fs::create_directories(folder);
    std::vector<std::string> out;
    for (const char* name : {"Wine_by_Jakkub_Mede.jpg", "Bridge_by_Sander_Klootwijk.jpg", "Dragonfly_by_Bolly.jpg"}) {
      fs::copy_file(CorpusDir() + "/photos/" + name, folder + "/" + name, fs::copy_options::overwrite_existing);
      out.push_back(folder + "/" + name);
    }
    if (withBroken) {
      WriteFile(folder + "/broken.jpg", "not a picture");
      out.push_back(folder + "/broken.jpg");
    }
    return out;
  }
  static gui::TSelectFilesPage& Page(gui::TfrmBatch& w) { return *w.findChild<gui::TSelectFilesPage*>(); }
  static gui::TFileListView& List(gui::TfrmBatch& w) { return *w.findChild<gui::TFileListView*>(); }
  static gui::TFileGridView& Grid(gui::TfrmBatch& w) { return *w.findChild<gui::TFileGridView*>(); }

  // Shows the grid and waits until every readable entry has its thumbnail.
  static void ShowGrid(gui::TfrmBatch& w) {
    if (!Page(w).ShowingThumbnails()) Find<QToolButton>(w, "btnThumbnailView")->click();
    ASSERT_TRUE(Page(w).ShowingThumbnails());
    gui::TFileGridView& g = Grid(w);
    ASSERT_TRUE(WaitFor([&] {
      g.viewport()->update();
      return g.Thumbnails().Pending() == 0 && g.Thumbnails().Count() > 0;
    }));
  }

  // The names the grid shows, in its order (top-left first).
  static std::vector<std::string> Shown(gui::TFileGridView& g) {
    std::vector<std::pair<std::pair<int, int>, std::string>> cells;
    for (int row = 0; row < g.model()->rowCount(); ++row) {
      const QModelIndex i = g.model()->index(row, 0);
      const QRect r = g.visualRect(i);
      cells.push_back({{r.top(), r.left()}, i.data().toString().toStdString()});
    }
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> out;
    for (const auto& c : cells) out.push_back(c.second);
    return out;
  }
};

TEST_F(FileGrid, ShowsEachPictureAsAThumbnailAboveItsName) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  auto w = MakeWindow();
  w->resize(900, 600);
  w->AddFiles(Pictures(true));
  EXPECT_FALSE(Page(*w).ShowingThumbnails()) << "the detail list by default";
  ShowGrid(*w);
  gui::TFileGridView& g = Grid(*w);
  EXPECT_EQ(Shown(g), (std::vector<std::string>{"Wine_by_Jakkub_Mede.jpg", "Bridge_by_Sander_Klootwijk.jpg",
                                                "Dragonfly_by_Bolly.jpg", "broken.jpg"}));
  // Each thumbnail is the picture, reduced to the box with its proportions.
  for (int row = 0; row < 3; ++row) {
    const QString path = g.PathAt(row);
    const QPixmap* thumb = g.Thumbnails().Find(path);
    ASSERT_NE(thumb, nullptr) << path.toStdString();
    const gui::TSmallPicture expected = gui::ReadSmallPicture(path, gui::TThumbnailCache::kBox);
    EXPECT_EQ(thumb->size(), expected.Picture.size()) << path.toStdString();
    EXPECT_EQ(std::max(thumb->width(), thumb->height()), gui::TThumbnailCache::kBox);
    EXPECT_EQ(thumb->toImage().convertToFormat(QImage::Format_RGB32),
              expected.Picture.convertToFormat(QImage::Format_RGB32));
  }
  EXPECT_EQ(g.Thumbnails().Find(g.PathAt(3)), nullptr);
  EXPECT_TRUE(g.Thumbnails().Failed(g.PathAt(3))) << "the file type's icon stays";
  // The cell shows the thumbnail above the name: the cell's upper part is
  // the picture's pixels, not the background.
  const QRect cell = g.visualRect(g.model()->index(1, 0));
  EXPECT_GT(cell.height(), gui::TThumbnailCache::kBox + g.fontMetrics().height() / 2);
  const QImage drawn = g.viewport()->grab(cell).toImage();
  const QColor background = g.palette().color(QPalette::Base);
  int differing = 0;
  for (int y = 10; y < gui::TThumbnailCache::kBox / 2; ++y)
    if (drawn.pixelColor(drawn.width() / 2, y) != background) ++differing;
  EXPECT_GT(differing, 20);
}

TEST_F(FileGrid, SelectionOrderSortingAndRemovalAreTheListsOwn) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  auto w = MakeWindow();
  w->resize(900, 600);
  const std::vector<std::string> files = Pictures();
  w->AddFiles(files);
  ShowGrid(*w);
  gui::TFileGridView& g = Grid(*w);
  gui::TFileListView& l = List(*w);
  // A click in the grid selects in the list (and the other way round).
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(2, 0)).center());
  EXPECT_EQ(l.SelectedRows(), std::vector<int>{2});
  l.SelectOnly(1);
  EXPECT_TRUE(g.selectionModel()->isRowSelected(1, {}));
  // Sorting from the grid's menu.
  w->findChild<QAction*>("miSortByName")->trigger();  // the list sorts by name already: descending
  EXPECT_EQ(Shown(g), (std::vector<std::string>{"Wine_by_Jakkub_Mede.jpg", "Dragonfly_by_Bolly.jpg",
                                                "Bridge_by_Sander_Klootwijk.jpg"}));
  EXPECT_EQ(l.topLevelItem(0)->text(0), "Wine_by_Jakkub_Mede.jpg");
  // Delete in the grid removes the selected entry from the list.
  const std::string selected = l.FullPath(l.SelectedRows().at(0));
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_Delete);
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(g.model()->rowCount(), 2);
  for (const std::string& p : l.Paths()) EXPECT_NE(p, selected);
  // Alt+Left moves the selected entry up, as Alt+Up does in the list.
  l.SelectOnly(1);
  const std::string second = l.FullPath(1);
  QTest::keyClick(&g, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(l.FullPath(0), second);
}

TEST_F(FileGrid, DoubleClicksMenusAndDropsWorkAsInTheList) {
  PICTARO_SKIP_WITHOUT_CORPUS();
  auto w = MakeWindow();
  w->resize(900, 600);
  const std::vector<std::string> files = Pictures();
  w->AddFiles({files[0]});
  ShowGrid(*w);
  gui::TFileGridView& g = Grid(*w);
  gui::TFileListView& l = List(*w);
  QSignalSpy doubleClicks(&l, &QTreeWidget::itemDoubleClicked);
  const QPoint cell = g.visualRect(g.model()->index(0, 0)).center();
  // A double click is a click followed by the double-click event.
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, cell);
  ASSERT_EQ(doubleClicks.count(), 1);
  EXPECT_EQ(doubleClicks.at(0).at(0).value<QTreeWidgetItem*>(), l.topLevelItem(0));

  // The right button opens the list's menu, with "Open With" for the entry.
  auto* menu = w->findChild<QMenu*>("pumFiles");
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { QTimer::singleShot(0, menu, &QMenu::close); });
  QSignalSpy shown(menu, &QMenu::aboutToShow);
  emit g.customContextMenuRequested(cell);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_TRUE(Page(*w).OpenWithMenu().menuAction()->isEnabled());
  EXPECT_TRUE(w->findChild<QAction*>("miSortByName")->isVisible());

  // Files dropped on the grid reach the window's list.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(files[1]))});
  const QPoint at = g.viewport()->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &drop);
  EXPECT_EQ(l.Paths(), (std::vector<std::string>{files[0], files[1]}));
}

TEST_F(FileGrid, TheChoiceOfViewIsStored) {
  {
    auto w = MakeWindow();
    EXPECT_FALSE(Page(*w).ShowingThumbnails()) << "no stored choice: the detail list";
    Find<QToolButton>(*w, "btnThumbnailView")->click();
    EXPECT_TRUE(Page(*w).ShowingThumbnails());
  }
  EXPECT_NE(ReadFile(Config + "/KSPictaro.ini").find("FileListView=1"), std::string::npos);
  {
    auto w = MakeWindow();
    EXPECT_TRUE(Page(*w).ShowingThumbnails()) << "the stored choice";
    EXPECT_TRUE(Find<QToolButton>(*w, "btnThumbnailView")->isChecked());
    Find<QToolButton>(*w, "btnThumbnailView")->click();
  }
  auto w = MakeWindow();
  EXPECT_FALSE(Page(*w).ShowingThumbnails());
}

}  // namespace
}  // namespace pictaro::test
