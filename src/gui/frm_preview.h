#pragma once
// The full-size picture window ("Preview"): the picture at its real size,
// the window's caption its width "x" height. Shared by the file list, the
// selected-image panel, the first-image preview and the watermark dialog.
#include <QDialog>
#include <QImage>
#include <QSize>

class QLabel;
class QScrollArea;

namespace pictaro::gui {

class TfrmPreview final : public QDialog {
  Q_OBJECT

 public:
  // Shows `picture`; a null picture shows `message` instead (why a file
  // could not be read) under the caption "Preview".
  TfrmPreview(QWidget* owner, const QImage& picture, const QString& message = QString());

  // The window's size for a picture on a screen: the picture's own size,
  // but 100 pixels less than a screen it would be taller than, and 50
  // pixels less than a screen it would be wider than.
  static QSize SizeFor(QSize picture, QSize screen);

  // Creates the window over `owner`, shows it modally and releases it when
  // it closes. Returns it for callers that watch it.
  static TfrmPreview* ShowPicture(QWidget* owner, const QImage& picture, const QString& message = QString());

  QLabel* imgPreview;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void FitToScreen();

  QScrollArea* scroller_;
  QSize pictureSize_;
};

}  // namespace pictaro::gui
