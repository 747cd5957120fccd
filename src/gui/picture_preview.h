#pragma once
// A small picture of one file with its size and format under it, as the
// add-images dialog shows beside its file list. Files are read on a worker
// thread through the engine, so a large photo never stops the dialog; the
// result of a file that is no longer the current one is dropped.
#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

namespace pictaro::gui {

// What a worker made of one file for a small picture.
struct TSmallPicture {
  QString Path;
  QImage Picture;  // null when the file could not be read
  int FullWidth = 0;
  int FullHeight = 0;
  QString Format;  // "JPEG", "PNG", ...
  QString Error;   // the reason, when Picture is null
};

// Reads `path` at most `box` x `box` pixels (the workers call it).
TSmallPicture ReadSmallPicture(const QString& path, int box);

class TPicturePreview final : public QWidget {
  Q_OBJECT

 public:
  // The longest side of the picture shown.
  static constexpr int kBox = 200;

  explicit TPicturePreview(QWidget* parent = nullptr);
  ~TPicturePreview() override;

  // Shows `path` once read; an empty path or a folder clears the pane.
  void ShowFile(const QString& path);
  const QString& ShownPath() const { return path_; }
  bool Loading() const { return watcher_.isRunning() || pending_; }

  QLabel* imgPreview;      // the picture
  QLabel* lblPreviewInfo;  // "4352 x 2448, JPEG", or why it could not be read

 signals:
  void Shown(const QString& path);

 private:
  void Start();
  void Finished();

  QFutureWatcher<TSmallPicture> watcher_;
  QString path_;
  bool pending_ = false;
};

}  // namespace pictaro::gui
