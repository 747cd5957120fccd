/*
 * Dialog for adding or editing one server profile. BuildWindow creates and lays out the fields,
 * and the constructor then fills them from a default profile through LoadFrom. Decisions live in
 * TServerProfileModel: whether the name is acceptable, which port a protocol change gives, which
 * protocol fields are active, and how fingerprint and firewall entries are stored. The dialog
 * keeps model_ in step with the form (Load, PickProtocol), and StoreTo copies the fields back into
 * a profile after OK. btnOkClick lets the model refuse, moves focus to the refused field and
 * accepts only when nothing is refused.
 */
#include "gui/server_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/prompter.h"
#include "core/publish/protocol.h"
#include "core/publish/record_names.h"
#include "core/settings/enum_member.h"
#include "gui/frm_firewall_edit.h"
#include "gui/qt_text.h"
#include "gui/record_name_field.h"
#include "gui/widget_name.h"

namespace pictaro::gui {
namespace {

// A field label with a grey example after it.
QWidget* LabelWithExample(const QString& label, const QString& example, QWidget* buddy, QWidget* parent) {
  // A borderless row widget, so the label and its example sit in the form's label column as one
  // cell.
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  auto* l = new QLabel(label, box);
  // The buddy makes the label's mnemonic move focus to the field.
  l->setBuddy(buddy);
  auto* e = new QLabel(example, box);
  // A disabled label draws in the style's grey text colour, marking the example as non-editable.
  e->setEnabled(false);
  row->addWidget(l);
  row->addWidget(e);
  row->addStretch();
  return box;
}

}  // namespace

TServerFrm::TServerFrm(Prompter& ask, Mode mode, std::vector<std::string> existingNames, QWidget* parent)
    : QDialog(parent),
      ask_(ask),
      model_(mode == Mode::Add ? TProfileDialogMode::Add : TProfileDialogMode::Edit, std::move(existingNames)) {
  BuildWindow();
  // Replaces the fixed starting values set in BuildWindow (port 21, passive mode, timeout 60) with
  // the fields of a default-constructed profile, and sets OK enabling.
  LoadFrom(TProfile());
}

void TServerFrm::BuildWindow() {
  setObjectName(QStringLiteral("ServerFrm"));
  setWindowTitle(tr("Server Profile"));
  txtProfileName = Named(new QLineEdit(this), "txtProfileName");
  txtUserName = Named(new QLineEdit(this), "txtUserName");
  txtPassword = Named(new QLineEdit(this), "txtPassword");
  txtPassword->setEchoMode(QLineEdit::Password);
  cboProtocol = Named(new QComboBox(this), "cboProtocol");
  // Each caption's item data is its position at insertion, so the third caption stores 2; LoadFrom
  // looks items up by StoredNumber, so caption order must follow the stored protocol numbers.
  for (const auto& caption : ProtocolCaptions()) cboProtocol->addItem(Q(caption), cboProtocol->count());
  txtHostName = Named(new QLineEdit(this), "txtHostName");
  txtPort = Named(new QLineEdit(QStringLiteral("21"), this), "txtPort");
  txtHostDirName = Named(new QLineEdit(this), "txtHostDirName");
  chkPassiveMode = Named(new QCheckBox(tr("Passive &Mode"), this), "chkPassiveMode");
  chkPassiveMode->setChecked(true);
  spinTimeout = Named(new QSpinBox(this), "spinTimeout");
  spinTimeout->setRange(0, 65535);
  spinTimeout->setValue(60);
  txtKeyFile = Named(new QLineEdit(this), "txtKeyFile");
  txtKeyFile->setPlaceholderText(tr("~/.ssh/id_ed25519, id_ecdsa or id_rsa"));
  txtTrustedFingerprint = Named(new QLineEdit(this), "txtTrustedFingerprint");
  txtTrustedFingerprint->setPlaceholderText(tr("none: only servers that verify"));
  txtComment = Named(new QLineEdit(this), "txtComment");
  cboFirewall = Named(new QComboBox(this), "cboFirewall");
  cboFirewall->setEditable(true);
  // The firewall box accepts typed text without adding it as an item; StoredFirewall later gets
  // both the text and the index.
  cboFirewall->setInsertPolicy(QComboBox::NoInsert);
  btnEditFirewalls = Named(new QPushButton(tr("&Edit Firewall Settings..."), this), "btnEditFirewalls");
  btnEditFirewalls->setToolTip(tr("Edit Firewall Profiles"));
  btnOk = Named(new QPushButton(tr("OK"), this), "btnOk");
  btnOk->setDefault(true);
  btnCancel = Named(new QPushButton(tr("Cancel"), this), "btnCancel");
  // The name field calls CheckName, which clears and refocuses the name when the model rejects it.
  new TRecordNameField(txtProfileName, [this] { CheckName(); });

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  form->addRow(label(tr("&Name of the Server Profile"), txtProfileName), txtProfileName);
  form->addRow(label(tr("&Username"), txtUserName), txtUserName);
  form->addRow(label(tr("&Password"), txtPassword), txtPassword);
  form->addRow(label(tr("Pro&tocol"), cboProtocol), cboProtocol);
  form->addRow(LabelWithExample(tr("Web &Server Address"), tr("(e.g. ftp.example.com)"), txtHostName, this),
               txtHostName);
  form->addRow(label(tr("P&ort"), txtPort), txtPort);
  form->addRow(LabelWithExample(tr("Initial Remote &Directory"), tr("(e.g. /public_html/photos)"), txtHostDirName,
                                this),
               txtHostDirName);
  form->addRow(QString(), chkPassiveMode);
  form->addRow(label(tr("Timeout (secs)"), spinTimeout), spinTimeout);
  form->addRow(label(tr("SFTP &Key File"), txtKeyFile), txtKeyFile);
  form->addRow(label(tr("Trusted &Fingerprint"), txtTrustedFingerprint), txtTrustedFingerprint);
  form->addRow(label(tr("Comment"), txtComment), txtComment);
  auto* firewallRow = new QHBoxLayout;
  firewallRow->addWidget(cboFirewall, 1);
  firewallRow->addWidget(btnEditFirewalls);
  form->addRow(label(tr("Firewall"), cboFirewall), firewallRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // Wide enough for the example text beside the labels and for the firewall row.
  setMinimumWidth(620);

  connect(txtProfileName, &QLineEdit::textChanged, this, &TServerFrm::txtProfileNameChange);
  connect(cboProtocol, &QComboBox::currentIndexChanged, this, &TServerFrm::cboProtocolChange);
  connect(btnEditFirewalls, &QPushButton::clicked, this, &TServerFrm::btnEditFirewallsClick);
  connect(btnOk, &QPushButton::clicked, this, &TServerFrm::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  (model_.Mode() == TProfileDialogMode::Add ? txtProfileName : txtUserName)->setFocus();
}

void TServerFrm::FillFirewalls(const QString& select) {
  // The model decides both the list and the index to select for the given name.
  TFirewallChoices choices = TServerProfileModel::FirewallChoices(S(select));
  // Blocked so clearing and refilling emit no selection changes.
  QSignalBlocker block(cboFirewall);
  cboFirewall->clear();
  for (const auto& n : choices.Items) cboFirewall->addItem(Q(n));
  cboFirewall->setCurrentIndex(choices.Selected);
}

void TServerFrm::LoadFrom(const TProfile& p) {
  // The model is loaded first, because UpdateProtocolControls below reads the protocol from it.
  model_.Load(p);
  txtProfileName->setText(Q(p.ProfileName));
  txtUserName->setText(Q(p.Username));
  txtPassword->setText(Q(p.Password));
  txtHostName->setText(Q(p.HostName));
  txtHostDirName->setText(Q(p.HostDirName));
  {
    // The port is the profile's, not the one a protocol change would make.
    QSignalBlocker block(cboProtocol);
    int index = cboProtocol->findData(StoredNumber(p.Protocol));
    if (index < 0) {
      // A number this version does not know stays as it is.
      cboProtocol->addItem(Q(ProtocolCaption(p.Protocol)), StoredNumber(p.Protocol));
      index = cboProtocol->count() - 1;
    }
    cboProtocol->setCurrentIndex(index);
  }
  // Set after the protocol so the stored port wins.
  txtPort->setText(Q(p.Port));
  chkPassiveMode->setChecked(p.PassiveMode);
  spinTimeout->setValue(p.Timeout);
  txtKeyFile->setText(Q(p.KeyFile));
  txtTrustedFingerprint->setText(Q(p.TrustedFingerprint));
  txtComment->setText(Q(p.Comment));
  FillFirewalls(Q(p.Firewall));
  UpdateProtocolControls();
  // Sets OK enabling for the loaded name, since setText here happens before any typing.
  txtProfileNameChange();
}

// The profile name is not written here; callers read it through ProfileNameTyped.
void TServerFrm::StoreTo(TProfile& p) const {
  p.Username = S(txtUserName->text());
  p.Password = S(txtPassword->text());
  p.HostName = S(txtHostName->text());
  p.HostDirName = S(txtHostDirName->text());
  p.Port = S(txtPort->text());
  p.PassiveMode = chkPassiveMode->isChecked();
  p.Comment = S(txtComment->text());
  p.Timeout = spinTimeout->value();
  p.Protocol = SelectedProtocol();
  p.KeyFile = S(txtKeyFile->text());
  p.TrustedFingerprint = TServerProfileModel::StoredFingerprint(S(txtTrustedFingerprint->text()));
  // Given the index as well as the text, so the model can tell a picked entry from typed text.
  p.Firewall = TServerProfileModel::StoredFirewall(S(cboFirewall->currentText()), cboFirewall->currentIndex());
}

std::string TServerFrm::ProfileNameTyped() const { return S(txtProfileName->text().trimmed()); }

TFtpProtocol TServerFrm::SelectedProtocol() const {
  QVariant v = cboProtocol->currentData();
  // Item data is invalid when the box has no current item, and then the model's protocol is used.
  return v.isValid() ? FromStoredNumber<TFtpProtocol>(v.toInt()) : model_.Protocol();
}

void TServerFrm::UpdateProtocolControls() {
  txtKeyFile->setEnabled(model_.KeyFileEnabled());
  txtTrustedFingerprint->setEnabled(model_.FingerprintEnabled());
}

void TServerFrm::txtProfileNameChange() { btnOk->setEnabled(TServerProfileModel::OkEnabled(ProfileNameTyped())); }

void TServerFrm::cboProtocolChange() {
  // The model gets the new protocol and the port as typed and returns the port text to show, so
  // the port can follow the protocol without discarding every typed value.
  txtPort->setText(Q(model_.PickProtocol(SelectedProtocol(), S(txtPort->text()))));
  UpdateProtocolControls();
}

bool TServerFrm::CheckName() {
  // The model may ask the user through ask_; on refusal the typed name is cleared and focus
  // returns to it.
  if (model_.CheckName(ProfileNameTyped(), ask_)) return true;
  txtProfileName->clear();
  txtProfileName->setFocus();
  return false;
}

void TServerFrm::btnEditFirewallsClick() {
  int index = cboFirewall->currentIndex();
  // The name of the picked entry; a typed name is no entry.
  std::string given = index >= 0 && cboFirewall->itemText(index) == cboFirewall->currentText()
                          ? S(cboFirewall->itemText(index))
                          : std::string();
  {
    // Scoped so the editor is destroyed before the list is rebuilt from its saved definitions.
    TfrmFirewallEdit editor(ask_, given, this);
    editor.exec();
  }
  std::string chosen =
      TServerProfileModel::ChosenFirewall(S(cboFirewall->currentText().trimmed()), cboFirewall->currentIndex());
  // Definitions added in the editor become choices at once.
  FillFirewalls(Q(chosen));
  // When the chosen firewall no longer exists after editing, the first entry is selected instead.
  if (!chosen.empty() && !SelectedFirewallStillExists(chosen, ask_)) cboFirewall->setCurrentIndex(0);
}

void TServerFrm::btnOkClick() {
  // The fingerprint is trimmed before checking, while StoreTo passes it untrimmed to
  // StoredFingerprint.
  TProfileRefusal refusal = model_.CheckOk(ProfileNameTyped(), S(txtTrustedFingerprint->text().trimmed()), ask_);
  if (refusal == TProfileRefusal::Name) {
    txtProfileName->clear();
    txtProfileName->setFocus();
  } else if (refusal == TProfileRefusal::Fingerprint) {
    txtTrustedFingerprint->setFocus();
  } else if (refusal == TProfileRefusal::None) {
    // Only a refusal of None closes the dialog; any other value keeps it open with focus where it
    // was.
    accept();
  }
}

}  // namespace pictaro::gui
