#pragma once
// Wizard page 1 (`pnlSelectFiles`): the file list with its buttons and
// context menu, the preset buttons, the gallery button, and the tab that
// shows the selected image.
#include <QWidget>
#include <string>

class QAction;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace pictaro::gui {

class TFileGridView;
class TFileListView;

class TSelectFilesPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TSelectFilesPage(QWidget* parent = nullptr);

  // The run-preset button and the edit button of a slot (1..5).
  QToolButton* RunButton(int slot) const;
  QToolButton* EditButton(int slot) const;

  // The file list as thumbnails (true) or as the detail list (false).
  bool ShowingThumbnails() const;
  void ShowThumbnails(bool on);
  // Takes the stored choice of view from the settings file and stores each
  // change there at once ([General] FileListView: 0 list, 1 thumbnails).
  void UseSettingsFile(const std::string& iniPath);

  TFileListView* lvFiles;
  TFileGridView* lvThumbnails;  // the same entries as a grid of thumbnails
  QStackedWidget* stkFileViews;
  QToolButton* btnThumbnailView;  // checked: thumbnails shown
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
  // Sorting from the menu, for the thumbnails that have no column headers.
  QAction* miSortByName;
  QAction* miSortByFolder;

 private:
  std::string iniPath_;
};

}  // namespace pictaro::gui
