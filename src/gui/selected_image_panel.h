#pragma once
// The "Selected Image Rotation" tab of page 1: the one selected list entry
// scaled to fit, turned by quarter turns and written back over its file.
// Files are read on a worker thread, so a large photo never stops the
// window; a newer selection makes an older read's result be dropped.
#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

#include "imaging/read_error.h"

namespace pictaro {
class Prompter;
class TImageComponent;
}  // namespace pictaro

class QToolButton;

namespace pictaro::gui {

class TImageView;

// What a worker made of one file.
struct TDecodedImage {
  std::shared_ptr<TImageComponent> Image;  // empty picture on failure
  QImage Picture;                          // for the screen
  QString Error;                           // "Could not read <file>: <reason>", or empty
  TReadError Code = TReadError::None;      // what kind of failure Error is
  quint64 Generation = 0;
};

// Reads `path` on the calling thread (the workers call it).
TDecodedImage DecodeForScreen(const QString& path, quint64 generation);

class TSelectedImagePanel final : public QWidget {
  Q_OBJECT

 public:
  // Builds the panel into `host`; questions and failures go to `prompter`;
  // full-size previews open over `owner`.
  TSelectedImagePanel(QWidget* host, Prompter& prompter, QWidget* owner);
  ~TSelectedImagePanel() override;

  // The list's selection changed: `path` is the one selected entry, or empty.
  void ShowFile(const QString& path);
  // A read is in work or its result not yet shown.
  bool Loading() const { return loading_; }
  const QString& ShownPath() const { return path_; }
  // The picture as turned so far; null while nothing is shown.
  QImage CurrentPicture() const;

  TImageView* imgSelected;
  QToolButton* btnRotateCW;
  QToolButton* btnRotateCCW;
  QToolButton* btnSave;
  QToolButton* btnPreviewFullSize;

 public slots:
  void btnRotateCWClick();
  void btnRotateCCWClick();
  void btnSaveClick();
  void btnPreviewFullSizeClick();
  void imgSelectedDblClick();

 signals:
  // The selection's file has been read (or failed to be): the panel shows it.
  void SelectionShown(const QString& path);

 private:
  void StartDecode();
  void DecodeFinished();
  void ShowNothing();
  void Turn(double angle);

  Prompter& prompter_;
  QWidget* owner_;
  QFutureWatcher<TDecodedImage> watcher_;
  std::shared_ptr<TImageComponent> image_;  // the panel's own working image
  QString path_;                            // SelectedImagePath as shown
  quint64 generation_ = 0;                  // of the selection being shown
  bool pending_ = false;                    // a newer selection waits for the worker
  bool loading_ = false;                    // from a read's start until its result is handled
};

}  // namespace pictaro::gui
