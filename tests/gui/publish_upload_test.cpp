// Publishing through the windows against a real FTP server: the publishing
// window's list and "Upload Now...", and the remote server window's
// connection, folder view, folder commands, upload, abort and final report.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include "core/publish/binary_extensions.h"
#include "core/publish/firewall.h"
#include "core/publish/profile.h"
#include "gui/frm_ftp_connect.h"
#include "gui/frm_ftp_upload.h"
#include "gui/ks_ftp_upload.h"
#include "gui/server_frm.h"
#include "publish_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;
using gui::TfrmFTPConnect;
using gui::TfrmFTPUpload;

// Collects the first-column text of each top-level row in the order the view holds them, so a
// whole listing can be compared with one vector.
std::vector<std::string> Names(const QTreeWidget& view) {
  std::vector<std::string> out;
  for (int i = 0; i < view.topLevelItemCount(); ++i) out.push_back(view.topLevelItem(i)->text(0).toStdString());
  return out;
}

// Searches the top-level rows for the first one whose first column equals `name` exactly. It
// returns nullptr when no row matches, which the tests use to check that a file is absent.
QTreeWidgetItem* Row(const QTreeWidget& view, const QString& name) {
  for (int i = 0; i < view.topLevelItemCount(); ++i)
    if (view.topLevelItem(i)->text(0) == name) return view.topLevelItem(i);
  return nullptr;
}

// The remote window counts as ready when State() reports 4 and Busy() is false. The tests poll
// this before each command, so every click starts from a settled window.
bool Idle(const TfrmFTPConnect& c) { return c.State() == 4 && !c.Busy(); }

using PublishWindowTest = PublishTest;

