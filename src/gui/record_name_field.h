#pragma once
// The name field of a server profile or firewall definition: characters
// that cannot be part of a record name are dropped as they are typed, and
// the name is checked when the focus leaves the field (pasted text skips
// the key filter, so the check catches it there).
#include <QObject>
#include <functional>

class QLineEdit;

namespace pictaro::gui {

class TRecordNameField final : public QObject {
  Q_OBJECT

 public:
  // `check` runs when the focus leaves a non-empty field.
  TRecordNameField(QLineEdit* edit, std::function<void()> check);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* edit_;
  std::function<void()> check_;
  bool checking_ = false;
};

}  // namespace pictaro::gui
