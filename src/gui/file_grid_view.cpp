/*
 * Shows the detail list's entries as a wrapping grid of thumbnail cells. The view takes the list's
 * model and selection model, so both views hold, order and select the same rows, and a private
 * delegate paints each cell from the thumbnail cache. The cache's Ready signal repaints the
 * viewport, so a cell shows its picture on the next paint after it was read. Double clicks,
 * context-menu requests and the Delete and Alt+arrow keys are re-emitted through the list's own
 * signals, and each tooltip shows the full path the list builds for that row.
 */
#include "gui/file_grid_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "gui/file_list_view.h"
#include "gui/qt_text.h"
#include "gui/thumbnail_cache.h"

namespace pictaro::gui {
namespace {

// Space around the thumbnail box on every side of a cell; sizeHint adds it twice to each
// dimension.
constexpr int kCellMargin = 8;

// Draws an entry as its thumbnail (or the file type's icon while there is
// none) above its name, the name elided in the middle.
class TThumbnailDelegate final : public QStyledItemDelegate {
 public:
  TThumbnailDelegate(TFileGridView& grid, TThumbnailCache& thumbnails)
      : QStyledItemDelegate(&grid), grid_(grid), thumbnails_(thumbnails) {}

  // Every cell gets the same size, which setUniformItemSizes relies on: the box plus margins wide,
  // and the box plus one text line plus margins high, so with a 16-pixel line the height is kBox +
  // 16 + 16.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {TThumbnailCache::kBox + 2 * kCellMargin,
            TThumbnailCache::kBox + option.fontMetrics.height() + 2 * kCellMargin};
  }

 protected:
  // Puts the icon above the name, both centred, on one elided line; on a cache miss the type icon
  // that the list set on the item stays as the decoration.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationSize = QSize(TThumbnailCache::kBox, TThumbnailCache::kBox);
    option->decorationPosition = QStyleOptionViewItem::Top;
    option->decorationAlignment = Qt::AlignCenter;
    option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option->textElideMode = Qt::ElideMiddle;
    // Cleared so that a long name is elided on one line rather than wrapped under the thumbnail.
    option->features &= ~QStyleOptionViewItem::WrapText;
    // The cache is looked up by the row's full path, so the lookup only works while grid rows and
    // list rows share numbering.
    if (const QPixmap* thumb = thumbnails_.Find(grid_.PathAt(index.row()))) {
      option->icon = QIcon(*thumb);
      option->features |= QStyleOptionViewItem::HasDecoration;
    }
  }

 private:
  TFileGridView& grid_;
  TThumbnailCache& thumbnails_;
};

}  // namespace

TFileGridView::TFileGridView(TFileListView& list, QWidget* parent)
    : QListView(parent), list_(list), thumbnails_(new TThumbnailCache(this)) {
  setObjectName(QStringLiteral("lvThumbnails"));
  // Sharing the list's model and selection model keeps both views in step; the grid holds no
  // entries of its own.
  setModel(list.model());
  setSelectionModel(list.selectionModel());
  setModelColumn(0);
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setWrapping(true);
  setWordWrap(false);
  setSpacing(2);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);  // whole entries, as the list selects them
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragDropMode(QAbstractItemView::NoDragDrop);  // drops go to the window, as with the list
  setContextMenuPolicy(Qt::CustomContextMenu);
  setIconSize(QSize(TThumbnailCache::kBox, TThumbnailCache::kBox));
  setItemDelegate(new TThumbnailDelegate(*this, *thumbnails_));
  // Each thumbnail read repaints the whole viewport, so painted cells run initStyleOption again
  // and find the new pixmap.
  connect(thumbnails_, &TThumbnailCache::Ready, viewport(), qOverload<>(&QWidget::update));

  // The list's own signals carry the grid's double clicks and menu requests.
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // A grid row is the list's top-level item at the same row, because both views show one model.
    if (QTreeWidgetItem* item = list_.topLevelItem(index.row())) emit list_.itemDoubleClicked(item, 0);
  });
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The point is mapped from the grid's viewport to the list's viewport through global
    // coordinates, so receivers of the list's signal get a point in the list's own coordinates.
    emit list_.customContextMenuRequested(list_.viewport()->mapFromGlobal(viewport()->mapToGlobal(pos)));
  });
}

QString TFileGridView::PathAt(int row) const { return QPath(list_.FullPath(row)); }

// Unlike the list, Alt with Left or Right also moves entries, since the grid runs in two
// directions; handled keys are accepted, and all others go to QListView and return before the
// accept.
void TFileGridView::keyPressEvent(QKeyEvent* event) {
  const bool alt = event->modifiers() & Qt::AltModifier;
  if (event->key() == Qt::Key_Delete && !alt) {
    emit list_.DeletePressed();
  } else if (alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Left)) {
    emit list_.MoveUpPressed();
  } else if (alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right)) {
    emit list_.MoveDownPressed();
  } else {
    QListView::keyPressEvent(event);
    return;
  }
  event->accept();
}

// Tooltips are answered per cell: over an entry the full path shows, tied to the cell's rectangle
// so it hides when the pointer leaves that cell; elsewhere the default handling applies.
bool TFileGridView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid()) {
      QToolTip::showText(help->globalPos(), PathAt(index.row()), viewport(), visualRect(index));
      return true;
    }
  }
  return QListView::viewportEvent(event);
}

}  // namespace pictaro::gui
