#pragma once
// Wizard page 5 (`pnlProcess`): the gauges, status line and log of a run,
// and the buttons that act on it and on its results.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace pictaro::gui {

class TProcessPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TProcessPage(QWidget* parent = nullptr);
  QProgressBar* pbOverall;
  QProgressBar* pbFile;
  QLabel* lblProgress;
  QPlainTextEdit* memoOutput;
  QPushButton* btnCancelProcess;
  QPushButton* btnOpenDestination;
  QPushButton* btnUploadFiles;
};

}  // namespace pictaro::gui
