/*
 * Keeps the two-column file list and a registry of what it holds. Each appended entry records its
 * folder-plus-name text and its device and inode pair in two sets, so Contains catches a file
 * listed under the same text or reached through another link, and removal erases both records
 * using the item's texts and stored data. Items are a subclass that caches lower-cased sort keys
 * per column, and sorting happens only when a header is clicked. Delete and Alt+Up/Down become
 * signals for the window, and icons are cached once per lower-cased extension.
 */
#include "gui/file_list_view.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "base/ascii.h"
#include "core/util/name_checks.h"
#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

// Data roles on column 0 that hold the file's device and inode; Forget reads them back, and
// SwapRows exchanges them along with the texts.
constexpr int kDeviceRole = Qt::UserRole;
constexpr int kInodeRole = Qt::UserRole + 1;

// Entries compare by the sort column, ignoring the case of ASCII letters.
// Each keeps its texts' sort keys, made when a text is set, so sorting a
// long list compares ready strings instead of converting two per comparison.
class TFileItem final : public QTreeWidgetItem {
 public:
  // Keys are built here because, inside the constructor, the base class sets the texts without
  // reaching this class's setData override.
  explicit TFileItem(const QStringList& texts) : QTreeWidgetItem(texts) {
    for (int column = 0; column < kColumns; ++column) keys_[column] = Key(column);
  }
  // Refreshes a column's key whenever its display or edit text changes, so the setText calls in
  // SwapRows keep the keys current.
  void setData(int column, int role, const QVariant& value) override {
    QTreeWidgetItem::setData(column, role, value);
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < kColumns)
      keys_[column] = Key(column);
  }
  // Called during sortItems with the widget's sort column (0 when the item is in no tree); when
  // the other item is not a TFileItem or the column is outside 0..1, both keys are built on the
  // spot instead of taken from the cache.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const auto* item = dynamic_cast<const TFileItem*>(&other);
    if (!item || column < 0 || column >= kColumns) return Key(column) < AsciiLower(S(other.text(column)));
    return keys_[column] < item->keys_[column];
  }

 private:
  static constexpr int kColumns = 2;
  // Only ASCII letters are lowered: "Zeta.jpg" and "alpha.jpg" compare as "zeta.jpg" and
  // "alpha.jpg", so alpha sorts first, whereas a plain comparison would put the capital first.
  std::string Key(int column) const { return AsciiLower(S(text(column))); }
  std::string keys_[kColumns];
};

// Each channel drops by 10, clamped at 0: white (255,255,255) becomes (245,245,245), and black
// stays black.
QColor Darker10(const QColor& c) {
  return QColor(std::max(0, c.red() - 10), std::max(0, c.green() - 10), std::max(0, c.blue() - 10));
}

}  // namespace

TFileListView::TFileListView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("lvFiles"));
  setColumnCount(2);
  setHeaderLabels({tr("File"), tr("Path")});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);  // entries keep their order until a header is clicked
  setContextMenuPolicy(Qt::CustomContextMenu);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(true);
  header()->resizeSection(0, 150);
  // Every other row a little darker than the list's background.
  QPalette pal = palette();
  pal.setColor(QPalette::AlternateBase, Darker10(pal.color(QPalette::Base)));
  setPalette(pal);
  setAlternatingRowColors(true);
  connect(header(), &QHeaderView::sectionClicked, this, &TFileListView::lvFilesColumnClick);
}

// The Path column holds the folder with its trailing separator, so Path followed by File gives the
// full path; a row out of range gives an empty string.
std::string TFileListView::FullPath(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? SPath(item->text(1)) + SPath(item->text(0)) : std::string();
}

// Follows the current row order, so after a header sort the paths come out in the sorted order.
std::vector<std::string> TFileListView::Paths() const {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i) out.push_back(FullPath(i));
  return out;
}

// Either match is enough; both sets compare exactly, so two texts that differ only in letter case
// count as different paths.
bool TFileListView::Contains(const std::string& path, dev_t device, ino_t inode) const {
  return paths_.count(path) != 0 || ids_.count({device, inode}) != 0;
}

