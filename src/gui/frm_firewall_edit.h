#pragma once
// "Firewall Properties": the list of firewall and proxy definitions and the
// settings of the one selected. Every change of the selection, every add,
// every remove and the closing store at once (the steps live in
// TFirewallEditor; this window shows them).
#include <QDialog>
#include <string>

#include "core/publish/firewall_editor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pictaro::gui {

class TfrmFirewallEdit final : public QDialog {
  Q_OBJECT

 public:
  // `givenName`: the definition to show first (else the first one).
  TfrmFirewallEdit(Prompter& ask, const std::string& givenName, QWidget* parent = nullptr);

  const TFirewallEditor& Editor() const { return editor_; }

 public slots:
  void cboFirewallsChange(int index);
  void cboTypeChange();
  void btnAddClick();
  void btnRemoveClick();
  void btnCloseClick();
  void done(int result) override;

 private:
  void BuildWindow();
  // The editor's state into the controls, and back.
  void ShowEditor();
  void ReadControls();
  void ApplyTypeRule();

  Prompter& ask_;
  TFirewallEditor editor_;
  bool closed_ = false;

  QComboBox* cboFirewalls;
  QPushButton* btnAdd;
  QPushButton* btnRemove;
  QPushButton* btnClose;
  QGroupBox* grpSelected;
  QComboBox* cboType;
  QCheckBox* chkShared;
  QLabel* lblServer;
  QLineEdit* txtProxyServer;
  QLineEdit* txtSocksServer;
  QLabel* lblPort;
  QLineEdit* txtPort;
  QLabel* lblUserCode;
  QLineEdit* txtUserCode;
  QLabel* lblPassword;
  QLineEdit* txtPassword;
  QCheckBox* chkSavePassword;
  QLineEdit* txtComment;
};

}  // namespace pictaro::gui
