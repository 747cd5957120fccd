/*
 * Reads or converts one picture at a time on a worker thread for the full-size preview, "Preview
 * First Image..." and the watermark dialog, and opens the matching window on the UI thread once
 * the result is ready. Each request slot checks Busy, then Start records the job kind and hands
 * QtConcurrent a lambda that holds its own copies of the path, settings and file list. The one
 * future watcher calls JobFinished, which replays any recorded events into the run log and then
 * opens a window according to kind_. busy_ and kind_ are shared by Start and JobFinished, so a new
 * job starts only after the last result is handled.
 */
#include "gui/image_windows.h"

#include <QPlainTextEdit>
#include <QtConcurrent/QtConcurrentRun>
#include <new>

#include "core/batch/preview.h"
#include "core/selected/selected_image.h"
#include "gui/file_list_view.h"
#include "gui/frm_batch.h"
#include "gui/frm_preview.h"
#include "gui/frm_watermark.h"
#include "gui/process_page.h"
#include "gui/qt_image.h"
#include "gui/qt_text.h"
#include "gui/select_files_page.h"
#include "gui/selected_image_panel.h"

namespace pictaro::gui {
namespace {

// Replays the log lines of a preview onto the processing page's log.
class TMemoLog final : public TWorkObserver {
 public:
  explicit TMemoLog(QPlainTextEdit& memo) : memo_(memo) {}
  void LogLine(const std::string& line) override { memo_.appendPlainText(Q(line)); }

 private:
  QPlainTextEdit& memo_;
};

// The picture for the screen; one too large to copy is shown as a failed read.
void ScreenCopy(TPictureJob& job, const std::string& path) {
  try {
    job.Picture = ToQImage(job.Context->Work.Bitmap(), &job.Context->Work.Alpha());
  } catch (const std::bad_alloc&) {
    // Clearing the bitmap frees the converted pixels, so a caller reading job.Context->Work, such
    // as the watermark dialog's background, gets no picture along with the error.
    job.Context->Work.Bitmap().Clear();
    job.Error = QPath("Could not read " + path + ": not enough memory for this image");
  }
}

TPictureJob ReadFile(const std::string& path) {
  TPictureJob job;
  job.Context = std::make_shared<TConvertContext>();
  // An empty string means the file was read; the screen copy is made only then, otherwise the
  // message becomes the job's error.
  const std::string error = LoadSelectedImage(path, job.Context->Work);
  if (error.empty()) ScreenCopy(job, path);
  else job.Error = QPath(error);
  return job;
}

TPictureJob ConvertFirst(const TImgSettings& s, const std::vector<std::string>& files) {
  TPictureJob job;
  job.Context = std::make_shared<TConvertContext>();
  // Only conversions record events, so full-size reads leave Events null and JobFinished has
  // nothing to replay for them.
  job.Events = std::make_shared<TRecordedEvents>();
  const std::string error = pictaro::PreviewFirstImage(s, files, *job.Context, *job.Events);
  if (error.empty()) ScreenCopy(job, files.front());
  else job.Error = QPath(error);
  return job;
}

}  // namespace

TImageWindows::TImageWindows(TfrmBatch& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("imageWindows"));
  // The panel and this object are both parented to the window, which deletes them.
  panel_ = new TSelectedImagePanel(&window.SelectedImageHost(), window.UserPrompter(), &window);
  connect(&window, &TfrmBatch::SelectedImageChanged, panel_, &TSelectedImagePanel::ShowFile);
  connect(&window, &TfrmBatch::FullSizePreviewRequested, this, &TImageWindows::ShowFullSize);
  connect(&window, &TfrmBatch::PreviewFirstImageRequested, this, &TImageWindows::PreviewFirstImage);
  connect(&window, &TfrmBatch::WatermarkPropertiesRequested, this, &TImageWindows::WatermarkProperties);
  // Connected once here; every future that Start sets later reports through this one connection.
  connect(&watcher_, &QFutureWatcher<TPictureJob>::finished, this, &TImageWindows::JobFinished);
}

TImageWindows::~TImageWindows() {
  // A job in progress finishes on its own; its result is not wanted.
  watcher_.disconnect(this);
}