// Runs two publishing rounds against one server. In the first, the server refuses one file, the
// failure is reported and the window stays open. In the second, that file is off the list,
// everything arrives and both windows close.
TEST_F(PublishWindowTest, PublishesAFolderReportsTheRefusedFileAndClosesWhenAllArrived) {
  PICTARO_START_FTP();
  fs::create_directories(Remote("site"));
  SaveProfile("Test Server", "site");
  // Several contents carry CRLF pairs, so the copies on the server show which transfer mode each
  // file went in.
  std::vector<std::string> files = {Local("index.html", "<p>\r\nhello</p>\r\n"), Local("photo.jpg", "\xFF\xD8\r\n"),
                                    Local("refuse-this.txt", "no"), Local("style.css", "p{}\r\n"),
                                    Local("thumb.png", "\x89PNG\r\n")};
  TfrmFTPUpload w(Prompts, Dialogs);
  PublishControls ui(w);
  w.SetPublishList(files);
  ASSERT_EQ(ui.lbPublish->count(), 5);
  // Binary and text files are told apart by their icons.
  std::vector<bool> binary;
  // Each list item carries its binary flag under Qt::UserRole. The expected pattern follows the
  // extensions: .jpg and .png are binary, while .html, .txt and .css are not.
  for (int i = 0; i < ui.lbPublish->count(); ++i) binary.push_back(ui.lbPublish->item(i)->data(Qt::UserRole).toBool());
  EXPECT_EQ(binary, (std::vector<bool>{false, true, false, false, true}));
  EXPECT_NE(ui.lbPublish->item(0)->icon().cacheKey(), ui.lbPublish->item(1)->icon().cacheKey());
  // The profile saved above is the one preselected in the combo box.
  EXPECT_EQ(ui.cbProfiles->currentText(), "Test Server");

  bool sawWindow = false;
  // The handler runs while the remote window is open, so every check on that window lives inside
  // it. The btnPublishNowClick call below returns only after the handler has closed the window.
  OnNextModal<TfrmFTPConnect>([&](TfrmFTPConnect& c) {
    RemoteControls remote(c);
    sawWindow = true;
    EXPECT_EQ(c.windowTitle(), "Remote Server - [ 127.0.0.1 ]");
    // The list is split by kind and each part keeps list order: entries 0, 2 and 3 are text,
    // entries 1 and 4 are binary.
    EXPECT_EQ(c.TextFiles(), (std::vector<std::string>{files[0], files[2], files[3]}));
    EXPECT_EQ(c.BinaryFiles(), (std::vector<std::string>{files[1], files[4]}));
    // On a timeout the FTP log is printed, so a failed connect can be read from the test output.
    ASSERT_TRUE(WaitFor([&] { return Idle(c); })) << remote.memoLog->toPlainText().toStdString();
    EXPECT_EQ(remote.lblPath->text(), "Remote Path: /site");
    EXPECT_EQ(remote.pcRemote->tabText(0), "Server Directory");
    EXPECT_EQ(remote.pcRemote->tabText(1), "FTP Log");
    EXPECT_TRUE(remote.btnCancel->isHidden());
    EXPECT_TRUE(remote.pbProgress->isHidden());

    // The spy is attached before the click, so a signal emitted during the upload cannot be
    // missed.
    QSignalSpy finished(&c, &TfrmFTPConnect::UploadFinished);
    remote.btnPublishNow->click();
    // The button is disabled at once by the click itself, before any file has been sent.
    EXPECT_FALSE(remote.btnPublishNow->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    // The report travels as the signal's first argument and is unpacked from its QVariant.
    auto report = finished.at(0).at(0).value<TUploadReport>();
    EXPECT_FALSE(report.Aborted);
    ASSERT_EQ(report.Failed.size(), 1u);
    EXPECT_EQ(report.Failed[0].first, files[2]);
    // The final report names the failed file; the window stays open.
    std::string expected = "Upload finished: 1 of 5 files failed:\r\n\r\n" + files[2] + ": ";
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().substr(0, expected.size()), expected) << Messages().back();
    // The server's refusal code must appear in the reply part of the message.
    EXPECT_NE(Messages().back().find("553"), std::string::npos) << Messages().back();
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(remote.btnPublishNow->isEnabled());
    EXPECT_TRUE(remote.btnCancel->isHidden());
    QString log = remote.memoLog->toPlainText();
    EXPECT_TRUE(log.contains("230")) << log.toStdString();
    EXPECT_FALSE(log.contains("secret")) << "the password is never logged";
    EXPECT_TRUE(log.contains("Connected: "));
    // The view shows what arrived.
    EXPECT_NE(Row(*remote.lvRemote, "index.html"), nullptr);
    EXPECT_EQ(Row(*remote.lvRemote, "refuse-this.txt"), nullptr);
    // Closing here gives the publishing window a result that is not Accepted, so that window stays
    // open.
    remote.btnClose->click();
  });
  w.btnPublishNowClick();
  ASSERT_TRUE(sawWindow);
  EXPECT_TRUE(w.result() != QDialog::Accepted) << "the publishing window stays open after Cancel";
  EXPECT_EQ(ui.lbPublish->count(), 5);
  // In text mode each CRLF becomes LF: "<p>\r\nhello</p>\r\n" arrives as "<p>\nhello</p>\n". The
  // .png keeps its CR byte because it went in binary mode.
  EXPECT_EQ(ReadFile(Remote("site/index.html")), "<p>\nhello</p>\n") << "text mode";
  EXPECT_EQ(ReadFile(Remote("site/thumb.png")), "\x89PNG\r\n") << "binary mode";
  EXPECT_FALSE(fs::exists(Remote("site/refuse-this.txt")));

  // Take the refused file off the list; now everything arrives and both windows close.
  ui.lbPublish->setCurrentRow(2);
  EXPECT_TRUE(ui.btnUploadRemove->isEnabled());
  // The confirmation asked by Remove is answered Yes from this queue.
  Prompts.YesNo = {true};
  ui.btnUploadRemove->click();
  EXPECT_TRUE(Prompts.Saw("FTP Upload", "Do you really want to delete \"" + files[2] + "\" from the publish list?"));
  EXPECT_EQ(w.PublishList(), (std::vector<std::string>{files[0], files[1], files[3], files[4]}));
  // Once row 2 is removed, the selection moves back to row 1, the entry that came before it.
  EXPECT_EQ(ui.lbPublish->currentRow(), 1) << "the previous entry is selected";
  // The prompt record is emptied so that only the second run's messages are compared below.
  Prompts.All.clear();
  OnNextModal<TfrmFTPConnect>([&](TfrmFTPConnect& c) {
    RemoteControls remote(c);
    ASSERT_TRUE(WaitFor([&] { return Idle(c); }));
    remote.btnPublishNow->click();
    // When every file arrives, the remote window closes itself with Accepted and needs no click on
    // Close.
    ASSERT_TRUE(WaitFor([&] { return !c.isVisible(); }));
    EXPECT_EQ(c.result(), QDialog::Accepted);
  });
  w.btnPublishNowClick();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Upload Completed!"});
  EXPECT_EQ(w.result(), QDialog::Accepted) << "the publishing window closes too";
}

