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

const char* const kCharMessage =
    "Sorry, a profile name cannot contain any of the following characters:\r\n\\, /, :, *, ?, \", <, >";

std::vector<std::string> Items(const QComboBox& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.count(); ++i) out.push_back(c.itemText(i).toStdString());
  return out;
}

// The focus leaves the field, as when the user tabs on.
void LeaveField(QWidget* w) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w, &out);
}

std::string StoreText(const std::string& config, const char* file) { return ReadFile(config + "/" + file); }

using ProfileWindowTest = PublishTest;

TEST_F(ProfileWindowTest, AddEditRenameAndRemoveThroughThePublishingWindow) {
  TfrmFTPUpload w(Prompts, Dialogs);
  EXPECT_EQ(w.windowTitle(), "FTP Upload");
  EXPECT_EQ(w.cbProfiles->count(), 0);
  EXPECT_FALSE(w.btnEditProfile->isEnabled());
  EXPECT_FALSE(w.btnRemoveProfile->isEnabled());

  // Add: the dialog starts with the new-profile values.
  OnNextModal<TServerFrm>([](TServerFrm& d) {
    EXPECT_EQ(d.windowTitle(), "Server Profile");
    EXPECT_EQ(d.txtProfileName->text(), "Untitled");
    EXPECT_EQ(d.txtPort->text(), "21");
    EXPECT_TRUE(d.chkPassiveMode->isChecked());
    EXPECT_EQ(d.spinTimeout->value(), 60);
    EXPECT_EQ(d.cboFirewall->currentText(), "(None)");
    EXPECT_EQ(d.cboProtocol->currentText(), "FTP");
    EXPECT_EQ(d.txtPassword->echoMode(), QLineEdit::Password);
    d.txtProfileName->setText("Home Site");
    d.txtUserName->setText("me");
    d.txtPassword->setText("pw-Secret1");
    d.txtHostName->setText("ftp.example.com");
    d.txtHostDirName->setText("/public");
    d.txtComment->setText("holiday pictures");
    d.btnOk->click();
  });
  w.btnProfileAddClick();
  EXPECT_EQ(Items(*w.cbProfiles), std::vector<std::string>{"Home Site"});
  EXPECT_EQ(w.cbProfiles->currentIndex(), 0);
  EXPECT_EQ(w.CurrentProfile.ProfileName, "Home Site");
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
  EXPECT_EQ(StoreText(Config, "Profiles.ini").find("pw-Secret1"), std::string::npos) << "stored scrambled";

  // A second profile: a pasted name with a bar is refused when the field is
  // left, a name taken already (other letter case) at OK; the dialog stays.
  OnNextModal<TServerFrm>([this](TServerFrm& d) {
    d.txtProfileName->setText("a|b");
    LeaveField(d.txtProfileName);
    EXPECT_TRUE(Prompts.Saw("Server Profile", kCharMessage));
    EXPECT_EQ(d.txtProfileName->text(), "");
    EXPECT_FALSE(d.btnOk->isEnabled()) << "an empty name cannot be OK";
    d.txtProfileName->setText("HOME site");
    d.btnOk->click();
    EXPECT_TRUE(Prompts.Saw("Server Profile",
                            "The server profile name \"HOME site\" already exists. Please select another name."));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.txtProfileName->text(), "");
    d.txtProfileName->setText("Other");
    d.txtHostName->setText("other.example.com");
    d.btnOk->click();
  });
  w.btnProfileAddClick();
  EXPECT_EQ(Items(*w.cbProfiles), (std::vector<std::string>{"Home Site", "Other"}));
  EXPECT_EQ(w.cbProfiles->currentIndex(), 1);

  // Edit: renaming onto another profile's name is refused in edit mode too.
  Prompts.All.clear();
  OnNextModal<TServerFrm>([this](TServerFrm& d) {
    EXPECT_EQ(d.txtProfileName->text(), "Other");
    EXPECT_EQ(d.txtHostName->text(), "other.example.com");
    d.txtProfileName->setText("home SITE");
    d.btnOk->click();
    EXPECT_TRUE(Prompts.Saw("Server Profile",
                            "The server profile name \"home SITE\" already exists. Please select another name."));
    EXPECT_TRUE(d.isVisible());
    d.txtProfileName->setText("Renamed");
    d.txtPort->setText("2121");
    d.btnOk->click();
  });
  w.btnEditProfileClick();
  EXPECT_EQ(Items(*w.cbProfiles), (std::vector<std::string>{"Home Site", "Renamed"}));
  EXPECT_EQ(w.cbProfiles->currentIndex(), 1);
  EXPECT_FALSE(ProfileExists("Other")) << "the old name's record goes with the rename";
  TProfile renamed;
  renamed.Read("Renamed");
  EXPECT_EQ(renamed.Port, "2121");
  EXPECT_EQ(renamed.HostName, "other.example.com");

  // Editing may keep the name.
  OnNextModal<TServerFrm>([](TServerFrm& d) {
    d.txtComment->setText("kept name");
    d.btnOk->click();
  });
  w.btnEditProfileClick();
  EXPECT_TRUE(Prompts.All.size() == 1) << "no name message for the profile's own name";
  renamed.Read("Renamed");
  EXPECT_EQ(renamed.Comment, "kept name");

  // Remove: No keeps it; Yes removes it and selects the previous entry.
  Prompts.YesNo = {false, true};
  w.btnRemoveProfileClick();
  EXPECT_TRUE(ProfileExists("Renamed"));
  w.btnRemoveProfileClick();
  EXPECT_TRUE(Prompts.Saw("FTP Upload", "Do you really want to delete \"Renamed\" server profile?"));
  EXPECT_FALSE(ProfileExists("Renamed"));
  EXPECT_EQ(Items(*w.cbProfiles), std::vector<std::string>{"Home Site"});
  EXPECT_EQ(w.CurrentProfile.ProfileName, "Home Site");
  EXPECT_EQ(w.CurrentProfile.HostName, "ftp.example.com");

  // A new window preselects the current server.
  TfrmFTPUpload again(Prompts, Dialogs);
  EXPECT_EQ(again.cbProfiles->currentText(), "Home Site");
}

