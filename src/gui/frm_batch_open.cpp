// The main window: files and folders handed to it from outside.
#include <QTimer>
#include <filesystem>
#include <utility>

#include "gui/file_finder_dialog.h"
#include "gui/frm_batch.h"

namespace pictaro::gui {

void TfrmBatch::OpenPaths(const std::vector<std::string>& paths) {
  if (RunInProgress()) {
    // The list does not change under a run: the paths wait for its end.
    if (heldPaths_.empty()) {
      auto* once = new QObject(this);  // deleting it ends the connection
      connect(this, &TfrmBatch::BatchRunFinished, once, [this, once] {
        once->deleteLater();
        QTimer::singleShot(0, this, [this] { OpenPaths(std::exchange(heldPaths_, {})); });
      });
    }
    heldPaths_.insert(heldPaths_.end(), paths.begin(), paths.end());
    return;
  }
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) pendingFolders_.push_back(path);
    else files.push_back(path);
  }
  AddFiles(files);
  SearchNextFolder();
}

void TfrmBatch::SearchNextFolder() {
  // A closing window searches no more.
  if (!isVisible()) pendingFolders_.clear();
  // A folder that cannot be searched (gone meanwhile) is reported and the next one taken.
  while (!finderDialog_ && !pendingFolders_.empty() && !RunInProgress()) {
    const std::string folder = pendingFolders_.front();
    pendingFolders_.pop_front();
    StartFolderSearch(folder, false);
  }
}

}  // namespace pictaro::gui
