#pragma once
// Wizard page 1 (`pnlSelectFiles`): the file list with its buttons and
// context menu, the preset buttons, the gallery button, and the tab that
// shows the selected image.
#include <QWidget>

class QAction;
class QMenu;
class QTabWidget;
class QToolButton;

namespace pictaro::gui {

class TFileListView;

class TSelectFilesPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TSelectFilesPage(QWidget* parent = nullptr);

  // The run-preset button and the edit button of a slot (1..5).
  QToolButton* RunButton(int slot) const;
  QToolButton* EditButton(int slot) const;

  TFileListView* lvFiles;
  QToolButton* btnFilesAdd;
  QToolButton* btnAddFolder;
  QToolButton* btnFilesRemove;
  QToolButton* btnMoveUp;
  QToolButton* btnMoveDown;
  QToolButton* btnWebsite;
  QToolButton* btnAuction;
  QToolButton* btnEmail;
  QToolButton* btnCD;
  QToolButton* btnNormal;
  QToolButton* btnCustomWebsite;
  QToolButton* btnCustomAuction;
  QToolButton* btnCustomEmail;
  QToolButton* btnCustomCD;
  QToolButton* btnCustomNormal;
  QToolButton* btnThumbnail;
  QTabWidget* tabSelectedImage;
  // The content of the "Selected Image Rotation" tab; the selected-image
  // panel is built into it.
  QWidget* pnlSelectedImage;
  QMenu* pumFiles;
  QAction* miRemove;
  QMenu* miOpenWithList;
};

}  // namespace pictaro::gui