TEST_F(ProfileWindowTest, CancelledAddGoesOnWithTheSelectedProfile) {
  TProfile p;
  p.HostName = "kept.example.com";
  p.Save("Kept");
  TfrmFTPUpload w(Prompts, Dialogs);
  OnNextModal<TServerFrm>([](TServerFrm& d) {
    d.txtProfileName->setText("Never");
    d.btnCancel->click();
  });
  w.btnProfileAddClick();
  EXPECT_EQ(w.CurrentProfile.ProfileName, "Kept");
  EXPECT_EQ(w.CurrentProfile.HostName, "kept.example.com");
  EXPECT_FALSE(ProfileExists("Never"));
}

TEST_F(ProfileWindowTest, ProtocolDropDownMovesADefaultPortAndIsStored) {
  TServerFrm d(Prompts, TServerFrm::Mode::Add, {});
  EXPECT_EQ(Items(*d.cboProtocol),
            (std::vector<std::string>{"FTP", "FTPS (explicit TLS)", "FTPS (implicit TLS)", "SFTP (SSH)"}));
  EXPECT_FALSE(d.txtKeyFile->isEnabled());
  d.cboProtocol->setCurrentIndex(fpSftp);
  EXPECT_EQ(d.txtPort->text(), "22");
  EXPECT_TRUE(d.txtKeyFile->isEnabled());
  d.cboProtocol->setCurrentIndex(fpFtpsImplicit);
  EXPECT_EQ(d.txtPort->text(), "990");
  d.txtPort->setText("8990");
  d.cboProtocol->setCurrentIndex(fpFtpsExplicit);
  EXPECT_EQ(d.txtPort->text(), "8990") << "a port of the user's own stays";

  // A fingerprint that is none keeps the dialog open; a pasted one is stored
  // in the stored form.
  d.txtProfileName->setText("tls");
  d.txtTrustedFingerprint->setText("not a fingerprint");
  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  ASSERT_EQ(Messages().size(), 1u);
  std::string hex(64, 'a');
  d.txtTrustedFingerprint->setText(QString::fromStdString("sha256 Fingerprint=" + hex));
  d.btnOkClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  TProfile p;
  d.StoreTo(p);
  EXPECT_EQ(p.Protocol, fpFtpsExplicit);
  EXPECT_EQ(p.Port, "8990");
  ASSERT_EQ(p.TrustedFingerprint.size(), 95u);
  EXPECT_EQ(p.TrustedFingerprint.substr(0, 6), "AA:AA:");

  // A profile's protocol and port are shown as stored.
  TProfile sftp;
  sftp.Protocol = fpSftp;
  sftp.Port = "2222";
  TServerFrm e(Prompts, TServerFrm::Mode::Edit, {});
  e.LoadFrom(sftp);
  EXPECT_EQ(e.cboProtocol->currentText(), "SFTP (SSH)");
  EXPECT_EQ(e.txtPort->text(), "2222");
}

