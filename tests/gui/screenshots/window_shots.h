#pragma once
// Pictures of the file list in both views and of the add-images dialog with
// its picture preview, for the documentation.
#include <QString>

namespace pictaro::gui {
class TfrmBatch;
}

// The main window's first page with the list as details and as thumbnails
// (the window has its files listed already). False when a picture could not
// be made.
bool SaveFileViews(pictaro::gui::TfrmBatch& w, const QString& out);
// The add-images dialog opened on `folder` with `file` selected.
bool SaveAddImagesDialog(const QString& folder, const QString& file, const QString& out);
// Makes the window's next run stop half-way through its list until
// "run-in-progress.png" has been drawn; `ok` turns false when that fails.
void CatchRunHalfway(pictaro::gui::TfrmBatch& w, const QString& out, bool& ok);
