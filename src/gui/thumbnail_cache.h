#pragma once
// Thumbnails of listed files, read on worker threads when first asked for
// and kept while the window is open (up to a memory bound, beyond which the
// least recently used are read again when next shown). The most recent
// requests are served first, so the pictures in sight come before those
// scrolled past; requests beyond a bound are dropped and made again when
// their entries are painted again.
#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <deque>

namespace pictaro::gui {

struct TSmallPicture;

class TThumbnailCache final : public QObject {
  Q_OBJECT

 public:
  // The longest side of a thumbnail.
  static constexpr int kBox = 96;

  explicit TThumbnailCache(QObject* parent = nullptr);
  ~TThumbnailCache() override;

  // The thumbnail of `path`, or null while it is being read (the read is
  // asked for) or when the file cannot be read as a picture.
  const QPixmap* Find(const QString& path);
  bool Failed(const QString& path) const { return failed_.contains(path); }
  // Files queued or being read.
  int Pending() const { return static_cast<int>(queue_.size()) + running_; }
  // Thumbnails held.
  int Count() const { return static_cast<int>(cache_.count()); }

 signals:
  // A thumbnail is ready (or the file turned out unreadable).
  void Ready(const QString& path);

 private:
  void StartNext();
  void Finished(const TSmallPicture& result);

  QCache<QString, QPixmap> cache_;  // cost in KiB
  QSet<QString> failed_;
  std::deque<QString> queue_;  // newest first
  QSet<QString> asked_;        // queued or being read
  int running_ = 0;
  QThreadPool pool_;
};

}  // namespace pictaro::gui
