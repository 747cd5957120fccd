#pragma once
// The publishing window ("FTP Upload") without its window: the stored
// server profiles listed and the one selected (loaded, and the current
// server), the list of files to publish, the local folder whose tree the
// upload mirrors, and which commands are usable. The window runs the
// profile dialog and the file chooser, tells the model what came of them
// and shows what the model holds.
#include <optional>
#include <string>
#include <vector>

#include "core/prompter.h"
#include "core/publish/profile.h"

namespace pictaro {

class TPublishWindowModel {
 public:
  // Lists the stored profiles and selects the current server, else the
  // first one (a damaged Profiles.ini or an unreadable password is left in
  // the settings warnings for the window to tell).
  void LoadProfiles();

  // The entries of "Publish Files To", in order, and the one selected (-1: none).
  const std::vector<std::string>& ProfileNames() const { return names_; }
  int Selected() const { return selected_; }
  // The profile selected, as loaded or last saved. The profile dialog works
  // on it (see BeginAdd, AddEnded, EditEnded).
  const TProfile& Profile() const { return profile_; }
  TProfile& Profile() { return profile_; }

  // The selection action: the entry becomes the selection and, when there
  // is one, its profile is loaded and becomes the current server.
  void Select(int index);
  // "Edit" and "Remove" are usable exactly while a profile is listed.
  bool ProfileCommandsEnabled() const { return !names_.empty(); }

  // "Add...": the dialog starts from the new-profile values.
  void BeginAdd() { profile_.Reset(); }
  // The add dialog has ended with the name saved, or nothing (cancelled or
  // not stored): a saved name is selected (listed first when new; the
  // profile holds what was saved); otherwise publishing goes on with the
  // profile still selected.
  void AddEnded(const std::optional<std::string>& saved);
  // "Edit" is usable with a selection only.
  bool CanEdit() const { return selected_ >= 0; }
  // The edit dialog has ended: a saved name (perhaps a new one) replaces
  // the entry; otherwise the stored profile is loaded again, as a failed
  // save leaves it.
  void EditEnded(const std::optional<std::string>& saved);
  // "Remove": asks "Do you really want to delete "name" server profile?";
  // on Yes removes the record and the entry and selects the previous entry
  // (the first when the removed one was first). False, and nothing
  // changed, on No, without a selection, or when the record could not be
  // removed (after a message).
  bool RemoveSelected(Prompter& ask);

  // The files to publish, without duplicates, in the order added.
  const std::vector<std::string>& PublishList() const { return publish_; }
  void SetPublishList(const std::vector<std::string>& paths);
  // Appends the paths not listed yet; returns the entry to select (the last
  // path handled), -1 for none.
  int AddFiles(const std::vector<std::string>& paths);
  // "Remove" of the list with the entry `row` selected: asks, and on Yes
  // removes it. The entry to select afterwards, or nothing when the list
  // stayed as it was.
  std::optional<int> RemoveFile(int row, Prompter& ask);
  // "Remove" of the list is usable exactly while an entry is selected.
  static bool RemoveFileEnabled(bool anySelected) { return anySelected; }
  // The folder the file chooser starts in: that of the last file listed;
  // empty (the home folder) for an empty list.
  std::string AddFilesStartFolder() const;

  // The extensions sent in binary mode; read on first use.
  const std::vector<std::string>& BinaryExtensions();
  // Whether the file goes up unchanged (binary) or as text.
  bool IsBinary(const std::string& path);

  // A local folder whose tree the upload mirrors: listed files below it go
  // into the same subfolders on the server ("" for none: all into one folder).
  void SetTreeRoot(const std::string& folder) { treeRoot_ = folder; }
  const std::string& TreeRoot() const { return treeRoot_; }
  // The folders the upload mirrors: the tree root, when there is one.
  std::vector<std::string> TreeRoots() const;

  // "Upload Now...": false, after a message, while no profile is selected.
  bool CanPublish(Prompter& ask) const;

 private:
  std::vector<std::string> names_;
  int selected_ = -1;
  TProfile profile_;
  std::vector<std::string> publish_;
  std::string treeRoot_;
  std::optional<std::vector<std::string>> binaryExtensions_;
};

}  // namespace pictaro