// Records the folder view's rows each time a row is added during an upload, to show that arrivals
// appear one by one in sorted order.
TEST_F(PublishWindowTest, TheFolderViewShowsEachFileAsItArrives) {
  PICTARO_START_FTP();
  fs::create_directories(Remote("site"));
  SaveProfile("Test Server", "site");
  std::vector<std::string> files = {Local("b.jpg", "\xFF\xD8 b"), Local("a.jpg", "\xFF\xD8 a"),
                                    Local("refuse-this.txt", "no"), Local("c.jpg", "\xFF\xD8 c")};
  TfrmFTPUpload w(Prompts, Dialogs);
  w.SetPublishList(files);
  OnNextModal<TfrmFTPConnect>([&](TfrmFTPConnect& c) {
    RemoteControls remote(c);
    ASSERT_TRUE(WaitFor([&] { return Idle(c); }));
    // Each row the view gains during the upload, with the rows it then holds.
    std::vector<std::vector<std::string>> seen;
    // The rowsInserted hook takes a snapshot only while Uploading() is true, so rows added by the
    // initial listing are not recorded.
    QObject::connect(remote.lvRemote->model(), &QAbstractItemModel::rowsInserted, &c, [&] {
      if (c.Uploading()) seen.push_back(Names(*remote.lvRemote));
    });
    QSignalSpy finished(&c, &TfrmFTPConnect::UploadFinished);
    remote.btnPublishNow->click();
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    // Text files go first, then b, a, c in list order; the refused file
    // never shows; each lands in its sorted place.
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"b.jpg"}, {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg", "c.jpg"}}));
    const QTreeWidgetItem* row = Row(*remote.lvRemote, "c.jpg");
    ASSERT_NE(row, nullptr);
    // The size column shows 4 for c.jpg: two leading bytes, a space and "c".
    EXPECT_EQ(row->text(1), "4");
    remote.btnClose->click();
  });
  w.btnPublishNowClick();
}

// Checks how the publish list handles duplicates and case, and that a profile whose port is not a
// number stops publishing before any window opens.
TEST_F(PublishWindowTest, PublishListAddsWithoutDuplicatesAndRefusesABadPort) {
  // a.html and A.HTML differ only in case, so they are two separate paths.
  std::vector<std::string> files = {Local("a.html", "a"), Local("A.HTML", "b"), Local("b.gif", "c")};
  TProfile p;
  p.HostName = "127.0.0.1";
  // "2x1" cannot be read as an integer, so Publish must stop at validation.
  p.Port = "2x1";
  p.Save("Bad Port");
  TfrmFTPUpload w(Prompts, Dialogs);
  PublishControls ui(w);
  w.SetPublishList({files[0]});
  // Paths compare exactly: A.HTML is another file; a.html is listed already.
  Dialogs.AnyFiles.push_back({QString::fromStdString(files[1]), QString::fromStdString(files[0])});
  Dialogs.AnyFiles.push_back({QString::fromStdString(files[2])});
  ui.btnUploadAdd->click();
  EXPECT_EQ(w.PublishList(), (std::vector<std::string>{files[0], files[1]}));
  // When a chosen file is already listed, its existing entry at row 0 gets the selection, not the
  // new A.HTML.
  EXPECT_EQ(ui.lbPublish->currentRow(), 0) << "the entry listed already is selected";
  ui.btnUploadAdd->click();
  EXPECT_EQ(w.PublishList(), (std::vector<std::string>{files[0], files[1], files[2]}));
  // The second answer appends b.gif and selects it at row 2.
  EXPECT_EQ(ui.lbPublish->currentRow(), 2);

  bool opened = false;
  OnNextModal<TfrmFTPConnect>([&](TfrmFTPConnect&) { opened = true; });
  w.btnPublishNowClick();
  EXPECT_EQ(Messages(), std::vector<std::string>{"'2x1' is not a valid integer value"});
  // Pending events are processed, so a remote window that had been queued would have shown before
  // `opened` is checked.
  QApplication::processEvents();
  EXPECT_FALSE(opened) << "no connection is tried";
}

