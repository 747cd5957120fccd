#pragma once
// The small pictures of the publishing windows, drawn here so they look the
// same on every desktop theme (and on the offscreen platform).
#include <QIcon>

namespace pictaro::gui {

QIcon ServerIcon();      // a server profile
QIcon TextFileIcon();    // a file sent in text mode
QIcon BinaryFileIcon();  // a file sent unchanged
QIcon FolderIcon();      // a remote folder
QIcon RemoteFileIcon();  // a remote file

}  // namespace pictaro::gui
