/*
 * A dialog for editing a list of firewall profiles, where all the state lives in editor_ and the
 * widgets only show it. Every user action follows the same order: ReadControls copies the visible
 * fields into editor_.Controls, the editor is told to select, add, remove or close, and ShowEditor
 * redraws the names and fields from the editor. ShowEditor blocks the combo boxes' signals while
 * it refills them, so that redrawing never re-enters a handler. The type combo decides which of
 * the two server edits is shown and whether the socks fields can be used.
 */
#include "gui/frm_firewall_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "core/settings/enum_member.h"
#include "gui/frm_firewall_new.h"
#include "gui/qt_text.h"
#include "gui/widget_name.h"

namespace pictaro::gui {

// The widgets must exist before editor_.Show picks the profile named by givenName, because
// ShowEditor then fills them from the editor's state.
TfrmFirewallEdit::TfrmFirewallEdit(Prompter& ask, const std::string& givenName, QWidget* parent)
    : QDialog(parent), ask_(ask), editor_(ask) {
  BuildWindow();
  editor_.Show(givenName);
  ShowEditor();
}

void TfrmFirewallEdit::BuildWindow() {
  setObjectName(QStringLiteral("frmFirewallEdit"));
  setWindowTitle(tr("Firewall Properties"));
  cboFirewalls = Named(new QComboBox(this), "cboFirewalls");
  cboFirewalls->setEditable(false);
  cboFirewalls->setMinimumContentsLength(20);
  btnAdd = Named(new QPushButton(tr("&Add..."), this), "btnAdd");
  btnAdd->setToolTip(tr("Add a Firewall Profile"));
  btnRemove = Named(new QPushButton(tr("&Remove"), this), "btnRemove");
  btnRemove->setToolTip(tr("Remove Firewall Profile"));
  btnRemove->setEnabled(false);
  btnClose = Named(new QPushButton(tr("Close"), this), "btnClose");

  grpSelected = Named(new QGroupBox(tr("Selected Firewall Settings: "), this), "grpSelected");
  cboType = Named(new QComboBox(grpSelected), "cboType");
  // Item index i is read as stored type number i by ApplyTypeRule, so this order must follow the
  // types' numbering.
  cboType->addItems({tr("Proxy"), tr("Socks"), tr("Socks4A"), tr("Socks5")});
  chkShared = Named(new QCheckBox(tr("S&hared"), grpSelected), "chkShared");
  lblServer = Named(new QLabel(grpSelected), "lblServer");
  txtProxyServer = Named(new QLineEdit(grpSelected), "txtProxyServer");
  txtSocksServer = Named(new QLineEdit(grpSelected), "txtSocksServer");
  lblPort = Named(new QLabel(tr("P&ort"), grpSelected), "lblPort");
  txtPort = Named(new QLineEdit(grpSelected), "txtPort");
  // The validator holds the port text to 0..65535, and ReadControls turns empty text into 0.
  txtPort->setValidator(new QIntValidator(0, 65535, txtPort));
  lblUserCode = Named(new QLabel(tr("Socks &User Code"), grpSelected), "lblUserCode");
  txtUserCode = Named(new QLineEdit(grpSelected), "txtUserCode");
  lblPassword = Named(new QLabel(tr("Socks &Password"), grpSelected), "lblPassword");
  txtPassword = Named(new QLineEdit(grpSelected), "txtPassword");
  txtPassword->setEchoMode(QLineEdit::Password);
  chkSavePassword = Named(new QCheckBox(tr("S&ave Password"), grpSelected), "chkSavePassword");
  txtComment = Named(new QLineEdit(grpSelected), "txtComment");
  lblPort->setBuddy(txtPort);
  lblUserCode->setBuddy(txtUserCode);
  lblPassword->setBuddy(txtPassword);

  // The two server edits share one place; one is visible at a time.
  auto* server = new QHBoxLayout;
  // Without margins the nested row would sit indented against the other form fields.
  server->setContentsMargins(0, 0, 0, 0);
  server->addWidget(txtProxyServer);
  server->addWidget(txtSocksServer);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(cboType, 1);
  typeRow->addWidget(chkShared);
  auto* form = new QFormLayout(grpSelected);
  auto* typeLabel = new QLabel(tr("Firewall &Type:"), grpSelected);
  typeLabel->setBuddy(cboType);
  form->addRow(typeLabel, typeRow);
  form->addRow(lblServer, server);
  form->addRow(lblPort, txtPort);
  form->addRow(lblUserCode, txtUserCode);
  form->addRow(lblPassword, txtPassword);
  // An empty label puts the checkbox in the field column, under the password edit.
  form->addRow(QString(), chkSavePassword);
  auto* commentLabel = new QLabel(tr("&Comment"), grpSelected);
  commentLabel->setBuddy(txtComment);
  form->addRow(commentLabel, txtComment);

  auto* listLabel = new QLabel(tr("&Firewalls:"), this);
  listLabel->setBuddy(cboFirewalls);
  auto* top = new QHBoxLayout;
  top->addWidget(listLabel);
  top->addWidget(cboFirewalls, 1);
  top->addWidget(btnAdd);
  top->addWidget(btnRemove);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grpSelected);
  layout->addLayout(bottom);