// Drives the remote window directly: listing and navigating folders, making a folder, aborting an
// upload in progress and then sending the whole list again.
TEST_F(PublishWindowTest, FolderCommandsAbortAndStartingAgain) {
  // The server is throttled, so the 16,000,000-byte file is still in transfer when Cancel is
  // clicked.
  PICTARO_START_FTP({"--throttle", "400000"});
  fs::create_directories(Remote("site/sub"));
  WriteFile(Remote("site/old.txt"), "12345");
  TProfile profile = SaveProfile("Slow", "site/sub");
  std::string big(16'000'000, 'b');
  std::vector<std::string> files = {Local("first.txt", "first"), Local("big.jpg", big), Local("last.gif", "z")};

  TfrmFTPConnect c(Prompts);
  RemoteControls remote(c);
  ASSERT_TRUE(c.Prepare(profile, files, {}));
  QSignalSpy connected(&c, &TfrmFTPConnect::ConnectFinished);
  c.show();
  // The test waits for both the connect signal and the idle state, so the first folder listing has
  // finished before any check.
  ASSERT_TRUE(WaitFor([&] { return connected.count() == 1 && Idle(c); }));
  EXPECT_TRUE(connected.at(0).at(0).toBool());
  EXPECT_EQ(remote.lblPath->text(), "Remote Path: /site/sub");

  // Up One Folder: the parent with its folder and file, sizes shown.
  remote.btnUpOneFolder->click();
  ASSERT_TRUE(WaitFor([&] { return Idle(c) && remote.lblPath->text() == "Remote Path: /site"; }));
  // Folders are listed before files, whatever the order of their names.
  EXPECT_EQ(Names(*remote.lvRemote), (std::vector<std::string>{"sub", "old.txt"})) << "folders first";
  EXPECT_EQ(remote.lvRemote->headerItem()->text(0), "Name");
  EXPECT_EQ(remote.lvRemote->headerItem()->text(1), "Size");
  EXPECT_EQ(remote.lvRemote->headerItem()->text(2), "Date");
  // "12345" is five bytes.
  EXPECT_EQ(Row(*remote.lvRemote, "old.txt")->text(1), "5");
  // MLSD's UTC time, shown in local time.
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")
                  .match(Row(*remote.lvRemote, "old.txt")->text(2))
                  .hasMatch())
      << Row(*remote.lvRemote, "old.txt")->text(2).toStdString();
  EXPECT_TRUE(remote.memoLog->toPlainText().contains("Changing to folder: /site"));

  // New Folder asks for the name and shows the folder; a double click opens it.
  Prompts.Texts = {std::string("fresh")};
  remote.btnMakeFolder->click();
  // Row returns nullptr until the new folder is listed, and that pointer serves as the condition.
  ASSERT_TRUE(WaitFor([&] { return Idle(c) && Row(*remote.lvRemote, "fresh"); }));
  EXPECT_TRUE(Prompts.Saw("Make Folder", "Enter the name of the folder you wish to create on the server."));
  EXPECT_TRUE(fs::is_directory(Remote("site/fresh")));
  // The view's double-click signal is emitted directly, as a user's double click would emit it.
  emit remote.lvRemote->itemDoubleClicked(Row(*remote.lvRemote, "fresh"), 0);
  ASSERT_TRUE(WaitFor([&] { return Idle(c) && remote.lblPath->text() == "Remote Path: /site/fresh"; }));
  // A double click on a file does nothing.
  remote.btnUpOneFolder->click();
  ASSERT_TRUE(WaitFor([&] { return Idle(c) && remote.lblPath->text() == "Remote Path: /site"; }));
  emit remote.lvRemote->itemDoubleClicked(Row(*remote.lvRemote, "old.txt"), 0);
  // Busy() is checked straight after the double click: opening a file row starts no command.
  EXPECT_FALSE(c.Busy());

  // Cancel the upload while the large file is on its way.
  QSignalSpy finished(&c, &TfrmFTPConnect::UploadFinished);
  remote.btnPublishNow->click();
  ASSERT_TRUE(WaitFor([&] { return remote.pbProgress->value() >= 100; })) << "the first file has arrived";
  EXPECT_TRUE(remote.pbProgress->isVisible());
  EXPECT_TRUE(remote.btnCancel->isVisible());
  remote.btnCancel->click();
  // The label changes and Cancel is disabled synchronously, so an abort cannot be requested twice.
  EXPECT_EQ(remote.lblProgress->text(), "Aborting Upload, please wait...");
  EXPECT_FALSE(remote.btnCancel->isEnabled());
  EXPECT_TRUE(c.AbortPending());
  ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
  auto report = finished.at(0).at(0).value<TUploadReport>();
  EXPECT_TRUE(report.Aborted);
  // Only first.txt was complete before the abort.
  EXPECT_EQ(report.Sent, std::vector<std::string>{files[0]});
  EXPECT_FALSE(c.AbortPending());
  EXPECT_TRUE(remote.btnCancel->isHidden());
  EXPECT_TRUE(remote.pbProgress->isHidden());
  EXPECT_TRUE(remote.btnPublishNow->isEnabled());
  EXPECT_TRUE(c.isVisible());
  // Neither the interrupted big.jpg nor the never-started last.gif is left on the server.
  EXPECT_FALSE(fs::exists(Remote("site/big.jpg")));
  EXPECT_FALSE(fs::exists(Remote("site/last.gif")));
  EXPECT_TRUE(Messages().empty()) << "an abort shows no final message";

  // Starting again sends the whole list from its first file.
  fs::remove(files[1]);
  WriteFile(files[1], "small now");
  remote.btnPublishNow->click();
  ASSERT_TRUE(WaitFor([&] { return finished.count() == 2; }));
  EXPECT_TRUE(finished.at(1).at(0).value<TUploadReport>().AllArrived());
  // The second run starts again from the first file, so big.jpg now holds its new content.
  EXPECT_EQ(ReadFile(Remote("site/big.jpg")), "small now");
  EXPECT_EQ(ReadFile(Remote("site/last.gif")), "z");
  EXPECT_EQ(c.result(), QDialog::Accepted);
}

