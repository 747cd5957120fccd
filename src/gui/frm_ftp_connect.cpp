/*
 * Shows a remote FTP folder and drives uploads through a TFtpWorker. The worker's signals are
 * wired once in ConnectWorker and feed the labels, the log, the folder view and the progress bar.
 * Prepare has to succeed before the window is shown, and the first showEvent starts the
 * connection. Each command first asks Idle(): the worker must not be busy, its state must be
 * fsIdle, and no upload may be under way. UpdateControls enables the buttons by the same test
 * after worker signals. Every way of closing goes through done(), which shuts the worker down.
 */
#include "gui/frm_ftp_connect.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/publish_icons.h"
#include "gui/qt_text.h"
#include "gui/widget_name.h"

namespace pictaro::gui {
namespace {

// Marks folder rows in column 0, so lvRemoteDblClick opens only folders.
constexpr int kIsFolderRole = Qt::UserRole + 1;

// MLSD gives times as "YYYYMMDDHHMMSS[.sss]" in UTC; they are shown in local
// time. Dates of other listings are shown as the server wrote them.
QString DisplayDate(const std::string& modified) {
  QString text = Q(modified);
  // Static, so the pattern is built once; the fraction group is matched but dropped.
  static const QRegularExpression mlsd(QStringLiteral("^(\\d{14})(\\.\\d+)?$"));
  QRegularExpressionMatch m = mlsd.match(text);
  if (!m.hasMatch()) return text;
  QDateTime read = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmmss"));
  // Fourteen digits that name no real time, such as a month above 12, give an invalid result, and
  // the raw text is shown instead.
  if (!read.isValid()) return text;
  // fromString reads the fields as local time. Rebuilding them unchanged in UTC makes toLocalTime
  // below shift them by the local offset.
  QDateTime utc(read.date(), read.time(), QTimeZone::utc());
  return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

TfrmFTPConnect::TfrmFTPConnect(Prompter& ask, QWidget* parent) : QDialog(parent), worker_(ask) {
  BuildWindow();
  ConnectWorker();
  UpdateControls();
}

// Shutdown also runs here, so a window destroyed without passing through done() still ends the
// connection.
TfrmFTPConnect::~TfrmFTPConnect() { worker_.Shutdown(); }

void TfrmFTPConnect::BuildWindow() {
  setObjectName(QStringLiteral("frmFTPConnect"));
  setWindowTitle(tr("Remote Server"));
  lblPath = Named(new QLabel(this), "lblPath");
  lblPath->setTextFormat(Qt::PlainText);
  pcRemote = Named(new QTabWidget(this), "pcRemote");

  auto* directory = Named(new QWidget(pcRemote), "tsServerDirectory");
  btnUpOneFolder = Named(new QPushButton(tr("Up One Folder"), directory), "btnUpOneFolder");
  btnMakeFolder = Named(new QPushButton(tr("New Folder"), directory), "btnMakeFolder");
  lvRemote = Named(new QTreeWidget(directory), "lvRemote");
  lvRemote->setColumnCount(3);
  lvRemote->setHeaderLabels({tr("Name"), tr("Size"), tr("Date")});
  lvRemote->setRootIsDecorated(false);
  lvRemote->setUniformRowHeights(true);
  lvRemote->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvRemote->header()->setStretchLastSection(false);
  auto* folderButtons = new QHBoxLayout;
  folderButtons->addWidget(btnUpOneFolder);
  folderButtons->addWidget(btnMakeFolder);
  folderButtons->addStretch();
  auto* directoryLayout = new QVBoxLayout(directory);
  directoryLayout->addLayout(folderButtons);
  directoryLayout->addWidget(lvRemote, 1);
  pcRemote->addTab(directory, tr("Server Directory"));

  auto* log = Named(new QWidget(pcRemote), "tsFtpLog");
  memoLog = Named(new QPlainTextEdit(log), "memoLog");
  memoLog->setReadOnly(true);
  memoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* logLayout = new QVBoxLayout(log);
  logLayout->addWidget(memoLog);
  pcRemote->addTab(log, tr("FTP Log"));

  lblProgress = Named(new QLabel(this), "lblProgress");
  lblProgress->setTextFormat(Qt::PlainText);
  pbProgress = Named(new QProgressBar(this), "pbProgress");
  pbProgress->setVisible(false);
  btnCancel = Named(new QPushButton(tr("Cancel Upload"), this), "btnCancel");
  btnCancel->setVisible(false);
  btnPublishNow = Named(new QPushButton(tr("&Upload Files Here"), this), "btnPublishNow");
  btnClose = Named(new QPushButton(tr("Cancel"), this), "btnClose");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(pbProgress, 1);
  bottom->addWidget(btnCancel);
  bottom->addStretch();
  bottom->addWidget(btnPublishNow);
  bottom->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblPath);
  layout->addWidget(pcRemote, 1);
  layout->addWidget(lblProgress);
  layout->addLayout(bottom);
  resize(620, 460);

  connect(btnPublishNow, &QPushButton::clicked, this, &TfrmFTPConnect::btnPublishNowClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmFTPConnect::btnCancelClick);
  connect(btnUpOneFolder, &QPushButton::clicked, this, &TfrmFTPConnect::btnUpOneFolderClick);
  connect(btnMakeFolder, &QPushButton::clicked, this, &TfrmFTPConnect::btnMakeFolderClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmFTPConnect::btnCloseClick);
  connect(lvRemote, &QTreeWidget::itemDoubleClicked, this, &TfrmFTPConnect::lvRemoteDblClick);
}

void TfrmFTPConnect::ConnectWorker() {
  connect(&worker_, &TFtpWorker::StatusLabel, lblProgress, &QLabel::setText);
  connect(&worker_, &TFtpWorker::LogLine, this, &TfrmFTPConnect::AddLogLine);
  connect(&worker_, &TFtpWorker::RemotePathLabel, lblPath, &QLabel::setText);
  connect(&worker_, &TFtpWorker::ViewChanged, this, &TfrmFTPConnect::ShowItems);
  connect(&worker_, &TFtpWorker::UploadingChanged, this, &TfrmFTPConnect::SetUploading);
  // A new overall position starts the next file, so its per-file percent is reset to 0.
  connect(&worker_, &TFtpWorker::OverallGauge, this, [this](int position, int maximum) {
    filesDone_ = position;
    filesTotal_ = maximum;
    filePercent_ = 0;
    ShowGauge();
  });
  connect(&worker_, &TFtpWorker::FileGauge, this, [this](int percent) {
    filePercent_ = percent;
    ShowGauge();
  });
  connect(&worker_, &TFtpWorker::OperationDone, this, &TfrmFTPConnect::UpdateControls);
  // Buttons are refreshed first, then the result of the connection attempt is passed on to the
  // window's own listeners.
  connect(&worker_, &TFtpWorker::Connected, this, [this](bool ok) {
    UpdateControls();
    emit ConnectFinished(ok);
  });
  connect(&worker_, &TFtpWorker::UploadFinished, this, [this](const TUploadReport& report) {
    UpdateControls();
    emit UploadFinished(report);
    // Every file arrived: "Upload Completed!" has been shown and the
    // connection closed.
    if (report.AllArrived()) done(QDialog::Accepted);
  });
}

bool TfrmFTPConnect::Prepare(const TProfile& profile, const std::vector<std::string>& publishList,
                             const std::vector<std::string>& binaryExtensions,
                             const std::vector<std::string>& treeRoots, bool skipUnchanged) {
  // On failure the title stays as it was and false goes back, so the caller does not show the
  // window.
  if (!worker_.Prepare(profile, publishList, binaryExtensions, treeRoots, skipUnchanged)) return false;
  setWindowTitle(Q(worker_.Session().Caption()));
  return true;
}

void TfrmFTPConnect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent runs on every show; activated_ makes sure Connect is called only on the first one.
  if (activated_) return;
  activated_ = true;
  worker_.Connect();
  UpdateControls();
}

void TfrmFTPConnect::AddLogLine(const QString& line) {
  memoLog->appendPlainText(line);
  // Moving the cursor to the end keeps the newest line in view as the log grows.
  memoLog->moveCursor(QTextCursor::End);
  memoLog->ensureCursorVisible();
}

void TfrmFTPConnect::ShowItems(const std::vector<TRemoteItem>& items) {
  lvRemote->clear();
  // Pointers are sorted instead of copies; they stay valid because items is not changed during the
  // call.
  std::vector<const TRemoteItem*> sorted;
  for (const auto& i : items) sorted.push_back(&i);
  // Folders first, each group by name.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TRemoteItem* a, const TRemoteItem* b) {
    // When the kinds differ, a sorts first exactly when it is the folder; otherwise the locale
    // decides by name.
    if (a->IsFolder != b->IsFolder) return a->IsFolder;
    return QString::localeAwareCompare(Q(a->Name), Q(b->Name)) < 0;
  });
  for (const TRemoteItem* i : sorted) {
    auto* row = new QTreeWidgetItem(lvRemote);
    row->setText(0, Q(i->Name));
    row->setIcon(0, i->IsFolder ? FolderIcon() : RemoteFileIcon());
    row->setData(0, kIsFolderRole, i->IsFolder);
    // Folders and negative sizes leave the size cell empty.
    if (!i->IsFolder && i->Size >= 0) row->setText(1, QString::number(i->Size));
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(2, DisplayDate(i->Modified));
  }
  lvRemote->resizeColumnToContents(1);
  lvRemote->resizeColumnToContents(2);
}