void TImageWindows::Start(TJobKind kind, std::function<TPictureJob()> work) {
  kind_ = kind;
  busy_ = true;
  // setFuture replaces the watched future; busy_ ensures no earlier job is still being watched.
  watcher_.setFuture(QtConcurrent::run(std::move(work)));
}

void TImageWindows::ShowFullSize(const QString& path) {
  if (Busy() || path.isEmpty()) return;
  // The path is converted on the UI thread, so the worker holds a std::string of its own.
  Start(TJobKind::FullSize, [p = SPath(path)] { return ReadFile(p); });
}

void TImageWindows::PreviewFirstImage() {
  if (Busy() || window_.ActiveSlot() == TProfileSlot::None) return;
  // Settings and file list are copied when requested, so edits made while the job runs do not
  // reach it.
  Start(TJobKind::PreviewFirst, [s = window_.Model().Presets().ActiveSettings(), files = window_.FileList().Paths()] {
    return ConvertFirst(s, files);
  });
}

void TImageWindows::WatermarkProperties() {
  if (Busy() || window_.ActiveSlot() == TProfileSlot::None) return;
  // Recorded so that OpenWatermarkDialog can drop the result if another preset becomes active
  // before it arrives.
  watermarkSlot_ = window_.ActiveSlot();
  // The dialog draws the watermarks itself, as its controls say: the
  // picture it draws on is the converted image without them.
  TImgSettings s = window_.Model().Presets().ActiveSettings();
  s.UseTextWatermark = false;
  s.UseImageWatermark = false;
  Start(TJobKind::Watermark, [s, files = window_.FileList().Paths()] { return ConvertFirst(s, files); });
}

void TImageWindows::JobFinished() {
  const TPictureJob job = watcher_.result();
  // Cleared before any window opens, so new requests are accepted as soon as the result has been
  // taken.
  busy_ = false;
  if (job.Events) {
    TMemoLog log(window_.RunLog());
    job.Events->ReplayTo(log);
  }
  if (kind_ == TJobKind::Watermark) {
    OpenWatermarkDialog(job);
    return;
  }
  // Full-size and preview-first jobs both end here, the window getting the picture or the error
  // text.
  emit PreviewOpened(TfrmPreview::ShowPicture(&window_, job.Picture, job.Error));
}

void TImageWindows::OpenWatermarkDialog(const TPictureJob& job) {
  if (window_.ActiveSlot() != watermarkSlot_) return;  // the preset changed meanwhile
  auto* dialog = new TfrmWatermark(&window_, window_.UserPrompter());
  // The dialog deletes itself when closed; nothing else owns it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The controls show the preset's current watermark values, while the background is the image
  // converted without them.
  dialog->SetValues(window_.Model().Presets().ActiveSettings());
  dialog->SetBackground(job.Context->Work, job.Error);
  // The slot is copied into the lambda, so an accepted dialog writes to the preset it was opened
  // for, whatever watermarkSlot_ later holds.
  connect(dialog, &QDialog::accepted, this, [this, dialog, slot = watermarkSlot_] {
    // Only the watermark fields come back; the rest of the preset is as it
    // is now.
    TImgSettings& target = window_.Model().Presets().Slot(slot);
    const TImgSettings v = dialog->Values();
    target.UseTextWatermark = v.UseTextWatermark;
    target.UseImageWatermark = v.UseImageWatermark;
    target.WatermarkText = v.WatermarkText;
    target.WatermarkImage = v.WatermarkImage;
    target.TextPosition = v.TextPosition;
    target.ImagePosition = v.ImagePosition;
    target.TextFontName = v.TextFontName;
    target.TextFontSize = v.TextFontSize;
    target.TextFontColor = v.TextFontColor;
    target.TextFontBold = v.TextFontBold;
    target.TextFontItalics = v.TextFontItalics;
    target.TextFontUnderline = v.TextFontUnderline;
    target.TextOpacity = v.TextOpacity;
    target.ImageOpacity = v.ImageOpacity;
  });
  // open() shows the dialog window-modal and returns at once; the changes arrive later through
  // accepted.
  dialog->open();
  emit WatermarkDialogOpened(dialog);
}

// The object is parented to the window, which deletes it.
TImageWindows* AttachImageWindows(TfrmBatch& window) { return new TImageWindows(window); }

}  // namespace pictaro::gui
