#pragma once
// The "Add Image(s)" dialog: Qt's own file dialog (not the desktop's, which
// cannot take a widget) with a picture preview beside its file list.
#include <QFileDialog>

namespace pictaro::gui {

class TPicturePreview;

class TAddImagesDialog final : public QFileDialog {
  Q_OBJECT

 public:
  TAddImagesDialog(QWidget* parent, const QString& startFolder);

  TPicturePreview* Preview;

 private:
  // The selection changed without a new current file (a name typed, or a
  // file chosen by the program): the preview shows the first file chosen.
  void FollowSelection();
};

}  // namespace pictaro::gui
