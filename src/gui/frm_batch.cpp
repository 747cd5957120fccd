// The main window: construction, start-up, closing, help and dropped files.
#include "gui/frm_batch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <thread>

#include "core/platform/folders.h"
#include "core/platform/shell.h"
#include "core/settings/ini_access.h"
#include "core/settings/settings_warnings.h"
#include "gui/confirm_page.h"
#include "gui/dialogs.h"
#include "gui/file_finder_dialog.h"
#include "gui/file_list_view.h"
#include "gui/image_windows.h"
#include "gui/process_page.h"
#include "gui/qt_document_opener.h"
#include "gui/qt_prompter.h"
#include "gui/qt_text.h"
#include "gui/rename_page.h"
#include "gui/resources.h"
#include "gui/select_files_page.h"
#include "gui/size_page.h"
#include "gui/window_placement.h"

namespace pictaro::gui {
namespace {

// The error_code overload turns a missing path or a denied access into false instead of throwing.
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

// A null service in `services` is replaced by one owned here in a unique_ptr, and the raw pointers
// point to whichever is in use, so later code never checks them for null. The pages are built and
// connected before the settings are loaded and the first step is shown.
TfrmBatch::TfrmBatch(const TWindowServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      model_(SettingsFile("KSPictaro.ini")),
      formInfoPath_(SettingsFile("forminfo.ini")),
      batchRunner_(BatchRun) {
  setObjectName(QStringLiteral("frmBatch"));
  if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(ProgramIcon());
  if (!services.prompter) ownPrompter_ = std::make_unique<TQtPrompter>(this);
  if (!services.dialogs) ownDialogs_ = std::make_unique<TQtDialogs>();
  if (!services.opener) ownOpener_ = std::make_unique<TQtDocumentOpener>();
  prompter_ = services.prompter ? services.prompter : ownPrompter_.get();
  dialogs_ = services.dialogs ? services.dialogs : ownDialogs_.get();
  opener_ = services.opener ? services.opener : ownOpener_.get();
  // The worker is handed the prompter chosen just above, so the prompter must be settled before it
  // is created.
  worker_ = new TBatchWorker(*prompter_, this);
  // One job per hardware thread; hardware_concurrency gives 0 when it cannot tell, and max turns
  // that into 1.
  batchOptions_.Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  BuildWindow();
  ConnectControls();
  ConnectRun();
  AttachImageWindows(*this);
  connect(this, &TfrmBatch::ThumbnailWizardRequested, this, &TfrmBatch::ShowThumbnailWizard);

  setWindowTitle(QStringLiteral("Kestrelle Pictaro - Version 3.5"));
  setMinimumSize(550, 490);
  resize(640, 490);
  TPresets& presets = model_.Presets();
  // No preset is active at start; the last folder and all presets are then read from the settings
  // file named in the presets.
  presets.ActiveSlot = TProfileSlot::None;
  presets.LoadLastDir();
  presets.LoadAllSettings();
  pnlSelectFiles->UseSettingsFile(presets.IniPath);
  // A position saved under "frmBatch" wins; without one the window is centred.
  if (!RestoreWindowPosition(this, formInfoPath_, "frmBatch")) CenterWindow(this);
  cboOutputFormatChange();
  ShowStep();
  SetHints();
  setAcceptDrops(true);
  qApp->installEventFilter(this);  // F1 anywhere in the window, before its controls see it
}

// The filter is removed first so the application stops routing events to this window. A search
// dialog still open is deleted (QPointer gives null once it is gone, and deleting null does
// nothing), and cancelRequested_ is raised before the worker is shut down.
TfrmBatch::~TfrmBatch() {
  qApp->removeEventFilter(this);
  delete finderDialog_.data();
  cancelRequested_ = true;
  worker_->Shutdown();
}

bool TfrmBatch::RunInProgress() const { return worker_->Running(); }

QWidget& TfrmBatch::SelectedImageHost() const { return pnlSelectFiles->SelectedImageHost(); }

// The five pages take one stretching slot each and start hidden; ShowStep later shows the model's
// step. lvFiles points at the list owned by the select-files page.
void TfrmBatch::BuildWindow() {
  BuildStepHost();
  pnlSelectFiles = new TSelectFilesPage(this);
  lvFiles = &pnlSelectFiles->FileList();
  pnlSize = new TSizePage(this);
  pnlRename = new TRenamePage(this);
  pnlConfirm = new TConfirmPage(this);
  pnlProcess = new TProcessPage(this);
  BuildBottomHost();

  auto* pages = new QVBoxLayout;
  pages->setContentsMargins(8, 8, 8, 4);
  for (QWidget* page : std::initializer_list<QWidget*>{pnlSelectFiles, pnlSize, pnlRename, pnlConfirm, pnlProcess}) {
    page->setVisible(false);
    pages->addWidget(page, 1);
  }
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pnlStepHost);
  layout->addLayout(pages, 1);
  layout->addWidget(line);
  layout->addWidget(pnlBottomHost);
}

void TfrmBatch::BuildStepHost() {
  pnlStepHost = new QWidget(this);
  pnlStepHost->setObjectName(QStringLiteral("pnlStepHost"));
  // A white strip with dark text, whatever the desktop's colour scheme.
  QPalette pal = pnlStepHost->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  pnlStepHost->setPalette(pal);
  pnlStepHost->setAutoFillBackground(true);
  auto* icon = new QLabel(pnlStepHost);
  icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  lblStepName = new QLabel(pnlStepHost);
  lblStepName->setObjectName(QStringLiteral("lblStepName"));
  QFont f = lblStepName->font();
  // The step name is drawn 1.25 times the default size and bold: a 9-point font becomes 11.25
  // points.
  f.setPointSizeF(f.pointSizeF() * 1.25);
  f.setBold(true);
  lblStepName->setFont(f);
  imgHelp = new QLabel(pnlStepHost);
  imgHelp->setObjectName(QStringLiteral("imgHelp"));
  imgHelp->setPixmap(style()->standardIcon(QStyle::SP_DialogHelpButton).pixmap(24, 24));
  imgHelp->setCursor(Qt::PointingHandCursor);
  lblHelp = new QLabel(tr("Help"), pnlStepHost);
  lblHelp->setObjectName(QStringLiteral("lblHelp"));
  QPalette blue = lblHelp->palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  lblHelp->setPalette(blue);
  lblHelp->setCursor(Qt::PointingHandCursor);
  // Clicks on the help picture and label reach eventFilter, which opens the help on mouse release.
  imgHelp->installEventFilter(this);
  lblHelp->installEventFilter(this);
  auto* layout = new QHBoxLayout(pnlStepHost);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->addWidget(icon);
  layout->addSpacing(6);
  layout->addWidget(lblStepName, 1);
  layout->addWidget(imgHelp);
  layout->addWidget(lblHelp);
}

void TfrmBatch::BuildBottomHost() {
  pnlBottomHost = new QWidget(this);
  pnlBottomHost->setObjectName(QStringLiteral("pnlBottomHost"));
  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, pnlBottomHost);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  btnRestoreDefaults = button("btnRestoreDefaults", tr("   Restore Defaults..."));
  btnBack = button("btnBack", tr("< &Back"));
  btnNext = button("btnNext", tr("&Next >"));
  btnChangeSettings = button("btnChangeSettings", tr("Change Settings"));
  btnFinish = button("btnFinish", tr("Convert Now"));
  btnCancel = button("btnCancel", tr("Exit"));
  // "Change Settings" takes the place of Back and Next together and is
  // drawn in front of them.
  auto* nav = new QGridLayout;
  nav->setSpacing(6);
  nav->addWidget(btnBack, 0, 0);
  nav->addWidget(btnNext, 0, 1);
  nav->addWidget(btnChangeSettings, 0, 0, 1, 2);
  btnChangeSettings->raise();
  auto* layout = new QHBoxLayout(pnlBottomHost);
  layout->setContentsMargins(8, 6, 8, 8);
  layout->addWidget(btnRestoreDefaults);
  layout->addStretch();
  layout->addLayout(nav);
  layout->addWidget(btnFinish);
  layout->addWidget(btnCancel);
}

void TfrmBatch::SetHints() {
  btnRestoreDefaults->setToolTip(QStringLiteral("Restore all of the presets except \"My Own Settings\" to their defaults"));
}

// showEvent fires on every show, a restore after minimizing included; shown_ limits FormShow to
// the first one.
void TfrmBatch::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

// A zero-delay timer shows the warnings from the event loop, once the window is up.
void TfrmBatch::FormShow() {
  // Settings files found damaged while starting are told once, over the
  // window rather than before it.
  QTimer::singleShot(0, this, [this] { ShowSettingsWarnings(*prompter_); });
  // The add-images dialog opens in LastDir; a folder that has gone is read
  // again from the settings file, and failing that the pictures folder.
  TPresets& presets = model_.Presets();
  // Example: a LastDir that still exists is kept; a removed one is replaced by the settings file's
  // LastDir (or kept if the file has none), and if that is no folder either, by the user's
  // pictures folder.
  if (IsFolder(presets.LastDir)) return;
  presets.LastDir = IniReadString(presets.IniPath, "General", "LastDir", presets.LastDir);
  if (!IsFolder(presets.LastDir)) presets.LastDir = UserPicturesFolder();
}

void TfrmBatch::closeEvent(QCloseEvent* event) {
  if (RunInProgress()) {
    // A run must not lose its window under it: stop it after the file(s)
    // in work and close when it has ended.
    StopRun();
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  // An open folder search is told to stop before the settings are written.
  if (finderDialog_) finderDialog_->reject();
  FormCloseQuery();
  event->accept();
}

void TfrmBatch::FormCloseQuery() {
  // The page on show goes into the active preset first, so the SaveAllSettings call below writes
  // its edits too.
  SaveShownPage();
  // Failures to write at shut-down are not reported: the program still ends.
  TPresets& presets = model_.Presets();
  presets.SaveLastDir();
  presets.SaveAllSettings();
  // The command line takes the preset chosen last in the window as its default.
  if (model_.Active()) IniWriteInteger(presets.IniPath, "General", "LastPreset", StoredNumber(presets.ActiveSlot));
  SaveWindowPosition(this, formInfoPath_, "frmBatch");
}

void TfrmBatch::imgHelpClick() { OpenDocument(DataFile("help/index.html"), *opener_, *prompter_); }

// Installed on the whole application, so it sees key presses for every widget; F1 is taken only
// for widgets of this window, leaving other windows their own F1, and returning true keeps the key
// from the focused control.
bool TfrmBatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) {
      imgHelpClick();
      return true;
    }
  }
  // Opening on release rather than press makes a press and release a click; only the two help
  // widgets are matched.
  if (event->type() == QEvent::MouseButtonRelease && (watched == imgHelp || watched == lblHelp)) {
    imgHelpClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Without this acceptance no drop arrives; while a run is going, drops are refused whatever they
// carry.
void TfrmBatch::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && !RunInProgress()) event->acceptProposedAction();
}

// URLs that are not local files are skipped without a message; the remaining paths go to AddFiles
// together.
void TfrmBatch::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(SPath(url.toLocalFile()));
  AddFiles(paths);
  event->acceptProposedAction();
}

}  // namespace pictaro::gui
