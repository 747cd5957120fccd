#pragma once
// The gallery wizard's step 3 (`pnlProcessing`): the status line and gauge
// of the generation, "Stop", and the first page with the buttons that open
// and upload the result. The window starts and ends a generation on it and
// hears its buttons by signals.
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QString;

namespace pictaro::gui {

class TGalleryProcessingPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TGalleryProcessingPage(QWidget* parent = nullptr);

  // A generation begins: "Processing..." on an empty gauge; neither the
  // page nor the files of a former generation are offered until it ends.
  void GenerationStarted();
  // The generation has ended: "Upload Files..." as it was before.
  void GenerationEnded();
  void ShowStatus(const QString& text);
  void SetGauge(int position, int maximum);
  void SetStopEnabled(bool on);
  // The first page of a finished gallery, shown with the buttons that open
  // and upload it.
  void ShowFirstPage(const std::string& path);
  std::string FirstPage() const;

 signals:
  void StopClicked();
  void OpenPageClicked();
  void UploadClicked();

 private:
  QLabel* lblProcStatus;
  QProgressBar* pbStatus;
  QPushButton* btnStop;
  QPushButton* btnOpenPage;
  QLabel* lblFirstPage;
  QLineEdit* editFirstPage;
  QPushButton* btnUploadFiles;
  bool uploadEnabledBefore_ = false;  // "Upload Files..." before the generation in work
};

}  // namespace pictaro::gui
