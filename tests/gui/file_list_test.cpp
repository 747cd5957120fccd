// The file list: adding through every way in, duplicates and the type
// filter, sorting, removing and moving entries, and a large folder search
// that keeps the window responsive.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <ctime>
#include <sys/stat.h>

#include "gui/file_finder_dialog.h"
#include "gui/file_list_view.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

// Milliseconds of processor time this thread has used: unlike the wall
// clock, it does not count the time other programs had the processor.
qint64 ThreadCpuMs() {
  // Zero-initialised, so the fields hold 0 if the call does not fill them.
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  // Whole seconds plus truncated nanoseconds: 2 s and 345678901 ns give 2000 + 345 = 2345 ms.
  return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// File names from column 0 in the list's current row order, which the tests compare with expected
// orders after adds, sorts and moves.
std::vector<std::string> Names(const gui::TfrmBatch& w) {
  std::vector<std::string> out;
  for (int i = 0; i < w.FileList().Count(); ++i) out.push_back(w.FileList().topLevelItem(i)->text(0).toStdString());
  return out;
}

// Column 1 holds the folder, which ends with a slash as the tests expect.
std::vector<std::string> Folders(const gui::TfrmBatch& w) {
  std::vector<std::string> out;
  for (int i = 0; i < w.FileList().Count(); ++i) out.push_back(w.FileList().topLevelItem(i)->text(1).toStdString());
  return out;
}

// Sends a drag-enter and then a drop to the window itself. The drop is sent only if the enter was
// accepted, because ASSERT_TRUE returns from this function; the stack QMimeData suffices because
// sendEvent delivers both events synchronously.
void Drop(gui::TfrmBatch& w, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QPoint at = w.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
}

// Clicks 5 pixels inside the column's section, at mid-height, so the header's own click handling
// chooses the sort column and order.
void ClickHeader(gui::TfrmBatch& w, int column) {
  QHeaderView* h = w.FileList().header();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}

class FileList : public GuiTest {};

TEST_F(FileList, OnlyImageFilesAreAddedAndEachFileOnce) {
  const std::string d = Tmp / "pics";
  // Of these eight, only the four picture types A.JPG, a.jpg, b.JPEG and c.tiff are expected in
  // the list; .wmf, .emf, .txt and the name without an extension are left out.
  auto files = MakeFiles(d, {"A.JPG", "a.jpg", "b.JPEG", "c.tiff", "d.wmf", "e.emf", "notes.txt", "noext"});
  // A folder with an image extension, a FIFO named .png and a symlink to A.JPG: none of them may
  // add a new entry.
  fs::create_directories(d + "/folder.jpg");
  ASSERT_EQ(::mkfifo((d + "/pipe.png").c_str(), 0600), 0);
  fs::create_symlink(d + "/A.JPG", d + "/link.jpg");
  auto w = MakeWindow();
  std::vector<std::string> all = files;
  for (const char* extra : {"/folder.jpg", "/pipe.png", "/link.jpg", "/./A.JPG", "//a.jpg", "/missing.jpg"})
    all.push_back(d + extra);
  all.push_back(d + "/sub/../b.JPEG");
  w->AddFile(files[0]);  // A.JPG is listed before a.jpg is offered
  w->AddFiles(all);
  // A.JPG and a.jpg are two files on Linux; the link, the "./" and "//"
  // spellings and "sub/.." name files that are listed already.
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"A.JPG", "a.jpg", "b.JPEG", "c.tiff"}));
  // All four entries sit in folder d with a trailing slash, so none was listed under its "./",
  // "//" or "sub/.." spelling.
  EXPECT_EQ(Folders(*w), std::vector<std::string>(4, d + "/"));
  // The count includes A.JPG from the single add, so it covers both calls.
  EXPECT_EQ(w->FilesAddedCount(), 4);
  EXPECT_EQ(w->FileList().SelectedRows(), std::vector<int>{0});
  // Offering a listed file again leaves four entries, and c.tiff stays last.
  w->AddFile(d + "/A.JPG");
  EXPECT_EQ(w->FileList().Count(), 4);
  EXPECT_EQ(w->FileList().FullPath(3), d + "/c.tiff");
}

