#pragma once
// Wizard page 4 (`pnlConfirm`): the plain-text summary of what the run will
// do, and the first-image preview button.
#include <QWidget>

class QPlainTextEdit;
class QString;
class QPushButton;

namespace pictaro::gui {

class TConfirmPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TConfirmPage(QWidget* parent = nullptr);
  void ShowSummary(const QString& text);

 signals:
  void PreviewFirstClicked();

 private:
  QPlainTextEdit* memoConfirm;
  QPushButton* btnPreviewFirst;
};

}  // namespace pictaro::gui
