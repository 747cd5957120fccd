#pragma once
// The picture windows of the main window: the selected-image panel of page
// 1, the full-size preview of a list entry, "Preview First Image..." and the
// watermark properties dialog. Files are read and converted on a worker
// thread; the windows open when the picture is ready.
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

#include "core/batch/convert_one.h"
#include "core/batch/recorded_events.h"
#include "core/settings/presets.h"

namespace pictaro::gui {

class TfrmBatch;
class TfrmPreview;
class TfrmWatermark;
class TSelectedImagePanel;

// A picture made on a worker for one of the windows.
struct TPictureJob {
  std::shared_ptr<TConvertContext> Context;  // the converted image (imgWork's part)
  std::shared_ptr<TRecordedEvents> Events;   // log lines to show on the processing page
  QImage Picture;
  QString Error;  // "Could not read <file>: <reason>", or empty
};

class TImageWindows final : public QObject {
  Q_OBJECT

 public:
  explicit TImageWindows(TfrmBatch& window);
  ~TImageWindows() override;

  TSelectedImagePanel* Panel() const { return panel_; }
  // A picture is being prepared for a window; further requests wait for it.
  bool Busy() const { return busy_; }

 public slots:
  void ShowFullSize(const QString& path);
  void PreviewFirstImage();
  void WatermarkProperties();

 signals:
  void PreviewOpened(TfrmPreview* window);
  void WatermarkDialogOpened(TfrmWatermark* dialog);

 private:
  enum class TJobKind { FullSize, PreviewFirst, Watermark };
  void Start(TJobKind kind, std::function<TPictureJob()> work);
  void JobFinished();
  void OpenWatermarkDialog(const TPictureJob& job);

  TfrmBatch& window_;
  TSelectedImagePanel* panel_;
  QFutureWatcher<TPictureJob> watcher_;
  TJobKind kind_ = TJobKind::FullSize;
  TProfileSlot watermarkSlot_ = TProfileSlot::None;  // the preset the open dialog edits
  bool busy_ = false;      // from a job's start until its result is handled
};

// Builds the panel into page 1 and connects the windows to the main window.
TImageWindows* AttachImageWindows(TfrmBatch& window);

}  // namespace pictaro::gui
