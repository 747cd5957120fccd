#pragma once
// "FTP Upload", the publishing window: the server profile to publish to
// (with its add, edit and remove commands), the list of files to publish
// (text and binary files told apart by their icons), and "&Upload Now...",
// which opens the remote server window for the selected profile. The
// window's state and rules (the profiles listed and the one selected, the
// publish list, the tree root, what is usable) live in TPublishWindowModel;
// the window keeps its controls to itself.
#include <QDialog>
#include <string>
#include <vector>

#include "core/publish/profile.h"
#include "core/publish/publish_window_model.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace pictaro {
class Prompter;
}

namespace pictaro::gui {

class TDialogs;

class TfrmFTPUpload final : public QDialog {
  Q_OBJECT

 public:
  TfrmFTPUpload(Prompter& ask, TDialogs& dialogs, QWidget* parent = nullptr);

  // The profile selected in cbProfiles, as loaded or last saved.
  const TProfile& CurrentProfile() const { return model_.Profile(); }

  void SetPublishList(const std::vector<std::string>& paths);
  // A local folder whose tree the upload mirrors: listed files below it go
  // into the same subfolders on the server ("" for none: all into one folder).
  void SetTreeRoot(const std::string& folder) { model_.SetTreeRoot(folder); }
  const std::string& TreeRoot() const { return model_.TreeRoot(); }
  const std::vector<std::string>& PublishList() const { return model_.PublishList(); }
  // The extensions sent in binary mode; read on first use.
  const std::vector<std::string>& BinaryExtensions() { return model_.BinaryExtensions(); }
  // Entries of cbProfiles, in order.
  const std::vector<std::string>& ProfileNames() const { return model_.ProfileNames(); }

 public slots:
  void cbProfilesChange();
  void btnProfileAddClick();
  void btnEditProfileClick();
  void btnRemoveProfileClick();
  void btnUploadAddClick();
  void btnUploadRemoveClick();
  void lbPublishChange();
  void btnPublishNowClick();
  void chkSkipUnchangedClick();

 private:
  void BuildWindow();
  // The model's profile entries and selection into cbProfiles.
  void ShowProfiles();
  void ShowPublishList(int select);
  void UpdateControls();

  Prompter& ask_;
  TDialogs& dialogs_;
  TPublishWindowModel model_;

  QComboBox* cbProfiles;
  QPushButton* btnProfileAdd;
  QPushButton* btnRemoveProfile;
  QPushButton* btnEditProfile;
  QListWidget* lbPublish;
  QPushButton* btnUploadAdd;
  QPushButton* btnUploadRemove;
  // Leave out files the server holds with the same size and time, so
  // publishing a grown gallery again sends only what changed. Remembered.
  QCheckBox* chkSkipUnchanged;
  QPushButton* btnPublishNow;
  QPushButton* btnClose;
};

}  // namespace pictaro::gui
