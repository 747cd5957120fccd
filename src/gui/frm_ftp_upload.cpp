/*
 * Runs the publishing window. TPublishWindowModel holds the profiles, the selection and the
 * publish list. Each command calls into the model and then redraws from it through ShowProfiles or
 * ShowPublishList. The redraws block the controls' signals, so filling a list does not feed its
 * change slots back into the model. "Upload Now" prepares a TfrmFTPConnect from the model and the
 * skip box, and closes this window as Accepted when that one ends Accepted.
 */
#include "gui/frm_ftp_upload.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "base/file_error.h"
#include "core/prompter.h"
#include "core/settings/settings_warnings.h"
#include "gui/dialogs.h"
#include "gui/frm_ftp_connect.h"
#include "gui/profile_commands.h"
#include "gui/publish_icons.h"
#include "gui/qt_text.h"
#include "gui/widget_name.h"

namespace pictaro::gui {

TfrmFTPUpload::TfrmFTPUpload(Prompter& ask, TDialogs& dialogs, QWidget* parent)
    : QDialog(parent), ask_(ask), dialogs_(dialogs) {
  BuildWindow();
  // Profiles are loaded before ShowProfiles, so the combo starts at the model's selection.
  model_.LoadProfiles();
  ShowProfiles();
  // A damaged Profiles.ini or an unreadable password found while filling
  // the list is told once the window is up.
  QTimer::singleShot(0, this, [this] { ShowSettingsWarnings(ask_); });
}

void TfrmFTPUpload::BuildWindow() {
  setObjectName(QStringLiteral("frmFTPUpload"));
  setWindowTitle(tr("FTP Upload"));
  cbProfiles = Named(new QComboBox(this), "cbProfiles");
  cbProfiles->setEditable(false);
  cbProfiles->setMinimumContentsLength(24);
  btnProfileAdd = Named(new QPushButton(tr("Add..."), this), "btnProfileAdd");
  btnProfileAdd->setToolTip(tr("Add a Server Profile"));
  btnRemoveProfile = Named(new QPushButton(tr("Remove"), this), "btnRemoveProfile");
  btnRemoveProfile->setToolTip(tr("Remove the Server Profile"));
  btnEditProfile = Named(new QPushButton(tr("&Edit"), this), "btnEditProfile");
  btnEditProfile->setToolTip(tr("Edit the Server Profile"));
  lbPublish = Named(new QListWidget(this), "lbPublish");
  lbPublish->setIconSize(QSize(20, 20));
  lbPublish->setUniformItemSizes(true);
  btnUploadAdd = Named(new QPushButton(tr("A&dd Files..."), this), "btnUploadAdd");
  btnUploadAdd->setToolTip(tr("Add File(s) to Publish List"));
  btnUploadRemove = Named(new QPushButton(tr("Re&move"), this), "btnUploadRemove");
  btnUploadRemove->setToolTip(tr("Remove File(s) from Publish List"));
  btnUploadRemove->setEnabled(false);
  chkSkipUnchanged = Named(new QCheckBox(tr("S&kip files the server holds unchanged"), this), "chkSkipUnchanged");
  chkSkipUnchanged->setToolTip(tr("Leave out files whose size and modification time on the server match"));
  // The starting state is the stored choice, the one chkSkipUnchangedClick writes.
  chkSkipUnchanged->setChecked(StoredSkipUnchanged());
  btnPublishNow = Named(new QPushButton(tr("&Upload Now..."), this), "btnPublishNow");
  // As the default button, it is triggered by Enter anywhere in the window.
  btnPublishNow->setDefault(true);
  btnClose = Named(new QPushButton(tr("Close"), this), "btnClose");

  auto* profilesLabel = new QLabel(tr("&Publish Files To:"), this);
  profilesLabel->setBuddy(cbProfiles);
  auto* profiles = new QHBoxLayout;
  profiles->addWidget(cbProfiles, 1);
  profiles->addWidget(btnProfileAdd);
  profiles->addWidget(btnRemoveProfile);
  profiles->addWidget(btnEditProfile);
  auto* publishLabel = new QLabel(tr("&Files to Publish:"), this);
  publishLabel->setBuddy(lbPublish);
  auto* fileButtons = new QVBoxLayout;
  fileButtons->addWidget(btnUploadAdd);
  fileButtons->addWidget(btnUploadRemove);
  fileButtons->addStretch();
  auto* files = new QHBoxLayout;
  files->addWidget(lbPublish, 1);
  files->addLayout(fileButtons);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkSkipUnchanged);
  bottom->addStretch();
  bottom->addWidget(btnPublishNow);
  bottom->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(profilesLabel);
  layout->addLayout(profiles);
  layout->addWidget(publishLabel);
  layout->addLayout(files, 1);
  layout->addLayout(bottom);
  resize(600, 400);

