// The file list's columns: "File" starts at 150 pixels and grows with the
// list up to its longest name, long texts are elided in the middle, each
// entry's tooltip is its full path, and a sort keeps the selection in sight.
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include "gui/file_list_view.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

using gui::TFileListView;

std::vector<gui::TListEntry> Entries(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<gui::TListEntry> out;
  ino_t inode = 1;
  for (const auto& n : names) out.push_back({folder, n, 1, inode++});
  return out;
}

class FileListColumns : public GuiTest {
 protected:
  // A list shown at `width` pixels, wide enough a window for the tests.
  static std::unique_ptr<TFileListView> Shown(int width) {
    auto list = std::make_unique<TFileListView>();
    list->resize(width, 300);
    list->show();
    QApplication::processEvents();
    return list;
  }
  static int FileWidth(const TFileListView& l) { return l.header()->sectionSize(0); }
  static int TextWidth(const TFileListView& l, const char* s) {
    return l.fontMetrics().horizontalAdvance(QString::fromLatin1(s));
  }
};

TEST_F(FileListColumns, FileGrowsWithTheWindowUpToTheLongestName) {
  const char* longName = "Bridge_by_Sander_Klootwijk_at_the_harbour_in_the_evening.jpg";
  auto list = Shown(400);
  EXPECT_EQ(FileWidth(*list), TFileListView::kFileColumnWidth) << "an empty list";
  list->Append(Entries("/home/me/Pictures/holiday/", {"a.jpg", longName}));
  QApplication::processEvents();
  // Narrow: 150 pixels at least, at most its share of the list.
  const int narrow = FileWidth(*list);
  EXPECT_GE(narrow, TFileListView::kFileColumnWidth);
  EXPECT_LE(narrow, std::max(150, int(list->viewport()->width() * TFileListView::kFileColumnShare)));
  EXPECT_LT(narrow, TextWidth(*list, longName)) << "the long name does not fit yet";

  // Wider: the column takes what the longest name needs, and no more.
  list->resize(1400, 300);
  QApplication::processEvents();
  const int wide = FileWidth(*list);
  EXPECT_GT(wide, narrow);
  EXPECT_GE(wide, TextWidth(*list, longName));
  EXPECT_LE(wide, TextWidth(*list, longName) + 60);
  // The path gets the rest.
  EXPECT_GE(list->header()->sectionSize(1), list->viewport()->width() - wide - 1);

  // Removing the long name lets the column shrink back to 150.
  list->SelectOnly(1);
  list->RemoveSelected();
  QApplication::processEvents();
  EXPECT_EQ(FileWidth(*list), TFileListView::kFileColumnWidth);
  // Narrow again with the long name: back to the narrow width.
  list->Append(Entries("/home/me/Pictures/holiday/", {longName}));
  list->resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(FileWidth(*list), narrow);
}

TEST_F(FileListColumns, AColumnTheUserDraggedKeepsItsWidth) {
  auto list = Shown(900);
  list->Append(Entries("/p/", {"a_rather_long_file_name_for_the_list.jpg"}));
  list->header()->resizeSection(0, 170);  // as a drag of the header's edge does
  list->resize(1300, 300);
  QApplication::processEvents();
  EXPECT_EQ(FileWidth(*list), 170);
}

TEST_F(FileListColumns, TextsAreElidedInTheMiddleAndTheTooltipIsTheFullPath) {
  auto list = Shown(500);
  const std::string folder = "/home/me/Pictures/" + std::string(120, 'x') + "/";
  list->Append(Entries(folder, {"a.jpg", "b.jpg"}));
  QApplication::processEvents();
  EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
  const QRect row = list->visualItemRect(list->topLevelItem(1));
  QHelpEvent help(QEvent::ToolTip, row.center(), list->viewport()->mapToGlobal(row.center()));
  QApplication::sendEvent(list->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), QString::fromStdString(folder + "b.jpg"));
  QToolTip::hideText();
}

TEST_F(FileListColumns, ASortScrollsTheSelectedEntryIntoView) {
  auto list = Shown(500);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("m" + std::to_string(1000 + i) + ".jpg");
  names[0] = "aa_first_before_sorting.jpg";
  list->Append(Entries("/p/", names));
  list->SelectOnly(0);
  QApplication::processEvents();
  QTreeWidgetItem* item = list->topLevelItem(0);
  list->lvFilesColumnClick(0);  // by name, descending: the entry goes to the end
  QApplication::processEvents();
  ASSERT_EQ(list->indexOfTopLevelItem(item), 299);
  EXPECT_TRUE(item->isSelected());
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(item))) << "scrolled into view";
}

}  // namespace
}  // namespace pictaro::test
