#include "gui/file_finder_dialog.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

// The worker waits when this many found files are not yet delivered, so a
// huge tree never fills memory faster than the list takes the files.
constexpr std::size_t kMaxPending = 20000;
// Each delivery hands over files for at most this long, then lets the event
// loop run again.
constexpr qint64 kDeliveryBudgetMs = 8;
constexpr std::size_t kChunk = 100;

}  // namespace

FileFinderDialogForm::FileFinderDialogForm(QWidget* parent, const std::string& location, const std::string& filename,
                                           bool subfolders, TFileAttributes attributes)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FileFinderDialogForm"));
  setWindowTitle(tr("Finding Files..."));
  finder_.SetFilename(filename);
  finder_.SetLocation(location);
  finder_.Subfolders = subfolders;
  finder_.Attributes = attributes;

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->addWidget(new QLabel(tr("Looking In:"), this), 0, 0);
  lblFolder_ = new QLabel(this);
  lblFolder_->setObjectName(QStringLiteral("lblFolder"));
  lblFolder_->setMinimumWidth(360);
  lblFolder_->setTextFormat(Qt::PlainText);
  grid->addWidget(lblFolder_, 1, 0);
  grid->addWidget(new QLabel(tr("Last File Found:"), this), 2, 0);
  lblFile_ = new QLabel(this);
  lblFile_->setObjectName(QStringLiteral("lblFile"));
  lblFile_->setTextFormat(Qt::PlainText);
  grid->addWidget(lblFile_, 3, 0);
  btnCancel = new QPushButton(tr("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  grid->addWidget(btnCancel, 4, 0, Qt::AlignHCenter);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnCancel, &QPushButton::clicked, this, &FileFinderDialogForm::reject);

  timer_ = new QTimer(this);
  timer_->setInterval(15);
  connect(timer_, &QTimer::timeout, this, &FileFinderDialogForm::Deliver);

  finder_.OnNewFolder = [this](FileFinder&, const std::string& folder, bool&) {
    std::lock_guard lock(mutex_);
    lastFolder_ = folder;
  };
  finder_.OnFound = [this](FileFinder& sender, const std::string& folder, const TSearchRec& rec) {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [&] { return pending_.size() < kMaxPending || sender.Aborted(); });
    pending_.push_back(folder + rec.Name);
    lastFile_ = rec.Name;
  };
}

FileFinderDialogForm::~FileFinderDialogForm() { StopWorker(); }

void FileFinderDialogForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!started_) {
    started_ = true;
    QTimer::singleShot(0, this, &FileFinderDialogForm::Start);
  }
}

void FileFinderDialogForm::Start() {
  worker_ = std::thread([this] {
    finder_.Execute();
    std::lock_guard lock(mutex_);
    done_ = true;
  });
  timer_->start();
}

void FileFinderDialogForm::Deliver() {
  // Again on every tick: a cancel that came before the search cleared its
  // flag at the start must still stop it.
  if (aborted_) finder_.Abort();
  QElapsedTimer clock;
  clock.start();
  bool finished = false;
  for (;;) {
    std::vector<std::string> chunk;
    {
      std::lock_guard lock(mutex_);
      lblFolder_->setText(QPath(lastFolder_));
      lblFile_->setText(QPath(lastFile_));
      if (aborted_) pending_.clear();  // after a cancel nothing more is handed over
      while (!pending_.empty() && chunk.size() < kChunk) {
        chunk.push_back(std::move(pending_.front()));
        pending_.pop_front();
      }
      finished = done_ && pending_.empty();
    }
    drained_.notify_all();
    if (chunk.empty()) break;
    if (OnFound) OnFound(chunk);
    if (aborted_ || clock.elapsed() >= kDeliveryBudgetMs) break;
  }
  if (finished) {
    timer_->stop();
    StopWorker();
    if (aborted_) QDialog::reject();
    else accept();
  }
}

void FileFinderDialogForm::reject() {
  // Cancel: the search stops at its next entry; files not yet handed over
  // are dropped, those already listed stay.
  aborted_ = true;
  finder_.Abort();
  {
    std::lock_guard lock(mutex_);
    pending_.clear();
  }
  drained_.notify_all();
  if (!started_) QDialog::reject();
}

void FileFinderDialogForm::StopWorker() {
  if (!worker_.joinable()) return;
  finder_.Abort();
  drained_.notify_all();
  worker_.join();
}

}  // namespace pictaro::gui
