// Server profiles and firewall definitions through their windows: the
// profile commands of the publishing window, the "Server Profile" dialog
// with its name rules, and the firewall editor with its name dialog. What
// the windows do must be what the stored files hold afterwards.
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/publish/firewall.h"
#include "core/publish/protocol.h"
#include "core/settings/enum_member.h"
#include "gui/frm_firewall_edit.h"
#include "gui/frm_firewall_new.h"
#include "gui/frm_ftp_upload.h"
#include "gui/server_frm.h"
#include "publish_fixture.h"

namespace pictaro::test {
namespace {

using gui::TfrmFirewallEdit;
using gui::TfrmFirewallNew;
using gui::TfrmFTPUpload;
using gui::TServerFrm;

// Exercises the profile and firewall windows through their controls and checks each result again
// in the stored records: TProfile::Read, TFirewall::Load, existence checks, and the raw ini text
// to show that passwords are not kept as typed. Dialogs that the code opens with exec() are
// operated from OnNextModal handlers registered just before the click that opens them, and these
// handlers are nested when one dialog opens another. Dialogs that a test builds itself are driven
// by calling their handlers directly. Prompts records every question and message, and its YesNo
// queue answers confirmations in order. The constant below is the exact text of the profile-name
// refusal, line break included.
const char* const kCharMessage =
    "Sorry, a profile name cannot contain any of the following characters:\r\n\\, /, :, *, ?, \", <, >";

// Gathers the texts of all entries in list order, so a whole combo box can be compared in one
// expectation.
std::vector<std::string> Items(const QComboBox& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.count(); ++i) out.push_back(c.itemText(i).toStdString());
  return out;
}

// The focus leaves the field, as when the user tabs on.
void LeaveField(QWidget* w) {
  // The event is sent straight to the widget, so the check that runs on leaving the field fires
  // without any real focus change.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w, &out);
}

// Returns the raw file text under the settings folder, used to show that a secret typed into a
// window does not appear there as written.
std::string StoreText(const std::string& config, const char* file) { return ReadFile(config + "/" + file); }

using ProfileWindowTest = PublishTest;

TEST_F(ProfileWindowTest, AddEditRenameAndRemoveThroughThePublishingWindow) {
  TfrmFTPUpload w(Prompts, Dialogs);
  PublishControls ui(w);
  EXPECT_EQ(w.windowTitle(), "FTP Upload");
  // With no stored profiles, the list is empty and the commands that need a selected profile are
  // disabled.
  EXPECT_EQ(ui.cbProfiles->count(), 0);
  EXPECT_FALSE(ui.btnEditProfile->isEnabled());
  EXPECT_FALSE(ui.btnRemoveProfile->isEnabled());

  // Add: the dialog starts with the new-profile values.
  OnNextModal<TServerFrm>([](TServerFrm& d) {
    ServerControls server(d);
    EXPECT_EQ(d.windowTitle(), "Server Profile");
    // Add mode starts from the new-profile values: Untitled, port 21, passive mode, a 60 second
    // timeout, no firewall and plain FTP.
    EXPECT_EQ(server.txtProfileName->text(), "Untitled");
    EXPECT_EQ(server.txtPort->text(), "21");
    EXPECT_TRUE(server.chkPassiveMode->isChecked());
    EXPECT_EQ(server.spinTimeout->value(), 60);
    EXPECT_EQ(server.cboFirewall->currentText(), "(None)");
    EXPECT_EQ(server.cboProtocol->currentText(), "FTP");
    EXPECT_EQ(server.txtPassword->echoMode(), QLineEdit::Password);
    server.txtProfileName->setText("Home Site");
    server.txtUserName->setText("me");
    server.txtPassword->setText("pw-Secret1");
    server.txtHostName->setText("ftp.example.com");
    server.txtHostDirName->setText("/public");
    server.txtComment->setText("holiday pictures");
    server.btnOk->click();
  });
  // The handler has to be registered first, because this call runs the dialog with exec() and
  // returns only after the handler has clicked OK.
  w.btnProfileAddClick();
  EXPECT_EQ(Items(*ui.cbProfiles), std::vector<std::string>{"Home Site"});
  EXPECT_EQ(ui.cbProfiles->currentIndex(), 0);
  EXPECT_EQ(w.CurrentProfile().ProfileName, "Home Site");
  TProfile stored;
  stored.Read("Home Site");
  EXPECT_EQ(stored.Username, "me");
  EXPECT_EQ(stored.Password, "pw-Secret1");
  EXPECT_EQ(stored.HostName, "ftp.example.com");
  EXPECT_EQ(stored.HostDirName, "/public");
  EXPECT_EQ(stored.Comment, "holiday pictures");
  EXPECT_EQ(stored.Port, "21");
  EXPECT_TRUE(stored.PassiveMode);
  EXPECT_EQ(CurrentServerName(), "Home Site");
  // The password was stored and reads back correctly, yet the raw text must not contain it.
  EXPECT_EQ(StoreText(Config, "Profiles.ini").find("pw-Secret1"), std::string::npos) << "stored scrambled";

  // A second profile: a pasted name with a bar is refused when the field is
  // left, a name taken already (other letter case) at OK; the dialog stays.
  OnNextModal<TServerFrm>([this](TServerFrm& d) {
    ServerControls server(d);
    // setText bypasses the per-key filter as a paste would, so only the check on leaving the field
    // can catch the bar.
    server.txtProfileName->setText("a|b");
    LeaveField(server.txtProfileName);
    EXPECT_TRUE(Prompts.Saw("Server Profile", kCharMessage));
    EXPECT_EQ(server.txtProfileName->text(), "");
    // A refused name is cleared, and the empty field in turn disables OK.
    EXPECT_FALSE(server.btnOk->isEnabled()) << "an empty name cannot be OK";
    // The duplicate check ignores letter case, so this clashes with "Home Site"; it is refused
    // only at OK, and the dialog stays open with the field cleared.
    server.txtProfileName->setText("HOME site");
    server.btnOk->click();
    EXPECT_TRUE(Prompts.Saw("Server Profile",
                            "The server profile name \"HOME site\" already exists. Please select another name."));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(server.txtProfileName->text(), "");
    server.txtProfileName->setText("Other");
    server.txtHostName->setText("other.example.com");
    server.btnOk->click();
  });
  w.btnProfileAddClick();
  EXPECT_EQ(Items(*ui.cbProfiles), (std::vector<std::string>{"Home Site", "Other"}));
  // The new profile is appended to the list and selected.
  EXPECT_EQ(ui.cbProfiles->currentIndex(), 1);

  // Edit: renaming onto another profile's name is refused in edit mode too.
  Prompts.All.clear();
  OnNextModal<TServerFrm>([this](TServerFrm& d) {
    ServerControls server(d);
    EXPECT_EQ(server.txtProfileName->text(), "Other");
    EXPECT_EQ(server.txtHostName->text(), "other.example.com");
    // Edit mode compares the name against the other profiles too, ignoring case.
    server.txtProfileName->setText("home SITE");
    server.btnOk->click();
    EXPECT_TRUE(Prompts.Saw("Server Profile",
                            "The server profile name \"home SITE\" already exists. Please select another name."));
    EXPECT_TRUE(d.isVisible());
    server.txtProfileName->setText("Renamed");
    server.txtPort->setText("2121");
    server.btnOk->click();
  });
  w.btnEditProfileClick();
  EXPECT_EQ(Items(*ui.cbProfiles), (std::vector<std::string>{"Home Site", "Renamed"}));
  EXPECT_EQ(ui.cbProfiles->currentIndex(), 1);
  // Saving under the new name deletes the record stored under the old one.
  EXPECT_FALSE(ProfileExists("Other")) << "the old name's record goes with the rename";
  TProfile renamed;
  renamed.Read("Renamed");
  EXPECT_EQ(renamed.Port, "2121");
  EXPECT_EQ(renamed.HostName, "other.example.com");

  // Editing may keep the name.
  OnNextModal<TServerFrm>([](TServerFrm& d) {
    ServerControls server(d);
    server.txtComment->setText("kept name");
    server.btnOk->click();
  });
  w.btnEditProfileClick();
  // The only prompt since the clear is the duplicate message from the previous edit.
  EXPECT_TRUE(Prompts.All.size() == 1) << "no name message for the profile's own name";
  renamed.Read("Renamed");
  EXPECT_EQ(renamed.Comment, "kept name");

  // Remove: No keeps it; Yes removes it and selects the previous entry.
  Prompts.YesNo = {false, true};
  // This first removal is answered No, so the record stays; the second is answered Yes.
  w.btnRemoveProfileClick();
  EXPECT_TRUE(ProfileExists("Renamed"));
  w.btnRemoveProfileClick();
  EXPECT_TRUE(Prompts.Saw("FTP Upload", "Do you really want to delete \"Renamed\" server profile?"));
  EXPECT_FALSE(ProfileExists("Renamed"));
  EXPECT_EQ(Items(*ui.cbProfiles), std::vector<std::string>{"Home Site"});
  // After removal, the remaining entry becomes current with its stored fields loaded.
  EXPECT_EQ(w.CurrentProfile().ProfileName, "Home Site");
  EXPECT_EQ(w.CurrentProfile().HostName, "ftp.example.com");

  // A new window preselects the current server.
  TfrmFTPUpload again(Prompts, Dialogs);
  // A fresh window preselects the profile recorded as the current server.
  EXPECT_EQ(PublishControls(again).cbProfiles->currentText(), "Home Site");
}

TEST_F(ProfileWindowTest, CancelledAddGoesOnWithTheSelectedProfile) {
  TProfile p;
  p.HostName = "kept.example.com";
  p.Save("Kept");
  TfrmFTPUpload w(Prompts, Dialogs);
  OnNextModal<TServerFrm>([](TServerFrm& d) {
    ServerControls server(d);
    server.txtProfileName->setText("Never");
    server.btnCancel->click();
  });
  w.btnProfileAddClick();
  // Cancelling neither stores the typed profile nor replaces the profile selected at start.
  EXPECT_EQ(w.CurrentProfile().ProfileName, "Kept");
  EXPECT_EQ(w.CurrentProfile().HostName, "kept.example.com");
  EXPECT_FALSE(ProfileExists("Never"));
}

TEST_F(ProfileWindowTest, ProtocolDropDownMovesADefaultPortAndIsStored) {
  // The dialog is built directly rather than run with exec(), so the test calls btnOkClick and
  // reads result() itself.
  TServerFrm d(Prompts, TServerFrm::Mode::Add, {});
  ServerControls server(d);
  EXPECT_EQ(Items(*server.cboProtocol),
            (std::vector<std::string>{"FTP", "FTPS (explicit TLS)", "FTPS (implicit TLS)", "SFTP (SSH)"}));
  EXPECT_FALSE(server.txtKeyFile->isEnabled());
  // Combo indexes follow the stored numbers of TFtpProtocol, which lets StoredNumber pick an
  // entry.
  server.cboProtocol->setCurrentIndex(StoredNumber(TFtpProtocol::Sftp));
  // Choosing SFTP replaces the default port 21 with 22 and enables the key file field.
  EXPECT_EQ(server.txtPort->text(), "22");
  EXPECT_TRUE(server.txtKeyFile->isEnabled());
  server.cboProtocol->setCurrentIndex(StoredNumber(TFtpProtocol::FtpsImplicit));
  EXPECT_EQ(server.txtPort->text(), "990");
  server.txtPort->setText("8990");
  server.cboProtocol->setCurrentIndex(StoredNumber(TFtpProtocol::FtpsExplicit));
  // A port the user typed is not a protocol default, so switching protocol leaves it unchanged.
  EXPECT_EQ(server.txtPort->text(), "8990") << "a port of the user's own stays";

  // A fingerprint that is none keeps the dialog open; a pasted one is stored
  // in the stored form.
  server.txtProfileName->setText("tls");
  server.txtTrustedFingerprint->setText("not a fingerprint");
  // A fingerprint that cannot be read rejects OK and raises exactly one message.
  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  ASSERT_EQ(Messages().size(), 1u);
  // Sixty-four hex digits are the 32 bytes of a SHA-256 digest; the copied "sha256 Fingerprint="
  // prefix is accepted and dropped.
  std::string hex(64, 'a');
  server.txtTrustedFingerprint->setText(QString::fromStdString("sha256 Fingerprint=" + hex));
  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  TProfile p;
  d.StoreTo(p);
  EXPECT_EQ(p.Protocol, TFtpProtocol::FtpsExplicit);
  EXPECT_EQ(p.Port, "8990");
  // The stored form is upper-case byte pairs joined by colons: 32 pairs of 2 characters plus 31
  // colons gives 95 characters.
  ASSERT_EQ(p.TrustedFingerprint.size(), 95u);
  EXPECT_EQ(p.TrustedFingerprint.substr(0, 6), "AA:AA:");

  // A profile's protocol and port are shown as stored.
  TProfile sftp;
  sftp.Protocol = TFtpProtocol::Sftp;
  sftp.Port = "2222";
  TServerFrm e(Prompts, TServerFrm::Mode::Edit, {});
  // LoadFrom shows the stored port 2222 rather than the SFTP default of 22.
  e.LoadFrom(sftp);
  ServerControls edited(e);
  EXPECT_EQ(edited.cboProtocol->currentText(), "SFTP (SSH)");
  EXPECT_EQ(edited.txtPort->text(), "2222");
}

TEST_F(ProfileWindowTest, NameKeyFilterDropsCharactersAsTheyAreTyped) {
  TServerFrm d(Prompts, TServerFrm::Mode::Add, {});
  ServerControls server(d);
  // The dialog is shown and the field focused so that the simulated key presses reach it.
  d.show();
  server.txtProfileName->clear();
  server.txtProfileName->setFocus();
  QTest::keyClicks(server.txtProfileName, "my\"*/:<>?\\site");
  // Each listed character is dropped as it is typed, and only the letters remain.
  EXPECT_EQ(server.txtProfileName->text(), "mysite");
  server.txtProfileName->clear();
  EXPECT_FALSE(server.btnOk->isEnabled());
  server.txtProfileName->setText("   ");
  // A name made only of spaces counts as empty for the OK button.
  EXPECT_FALSE(server.btnOk->isEnabled());
}

TEST_F(ProfileWindowTest, FirewallEditorAddsEditsAndRemovesDefinitions) {
  TServerFrm d(Prompts, TServerFrm::Mode::Add, {});
  ServerControls server(d);
  // With no stored firewalls, the profile offers only "(None)".
  EXPECT_EQ(Items(*server.cboFirewall), std::vector<std::string>{"(None)"});

  OnNextModal<TfrmFirewallEdit>([this](TfrmFirewallEdit& e) {
    FirewallEditControls editor(e);
    EXPECT_EQ(e.windowTitle(), "Firewall Properties");
    EXPECT_EQ(editor.cboFirewalls->count(), 0);
    EXPECT_FALSE(editor.grpSelected->isEnabled());
    EXPECT_FALSE(editor.btnRemove->isEnabled());

    // The name dialog drops what cannot be in a name and refuses a pasted bar.
    OnNextModal<TfrmFirewallNew>([this](TfrmFirewallNew& n) {
      FirewallNewControls naming(n);
      EXPECT_EQ(n.windowTitle(), "New Firewall");
      EXPECT_FALSE(naming.btnOk->isEnabled());
      naming.txtFirewallName->setFocus();
      QTest::keyClicks(naming.txtFirewallName, "off/ice");
      // The typed slash is dropped by the key filter.
      EXPECT_EQ(naming.txtFirewallName->text(), "office");
      // Set as text, the bar gets past the filter and is refused only at OK, with the dialog kept
      // open.
      naming.txtFirewallName->setText("off|ice");
      naming.btnOk->click();
      EXPECT_TRUE(Prompts.Saw("New Firewall",
                              "Sorry, a firewall name cannot contain any of the following characters:\r\n"
                              "\\, /, :, *, ?, \", <, >"));
      EXPECT_TRUE(n.isVisible());
      naming.txtFirewallName->setText("Office");
      naming.btnOk->click();
    });
    // This opens the name dialog modally; the handler above completes it before the call returns.
    editor.btnAdd->click();
    EXPECT_EQ(Items(*editor.cboFirewalls), std::vector<std::string>{"Office"});
    EXPECT_TRUE(editor.grpSelected->isEnabled());
    EXPECT_TRUE(editor.btnRemove->isEnabled());
    // The new definition shows the new-definition values: type Proxy.
    EXPECT_EQ(editor.cboType->currentText(), "Proxy");
    EXPECT_TRUE(editor.chkShared->isChecked());
    EXPECT_TRUE(editor.chkSavePassword->isChecked());
    EXPECT_EQ(editor.txtPort->text(), "0");
    EXPECT_FALSE(editor.txtProxyServer->isHidden());
    EXPECT_TRUE(editor.txtSocksServer->isHidden());
    // A Proxy definition keeps the port field disabled at 0.
    EXPECT_FALSE(editor.txtPort->isEnabled());
    EXPECT_EQ(editor.lblServer->text(), "Proxy &Server");

    // Socks5 with a password that is not to be kept.
    editor.cboType->setCurrentIndex(StoredNumber(TFirewallType::Socks5));
    EXPECT_EQ(editor.lblServer->text(), "Socks &Server");
    EXPECT_TRUE(editor.txtProxyServer->isHidden());
    EXPECT_FALSE(editor.txtSocksServer->isHidden());
    // Socks5 shows the socks server field in place of the proxy one and enables the port.
    EXPECT_TRUE(editor.txtPort->isEnabled());
    EXPECT_EQ(editor.txtPassword->echoMode(), QLineEdit::Password);
    editor.txtSocksServer->setText("10.0.0.1");
    editor.txtPort->setText("1080");
    editor.txtUserCode->setText("sockuser");
    editor.txtPassword->setText("sock-Secret2");
    // With saving switched off, the password must be neither stored nor shown again.
    editor.chkSavePassword->setChecked(false);
    editor.chkShared->setChecked(false);

    // A second definition: a name taken already is refused (case ignored).
    OnNextModal<TfrmFirewallNew>([this](TfrmFirewallNew& n) {
      FirewallNewControls naming(n);
      naming.txtFirewallName->setText("OFFICE");
      naming.btnOk->click();
      // Firewall names are compared ignoring case, as profile names are.
      EXPECT_TRUE(Prompts.Saw("New Firewall", "The firewall name \"OFFICE\" already exists. Please select another name."));
      EXPECT_TRUE(n.isVisible());
      naming.txtFirewallName->setText("Spare");
      naming.btnOk->click();
    });
    editor.btnAdd->click();
    EXPECT_EQ(Items(*editor.cboFirewalls), (std::vector<std::string>{"Office", "Spare"}));
    EXPECT_EQ(editor.cboFirewalls->currentIndex(), 1);
    // The new definition does not copy the Socks5 values just entered for Office.
    EXPECT_EQ(editor.cboType->currentText(), "Proxy") << "a new definition starts from the new-definition values";
    editor.txtProxyServer->setText("proxy.example.com:3128");

    // Switching back shows what was stored for the first.
    editor.cboFirewalls->setCurrentIndex(0);
    // Switching entries keeps the edits made to the one left, so Office still shows Socks5.
    EXPECT_EQ(editor.cboType->currentText(), "Socks5");
    EXPECT_EQ(editor.txtSocksServer->text(), "10.0.0.1");
    EXPECT_FALSE(editor.chkShared->isChecked());
    EXPECT_EQ(editor.txtPassword->text(), "") << "a password not to be saved is asked for at the upload";
    editor.btnClose->click();
  });
  // Everything in the editor handler above runs before this call returns.
  d.btnEditFirewallsClick();

  TFirewall office;
  office.Load("Office");
  EXPECT_EQ(office.FirewallType, TFirewallType::Socks5);
  EXPECT_EQ(office.SocksServer, "10.0.0.1");
  EXPECT_EQ(office.SocksPort, 1080);
  EXPECT_EQ(office.SocksUserCode, "sockuser");
  EXPECT_FALSE(office.SavePassword);
  EXPECT_FALSE(office.Shared);
  EXPECT_EQ(office.SocksPassword, "") << "a password not to be saved is not stored";
  TFirewall spare;
  spare.Load("Spare");
  EXPECT_EQ(spare.ProxyServer, "proxy.example.com:3128");
  // Neither the loaded fields nor the raw file text hold the password that was not to be saved.
  EXPECT_EQ(StoreText(Config, "Firewalls.ini").find("sock-Secret2"), std::string::npos);
  // Definitions added in the editor are choices of the profile at once.
  EXPECT_EQ(Items(*server.cboFirewall), (std::vector<std::string>{"(None)", "Office", "Spare"}));

  // Removing the definition the profile uses resets its choice to "(None)".
  server.cboFirewall->setCurrentIndex(2);
  // This answers Yes to the delete confirmation raised inside the editor.
  Prompts.YesNo = {true};
  OnNextModal<TfrmFirewallEdit>([this](TfrmFirewallEdit& e) {
    FirewallEditControls editor(e);
    EXPECT_EQ(editor.cboFirewalls->currentText(), "Spare") << "the editor shows the profile's choice";
    editor.btnRemove->click();
    EXPECT_TRUE(Prompts.Saw("Delete Firewall Profile?", "Are you sure you wish to permanently delete \"Spare\"?"));
    EXPECT_EQ(Items(*editor.cboFirewalls), std::vector<std::string>{"Office"});
    // After the removal, Office becomes the selection and its fields are shown.
    EXPECT_EQ(editor.txtSocksServer->text(), "10.0.0.1");
    editor.btnClose->click();
  });
  d.btnEditFirewallsClick();
  EXPECT_FALSE(FirewallExists("Spare"));
  // Finding its chosen firewall deleted, the profile dialog falls back to "(None)" and says so.
  EXPECT_TRUE(Prompts.Saw("Firewall Changed",
                          "The profile for the selected firewall was removed, therefore the firewall setting has been "
                          "changed to none."));
  EXPECT_EQ(server.cboFirewall->currentText(), "(None)");

  // "(None)" stores no firewall; a picked one its name.
  TProfile p;
  d.StoreTo(p);
  // "(None)" is stored as an empty firewall name.
  EXPECT_EQ(p.Firewall, "");
  server.cboFirewall->setCurrentIndex(1);
  d.StoreTo(p);
  EXPECT_EQ(p.Firewall, "Office");
}

}  // namespace
}  // namespace pictaro::test