TEST_F(ProfileWindowTest, NameKeyFilterDropsCharactersAsTheyAreTyped) {
  TServerFrm d(Prompts, TServerFrm::Mode::Add, {});
  d.show();
  d.txtProfileName->clear();
  d.txtProfileName->setFocus();
  QTest::keyClicks(d.txtProfileName, "my\"*/:<>?\\site");
  EXPECT_EQ(d.txtProfileName->text(), "mysite");
  d.txtProfileName->clear();
  EXPECT_FALSE(d.btnOk->isEnabled());
  d.txtProfileName->setText("   ");
  EXPECT_FALSE(d.btnOk->isEnabled());
}

TEST_F(ProfileWindowTest, FirewallEditorAddsEditsAndRemovesDefinitions) {
  TServerFrm d(Prompts, TServerFrm::Mode::Add, {});
  EXPECT_EQ(Items(*d.cboFirewall), std::vector<std::string>{"(None)"});

  OnNextModal<TfrmFirewallEdit>([this](TfrmFirewallEdit& e) {
    EXPECT_EQ(e.windowTitle(), "Firewall Properties");
    EXPECT_EQ(e.cboFirewalls->count(), 0);
    EXPECT_FALSE(e.grpSelected->isEnabled());
    EXPECT_FALSE(e.btnRemove->isEnabled());

    // The name dialog drops what cannot be in a name and refuses a pasted bar.
    OnNextModal<TfrmFirewallNew>([this](TfrmFirewallNew& n) {
      EXPECT_EQ(n.windowTitle(), "New Firewall");
      EXPECT_FALSE(n.btnOk->isEnabled());
      n.txtFirewallName->setFocus();
      QTest::keyClicks(n.txtFirewallName, "off/ice");
      EXPECT_EQ(n.txtFirewallName->text(), "office");
      n.txtFirewallName->setText("off|ice");
      n.btnOk->click();
      EXPECT_TRUE(Prompts.Saw("New Firewall",
                              "Sorry, a firewall name cannot contain any of the following characters:\r\n"
                              "\\, /, :, *, ?, \", <, >"));
      EXPECT_TRUE(n.isVisible());
      n.txtFirewallName->setText("Office");
      n.btnOk->click();
    });
    e.btnAdd->click();
    EXPECT_EQ(Items(*e.cboFirewalls), std::vector<std::string>{"Office"});
    EXPECT_TRUE(e.grpSelected->isEnabled());
    EXPECT_TRUE(e.btnRemove->isEnabled());
    // The new definition shows the new-definition values: type Proxy.
    EXPECT_EQ(e.cboType->currentText(), "Proxy");
    EXPECT_TRUE(e.chkShared->isChecked());
    EXPECT_TRUE(e.chkSavePassword->isChecked());
    EXPECT_EQ(e.txtPort->text(), "0");
    EXPECT_FALSE(e.txtProxyServer->isHidden());
    EXPECT_TRUE(e.txtSocksServer->isHidden());
    EXPECT_FALSE(e.txtPort->isEnabled());
    EXPECT_EQ(e.lblServer->text(), "Proxy &Server");

    // Socks5 with a password that is not to be kept.
    e.cboType->setCurrentIndex(ftSocks5);
    EXPECT_EQ(e.lblServer->text(), "Socks &Server");
    EXPECT_TRUE(e.txtProxyServer->isHidden());
    EXPECT_FALSE(e.txtSocksServer->isHidden());
    EXPECT_TRUE(e.txtPort->isEnabled());
    EXPECT_EQ(e.txtPassword->echoMode(), QLineEdit::Password);
    e.txtSocksServer->setText("10.0.0.1");
    e.txtPort->setText("1080");
    e.txtUserCode->setText("sockuser");
    e.txtPassword->setText("sock-Secret2");
    e.chkSavePassword->setChecked(false);
    e.chkShared->setChecked(false);

    // A second definition: a name taken already is refused (case ignored).
    OnNextModal<TfrmFirewallNew>([this](TfrmFirewallNew& n) {
      n.txtFirewallName->setText("OFFICE");
      n.btnOk->click();
      EXPECT_TRUE(Prompts.Saw("New Firewall", "The firewall name \"OFFICE\" already exists. Please select another name."));
      EXPECT_TRUE(n.isVisible());
      n.txtFirewallName->setText("Spare");
      n.btnOk->click();
    });
    e.btnAdd->click();
    EXPECT_EQ(Items(*e.cboFirewalls), (std::vector<std::string>{"Office", "Spare"}));
    EXPECT_EQ(e.cboFirewalls->currentIndex(), 1);
    EXPECT_EQ(e.cboType->currentText(), "Proxy") << "a new definition starts from the new-definition values";
    e.txtProxyServer->setText("proxy.example.com:3128");

    // Switching back shows what was stored for the first.
    e.cboFirewalls->setCurrentIndex(0);
    EXPECT_EQ(e.cboType->currentText(), "Socks5");
    EXPECT_EQ(e.txtSocksServer->text(), "10.0.0.1");
    EXPECT_FALSE(e.chkShared->isChecked());
    EXPECT_EQ(e.txtPassword->text(), "") << "a password not to be saved is asked for at the upload";
    e.btnClose->click();
  });
  d.btnEditFirewallsClick();

  TFirewall office;
  office.Load("Office");
  EXPECT_EQ(office.FirewallType, ftSocks5);
  EXPECT_EQ(office.SocksServer, "10.0.0.1");
  EXPECT_EQ(office.SocksPort, 1080);
  EXPECT_EQ(office.SocksUserCode, "sockuser");
  EXPECT_FALSE(office.SavePassword);
  EXPECT_FALSE(office.Shared);
  EXPECT_EQ(office.SocksPassword, "") << "a password not to be saved is not stored";
  TFirewall spare;
  spare.Load("Spare");
  EXPECT_EQ(spare.ProxyServer, "proxy.example.com:3128");
  EXPECT_EQ(StoreText(Config, "Firewalls.ini").find("sock-Secret2"), std::string::npos);
  // Definitions added in the editor are choices of the profile at once.
  EXPECT_EQ(Items(*d.cboFirewall), (std::vector<std::string>{"(None)", "Office", "Spare"}));

  // Removing the definition the profile uses resets its choice to "(None)".
  d.cboFirewall->setCurrentIndex(2);
  Prompts.YesNo = {true};
  OnNextModal<TfrmFirewallEdit>([this](TfrmFirewallEdit& e) {
    EXPECT_EQ(e.cboFirewalls->currentText(), "Spare") << "the editor shows the profile's choice";
    e.btnRemove->click();
    EXPECT_TRUE(Prompts.Saw("Delete Firewall Profile?", "Are you sure you wish to permanently delete \"Spare\"?"));
    EXPECT_EQ(Items(*e.cboFirewalls), std::vector<std::string>{"Office"});
    EXPECT_EQ(e.txtSocksServer->text(), "10.0.0.1");
    e.btnClose->click();
  });
  d.btnEditFirewallsClick();
  EXPECT_FALSE(FirewallExists("Spare"));
  EXPECT_TRUE(Prompts.Saw("Firewall Changed",
                          "The profile for the selected firewall was removed, therefore the firewall setting has been "
                          "changed to none."));
  EXPECT_EQ(d.cboFirewall->currentText(), "(None)");

  // "(None)" stores no firewall; a picked one its name.
  TProfile p;
  d.StoreTo(p);
  EXPECT_EQ(p.Firewall, "");
  d.cboFirewall->setCurrentIndex(1);
  d.StoreTo(p);
  EXPECT_EQ(p.Firewall, "Office");
}

}  // namespace
}  // namespace pictaro::test
