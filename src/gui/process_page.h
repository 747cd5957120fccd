#pragma once
// Wizard page 5 (`pnlProcess`): the gauges, status line and log of a run,
// and the buttons that act on it and on its results.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QString;

namespace pictaro::gui {

class TProcessPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TProcessPage(QWidget* parent = nullptr);

  QPlainTextEdit& Log() const { return *memoOutput; }
  // A status line: shown under the gauges and added to the log.
  void ShowStatus(const QString& line);
  // The text under the gauges only.
  void ShowStatusLabel(const QString& text);
  void AddLogLine(const QString& line);
  void ClearLog();
  void SetOverallGauge(int position, int maximum);
  void SetFileGauge(int position);
  // The overall gauge full, as a completed run leaves it.
  void FillOverallGauge();
  void SetButtonsEnabled(bool cancel, bool openDestination, bool upload);

 signals:
  void CancelClicked();
  void OpenDestinationClicked();
  void UploadClicked();

 private:
  QProgressBar* pbOverall;
  QProgressBar* pbFile;
  QLabel* lblProgress;
  QPlainTextEdit* memoOutput;
  QPushButton* btnCancelProcess;
  QPushButton* btnOpenDestination;
  QPushButton* btnUploadFiles;
};

}  // namespace pictaro::gui