// Closing the remote window in the middle of a transfer must stop it at once and must not replace
// the server's existing copy.
TEST_F(PublishWindowTest, ClosingDuringAnUploadEndsItAndLeavesNoPartialFile) {
  PICTARO_START_FTP({"--throttle", "400000"});
  // The copy already on the server must survive the interrupted upload.
  WriteFile(Remote("big.jpg"), "the good old file");
  TProfile profile = SaveProfile("Slow");
  std::vector<std::string> files = {Local("big.jpg", std::string(16'000'000, 'b'))};
  TfrmFTPConnect c(Prompts);
  RemoteControls remote(c);
  ASSERT_TRUE(c.Prepare(profile, files, {}));
  c.show();
  ASSERT_TRUE(WaitFor([&] { return Idle(c); }));
  remote.btnPublishNow->click();
  ASSERT_TRUE(WaitFor([&] { return remote.pbProgress->value() > 0; })) << "the file is on its way";
  remote.btnClose->click();
  EXPECT_FALSE(c.isVisible());
  EXPECT_EQ(c.result(), QDialog::Rejected);
  // Busy() is already false right after Close, with no waiting.
  EXPECT_FALSE(c.Busy());
  EXPECT_EQ(ReadFile(Remote("big.jpg")), "the good old file");
  // The transfer's hidden .big.jpg.part file may remain for a while; the test allows up to 20
  // seconds for it to disappear.
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(Remote(".big.jpg.part")); }, 20000));
}