  connect(cbProfiles, &QComboBox::currentIndexChanged, this, &TfrmFTPUpload::cbProfilesChange);
  connect(btnProfileAdd, &QPushButton::clicked, this, &TfrmFTPUpload::btnProfileAddClick);
  connect(btnEditProfile, &QPushButton::clicked, this, &TfrmFTPUpload::btnEditProfileClick);
  connect(btnRemoveProfile, &QPushButton::clicked, this, &TfrmFTPUpload::btnRemoveProfileClick);
  connect(btnUploadAdd, &QPushButton::clicked, this, &TfrmFTPUpload::btnUploadAddClick);
  connect(btnUploadRemove, &QPushButton::clicked, this, &TfrmFTPUpload::btnUploadRemoveClick);
  connect(lbPublish, &QListWidget::itemSelectionChanged, this, &TfrmFTPUpload::lbPublishChange);
  connect(btnPublishNow, &QPushButton::clicked, this, &TfrmFTPUpload::btnPublishNowClick);
  connect(chkSkipUnchanged, &QCheckBox::clicked, this, &TfrmFTPUpload::chkSkipUnchangedClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFTPUpload::ShowProfiles() {
  {
    // Blocked so that clear() and setCurrentIndex do not run cbProfilesChange and write passing
    // indexes back into the model. UpdateControls runs once afterwards instead.
    QSignalBlocker block(cbProfiles);
    cbProfiles->clear();
    for (const auto& n : model_.ProfileNames()) cbProfiles->addItem(ServerIcon(), Q(n));
    cbProfiles->setCurrentIndex(model_.Selected());
  }
  UpdateControls();
}

void TfrmFTPUpload::cbProfilesChange() {
  // An empty combo gives -1, which goes to the model as it is.
  model_.Select(cbProfiles->currentIndex());
  UpdateControls();
}

void TfrmFTPUpload::btnProfileAddClick() {
  // The model sets up the new profile before the dialog edits it. AddEnded gets whatever
  // RunProfileDialog returns, and the combo is then rebuilt either way.
  model_.BeginAdd();
  model_.AddEnded(RunProfileDialog(ask_, this, TServerFrm::Mode::Add, model_.Profile(), model_.ProfileNames()));
  ShowProfiles();
}

void TfrmFTPUpload::btnEditProfileClick() {
  // Without an editable selection the dialog does not open.
  if (!model_.CanEdit()) return;
  model_.EditEnded(RunProfileDialog(ask_, this, TServerFrm::Mode::Edit, model_.Profile(), model_.ProfileNames()));
  ShowProfiles();
}

void TfrmFTPUpload::btnRemoveProfileClick() {
  // The combo is rebuilt only when the model reports that a profile was removed.
  if (model_.RemoveSelected(ask_)) ShowProfiles();
}

void TfrmFTPUpload::SetPublishList(const std::vector<std::string>& paths) {
  model_.SetPublishList(paths);
  // -1 leaves no row selected.
  ShowPublishList(-1);
}

void TfrmFTPUpload::ShowPublishList(int select) {
  // Painting stays off while rows are added one by one. The signal block keeps clear() and
  // setCurrentRow from running lbPublishChange, which runs once at the end instead.
  lbPublish->setUpdatesEnabled(false);
  {
    QSignalBlocker block(lbPublish);
    lbPublish->clear();
    for (const auto& path : model_.PublishList()) {
      bool isBinary = model_.IsBinary(path);
      auto* item = new QListWidgetItem(isBinary ? BinaryFileIcon() : TextFileIcon(), QPath(path), lbPublish);
      item->setToolTip(isBinary ? tr("Sent unchanged (binary)") : tr("Sent as text"));
      // UserRole carries the binary flag alongside the icon and tooltip.
      item->setData(Qt::UserRole, isBinary);
    }
    // A select outside the rows leaves no current row.
    if (select >= 0 && select < lbPublish->count()) lbPublish->setCurrentRow(select);
  }
  lbPublish->setUpdatesEnabled(true);
  lbPublishChange();
}

void TfrmFTPUpload::btnUploadAddClick() {
  std::string folder = model_.AddFilesStartFolder();
  // With no start folder from the model, the file dialog opens in the home folder.
  QString start = folder.empty() ? QDir::homePath() : QPath(folder);
  QStringList chosen = dialogs_.ChooseAnyFiles(this, start);
  if (chosen.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<std::string> paths;
  for (const QString& f : chosen) paths.push_back(SPath(f));
  ShowPublishList(model_.AddFiles(paths));
  QApplication::restoreOverrideCursor();
}

void TfrmFTPUpload::btnUploadRemoveClick() {
  // With nothing selected the button is only disabled and nothing is removed.
  if (lbPublish->selectedItems().isEmpty()) {
    btnUploadRemove->setEnabled(false);
    return;
  }
  // RemoveFile gives an optional row to select next. When it is empty, the list is not redrawn.
  if (auto select = model_.RemoveFile(lbPublish->currentRow(), ask_)) ShowPublishList(*select);
}

void TfrmFTPUpload::lbPublishChange() {
  btnUploadRemove->setEnabled(TPublishWindowModel::RemoveFileEnabled(!lbPublish->selectedItems().isEmpty()));
}

void TfrmFTPUpload::UpdateControls() {
  bool any = model_.ProfileCommandsEnabled();
  btnEditProfile->setEnabled(any);
  btnRemoveProfile->setEnabled(any);
}

void TfrmFTPUpload::btnPublishNowClick() {
  // CanPublish is given ask_ for any message it shows before it refuses.
  if (!model_.CanPublish(ask_)) return;
  TfrmFTPConnect dlg(ask_, this);
  // Prepare shows its own message when it fails, and this window then stays open unchanged.
  if (!dlg.Prepare(model_.Profile(), model_.PublishList(), model_.BinaryExtensions(), model_.TreeRoots(),
                   chkSkipUnchanged->isChecked()))
    return;
  // All files sent: the publishing window closes too.
  if (dlg.exec() == QDialog::Accepted) accept();
}

void TfrmFTPUpload::chkSkipUnchangedClick() {
  // The choice is stored at every click, not when the window closes.
  try {
    StoreSkipUnchanged(chkSkipUnchanged->isChecked());
  } catch (const FileError& e) {
    // The choice holds for this window all the same.
    ask_.ShowMessage("FTP Upload", "The choice could not be remembered: " + std::string(e.what()),
                     PromptIcon::Warning);
  }
}

}  // namespace pictaro::gui
