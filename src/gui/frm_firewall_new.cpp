/*
 * Builds the "New Firewall" dialog and checks the name typed in it. OK is enabled only while
 * NameOkEnabled accepts the trimmed name. CheckRecordName runs from the callback given to
 * TRecordNameField and again at OK. A refused name is cleared and the field refocused, so the
 * dialog stays open until a name passes or Cancel rejects.
 */
#include "gui/frm_firewall_new.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/publish/record_names.h"
#include "gui/qt_text.h"
#include "gui/record_name_field.h"
#include "gui/widget_name.h"

namespace pictaro::gui {

TfrmFirewallNew::TfrmFirewallNew(Prompter& ask, std::vector<std::string> taken, QWidget* parent)
    : QDialog(parent), ask_(ask), taken_(std::move(taken)) {
  setObjectName(QStringLiteral("frmFirewallNew"));
  setWindowTitle(tr("New Firewall"));
  lblName = Named(new QLabel(tr("Select a friendly name for the Firewall profile:"), this), "lblName");
  txtFirewallName = Named(new QLineEdit(this), "txtFirewallName");
  lblName->setBuddy(txtFirewallName);
  btnOk = Named(new QPushButton(tr("OK"), this), "btnOk");
  btnCancel = Named(new QPushButton(tr("Cancel"), this), "btnCancel");
  // Enter in the edit acts as OK while OK is enabled.
  btnOk->setDefault(true);
  // Stays disabled until the first textChanged lets txtFirewallNameChange ask NameOkEnabled.
  btnOk->setEnabled(false);
  new TRecordNameField(txtFirewallName, [this] { CheckName(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblName);
  layout->addWidget(txtFirewallName);
  layout->addLayout(buttons);

  connect(txtFirewallName, &QLineEdit::textChanged, this, &TfrmFirewallNew::txtFirewallNameChange);
  connect(btnOk, &QPushButton::clicked, this, &TfrmFirewallNew::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TfrmFirewallNew::FirewallName() const { return S(txtFirewallName->text().trimmed()); }

void TfrmFirewallNew::txtFirewallNameChange() { btnOk->setEnabled(NameOkEnabled(FirewallName())); }

// Returns true when the name passes. Otherwise CheckRecordName, which is given ask_ for its
// message, has refused it, and the field is emptied and refocused for a new try.
bool TfrmFirewallNew::CheckName() {
  if (CheckRecordName(TRecordKind::Firewall, FirewallName(), taken_, ask_)) return true;
  txtFirewallName->clear();
  txtFirewallName->setFocus();
  return false;
}

void TfrmFirewallNew::btnOkClick() {
  // Both tests run again here, so this public slot never depends on the button's enabled state,
  // and accept() only follows a name that passes both.
  if (!NameOkEnabled(FirewallName()) || !CheckName()) return;
  accept();
}

}  // namespace pictaro::gui
