#pragma once
// "Server Profile": creates (add mode) or edits (edit mode) a server
// profile. The caller fills the controls from a profile with LoadFrom and,
// when the dialog ends with OK, copies them back with StoreTo and saves the
// profile under ProfileNameTyped(). The dialog's rules (the names it may not
// take, the fields of each protocol, the checks at OK) live in
// TServerProfileModel; the window keeps its controls to itself.
//
// The name obeys the rules of record names in both modes: characters that
// cannot be part of one are dropped as typed; a name with such characters
// (pasted) or one that another profile has (letter case ignored) is
// refused with a message when the field is left and again at OK, the name
// is emptied and the dialog stays open.
#include <QDialog>
#include <string>
#include <vector>

#include "core/publish/profile.h"
#include "core/publish/server_profile_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pictaro {
class Prompter;
}

namespace pictaro::gui {

class TServerFrm final : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { Add, Edit };
  // `existingNames`: the names in use (in edit mode the edited profile's
  // own name among them is ignored).
  TServerFrm(Prompter& ask, Mode mode, std::vector<std::string> existingNames, QWidget* parent = nullptr);

  void LoadFrom(const TProfile& profile);
  // Every field but the name.
  void StoreTo(TProfile& profile) const;
  std::string ProfileNameTyped() const;
  Mode DialogMode() const { return model_.Mode() == TProfileDialogMode::Add ? Mode::Add : Mode::Edit; }

 public slots:
  void txtProfileNameChange();
  void cboProtocolChange();
  void btnEditFirewallsClick();
  void btnOkClick();

 private:
  void BuildWindow();
  void FillFirewalls(const QString& select);
  bool CheckName();
  TFtpProtocol SelectedProtocol() const;
  void UpdateProtocolControls();

  Prompter& ask_;
  TServerProfileModel model_;

  QLineEdit* txtProfileName;
  QLineEdit* txtUserName;
  QLineEdit* txtPassword;
  QComboBox* cboProtocol;
  QLineEdit* txtHostName;
  QLineEdit* txtPort;
  QLineEdit* txtHostDirName;
  QCheckBox* chkPassiveMode;
  QSpinBox* spinTimeout;
  QLineEdit* txtKeyFile;
  QLineEdit* txtTrustedFingerprint;
  QLineEdit* txtComment;
  QComboBox* cboFirewall;
  QPushButton* btnEditFirewalls;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

}  // namespace pictaro::gui
