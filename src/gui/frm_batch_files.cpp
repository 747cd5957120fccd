// The main window's file list: adding (dialog, folder search, drop),
// removing, moving, the selection and the context menu with "Open With".
#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <climits>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unordered_set>

#include "core/platform/launch_command.h"
#include "core/platform/shell.h"
#include "core/prompter.h"
#include "core/settings/ini_access.h"
#include "core/util/name_checks.h"
#include "gui/dialogs.h"
#include "gui/file_finder_dialog.h"
#include "gui/file_list_view.h"
#include "gui/frm_batch.h"
#include "gui/qt_text.h"
#include "gui/rename_page.h"
#include "gui/select_files_page.h"

namespace pictaro::gui {
namespace {

// One spelling per file: absolute, without "." and ".." parts or doubled "/".
std::string NormalPath(const std::string& path) {
  namespace fs = std::filesystem;
  // If the current folder cannot be read, absolute() returns an empty path. That normalises to an
  // empty string, stat() then fails, and AddFiles skips the file.
  std::error_code ec;
  fs::path p = fs::path(path).is_absolute() ? fs::path(path) : fs::absolute(path, ec);
  // The normalising is lexical only: "/a/x/../p.jpg" becomes "/a/p.jpg", but symlinks are not
  // resolved, which is why AddFiles also compares device and inode.
  return p.lexically_normal().string();
}

// Strips every trailing slash but keeps a lone root: "/pics//" becomes "/pics", and "/" stays "/".
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

// Single paths go through the same filters and duplicate checks as batches.
void TfrmBatch::AddFile(const std::string& path) { AddFiles({path}); }

// Paths pass an extension check, are normalised, must be regular files, and are rejected if
// already in the list or already seen in this call. New entries are appended in one step.
void TfrmBatch::AddFiles(const std::vector<std::string>& paths) {
  // The list is what a run works through: it does not change under one.
  if (RunInProgress()) return;
  std::vector<TListEntry> entries;
  std::unordered_set<std::string> batch;
  std::set<std::pair<dev_t, ino_t>> batchIds;
  for (const std::string& given : paths) {
    // The extension check runs on the given spelling, before any normalising or stat().
    if (!MatchesExtensionList(given, kImageExtensionList)) continue;
    std::string path = NormalPath(given);
    struct stat st {};
    // Only regular files: a folder named "x.jpg" or a fifo is no picture.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Three duplicate tests, in order: already in the list, same path earlier in this call, or
    // same file reached through another path. A symlink "/b/p.jpg" to "/a/p.jpg" stats to the same
    // device and inode, so the second one is dropped.
    if (lvFiles->Contains(path, st.st_dev, st.st_ino) || !batch.insert(path).second ||
        !batchIds.insert({st.st_dev, st.st_ino}).second)
      continue;
    entries.push_back({ExtractFilePath(path), ExtractFileName(path), st.st_dev, st.st_ino});
    // The count runs across calls. StartFolderSearch resets it, and FolderSearchDone reads it to
    // decide on the "No Files to add" message.
    ++filesAddedCount_;
    pnlRename->OfferDestFolder(QPath(WithoutTrailingSlash(ExtractFilePath(path))));
  }
  // When nothing is new, the list, the buttons and the selection are all left untouched.
  if (entries.empty()) return;
  lvFiles->Append(entries);
  AfterListChange();
  // The first row is selected only when nothing is selected, so an existing selection survives
  // additions.
  if (lvFiles->Count() > 0 && lvFiles->SelectedRows().empty()) lvFiles->SelectOnly(0);
}

void TfrmBatch::AfterListChange() {
  // The file count is given to the model before the selection, so the selection is judged against
  // the current size.
  model_.SetFileCount(lvFiles->Count());
  model_.SetSelection(lvFiles->SelectedRows());
  btnNext->setEnabled(model_.Buttons().Next.Enabled);
  pnlSelectFiles->SetRemoveEnabled(model_.ListButtons().Remove.Enabled);
  UpdatePresetButtons();
}

void TfrmBatch::UpdateSelectionControls() {
  const std::vector<int> rows = lvFiles->SelectedRows();
  model_.SetFileCount(lvFiles->Count());
  model_.SetSelection(rows);
  const TListButtons buttons = model_.ListButtons();
  pnlSelectFiles->SetRemoveEnabled(buttons.Remove.Enabled);
  pnlSelectFiles->SetMoveEnabled(buttons.MoveUp.Enabled, buttons.MoveDown.Enabled);
  // Zero or several selected rows give an empty path, and the signal fires only when the path
  // actually changes.
  QString selected = rows.size() == 1 ? QPath(lvFiles->FullPath(rows[0])) : QString();
  if (selected != selectedImagePath_) {
    selectedImagePath_ = selected;
    emit SelectedImageChanged(selectedImagePath_);
  }
}

void TfrmBatch::btnFilesRemoveClick() {
  if (RunInProgress()) return;
  // With five rows and rows 3 and 4 removed, lowest is 3 and the count is 3, so min(3, 2) selects
  // row 2, the new last row. A negative result leaves the selection as it is.
  const int lowest = lvFiles->RemoveSelected();
  if (lowest >= 0 && lvFiles->Count() > 0) lvFiles->SelectOnly(std::min(lowest, lvFiles->Count() - 1));
  AfterListChange();
  UpdateSelectionControls();
}

void TfrmBatch::MoveEntryUp() {
  const std::vector<int> rows = lvFiles->SelectedRows();
  // Only a single selected row that is not the top one moves; it stays selected so repeated
  // presses keep moving it.
  if (RunInProgress() || rows.size() != 1 || rows[0] == 0) return;
  lvFiles->SwapRows(rows[0], rows[0] - 1);
  lvFiles->SelectOnly(rows[0] - 1);
  UpdateSelectionControls();
}

void TfrmBatch::MoveEntryDown() {
  const std::vector<int> rows = lvFiles->SelectedRows();
  // The bottom row, or a single-row list, cannot move down.
  if (RunInProgress() || rows.size() != 1 || rows[0] >= lvFiles->Count() - 1) return;
  lvFiles->SwapRows(rows[0], rows[0] + 1);
  lvFiles->SelectOnly(rows[0] + 1);
  UpdateSelectionControls();
}

void TfrmBatch::btnMoveUpClick() { MoveEntryUp(); }

void TfrmBatch::btnMoveDownClick() { MoveEntryDown(); }

void TfrmBatch::btnFilesAddClick() {
  if (RunInProgress()) return;
  TPresets& presets = model_.Presets();
  const QStringList files = dialogs_->ChooseImageFiles(this, QPath(presets.LastDir));
  if (files.isEmpty()) return;
  std::vector<std::string> paths;
  for (const QString& f : files) paths.push_back(SPath(f));
  AddFiles(paths);
  // The last folder is taken from the first chosen file even when AddFiles rejected every file.
  presets.LastDir = WithoutTrailingSlash(ExtractFilePath(NormalPath(paths.front())));
}

void TfrmBatch::btnAddFolderClick() {
  // Only one folder search runs at a time.
  if (RunInProgress() || finderDialog_) return;
  TPresets& presets = model_.Presets();
  // The start folder comes from the ini entry, falling back to LastDir when the entry is missing.
  // The chosen folder is written back before the search starts.
  const std::string start = IniReadString(presets.IniPath, "General", "LastBrowseForFolder", presets.LastDir);
  bool recurse = false;
  auto folder = dialogs_->ChooseFolder(this, tr("Add All Images from folder"), QPath(start),
                                       tr("Add Images from sub folders also (recurse)"), &recurse);
  if (!folder) return;
  IniWriteString(presets.IniPath, "General", "LastBrowseForFolder", SPath(*folder));
  StartFolderSearch(SPath(*folder), recurse);
}

void TfrmBatch::StartFolderSearch(const std::string& folder, bool recurse) {
  // The counter restarts so FolderSearchDone judges only this search.
  filesAddedCount_ = 0;
  FileFinderDialogForm* dialog = nullptr;
  try {
    // Special files (fifos, devices) are never listed: reading one could
    // block a run for ever.
    dialog = new FileFinderDialogForm(this, folder, "*.*", recurse, ffNormal | ffArchive | ffReadonly);
  } catch (const EFindFileError& e) {
    // On a failed construction finderDialog_ stays null, so SearchNextFolder's loop goes on to the
    // next queued folder.
    prompter_->ShowMessage("", e.what(), PromptIcon::Warning);
    emit FolderSearchFinished(true);
    return;
  }
  finderDialog_ = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Found files arrive in batches and pass through AddFiles, which counts the ones it accepts.
  dialog->OnFound = [this](const std::vector<std::string>& found) { AddFiles(found); };
  connect(dialog, &QDialog::finished, this, &TfrmBatch::FolderSearchDone);
  // open() returns at once; the rest of the search is handled in FolderSearchDone.
  dialog->open();
}

void TfrmBatch::FolderSearchDone(int dialogResult) {
  finderDialog_ = nullptr;  // it deletes itself once closed
  // A search cut short by closing the window has nothing more to say.
  if (filesAddedCount_ == 0 && isVisible())
    prompter_->ShowMessage("No Files to add", "No image files were found in the folder.", PromptIcon::Information);
  emit FolderSearchFinished(dialogResult != QDialog::Accepted);
  // Folders handed to the window wait for the search before them; "Cancel" drops them too.
  if (dialogResult != QDialog::Accepted) pendingFolders_.clear();
  SearchNextFolder();
}

void TfrmBatch::lvFilesDblClick() {
  const std::vector<int> rows = lvFiles->SelectedRows();
  if (!rows.empty()) emit FullSizePreviewRequested(QPath(lvFiles->FullPath(rows.front())));
}

void TfrmBatch::pumFilesPopup() {
  const std::size_t selected = lvFiles->SelectedRows().size();
  // Menu items in general need a selection and no run; the second flag needs exactly one selected
  // file.
  pnlSelectFiles->SetMenuEnabled(selected > 0 && !RunInProgress(), selected == 1);
}

void TfrmBatch::miOpenWithListPopup() {
  QMenu* menu = &pnlSelectFiles->OpenWithMenu();
  menu->clear();
  const std::vector<int> rows = lvFiles->SelectedRows();
  // The submenu is rebuilt each time it opens. Zero or several selected rows empty openWith_,
  // which leaves only a disabled placeholder entry.
  if (rows.size() == 1) openWith_.Build(lvFiles->FullPath(rows[0]));
  else openWith_ = TOpenWithList();
  const auto& programs = openWith_.Programs();
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const TProgram& p = programs[i];
    QString name = Q(p.DisplayName);
    // A single "&" would be taken as a shortcut marker, so "Paint & Draw" is written as "Paint &&
    // Draw" and shows as typed.
    QAction* action = menu->addAction(name.replace(QLatin1Char('&'), QStringLiteral("&&")));
    action->setData(static_cast<qulonglong>(i));
    action->setToolTip(QPath(p.Executable));
    action->setIcon(p.IconName.starts_with('/') ? QIcon(QPath(p.IconName)) : QIcon::fromTheme(Q(p.IconName)));
    // Only the index is captured; OpenWithProgram checks it again because openWith_ can be rebuilt
    // before the action fires.
    connect(action, &QAction::triggered, this, [this, i] { OpenWithProgram(i); });
  }
  if (programs.empty()) menu->addAction(tr("No Items To Display"))->setEnabled(false);
}

void TfrmBatch::OpenWithProgram(std::size_t index) {
  if (index >= openWith_.Programs().size()) return;
  const TProgram& program = openWith_.Programs()[index];
  const std::string& file = openWith_.FileName();
  // Paths of PATH_MAX bytes or more are refused with a message before any launch is tried.
  if (file.size() >= PATH_MAX) {
    prompter_->ShowMessage("", kPathTooLongMessage, PromptIcon::Information);
    return;
  }
  // The file is one argument of its own: the template is split first and
  // the path put in afterwards, and no shell ever sees it.
  auto args = BuildLaunchArguments(program.CommandLine, file);
  // A command line that cannot be built is reported and nothing is started.
  if (!args) {
    prompter_->ShowMessage("", ShellErrorReason(27), PromptIcon::Warning);
    return;
  }
  QStringList arguments;
  // The first element is the program, and the rest are its arguments.
  for (std::size_t i = 1; i < args->size(); ++i) arguments << QPath((*args)[i]);
  if (!QProcess::startDetached(QPath(args->front()), arguments)) {
    prompter_->ShowMessage("", ShellErrorReason(kShellFileNotFound), PromptIcon::Warning);
    return;
  }
  // A program is marked used only after it has started.
  openWith_.MarkUsed(program);
}

}  // namespace pictaro::gui
