#pragma once
// The file and folder choosers the window uses. The window asks through this
// interface so that tests can answer with a script instead of a dialog.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace pictaro::gui {

// The add-images dialog's filter list, "name|masks|name|masks...".
extern const char* const kAddImagesFilter;

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // Several existing image files; empty when cancelled.
  virtual QStringList ChooseImageFiles(QWidget* parent, const QString& startFolder) = 0;
  // One folder; empty when cancelled. With a non-empty `checkCaption` the
  // dialog shows a check box whose state goes in and out through `checked`.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title, const QString& startFolder,
                                              const QString& checkCaption, bool* checked) = 0;
  // Several existing files of any kind (the publish list's "Add File(s)");
  // empty when cancelled. Choosers without it answer as if cancelled.
  virtual QStringList ChooseAnyFiles(QWidget* /*parent*/, const QString& /*startFolder*/) { return {}; }
};

class TQtDialogs final : public TDialogs {
 public:
  QStringList ChooseImageFiles(QWidget* parent, const QString& startFolder) override;
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& title, const QString& startFolder,
                                      const QString& checkCaption, bool* checked) override;
  QStringList ChooseAnyFiles(QWidget* parent, const QString& startFolder) override;
};

// "All graphics|*.jpg;*.jpeg|..." as Qt name filters; every mask is offered
// in lower and upper case because names on Linux keep their case.
QStringList QtNameFilters(const QString& filter);

}  // namespace pictaro::gui