// A connect that fails must be shown in the label and the log, must open no folder, and must leave
// publishing unusable.
TEST_F(PublishWindowTest, FailedConnectionIsReportedAndOpensNoFolder) {
  TProfile p;
  p.HostName = "127.0.0.1";
  // No server is started on this free port, so the connect attempt fails.
  p.Port = std::to_string(FreePort());
  p.HostDirName = "site";
  p.Username = "writer";
  p.Password = "x";
  p.Timeout = 10;
  TfrmFTPConnect c(Prompts);
  RemoteControls remote(c);
  ASSERT_TRUE(c.Prepare(p, {}, {}));
  QSignalSpy connected(&c, &TfrmFTPConnect::ConnectFinished);
  c.show();
  // The test waits on the connect signal with Busy() false rather than on Idle, since a failed
  // connect need not reach that state.
  ASSERT_TRUE(WaitFor([&] { return connected.count() == 1 && !c.Busy(); }));
  EXPECT_FALSE(connected.at(0).at(0).toBool());
  EXPECT_TRUE(remote.lblProgress->text().startsWith("Connection failed: ")) << remote.lblProgress->text().toStdString();
  QString log = remote.memoLog->toPlainText();
  EXPECT_TRUE(log.contains("Connection failed: "));
  EXPECT_FALSE(log.contains("Connected: "));
  EXPECT_TRUE(remote.lblPath->text().isEmpty()) << "no folder was opened";
  EXPECT_FALSE(remote.btnPublishNow->isEnabled());
  // The slot is called directly, bypassing the disabled button, and it must still start nothing.
  c.btnPublishNowClick();
  EXPECT_FALSE(c.Busy()) << "nothing happens while not connected";
}

// Connects through a SOCKS5 proxy whose password is not saved. The password must be asked without
// echo, must be kept out of the log and the settings file, and the login must arrive from the
// proxy.
TEST_F(PublishWindowTest, UnsavedSocksPasswordIsAskedWithoutEchoAndNeverLogged) {
  PICTARO_START_FTP();
  // The test is skipped when the proxy program is not installed.
  if (!HaveTool("/usr/bin/microsocks")) GTEST_SKIP() << "/usr/bin/microsocks is not installed";
  fs::create_directories(Tmp / "socks");
  SocksTestProxy proxy(Tmp / "socks", "sockuser", "sock-Secret4");
  ASSERT_TRUE(proxy.Started());
  TFirewall f;
  f.FirewallType = TFirewallType::Socks5;
  f.SocksServer = "127.0.0.1";
  f.SocksPort = proxy.Port();
  f.SocksUserCode = "sockuser";
  f.SocksPassword = "sock-Secret4";
  // With SavePassword false, the password has to be asked each time it is needed.
  f.SavePassword = false;
  f.Save("Office");
  TProfile p = SaveProfile("Behind");
  p.Firewall = "Office";
  p.Save("Behind");

  TfrmFTPUpload w(Prompts, Dialogs);
  w.SetPublishList({Local("page.html", "<p>x</p>")});
  // This queued text answers the firewall password prompt.
  Prompts.Texts = {std::string("sock-Secret4")};
  bool sawWindow = false;
  OnNextModal<TfrmFTPConnect>([&](TfrmFTPConnect& c) {
    RemoteControls remote(c);
    sawWindow = true;
    ASSERT_TRUE(WaitFor([&] { return Idle(c); })) << remote.memoLog->toPlainText().toStdString();
    remote.btnPublishNow->click();
    ASSERT_TRUE(WaitFor([&] { return !c.isVisible(); }));
    QString log = remote.memoLog->toPlainText();
    EXPECT_FALSE(log.contains("sock-Secret4"));
    EXPECT_FALSE(log.contains("secret"));
  });
  w.btnPublishNowClick();
  ASSERT_TRUE(sawWindow);
  ASSERT_FALSE(Prompts.All.empty());
  // The first prompt recorded must be the firewall password request, made as a secret text prompt.
  const Shown& asked = Prompts.All.front();
  EXPECT_EQ(asked.Kind, "text");
  EXPECT_EQ(asked.Caption, "Firewall Password");
  EXPECT_TRUE(asked.Secret) << "typed without echo";
  EXPECT_EQ(ReadFile(Remote("page.html")), "<p>x</p>");
  auto logins = server->Logins();
  ASSERT_FALSE(logins.empty());
  // The server records each login with its source address; the proxy's outgoing address proves the
  // connection went through the proxy.
  EXPECT_EQ(logins.back(), std::string("writer ") + SocksTestProxy::kOutgoingAddress) << "came through the proxy";
  // The unsaved password must not be written to Firewalls.ini.
  EXPECT_EQ(ReadFile(Config + "/Firewalls.ini").find("sock-Secret4"), std::string::npos);
}