void TfrmFTPConnect::SetUploading(bool on) {
  uploading_ = on;
  pbProgress->setVisible(on);
  btnCancel->setVisible(on);
  btnCancel->setEnabled(on);
  // An upload that ends after "Cancel Upload" also clears the busy cursor set by btnCancelClick.
  if (!on && abortPending_) {
    abortPending_ = false;
    unsetCursor();
  }
  UpdateControls();
}

void TfrmFTPConnect::ShowGauge() {
  // Each file counts 100 units, so the bar moves within a file. With 3 files, 1 done and 40
  // percent of the second, the range is 0..300 and the value 140. max keeps the range non-empty
  // for zero files, and min caps the value at the end.
  pbProgress->setRange(0, std::max(1, filesTotal_ * 100));
  pbProgress->setValue(std::min(filesTotal_ * 100, filesDone_ * 100 + filePercent_));
}

bool TfrmFTPConnect::Idle() const { return !worker_.Busy() && worker_.State() == fsIdle && !uploading_; }

void TfrmFTPConnect::UpdateControls() {
  bool idle = Idle();
  btnPublishNow->setEnabled(idle);
  btnUpOneFolder->setEnabled(idle);
  btnMakeFolder->setEnabled(idle);
}

void TfrmFTPConnect::btnPublishNowClick() {
  if (!Idle()) return;
  // uploading_ is set before the worker starts, so Idle() turns false at once and a second click
  // does nothing. The total here counts every listed file until OverallGauge sends the worker's
  // own maximum.
  uploading_ = true;
  filesDone_ = filePercent_ = 0;
  filesTotal_ = static_cast<int>(TextFiles().size() + BinaryFiles().size());
  ShowGauge();
  worker_.UploadFilesHere();
  UpdateControls();
}

