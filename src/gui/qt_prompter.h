/*
 * A prompter that shows its questions and messages as Qt dialogs, parented to a window that can be
 * set after construction.
 */
#pragma once
// The window's questions and messages as Qt message boxes and input boxes.
#include <QPointer>
#include <QWidget>

#include "core/prompter.h"

namespace pictaro::gui {

class TQtPrompter final : public Prompter {
 public:
  explicit TQtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) override;
  bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) override;
  PromptAnswer AskYesNoCancel(const std::string& caption, const std::string& text, PromptIcon icon) override;
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& initial, bool secret) override;

 private:
  // A guarded pointer: if the parent widget is destroyed it reads as null, and the dialogs then
  // open without a parent.
  QPointer<QWidget> parent_;
};

}  // namespace pictaro::gui
