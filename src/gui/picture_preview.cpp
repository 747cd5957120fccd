/*
 * Reads one file into a small picture on a worker thread and shows it in a fixed-size label, with
 * its full size and format or the read error under it. ShowFile sets the current path; at most one
 * read runs at a time, and a request arriving meanwhile sets pending_, so Finished starts a read
 * of the newest path instead of showing the older result. Finished also drops any result whose
 * path is no longer path_, and emits Shown only for one it displays.
 */
#include "gui/picture_preview.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <new>

#include "core/selected/small_picture.h"
#include "gui/qt_image.h"
#include "gui/qt_text.h"

namespace pictaro::gui {

TSmallPicture ReadSmallPicture(const QString& path, int box) {
  TSmallPicture out;
  out.Path = path;
  TImageComponent image;
  TSmallPictureInfo info;
  const std::string error = LoadSmallPicture(SPath(path), box, image, info);
  // Size and format are filled in even when reading fails, as far as the engine got.
  out.FullWidth = info.FullWidth;
  out.FullHeight = info.FullHeight;
  out.Format = Q(info.Format);
  if (!error.empty()) {
    out.Error = Q(error);
    return out;
  }
  try {
    out.Picture = ToQImage(image.Bitmap(), &image.Alpha());
  } catch (const std::bad_alloc&) {
    out.Error = QStringLiteral("not enough memory for this image");
  }
  return out;
}

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlPicturePreview"));
  imgPreview = new QLabel(this);
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  imgPreview->setAlignment(Qt::AlignCenter);
  // The 4 extra pixels leave room for the frame, e.g. 204 x 204 around a 200-pixel picture.
  imgPreview->setFixedSize(kBox + 4, kBox + 4);
  imgPreview->setFrameShape(QFrame::StyledPanel);
  lblPreviewInfo = new QLabel(this);
  lblPreviewInfo->setObjectName(QStringLiteral("lblPreviewInfo"));
  lblPreviewInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblPreviewInfo->setWordWrap(true);
  lblPreviewInfo->setFixedWidth(kBox + 4);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 0, 0);
  layout->addWidget(imgPreview);
  layout->addWidget(lblPreviewInfo);
  layout->addStretch();
  connect(&watcher_, &QFutureWatcher<TSmallPicture>::finished, this, &TPicturePreview::Finished);
}

TPicturePreview::~TPicturePreview() {
  // A read in progress finishes on its own; nothing waits for its result.
  watcher_.disconnect(this);
}

void TPicturePreview::ShowFile(const QString& path) {
  // Folders and missing files become an empty path and so clear the pane.
  const QString file = QFileInfo(path).isFile() ? path : QString();
  // The same file again is ignored while it is read or already shown; after a failed read, with no
  // pixmap, asking again reads it anew.
  if (file == path_ && (Loading() || !imgPreview->pixmap().isNull())) return;
  path_ = file;
  imgPreview->clear();
  lblPreviewInfo->clear();
  if (path_.isEmpty()) {
    pending_ = false;
    return;
  }
  lblPreviewInfo->setText(tr("Reading..."));
  // Any number of requests during one read collapse into a single later read of the last path.
  if (watcher_.isRunning()) pending_ = true;  // read when the worker is free
  else Start();
}

void TPicturePreview::Start() {
  pending_ = false;
  watcher_.setFuture(QtConcurrent::run(&ReadSmallPicture, path_, int(kBox)));
}

void TPicturePreview::Finished() {
  TSmallPicture result = watcher_.result();
  // The finished result is discarded unread, even if its path matches, and path_ is read again.
  if (pending_) {
    Start();
    return;
  }
  // Happens when the pane was cleared or moved on without a read pending, e.g. ShowFile with a
  // folder.
  if (result.Path != path_) return;  // a file that is no longer current
  if (result.Picture.isNull()) {
    lblPreviewInfo->setText(result.Error);
  } else {
    imgPreview->setPixmap(QPixmap::fromImage(result.Picture));
    lblPreviewInfo->setText(
        tr("%1 x %2, %3").arg(result.FullWidth).arg(result.FullHeight).arg(result.Format));
  }
  emit Shown(path_);
}

}  // namespace pictaro::gui
