#pragma once
// The file list as a grid of thumbnails with each file's name under it: a
// second view of the same entries as the detail list (`lvFiles`), sharing
// its model and selection, so that order, sorting, removal and selection
// are one. Keys, double clicks and the context menu reach the detail list's
// signals, so every command works the same in both views. Thumbnails are
// read when an entry is first painted (TThumbnailCache); until then, and
// for files that cannot be read, the file type's icon shows.
#include <QListView>

namespace pictaro::gui {

class TFileListView;
class TThumbnailCache;

class TFileGridView final : public QListView {
  Q_OBJECT

 public:
  explicit TFileGridView(TFileListView& list, QWidget* parent = nullptr);

  TThumbnailCache& Thumbnails() { return *thumbnails_; }
  // The full path of the entry at `row`.
  QString PathAt(int row) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  TFileListView& list_;
  TThumbnailCache* thumbnails_;
};

}  // namespace pictaro::gui