TEST_F(FileList, AddImagesDialogStartsInLastDirAndRemembersTheFirstFolder) {
  auto first = MakeFiles(Tmp / "one", {"x.png"});
  auto second = MakeFiles(Tmp / "two", {"y.png"});
  auto w = MakeWindow();
  // LastDir starts at the Pictures folder under Home.
  EXPECT_EQ(w->Model().Presets().LastDir, Home + "/Pictures");
  // Two files from different folders through the add dialog: the dialog opens at LastDir, and
  // LastDir then becomes the first file's folder, not the second's.
  AddThroughDialog(*w, Dialogs, {first[0], second[0]});
  EXPECT_EQ(Dialogs.FileStarts.back().toStdString(), Home + "/Pictures");
  EXPECT_EQ(w->Model().Presets().LastDir, Tmp / "one");
  // With no answer queued in Dialogs this counts as cancelled; the dialog still opens at the new
  // LastDir.
  w->btnFilesAddClick();  // cancelled: nothing changes
  EXPECT_EQ(Dialogs.FileStarts.back().toStdString(), Tmp / "one");
  EXPECT_EQ(w->Model().Presets().LastDir, Tmp / "one");
  EXPECT_EQ(w->FileList().Count(), 2);
}

TEST_F(FileList, DroppedFilesAreAddedInDropOrderFoldersAndOthersAreNot) {
  const std::string d = Tmp / "drop";
  auto files = MakeFiles(d, {"z.png", "a.gif", "readme.txt"});
  fs::create_directories(d + "/album");
  auto w = MakeWindow();
  // The drop order is z.png, a folder, a text file, a web URL and a.gif. Only the two local image
  // files are added, in that order.
  Drop(*w, {QUrl::fromLocalFile(QString::fromStdString(files[0])), QUrl::fromLocalFile(QString::fromStdString(d + "/album")),
            QUrl::fromLocalFile(QString::fromStdString(files[2])), QUrl(QStringLiteral("https://example.org/p.jpg")),
            QUrl::fromLocalFile(QString::fromStdString(files[1]))});
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"z.png", "a.gif"}));
  // The destination folder edit takes the folder of the first file added.
  EXPECT_EQ(w->findChild<QLineEdit*>("txtRenameDestFolder")->text().toStdString(), d);
}

TEST_F(FileList, HeaderClicksSortByNameOrFolderIgnoringCase) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "B", {"b.png", "C.png"}));
  w->AddFiles(MakeFiles(Tmp / "a", {"A.png", "d.png"}));
  // Not sorted until a header is clicked.
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"b.png", "C.png", "A.png", "d.png"}));
  // The first click on Path sorts ascending, and "a/" comes before "B/" because case is ignored.
  ClickHeader(*w, 1);  // Path, ascending
  EXPECT_EQ(Folders(*w).front(), Tmp / "a/");
  EXPECT_EQ(Folders(*w).back(), Tmp / "B/");
  ClickHeader(*w, 1);  // Path again: descending
  EXPECT_EQ(Folders(*w).front(), Tmp / "B/");
  // Changing the column keeps the current order, so names come out descending while ignoring case:
  // d, C, b, A.
  ClickHeader(*w, 0);  // File: by name, still descending
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"d.png", "C.png", "b.png", "A.png"}));
  EXPECT_EQ(w->FileList().header()->sortIndicatorSection(), 0);
  EXPECT_EQ(w->FileList().header()->sortIndicatorOrder(), Qt::DescendingOrder);
  // Clicking the same column again flips the order to ascending.
  ClickHeader(*w, 0);
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"A.png", "b.png", "C.png", "d.png"}));
  // The registry follows the entries: the sorted list still knows its files.
  w->AddFile(Tmp / "a/A.png");
  EXPECT_EQ(w->FileList().Count(), 4);
}

