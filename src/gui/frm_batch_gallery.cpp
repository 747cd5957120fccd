// The main window's gallery wizard: created for one use with the listed
// files and the last image folder, shown modally and released after.
#include <string>
#include <utility>
#include <vector>

#include "gui/frm_batch.h"
#include "gui/frm_web_thumbnail_wizard.h"
#include "gui/qt_text.h"

namespace pictaro::gui {

void TfrmBatch::ShowThumbnailWizard(const QStringList& files) {
  // The window's own message boxes are parented to the main window; the
  // wizard makes its own so that they sit on top of it.
  TGalleryWizardServices services{ownPrompter_ ? nullptr : prompter_, dialogs_, opener_, {}};
  TfrmWebThumbnailWizard wizard(model_.Presets().LastDir, services, this);
  std::vector<std::string> inputs;
  for (const QString& f : files) inputs.push_back(SPath(f));
  wizard.SetInputFiles(std::move(inputs));
  wizard.GalleryOptions().Jobs = batchOptions_.Jobs;
  // The produced files go to the same publishing window as a run's.
  connect(&wizard, &TfrmWebThumbnailWizard::UploadRequested, this, &TfrmBatch::UploadRequested);
  wizard.exec();
}

}  // namespace pictaro::gui
