/*
 * Puts the publishing window and the server profile commands behind one object that holds a
 * prompter and a file-dialog provider, either the caller's or its own. Execute shows the modal
 * window built from Files and TreeRoot; the profile methods run the profile dialog or the profile
 * store directly, using the same prompter.
 */
#include "gui/ks_ftp_upload.h"

#include "base/file_error.h"
#include "core/publish/profile.h"
#include "gui/dialogs.h"
#include "gui/frm_ftp_upload.h"
#include "gui/profile_commands.h"
#include "gui/qt_prompter.h"
#include "gui/qt_text.h"

namespace pictaro::gui {

TKSFTPUpload::TKSFTPUpload(QWidget* owner, Prompter* ask, TDialogs* dialogs) : owner_(owner) {
  // Own instances are made only for a null argument; ask_ and dialogs_ then point at them and live
  // exactly as long as this object.
  if (!ask) ownAsk_ = std::make_unique<TQtPrompter>(owner);
  if (!dialogs) ownDialogs_ = std::make_unique<TQtDialogs>();
  ask_ = ask ? ask : ownAsk_.get();
  dialogs_ = dialogs ? dialogs : ownDialogs_.get();
}

TKSFTPUpload::~TKSFTPUpload() = default;

void TKSFTPUpload::Execute() {
  TfrmFTPUpload window(*ask_, *dialogs_, owner_);
  // An owned Qt prompter is reparented to the publishing window while it runs so its message boxes
  // sit over it, then handed back to the owner after exec; a caller's prompter is left alone, as
  // the cast of an empty ownAsk_ yields null.
  if (auto* qt = dynamic_cast<TQtPrompter*>(ownAsk_.get())) qt->SetParent(&window);
  window.SetPublishList(Files);
  window.SetTreeRoot(TreeRoot);
  window.exec();
  if (auto* qt = dynamic_cast<TQtPrompter*>(ownAsk_.get())) qt->SetParent(owner_);
}

int TKSFTPUpload::LoadProfilesIntoStringList(std::vector<std::string>& list) {
  return pictaro::LoadProfilesIntoStringList(list);
}

std::string TKSFTPUpload::AddProfile() {
  TProfile profile;
  std::vector<std::string> names;
  // The dialog is given the names of all stored profiles along with the profile.
  LoadProfilesIntoStringList(names);
  // value_or turns a cancelled dialog, which returns no value, into "".
  return RunProfileDialog(*ask_, owner_, TServerFrm::Mode::Add, profile, names).value_or("");
}

std::string TKSFTPUpload::EditProfile(const std::string& name) {
  TProfile profile;
  profile.Load(name);
  std::vector<std::string> names;
  LoadProfilesIntoStringList(names);
  return RunProfileDialog(*ask_, owner_, TServerFrm::Mode::Edit, profile, names).value_or("");
}

bool TKSFTPUpload::DeleteProfile(const std::string& name) {
  TProfile profile;
  try {
    profile.Delete(name);
  } catch (const FileError& e) {
    ask_->ShowMessage("FTP Upload",
                      "The server profile \"" + name + "\" could not be removed from " + e.Path() + ": " + e.Reason(),
                      PromptIcon::Error);
    return false;
  }
  return true;
}

void PublishFiles(QWidget* owner, const QStringList& files, Prompter* ask, TDialogs* dialogs,
                  const QString& treeRoot) {
  TKSFTPUpload upload(owner, ask, dialogs);
  upload.TreeRoot = SPath(treeRoot);
  // Each path is converted in turn, keeping the order of `files`.
  for (const QString& f : files) upload.Files.push_back(SPath(f));
  upload.Execute();
}

}  // namespace pictaro::gui
