/*
 * Holds the publishing window's state: the profile names in names_, the selected index in
 * selected_, the loaded profile in profile_, the files to publish, the tree root and a lazily
 * loaded list of binary extensions. Select is the one path that loads a profile (and makes it the
 * current server through TProfile::Load). The window calls BeginAdd before the add dialog and
 * AddEnded or EditEnded after a dialog, so names_ and selected_ follow what was saved. Removal of
 * profiles and files asks through the Prompter before changing anything.
 */
#include "core/publish/publish_window_model.h"

#include <algorithm>
#include <filesystem>

#include "base/ascii.h"
#include "base/file_error.h"
#include "core/publish/binary_extensions.h"
#include "core/publish/publish_list.h"

namespace pictaro {

void TPublishWindowModel::LoadProfiles() {
  names_.clear();
  int index = LoadProfilesIntoStringList(names_);
  // A current server missing from the list falls back to the first entry; an empty list leaves -1.
  if (index < 0 && !names_.empty()) index = 0;
  Select(index);
}

void TPublishWindowModel::Select(int index) {
  selected_ = index;
  // With -1 or an index outside the list, selected_ changes but profile_ keeps its fields.
  if (index >= 0 && index < static_cast<int>(names_.size())) profile_.Load(names_[static_cast<std::size_t>(index)]);
}

void TPublishWindowModel::AddEnded(const std::optional<std::string>& saved) {
  if (!saved) {
    // Publishing goes on with the profile still selected.
    if (selected_ >= 0) Select(selected_);
    else profile_.Reset();
    return;
  }
  int index = -1;
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (AsciiIEquals(names_[i], *saved)) index = static_cast<int>(i);
  if (index < 0) {
    // A new name is appended at the end of the list.
    names_.push_back(*saved);
    index = static_cast<int>(names_.size()) - 1;
  }
  // The profile holds what was saved.
  selected_ = index;
}

void TPublishWindowModel::EditEnded(const std::optional<std::string>& saved) {
  if (selected_ < 0) return;
  if (!saved) {
    Select(selected_);  // a failed save leaves the stored profile as it was
    return;
  }
  // The entry takes the saved name, which covers a rename done by the edit.
  names_[static_cast<std::size_t>(selected_)] = *saved;
}

bool TPublishWindowModel::RemoveSelected(Prompter& ask) {
  if (selected_ < 0) return false;
  int index = selected_;
  // A copy, since the entry is erased below.
  std::string name = names_[static_cast<std::size_t>(index)];
  if (!ask.AskYesNo("FTP Upload", "Do you really want to delete \"" + name + "\" server profile?",
                    PromptIcon::Question))
    return false;
  try {
    profile_.Delete(name);
  } catch (const FileError& e) {
    // The list and selection stay as they were; profile_ keeps its fields because Delete only
    // resets after a successful flush.
    ask.ShowMessage("FTP Upload",
                    "The server profile \"" + name + "\" could not be removed from " + e.Path() + ": " + e.Reason(),
                    PromptIcon::Error);
    return false;
  }
  names_.erase(names_.begin() + index);
  // The previous entry, or the first when the removed one was first.
  Select(names_.empty() ? -1 : std::max(0, index - 1));
  return true;
}

void TPublishWindowModel::SetPublishList(const std::vector<std::string>& paths) {
  publish_.clear();
  // Clearing first and then adding collapses duplicates within `paths`.
  AddToPublishList(publish_, paths);
}

int TPublishWindowModel::AddFiles(const std::vector<std::string>& paths) { return AddToPublishList(publish_, paths); }

std::optional<int> TPublishWindowModel::RemoveFile(int row, Prompter& ask) {
  if (row < 0 || row >= static_cast<int>(publish_.size())) return std::nullopt;
  std::size_t before = publish_.size();
  int select = RemoveFromPublishList(publish_, row, ask);
  // RemoveFromPublishList returns `row` both on No and on Yes, so an unchanged size is what tells
  // that nothing was removed.
  if (publish_.size() == before) return std::nullopt;
  return select;
}

std::string TPublishWindowModel::AddFilesStartFolder() const {
  if (publish_.empty()) return {};
  // A relative path is resolved against the current working directory: "photos/../a/b.jpg" with
  // working folder /home/u gives "/home/u/a".
  return std::filesystem::absolute(std::filesystem::path(publish_.back())).lexically_normal().parent_path().string();
}

const std::vector<std::string>& TPublishWindowModel::BinaryExtensions() {
  // Loaded once; an empty result is cached too and not loaded again.
  if (!binaryExtensions_) binaryExtensions_ = LoadBinaryExtensions();
  return *binaryExtensions_;
}

bool TPublishWindowModel::IsBinary(const std::string& path) { return IsBinaryFile(path, BinaryExtensions()); }

std::vector<std::string> TPublishWindowModel::TreeRoots() const {
  if (treeRoot_.empty()) return {};
  return {treeRoot_};
}

bool TPublishWindowModel::CanPublish(Prompter& ask) const {
  // Only a selection counts; a listed but unselected profile still gets the message.
  if (selected_ >= 0) return true;
  ask.ShowMessage("FTP Upload",
                  "There is no server profile to publish to. Add one with the button beside \"Publish Files To\".",
                  PromptIcon::Information);
  return false;
}

}  // namespace pictaro
