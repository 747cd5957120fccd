#pragma once
// Wizard page 4 (`pnlConfirm`): the plain-text summary of what the run will
// do, and the first-image preview button.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace pictaro::gui {

class TConfirmPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TConfirmPage(QWidget* parent = nullptr);
  QPlainTextEdit* memoConfirm;
  QPushButton* btnPreviewFirst;
};

}  // namespace pictaro::gui