// Items are built first and added in one addTopLevelItems call. Both registry sets are filled
// without any duplicate check of their own; Contains is the check.
void TFileListView::Append(const std::vector<TListEntry>& entries) {
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(entries.size()));
  for (const TListEntry& e : entries) {
    auto* item = new TFileItem(QStringList{QPath(e.Name), QPath(e.Folder)});
    item->setIcon(0, IconFor(e.Folder, e.Name));
    item->setData(0, kDeviceRole, QVariant::fromValue<qulonglong>(e.Device));
    item->setData(0, kInodeRole, QVariant::fromValue<qulonglong>(e.Inode));
    items.append(item);
    // Forget rebuilds this key from the two column texts when the entry is removed.
    paths_.insert(e.Folder + e.Name);
    ids_.insert({e.Device, e.Inode});
  }
  addTopLevelItems(items);
}

// selectedRows comes back in selection order; sorting ascending lets RemoveSelected delete from
// the end and report the lowest row.
std::vector<int> TFileListView::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFileListView::SelectOnly(int row) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return;
  // ClearAndSelect together with Rows drops every other selection, selects the whole row and makes
  // it current.
  setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Must run before the item is deleted, since the keys are read from it: the path from its texts,
// the device and inode from its data roles.
void TFileListView::Forget(const QTreeWidgetItem* item) {
  paths_.erase(SPath(item->text(1)) + SPath(item->text(0)));
  ids_.erase({static_cast<dev_t>(item->data(0, kDeviceRole).toULongLong()),
              static_cast<ino_t>(item->data(0, kInodeRole).toULongLong())});
}

int TFileListView::RemoveSelected() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) return -1;
  setUpdatesEnabled(false);
  // Removing from the highest row down keeps the lower indexes valid: with rows 2 and 5 selected,
  // taking row 5 first leaves row 2 where it was.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    QTreeWidgetItem* item = takeTopLevelItem(*it);
    Forget(item);
    delete item;
  }
  setUpdatesEnabled(true);
  // The smallest removed row, because the rows were sorted.
  return rows.front();
}

// Moves contents rather than items, so the items and any selection stay on their rows, and each
// setText renews the sort keys; out-of-range or equal rows change nothing.
void TFileListView::SwapRows(int a, int b) {
  QTreeWidgetItem* x = topLevelItem(a);
  QTreeWidgetItem* y = topLevelItem(b);
  if (!x || !y || a == b) return;
  for (int column = 0; column < 2; ++column) {
    QString text = x->text(column);
    x->setText(column, y->text(column));
    y->setText(column, text);
  }
  QIcon icon = x->icon(0);
  x->setIcon(0, y->icon(0));
  y->setIcon(0, icon);
  for (int role : {kDeviceRole, kInodeRole}) {
    QVariant v = x->data(0, role);
    x->setData(0, role, y->data(0, role));
    y->setData(0, role, v);
  }
}

// Example: sorted by File ascending, a click on File makes it descending; a following click on
// Path sorts by Path, still descending.
void TFileListView::lvFilesColumnClick(int column) {
  if (column == SortColumn) SortAscending = !SortAscending;
  else SortColumn = column;
  header()->setSortIndicatorShown(true);
  sortItems(SortColumn, SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  header()->setSortIndicator(SortColumn, SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Only Up and Down move entries here, unlike the grid's four arrows; handled keys are accepted,
// and the rest go to QTreeWidget.
void TFileListView::keyPressEvent(QKeyEvent* event) {
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (event->key() == Qt::Key_Delete && !alt) {
    emit DeletePressed();
  } else if (alt && event->key() == Qt::Key_Up) {
    emit MoveUpPressed();
  } else if (alt && event->key() == Qt::Key_Down) {
    emit MoveDownPressed();
  } else {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

// The first file seen with a given extension decides the icon that every later file with that
// extension shows.
QIcon TFileListView::IconFor(const std::string& folder, const std::string& name) {
  QString ext = QPath(AsciiLower(ExtractFileExt(name)));
  auto it = icons_.constFind(ext);
  if (it != icons_.constEnd()) return *it;
  QIcon icon = iconProvider_.icon(QFileInfo(QPath(folder + name)));
  icons_.insert(ext, icon);
  return icon;
}

}  // namespace pictaro::gui