TEST_F(FileList, RemovingSelectsTheEntryThatTookThePlace) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "r", {"1.png", "2.png", "3.png", "4.png", "5.png"}));
  w->FileList().SelectOnly(2);
  // Delete on row 2 removes 3.png; 4.png moves up into row 2 and becomes both the selection and
  // the selected image.
  QTest::keyClick(&w->FileList(), Qt::Key_Delete);
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"1.png", "2.png", "4.png", "5.png"}));
  EXPECT_EQ(w->FileList().SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(w->SelectedImagePath().toStdString(), Tmp / "r/4.png");
  // Removing the last row selects the new last row, which is 4.png in row 2.
  w->FileList().SelectOnly(3);
  w->findChild<QAbstractButton*>("btnFilesRemove")->click();
  EXPECT_EQ(w->FileList().SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(Names(*w).back(), "4.png");
  // Removing every entry leaves no selection and no selected image, and disables the presets, Next
  // and Remove.
  w->FileList().selectAll();
  w->btnFilesRemoveClick();
  EXPECT_EQ(w->FileList().Count(), 0);
  EXPECT_TRUE(w->FileList().SelectedRows().empty());
  EXPECT_FALSE(w->findChild<QWidget*>("btnWebsite")->isEnabled());
  EXPECT_FALSE(w->findChild<QWidget*>("btnNext")->isEnabled());
  EXPECT_FALSE(w->findChild<QWidget*>("btnFilesRemove")->isEnabled());
  EXPECT_TRUE(w->SelectedImagePath().isEmpty());
  // Removing with nothing selected removes nothing.
  w->AddFiles(MakeFiles(Tmp / "r", {"6.png"}));
  w->FileList().clearSelection();
  w->btnFilesRemoveClick();
  EXPECT_EQ(w->FileList().Count(), 1);
  // A removed file can be added again.
  w->AddFile(Tmp / "r/1.png");
  EXPECT_EQ(w->FileList().Count(), 2);
}

TEST_F(FileList, AltArrowsMoveTheOneSelectedEntry) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "m", {"a.png", "b.png", "c.png"}));
  // Records each SelectedImageChanged so that the last path reported can be checked.
  QSignalSpy selected(w.get(), &gui::TfrmBatch::SelectedImageChanged);
  w->FileList().SelectOnly(0);
  QTest::keyClick(&w->FileList(), Qt::Key_Up, Qt::AltModifier);  // first: nothing
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  // Alt+Down swaps a.png with b.png, and the selection follows it to row 1.
  QTest::keyClick(&w->FileList(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"b.png", "a.png", "c.png"}));
  EXPECT_EQ(w->FileList().SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(w->SelectedImagePath().toStdString(), Tmp / "m/a.png");
  // The button moves a.png to the end, after which Move Down is disabled.
  w->findChild<QAbstractButton*>("btnMoveDown")->click();
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"b.png", "c.png", "a.png"}));
  EXPECT_FALSE(w->findChild<QWidget*>("btnMoveDown")->isEnabled());
  QTest::keyClick(&w->FileList(), Qt::Key_Down, Qt::AltModifier);  // last: nothing
  EXPECT_EQ(Names(*w).back(), "a.png");
  // With two or more entries selected the Alt arrows do nothing, and the selected image is empty,
  // which is also the last value signalled.
  w->FileList().selectAll();
  QTest::keyClick(&w->FileList(), Qt::Key_Up, Qt::AltModifier);  // two or more: nothing
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"b.png", "c.png", "a.png"}));
  EXPECT_TRUE(w->SelectedImagePath().isEmpty());
  ASSERT_FALSE(selected.isEmpty());
  EXPECT_TRUE(selected.last().at(0).toString().isEmpty());
}

TEST_F(FileList, FolderSearchAddsTwentyThousandFilesWithoutStallingTheWindow) {
  const std::string root = Tmp / "big";
  int made = 0;
  // 20 folders of 1000 empty .jpg files, two levels below root, so they are found only when
  // subfolders are searched. made counts them: 20000.
  for (int d = 0; d < 20; ++d) {
    std::string folder = root + "/d" + std::to_string(d) + "/inner";
    fs::create_directories(folder);
    for (int i = 0; i < 1000; ++i) WriteFile(folder + "/img" + std::to_string(i) + ".jpg", ""), ++made;
  }
  // A text file and a hidden .jpg at the root. The count checked below equals made, so neither of
  // them is added.
  MakeFiles(root, {"skip.txt", ".hidden.jpg"});
  auto w = MakeWindow();
  // The folder dialog's queued answer: root, with subfolders included.
  Dialogs.Folders.push_back({QString::fromStdString(root), true});

  // The longest time between two ticks of a 5 ms timer: how long the event
  // loop was kept from running, on the wall clock and in this thread's own
  // processor time.
  QElapsedTimer clock;
  qint64 last = 0, longest = 0, lastCpu = ThreadCpuMs(), longestCpu = 0;
  QTimer ticker;
  ticker.setInterval(5);
  // Each tick records the gap since the previous tick on the wall clock and in thread processor
  // time: ticks at 5 ms and 1205 ms make a 1200 ms gap.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
    qint64 cpu = ThreadCpuMs();
    longestCpu = std::max(longestCpu, cpu - lastCpu);
    lastCpu = cpu;
  });
  QSignalSpy done(w.get(), &gui::TfrmBatch::FolderSearchFinished);
  clock.start();
  ticker.start();
  w->findChild<QAbstractButton*>("btnAddFolder")->click();
  // Waits at most 120 seconds for the search to end.
  ASSERT_TRUE(done.wait(120000));
  ticker.stop();
  // Prints the timings for reading. Only the wall-clock gap is asserted below.
  std::printf("[ measure  ] %d files added in %lld ms; longest gap between 5 ms timer ticks: %lld ms "
              "(%lld ms of the UI thread's own processor time)\n",
              w->FileList().Count(), static_cast<long long>(clock.elapsed()), static_cast<long long>(longest),
              static_cast<long long>(longestCpu));
  EXPECT_EQ(w->FileList().Count(), made);
  EXPECT_EQ(w->FilesAddedCount(), made);
  // Sorting the whole list by either column, then back.
  clock.restart();
  // Three sorts: File, then Path, then File again. The expected first entry below is in descending
  // order by name.
  for (int column : {0, 1, 0}) ClickHeader(*w, column);
  std::printf("[ measure  ] three sorts of %d entries in %lld ms\n", w->FileList().Count(),
              static_cast<long long>(clock.elapsed()));
  // Every folder has an img999.jpg, the largest name as text. d9 comes first as the preceding
  // descending path sort left it, since "d9" sorts after "d19" as text, and that order is kept
  // among equal names.
  EXPECT_EQ(w->FileList().FullPath(0), root + "/d9/inner/img999.jpg");  // by name, descending: "img999" first
  // false means the search was not cancelled; the cancelling test below sees true.
  EXPECT_FALSE(done.takeFirst().at(0).toBool());
  // A gap of 2 seconds or more without a tick means the event loop was kept from running.
  EXPECT_LT(longest, 2000) << "the event loop was blocked";
  // The folder dialog's question text and the text of its recurse check box.
  EXPECT_EQ(Dialogs.FolderAsks.back().first.toStdString(), "Add All Images from folder");
  EXPECT_EQ(Dialogs.FolderChecks.back().toStdString(), "Add Images from sub folders also (recurse)");
  EXPECT_TRUE(Prompts.All.empty());
}

