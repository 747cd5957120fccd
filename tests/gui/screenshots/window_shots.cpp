/*
 * Helpers for the documentation run that draw the file list in its details and thumbnail views,
 * the add-images dialog with its preview, and a batch run caught part way. Shot saves a grab of a
 * widget and Until pumps events until a condition holds or 20 s pass. CatchRunHalfway only
 * installs a held runner and a polling timer, so the window's own run has to be started after it
 * for its picture to be taken.
 */
#include "window_shots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QToolButton>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <semaphore>

#include "core/batch/batch_run.h"
#include "core/work_observer.h"

#include "gui/add_images_dialog.h"
#include "gui/file_grid_view.h"
#include "gui/file_list_view.h"
#include "gui/frm_batch.h"
#include "gui/picture_preview.h"
#include "gui/select_files_page.h"
#include "gui/thumbnail_cache.h"
#include "../held_run.h"

namespace {

bool Shot(QWidget& w, const QString& out, const char* name) {
  QApplication::processEvents();
  const QString path = out + QLatin1Char('/') + QString::fromLatin1(name);
  const bool ok = w.grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toLocal8Bit().constData());
  return ok;
}

template <typename Pred>
void Until(Pred done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();
}

}  // namespace

void CatchRunHalfway(pictaro::gui::TfrmBatch& w, const QString& out, bool& ok) {
  using namespace pictaro;
  // Two jobs: the first half is finished, the next file is being resized
  // and the one after it is loading when the picture is drawn.
  static std::binary_semaphore gate(0);
  // These are static because the stage callback below captures nothing and can reach them only
  // this way.
  static std::counting_semaphore<2> workers(0);
  static std::atomic<int> held{0};
  static int half = 0;
  // With four files, half is 2: file 2 is held at its resize and file 3 at its load.
  half = w.FileList().Count() / 2;
  w.BatchOptions().Jobs = 2;
  // The callback counts each held worker and blocks it on `workers` until the timer releases both.
  w.SetBatchRunner(test::HeldRun(gate, test::Halfway, [](int file, TFileStage stage) {
    if ((file == half && stage == TFileStage::Resize) || (file == half + 1 && stage == TFileStage::Load)) {
      ++held;
      workers.acquire();
    }
  }));
  auto* poll = new QTimer(&w);
  QObject::connect(poll, &QTimer::timeout, &w, [&w, &ok, out, poll] {
    auto* overall = w.findChild<QProgressBar*>(QStringLiteral("pbOverall"));
    // Waits until the overall bar has a real range, stands exactly at half and both workers are
    // held.
    if (!overall || overall->maximum() < 2 || overall->value() != half || held < 2) return;
    poll->stop();
    ok &= Shot(w, out, "run-in-progress.png");
    // Frees both held workers and the gate, so the run can go on to its end.
    workers.release(2);
    gate.release();
    poll->deleteLater();
  });
  poll->start(20);
}

bool SaveFileViews(pictaro::gui::TfrmBatch& w, const QString& out) {
  using namespace pictaro::gui;
  auto* page = w.findChild<TSelectFilesPage*>();
  auto* grid = w.findChild<TFileGridView*>();
  if (!page || !grid) return false;
  // The details view is drawn first.
  page->ShowThumbnails(false);
  bool ok = Shot(w, out, "file-list-details.png");
  page->ShowThumbnails(true);
  Until([&] {
    // Repaints the viewport on each pass so visible rows keep asking for thumbnails; ends when
    // none are pending and at least one is cached.
    grid->viewport()->update();
    return grid->Thumbnails().Pending() == 0 && grid->Thumbnails().Count() > 0;
  });
  ok &= Shot(w, out, "file-list-thumbnails.png");
  // Left in the details view, as it was before.
  page->ShowThumbnails(false);
  return ok;
}

bool SaveAddImagesDialog(const QString& folder, const QString& file, const QString& out) {
  pictaro::gui::TAddImagesDialog dlg(nullptr, folder);
  dlg.resize(860, 460);
  dlg.show();
  dlg.selectFile(file);
  // Waits until the preview has finished reading and shows the selected file, not an earlier one.
  Until([&] { return !dlg.Preview->Loading() && dlg.Preview->ShownPath() == file; });
  return Shot(dlg, out, "add-images-dialog.png");
}
