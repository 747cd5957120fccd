#include "gui/record_name_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/publish/record_names.h"

namespace pictaro::gui {

TRecordNameField::TRecordNameField(QLineEdit* edit, std::function<void()> check)
    : QObject(edit), edit_(edit), check_(std::move(check)) {
  edit_->installEventFilter(this);
}

bool TRecordNameField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return false;
  if (event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    for (QChar c : text)
      if (c.unicode() < 128 && !NameKeyAccepted(static_cast<char>(c.unicode()))) return true;  // dropped
  } else if (event->type() == QEvent::FocusOut) {
    // A message box or menu taking the focus is no leaving of the field;
    // the check itself shows a message box, hence the guard.
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !checking_ &&
        !edit_->text().isEmpty()) {
      checking_ = true;
      check_();
      checking_ = false;
    }
  }
  return false;
}

}  // namespace pictaro::gui