TEST_F(FileList, FolderSearchWithoutSubfoldersAndLastBrowseForFolder) {
  const std::string root = Tmp / "shallow";
  MakeFiles(root, {"top.png"});
  MakeFiles(root + "/below", {"deep.png"});
  auto w = MakeWindow();
  // This time subfolders are left out, so deep.png below the root is not added.
  Dialogs.Folders.push_back({QString::fromStdString(root), false});
  QSignalSpy done(w.get(), &gui::TfrmBatch::FolderSearchFinished);
  w->btnAddFolderClick();
  ASSERT_TRUE(done.wait(30000));
  EXPECT_EQ(Names(*w), std::vector<std::string>{"top.png"});
  // The next folder dialog starts where this one ended.
  EXPECT_EQ(Dialogs.FolderAsks.back().second.toStdString(), Home + "/Pictures");
  w->btnAddFolderClick();
  EXPECT_EQ(Dialogs.FolderAsks.back().second.toStdString(), root);
}

TEST_F(FileList, CancellingTheSearchKeepsWhatWasAddedAndStops) {
  const std::string root = Tmp / "deep";
  // 40 folders of 100 .png files each, 4000 in all.
  for (int d = 0; d < 40; ++d) {
    fs::create_directories(root + "/d" + std::to_string(d));
    for (int i = 0; i < 100; ++i) WriteFile(root + "/d" + std::to_string(d) + "/f" + std::to_string(i) + ".png", "");
  }
  auto w = MakeWindow();
  Dialogs.Folders.push_back({QString::fromStdString(root), true});
  QSignalSpy done(w.get(), &gui::TfrmBatch::FolderSearchFinished);
  w->btnAddFolderClick();
  // The dialog is looked up by its object name while the search is running.
  auto* dialog = w->findChild<gui::FileFinderDialogForm*>("FileFinderDialogForm");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Finding Files...");
  // "Cancel" is pressed while the first files found are being listed.
  int firstBatch = 0;
  // Wraps the dialog's handler: the original, captured as list, still adds the files, and Cancel
  // is clicked after the first batch only.
  dialog->OnFound = [&, list = dialog->OnFound](const std::vector<std::string>& found) {
    list(found);
    if (firstBatch == 0) {
      firstBatch = static_cast<int>(found.size());
      dialog->btnCancel->click();
    }
  };
  ASSERT_TRUE(done.wait(30000));
  // true means the search ended because it was cancelled.
  EXPECT_TRUE(done.takeFirst().at(0).toBool());
  const int kept = w->FileList().Count();
  EXPECT_GT(kept, 0);
  // Exactly the first batch was kept, so nothing found after Cancel was listed.
  EXPECT_EQ(kept, firstBatch);
  // Waiting 100 ms more shows that no late batch arrives after the finished signal.
  QTest::qWait(100);
  EXPECT_EQ(w->FileList().Count(), kept);
  EXPECT_FALSE(w->FolderSearchInProgress());
}

}  // namespace
}  // namespace pictaro::test