  // Selecting another profile saves the shown fields first; ShowEditor's signal blocker keeps its
  // own refill from reaching this handler.
  connect(cboFirewalls, &QComboBox::currentIndexChanged, this, &TfrmFirewallEdit::cboFirewallsChange);
  connect(cboType, &QComboBox::currentIndexChanged, this, &TfrmFirewallEdit::cboTypeChange);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmFirewallEdit::btnAddClick);
  connect(btnRemove, &QPushButton::clicked, this, &TfrmFirewallEdit::btnRemoveClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmFirewallEdit::btnCloseClick);
}

void TfrmFirewallEdit::ShowEditor() {
  {
    // clear() and addItem change the current index, and without the blocker each change would call
    // cboFirewallsChange, which would store half-filled fields and recurse into ShowEditor.
    QSignalBlocker block(cboFirewalls);
    cboFirewalls->clear();
    for (const auto& n : editor_.Names) cboFirewalls->addItem(Q(n));
    cboFirewalls->setCurrentIndex(editor_.Selected);
  }
  const TFirewallControls& c = editor_.Controls;
  {
    QSignalBlocker block(cboType);
    // A stored type outside the list shows as no entry; storing keeps it.
    cboType->setCurrentIndex(c.TypeIndex >= 0 && c.TypeIndex < cboType->count() ? c.TypeIndex : -1);
  }
  chkShared->setChecked(c.Shared);
  txtProxyServer->setText(Q(c.ProxyServer));
  txtSocksServer->setText(Q(c.SocksServer));
  txtPort->setText(QString::number(c.Port));
  txtUserCode->setText(Q(c.UserCode));
  txtPassword->setText(Q(c.Password));
  chkSavePassword->setChecked(c.SavePassword);
  txtComment->setText(Q(c.Comment));
  // The Remove button and the field group share one rule, so no profile can be removed while its
  // fields are disabled.
  btnRemove->setEnabled(editor_.GroupEnabled());
  grpSelected->setEnabled(editor_.GroupEnabled());
  // This comes last because it reads the type index that was just set on cboType.
  ApplyTypeRule();
}

void TfrmFirewallEdit::ReadControls() {
  TFirewallControls& c = editor_.Controls;
  // A blank type choice (index -1) leaves the stored TypeIndex as it was.
  if (cboType->currentIndex() >= 0) c.TypeIndex = cboType->currentIndex();
  c.Shared = chkShared->isChecked();
  c.ProxyServer = S(txtProxyServer->text());
  c.SocksServer = S(txtSocksServer->text());
  // toInt gives 0 for empty or non-numeric text.
  c.Port = txtPort->text().toInt();
  c.UserCode = S(txtUserCode->text());
  c.Password = S(txtPassword->text());
  c.SavePassword = chkSavePassword->isChecked();
  c.Comment = S(txtComment->text());
}

void TfrmFirewallEdit::ApplyTypeRule() {
  // The type list shows the types in the order of their numbers.
  TFirewallType type = FromStoredNumber<TFirewallType>(cboType->currentIndex() >= 0 ? cboType->currentIndex()
                                                                                    : editor_.Controls.TypeIndex);
  bool socks = TFirewallEditor::SocksFieldsEnabled(type);
  lblServer->setText(Q(TFirewallEditor::ServerLabel(type)));
  lblServer->setBuddy(socks ? txtSocksServer : txtProxyServer);
  txtProxyServer->setVisible(!socks);
  txtSocksServer->setVisible(socks);
  // Port, user code, password and save-password are only usable for socks types; Shared and
  // Comment always stay enabled.
  for (QWidget* w : std::initializer_list<QWidget*>{lblPort, txtPort, lblUserCode, txtUserCode, lblPassword,
                                                   txtPassword, chkSavePassword})
    w->setEnabled(socks);
}

void TfrmFirewallEdit::cboFirewallsChange(int index) {
  ReadControls();
  // ReadControls has already written the edits into the old selection, so switching loses nothing.
  editor_.Select(index);
  ShowEditor();
}

void TfrmFirewallEdit::cboTypeChange() { ApplyTypeRule(); }

void TfrmFirewallEdit::btnAddClick() {
  // The new-name dialog gets the existing names. Fields are stored only after it is accepted, so a
  // cancelled add changes nothing.
  TfrmFirewallNew dlg(ask_, editor_.Names, this);
  if (dlg.exec() != QDialog::Accepted) return;
  ReadControls();
  editor_.Add(dlg.FirewallName());
  ShowEditor();
}

void TfrmFirewallEdit::btnRemoveClick() {
  ReadControls();
  // Edits are stored before removing, so the editor works from its current state.
  editor_.Remove();
  ShowEditor();
}

void TfrmFirewallEdit::btnCloseClick() { accept(); }

void TfrmFirewallEdit::done(int result) {
  // However the window closes, the definition shown is stored first.
  if (!closed_) {
    closed_ = true;
    ReadControls();
    editor_.Close();
  }
  QDialog::done(result);
}

}  // namespace pictaro::gui
