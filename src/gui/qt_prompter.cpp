/*
 * Implements the prompter with modal Qt dialogs on the stored parent widget. Each call builds a
 * box, runs it with exec and maps the button pressed back to the core's answer types. Text is
 * converted from UTF-8, and CR LF breaks in message texts become LF.
 */
#include "gui/qt_prompter.h"

#include <QInputDialog>
#include <QMessageBox>

#include "gui/qt_text.h"

namespace pictaro::gui {
namespace {

QMessageBox::Icon BoxIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    // None falls through to a box without an icon.
    case PromptIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void TQtPrompter::ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) {
  QMessageBox box(BoxIcon(icon), Q(caption), QLines(text), QMessageBox::Ok, parent_);
  box.exec();
}

bool TQtPrompter::AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) {
  QMessageBox box(BoxIcon(icon), Q(caption), QLines(text), QMessageBox::Yes | QMessageBox::No, parent_);
  // No is the default, so pressing Enter does not confirm.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

PromptAnswer TQtPrompter::AskYesNoCancel(const std::string& caption, const std::string& text, PromptIcon icon) {
  QMessageBox box(BoxIcon(icon), Q(caption), QLines(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  parent_);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape gives Cancel; any other result, such as the box being closed, is treated as Cancel by
  // the default branch.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    default: return PromptAnswer::Cancel;
  }
}

std::optional<std::string> TQtPrompter::AskText(const std::string& caption, const std::string& prompt,
                                                const std::string& initial, bool secret) {
  QInputDialog dlg(parent_);
  dlg.setWindowTitle(Q(caption));
  dlg.setLabelText(Q(prompt));
  dlg.setTextValue(Q(initial));
  dlg.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
  // A cancelled dialog returns nothing, while an accepted empty text returns an empty string.
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return S(dlg.textValue());
}

}  // namespace pictaro::gui
