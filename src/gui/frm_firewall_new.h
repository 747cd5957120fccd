#pragma once
// "New Firewall": asks for the name of a new firewall definition. The name
// obeys the rules of record names: characters that cannot be part of one
// are dropped as typed, and a name with such characters (pasted) or one
// that is taken already (letter case ignored) is refused with a message
// when the field is left and at OK; the dialog then stays open.
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pictaro {
class Prompter;
}

namespace pictaro::gui {

class TfrmFirewallNew final : public QDialog {
  Q_OBJECT

 public:
  TfrmFirewallNew(Prompter& ask, std::vector<std::string> taken, QWidget* parent = nullptr);

  // The name as typed, without blanks at either end.
  std::string FirewallName() const;

 public slots:
  void txtFirewallNameChange();
  void btnOkClick();

 private:
  bool CheckName();

  Prompter& ask_;
  std::vector<std::string> taken_;

  QLabel* lblName;
  QLineEdit* txtFirewallName;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

}  // namespace pictaro::gui