void TfrmFTPConnect::btnCancelClick() {
  if (!uploading_) return;
  // Disabling the button asks for the abort once. abortPending_ lets SetUploading(false) restore
  // the cursor when the upload ends.
  btnCancel->setEnabled(false);
  lblProgress->setText(tr("Aborting Upload, please wait..."));
  setCursor(Qt::BusyCursor);
  abortPending_ = true;
  worker_.CancelUpload();
}

void TfrmFTPConnect::btnUpOneFolderClick() {
  if (!Idle()) return;
  worker_.UpOneFolder();
  UpdateControls();
}

void TfrmFTPConnect::btnMakeFolderClick() {
  if (!Idle()) return;
  worker_.NewFolder();
  UpdateControls();
}

void TfrmFTPConnect::lvRemoteDblClick(QTreeWidgetItem* item) {
  // Rows without the folder flag, and any double click while not idle, do nothing.
  if (!item || !item->data(0, kIsFolderRole).toBool() || !Idle()) return;
  worker_.OpenFolder(item->text(0));
  UpdateControls();
}

// reject() leads into done(), which shuts the worker down.
void TfrmFTPConnect::btnCloseClick() { reject(); }

void TfrmFTPConnect::done(int result) {
  // The connection ends with the window; a running transfer is aborted.
  worker_.Shutdown();
  QDialog::done(result);
}

}  // namespace pictaro::gui
