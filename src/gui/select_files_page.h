#pragma once
// Wizard page 1 (`pnlSelectFiles`): the file list with its buttons and
// context menu, the preset buttons, the gallery button, and the tab that
// shows the selected image. Its controls are its own: the window knows the
// page by the list, the enabling setters and the signals.
#include <QWidget>

class QAction;
class QMenu;
class QString;
class QTabWidget;
class QToolButton;

namespace pictaro::gui {

class TFileListView;

class TSelectFilesPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TSelectFilesPage(QWidget* parent = nullptr);

  TFileListView& FileList() const { return *lvFiles; }
  // The content of the "Selected Image Rotation" tab; the selected-image
  // panel is built into it.
  QWidget& SelectedImageHost() const { return *pnlSelectedImage; }
  // The run and edit buttons of every preset and the gallery button.
  void SetPresetButtonsEnabled(bool on);
  // The hint of a preset's run button (slot 1..5).
  void SetPresetHint(int slot, const QString& hint);
  void SetRemoveEnabled(bool on);
  void SetMoveEnabled(bool up, bool down);
  // The list's context menu as it opens: "Remove from List" and "Open With".
  void SetMenuEnabled(bool remove, bool openWith);
  // The "Open With" submenu, filled by the window as it opens.
  QMenu& OpenWithMenu() const { return *miOpenWithList; }

 signals:
  void RunPresetClicked(int slot);
  void EditPresetClicked(int slot);
  void AddFilesClicked();
  void AddFolderClicked();
  void RemoveClicked();  // the button or the context menu's entry
  void MoveUpClicked();
  void MoveDownClicked();
  void ThumbnailClicked();
  void FilesMenuShowing();
  void OpenWithMenuShowing();

 private:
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
  QWidget* pnlSelectedImage;
  QMenu* pumFiles;
  QAction* miRemove;
  QMenu* miOpenWithList;
};

}  // namespace pictaro::gui
