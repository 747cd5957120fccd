#pragma once
// The list of images of the first wizard page (`lvFiles`): two columns,
// "File" and "Path" (the folder with its trailing "/"), several entries
// selectable, sorting by a column only when its header is clicked, and a
// registry of the listed files so that a file is never listed twice.
// "File" starts at 150 pixels and grows with the list up to its longest
// name (see FitFileColumn); long texts are elided in the middle, and the
// full path of an entry shows as its tooltip.
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QTreeWidget>
#include <set>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pictaro::gui {

// One file to list: folder (with "/") and name, and its identity on disk.
struct TListEntry {
  std::string Folder;
  std::string Name;
  dev_t Device = 0;
  ino_t Inode = 0;
};

class TFileListView final : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TFileListView(QWidget* parent = nullptr);

  int Count() const { return topLevelItemCount(); }
  std::string FullPath(int row) const;
  std::vector<std::string> Paths() const;
  // The same file is listed already: the same text, or the same file on
  // disk reached through another name (a link).
  bool Contains(const std::string& path, dev_t device, ino_t inode) const;
  // Appends entries, in order, in one step.
  void Append(const std::vector<TListEntry>& entries);

  std::vector<int> SelectedRows() const;
  // Makes `row` the only selected entry and the current one.
  void SelectOnly(int row);
  // Removes every selected entry with repainting suspended; returns the
  // lowest position removed, or -1 when nothing was selected.
  int RemoveSelected();
  // Exchanges two entries (name, folder, icon, identity).
  void SwapRows(int a, int b);

  // Sort state: column 0 "File" or 1 "Path", and the direction.
  int SortColumn = 0;
  bool SortAscending = true;
  // A click on a header: the same column reverses the direction, another
  // column becomes the sort column with the direction kept; then all
  // entries are sorted, ignoring the case of ASCII letters.
  void lvFilesColumnClick(int column);

  // The narrowest the "File" column gets, and the share of the list's width
  // it may take at most for a long name.
  static constexpr int kFileColumnWidth = 150;
  static constexpr double kFileColumnShare = 0.6;

 signals:
  void DeletePressed();
  void MoveUpPressed();
  void MoveDownPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  QIcon IconFor(const std::string& folder, const std::string& name);
  void Forget(const QTreeWidgetItem* item);
  // The width "File" needs to show `name` whole, icon and margins included.
  int NameWidth(const QString& name) const;
  // "File" := its longest name's width, at least kFileColumnWidth and at
  // most kFileColumnShare of the list; nothing once the user has dragged it.
  void FitFileColumn();

  std::unordered_set<std::string> paths_;
  std::set<std::pair<dev_t, ino_t>> ids_;
  QHash<QString, QIcon> icons_;  // one icon per extension, as the desktop shows file types
  QFileIconProvider iconProvider_;
  int longestName_ = 0;       // NameWidth of the longest listed name
  bool fitting_ = false;      // FitFileColumn is resizing the column
  bool userSizedFile_ = false;  // the user has dragged the column's edge
};

}  // namespace pictaro::gui