// Drives TKSFTPUpload: Execute shows its Files in the publishing window, and the Add, Edit and
// Delete profile commands work through the server dialog.
TEST_F(PublishWindowTest, ComponentShowsTheFilesAndOffersTheProfileCommands) {
  std::vector<std::string> files = {Local("a.html", "a"), Local("b.jpg", "b")};
  // No parent widget is given; the prompter and the dialogs come from the fixture.
  gui::TKSFTPUpload upload(nullptr, &Prompts, &Dialogs);
  upload.Files = files;
  bool shown = false;
  OnNextModal<TfrmFTPUpload>([&](TfrmFTPUpload& w) {
    PublishControls ui(w);
    shown = true;
    EXPECT_EQ(w.PublishList(), files);
    ui.btnClose->click();
  });
  upload.Execute();
  EXPECT_TRUE(shown);

  OnNextModal<gui::TServerFrm>([](gui::TServerFrm& d) {
    ServerControls server(d);
    server.txtProfileName->setText("Made");
    server.txtHostName->setText("made.example.com");
    server.btnOk->click();
  });
  // AddProfile returns the name entered in the dialog.
  EXPECT_EQ(upload.AddProfile(), "Made");
  std::vector<std::string> names;
  // LoadProfilesIntoStringList returns 0 here and fills the list with the single profile saved.
  EXPECT_EQ(upload.LoadProfilesIntoStringList(names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"Made"});
  OnNextModal<gui::TServerFrm>([](gui::TServerFrm& d) {
    ServerControls server(d);
    EXPECT_EQ(server.txtHostName->text(), "made.example.com");
    server.btnCancel->click();
  });
  // Cancel in the edit dialog makes EditProfile return an empty name.
  EXPECT_EQ(upload.EditProfile("Made"), "");
  // DeleteProfile removes the profile and asks nothing first.
  EXPECT_TRUE(upload.DeleteProfile("Made"));
  EXPECT_FALSE(ProfileExists("Made"));
  EXPECT_TRUE(Prompts.All.empty()) << "the component's remove does not ask";
}

}  // namespace
}  // namespace pictaro::test

