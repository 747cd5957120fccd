#include "gui/frm_ftp_upload.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "base/ascii.h"
#include "base/file_error.h"
#include "core/prompter.h"
#include "core/publish/binary_extensions.h"
#include "core/publish/publish_list.h"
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
  FillProfiles();
  UpdateControls();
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
  chkSkipUnchanged->setChecked(StoredSkipUnchanged());
  btnPublishNow = Named(new QPushButton(tr("&Upload Now..."), this), "btnPublishNow");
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

std::vector<std::string> TfrmFTPUpload::ProfileNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < cbProfiles->count(); ++i) names.push_back(S(cbProfiles->itemText(i)));
  return names;
}

void TfrmFTPUpload::FillProfiles() {
  std::vector<std::string> names;
  int index = LoadProfilesIntoStringList(names);
  {
    QSignalBlocker block(cbProfiles);
    for (const auto& n : names) cbProfiles->addItem(ServerIcon(), Q(n));
  }
  if (index < 0 && !names.empty()) index = 0;
  SelectProfile(index);
}

// Selects the entry and loads it into CurrentProfile (the selection action).
void TfrmFTPUpload::SelectProfile(int index) {
  {
    QSignalBlocker block(cbProfiles);
    cbProfiles->setCurrentIndex(index);
  }
  cbProfilesChange();
}

void TfrmFTPUpload::cbProfilesChange() {
  int index = cbProfiles->currentIndex();
  if (index >= 0) CurrentProfile.Load(S(cbProfiles->itemText(index)));
  UpdateControls();
}

void TfrmFTPUpload::btnProfileAddClick() {
  CurrentProfile.Reset();
  auto name = RunProfileDialog(ask_, this, TServerFrm::Mode::Add, CurrentProfile, ProfileNames());
  if (!name) {
    // Publishing goes on with the profile still selected.
    if (cbProfiles->currentIndex() >= 0) cbProfilesChange();
    else CurrentProfile.Reset();
    return;
  }
  int index = -1;
  for (int i = 0; i < cbProfiles->count(); ++i)
    if (AsciiIEquals(S(cbProfiles->itemText(i)), *name)) index = i;
  QSignalBlocker block(cbProfiles);
  if (index < 0) {
    cbProfiles->addItem(ServerIcon(), Q(*name));
    index = cbProfiles->count() - 1;
  }
  // CurrentProfile holds what was saved.
  cbProfiles->setCurrentIndex(index);
  UpdateControls();
}

void TfrmFTPUpload::btnEditProfileClick() {
  int index = cbProfiles->currentIndex();
  if (index < 0) return;
  auto name = RunProfileDialog(ask_, this, TServerFrm::Mode::Edit, CurrentProfile, ProfileNames());
  if (!name) {
    cbProfilesChange();  // a failed save leaves the stored profile as it was
    return;
  }
  QSignalBlocker block(cbProfiles);
  cbProfiles->setItemText(index, Q(*name));
  cbProfiles->setCurrentIndex(index);
}

void TfrmFTPUpload::btnRemoveProfileClick() {
  int index = cbProfiles->currentIndex();
  if (index < 0) return;
  std::string name = S(cbProfiles->itemText(index));
  if (!ask_.AskYesNo("FTP Upload", "Do you really want to delete \"" + name + "\" server profile?",
                     PromptIcon::Question))
    return;
  try {
    CurrentProfile.Delete(name);
  } catch (const FileError& e) {
    ask_.ShowMessage("FTP Upload",
                     "The server profile \"" + name + "\" could not be removed from " + e.Path() + ": " + e.Reason(),
                     PromptIcon::Error);
    return;
  }
  {
    QSignalBlocker block(cbProfiles);
    cbProfiles->removeItem(index);
  }
  // The previous entry, or the first when the removed one was first.
  SelectProfile(cbProfiles->count() == 0 ? -1 : std::max(0, index - 1));
}

const std::vector<std::string>& TfrmFTPUpload::BinaryExtensions() {
  if (!binaryLoaded_) {
    binaryExtensions_ = LoadBinaryExtensions();
    binaryLoaded_ = true;
  }
  return binaryExtensions_;
}

void TfrmFTPUpload::SetPublishList(const std::vector<std::string>& paths) {
  publish_.clear();
  AddToPublishList(publish_, paths);
  ShowPublishList(-1);
}

void TfrmFTPUpload::ShowPublishList(int select) {
  lbPublish->setUpdatesEnabled(false);
  {
    QSignalBlocker block(lbPublish);
    lbPublish->clear();
    const auto& binary = BinaryExtensions();
    for (const auto& path : publish_) {
      bool isBinary = IsBinaryFile(path, binary);
      auto* item = new QListWidgetItem(isBinary ? BinaryFileIcon() : TextFileIcon(), QPath(path), lbPublish);
      item->setToolTip(isBinary ? tr("Sent unchanged (binary)") : tr("Sent as text"));
      item->setData(Qt::UserRole, isBinary);
    }
    if (select >= 0 && select < lbPublish->count()) lbPublish->setCurrentRow(select);
  }
  lbPublish->setUpdatesEnabled(true);
  lbPublishChange();
}

void TfrmFTPUpload::btnUploadAddClick() {
  QString start = publish_.empty() ? QDir::homePath() : QFileInfo(QPath(publish_.back())).absolutePath();
  QStringList chosen = dialogs_.ChooseAnyFiles(this, start);
  if (chosen.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<std::string> paths;
  for (const QString& f : chosen) paths.push_back(SPath(f));
  int select = AddToPublishList(publish_, paths);
  ShowPublishList(select);
  QApplication::restoreOverrideCursor();
}

void TfrmFTPUpload::btnUploadRemoveClick() {
  int row = lbPublish->currentRow();
  if (row < 0 || lbPublish->selectedItems().isEmpty()) {
    btnUploadRemove->setEnabled(false);
    return;
  }
  int select = RemoveFromPublishList(publish_, row, ask_);
  if (publish_.size() != static_cast<std::size_t>(lbPublish->count())) ShowPublishList(select);
}

void TfrmFTPUpload::lbPublishChange() { btnUploadRemove->setEnabled(!lbPublish->selectedItems().isEmpty()); }

void TfrmFTPUpload::UpdateControls() {
  bool any = cbProfiles->count() > 0;
  btnEditProfile->setEnabled(any);
  btnRemoveProfile->setEnabled(any);
}

void TfrmFTPUpload::btnPublishNowClick() {
  if (cbProfiles->currentIndex() < 0) {
    ask_.ShowMessage("FTP Upload",
                     "There is no server profile to publish to. Add one with the button beside \"Publish Files To\".",
                     PromptIcon::Information);
    return;
  }
  TfrmFTPConnect dlg(ask_, this);
  std::vector<std::string> roots;
  if (!treeRoot_.empty()) roots.push_back(treeRoot_);
  if (!dlg.Prepare(CurrentProfile, publish_, BinaryExtensions(), roots, chkSkipUnchanged->isChecked())) return;
  // All files sent: the publishing window closes too.
  if (dlg.exec() == QDialog::Accepted) accept();
}

void TfrmFTPUpload::chkSkipUnchangedClick() {
  try {
    StoreSkipUnchanged(chkSkipUnchanged->isChecked());
  } catch (const FileError& e) {
    // The choice holds for this window all the same.
    ask_.ShowMessage("FTP Upload", "The choice could not be remembered: " + std::string(e.what()),
                     PromptIcon::Warning);
  }
}

}  // namespace pictaro::gui
