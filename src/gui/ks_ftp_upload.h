#pragma once
// The publishing component: a caller (the main window's or the gallery
// wizard's "Upload Files...") fills Files with the local paths to publish
// and calls Execute, which shows the publishing window modally. It also
// offers the profile commands on their own.
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace pictaro {
class Prompter;
}

namespace pictaro::gui {

class TDialogs;

class TKSFTPUpload {
 public:
  // Null `ask` / `dialogs` take message boxes and the desktop's file dialog.
  explicit TKSFTPUpload(QWidget* owner, Prompter* ask = nullptr, TDialogs* dialogs = nullptr);
  ~TKSFTPUpload();
  TKSFTPUpload(const TKSFTPUpload&) = delete;
  TKSFTPUpload& operator=(const TKSFTPUpload&) = delete;

  // Full local paths to publish, in the caller's order.
  std::vector<std::string> Files;
  // A local folder whose tree the upload mirrors (a gallery with
  // subfolders): files below it keep their subfolder on the server.
  std::string TreeRoot;

  // Shows the publishing window with Files; returns when it has closed.
  void Execute();

  int LoadProfilesIntoStringList(std::vector<std::string>& list);
  // The profile dialog for a new profile; the name saved, "" when cancelled.
  std::string AddProfile();
  // The profile dialog on the stored profile `name`; the name saved ("" when
  // cancelled).
  std::string EditProfile(const std::string& name);
  // Removes the stored profile without asking.
  bool DeleteProfile(const std::string& name);

 private:
  QWidget* owner_;
  std::unique_ptr<Prompter> ownAsk_;
  std::unique_ptr<TDialogs> ownDialogs_;
  Prompter* ask_;
  TDialogs* dialogs_;
};

// The "Upload Files..." of a window: publishes `files` with TKSFTPUpload.
// With `treeRoot`, files below that folder keep their subfolders on the server.
void PublishFiles(QWidget* owner, const QStringList& files, Prompter* ask = nullptr, TDialogs* dialogs = nullptr,
                  const QString& treeRoot = QString());

}  // namespace pictaro::gui