namespace pictaro::test {
namespace {

// A gallery with albums in subfolders: the window sends the tree below the
// gallery's folder; a file added from elsewhere goes into the folder shown.
TEST_F(PublishWindowTest, AGalleryWithSubfoldersKeepsThemOnTheServer) {
  // Publishes a gallery whose files sit in nested folders, plus one file from outside the gallery.
  PICTARO_START_FTP();
  fs::create_directories(Remote("site"));
  SaveProfile("Test Server", "site");
  std::string gallery = Tmp / "gallery";
  // Spaces and non-ASCII letters in the folder names test how paths are passed to the server.
  fs::create_directories(gallery + "/album 1/große Bilder");
  WriteFile(gallery + "/index.html", "<p>index</p>\n");
  WriteFile(gallery + "/album 1/page.html", "<p>album</p>\n");
  // The explicit length of 5 keeps the trailing NUL byte, which a plain C string would drop.
  WriteFile(gallery + "/album 1/große Bilder/p 1.jpg", std::string("\xFF\xD8\r\n\x00", 5));
  std::string extra = Local("extra.png", "\x89PNG\r\n");
  std::vector<std::string> files = {gallery + "/index.html", gallery + "/album 1/page.html",
                                    gallery + "/album 1/große Bilder/p 1.jpg", extra};
  gui::TKSFTPUpload upload(nullptr, &Prompts, &Dialogs);
  upload.Files = files;
  // With TreeRoot set, each file's path below the gallery is rebuilt on the server.
  upload.TreeRoot = gallery;
  OnNextModal<TfrmFTPUpload>([&](TfrmFTPUpload& w) {
    EXPECT_EQ(w.TreeRoot(), gallery);
    // This handler is registered inside the publishing window's handler, because the remote window
    // only opens from that window's Publish click.
    OnNextModal<TfrmFTPConnect>([&](TfrmFTPConnect& c) {
      RemoteControls remote(c);
      ASSERT_TRUE(WaitFor([&] { return Idle(c); })) << remote.memoLog->toPlainText().toStdString();
      remote.btnPublishNow->click();
      ASSERT_TRUE(WaitFor([&] { return !c.isVisible(); })) << remote.memoLog->toPlainText().toStdString();
    });
    w.btnPublishNowClick();
  });
  upload.Execute();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Upload Completed!"});
  EXPECT_EQ(ReadFile(Remote("site/index.html")), "<p>index</p>\n");
  EXPECT_EQ(ReadFile(Remote("site/album 1/page.html")), "<p>album</p>\n");
  EXPECT_EQ(ReadFile(Remote("site/album 1/große Bilder/p 1.jpg")), std::string("\xFF\xD8\r\n\x00", 5));
  // The file from outside the tree lands directly in the profile's folder.
  EXPECT_EQ(ReadFile(Remote("site/extra.png")), "\x89PNG\r\n");
}

// A gallery published again with "Skip files the server holds unchanged"
// sends only what changed; the choice is remembered for the next window.
TEST_F(PublishWindowTest, SkipUnchangedIsRememberedAndSendsOnlyWhatChanged) {
  // Publishes the same gallery three times with different settings of the "skip unchanged" box.
  PICTARO_START_FTP();
  fs::create_directories(Remote("site"));
  SaveProfile("Test Server", "site");
  std::string gallery = Tmp / "gallery";
  fs::create_directories(gallery + "/album");
  WriteFile(gallery + "/index.html", "<p>index</p>\n");
  WriteFile(gallery + "/album/index.html", "<p>album</p>\n");
  WriteFile(gallery + "/album/tn_a.jpg", std::string("\xFF\xD8\r\n\x00", 5));
  const std::vector<std::string> files = {gallery + "/index.html", gallery + "/album/index.html",
                                          gallery + "/album/tn_a.jpg"};
  // Every local file gets a time two hours back; the file rewritten below gets the current time
  // and a new size.
  for (const auto& f : files)
    fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(2));
  // One publishing run; `skip` is what the box should show and be set to.
  auto publish = [&](bool shown, bool skip) {
    std::string log;
    gui::TKSFTPUpload upload(nullptr, &Prompts, &Dialogs);
    upload.Files = files;
    upload.TreeRoot = gallery;
    OnNextModal<TfrmFTPUpload>([&](TfrmFTPUpload& w) {
      PublishControls ui(w);
      EXPECT_EQ(ui.chkSkipUnchanged->isChecked(), shown);
      // The box is clicked only when its state differs, since each click toggles it.
      if (ui.chkSkipUnchanged->isChecked() != skip) ui.chkSkipUnchanged->click();
      OnNextModal<TfrmFTPConnect>([&](TfrmFTPConnect& c) {
        RemoteControls remote(c);
        ASSERT_TRUE(WaitFor([&] { return Idle(c); })) << remote.memoLog->toPlainText().toStdString();
        remote.btnPublishNow->click();
        ASSERT_TRUE(WaitFor([&] { return !c.isVisible(); })) << remote.memoLog->toPlainText().toStdString();
        log = remote.memoLog->toPlainText().toStdString();
      });
      w.btnPublishNowClick();
    });
    upload.Execute();
    return log;
  };
  // The first run, with the box off, sends all three files.
  std::string log = publish(false, false);
  EXPECT_NE(log.find("3 sent, 0 skipped (unchanged), 0 failed"), std::string::npos) << log;
  EXPECT_FALSE(StoredSkipUnchanged());

  WriteFile(gallery + "/album/index.html", "<p>album, grown</p>\n");
  // The box is ticked, so only the rewritten album page is sent and the other two are skipped.
  log = publish(false, true);
  EXPECT_TRUE(StoredSkipUnchanged());
  EXPECT_NE(log.find("1 sent, 2 skipped (unchanged), 0 failed"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(Remote("site/album/index.html")), "<p>album, grown</p>\n");

  // The box opens already ticked from the stored choice; nothing changed, so all three files are
  // skipped.
  log = publish(true, true);  // remembered
  EXPECT_NE(log.find("0 sent, 3 skipped (unchanged), 0 failed"), std::string::npos) << log;
  // Nothing empties the prompt record between runs, so each of the three runs adds its own "Upload
  // Completed!" message.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Upload Completed!", "Upload Completed!", "Upload Completed!"}));
}

}  // namespace
}  // namespace pictaro::test
