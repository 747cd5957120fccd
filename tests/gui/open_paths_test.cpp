// Files and folders handed to the window: from the command line, and from a
// later start through the per-user socket (also after a crash left the
// socket behind).
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "gui/file_list_view.h"
#include "gui/instance_channel.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

using gui::TInstanceServer;

class OpenPaths : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    std::filesystem::create_directories(Runtime);
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all);  // as the desktop makes it
    runtimeEnv_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", Runtime.c_str());
  }

  // The listed files, in list order.
  static std::vector<std::string> Listed(gui::TfrmBatch& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.FileList().Count(); ++i) out.push_back(w.FileList().FullPath(i));
    return out;
  }

  // Lets the event loop run until `done` or 60 seconds have passed.
  template <typename F>
  static bool PumpUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
      if (t.elapsed() > 60000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return true;
  }

  // Starts the program as a file manager would, in `folder`, on the offscreen display.
  std::unique_ptr<QProcess> Start(const QStringList& args, const std::string& folder) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Runtime));
    env.insert("PICTARO_CONFIG_DIR", QString::fromStdString(Config));
    env.insert("HOME", QString::fromStdString(Home));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(QString::fromStdString(folder));
    p->start(QString::fromStdString(PictaroBinary()), args);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }

  // Runs a later start to its end while this window keeps serving; its exit code, -1 when it hung.
  int RunLaterStart(const QStringList& args, const std::string& folder) {
    auto p = Start(args, folder);
    const bool ended = PumpUntil([&] { return p->state() == QProcess::NotRunning; });
    if (!ended) {
      p->kill();
      p->waitForFinished(5000);
      return -1;
    }
    return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
  }

  std::string Runtime = Tmp / "run";

 private:
  std::unique_ptr<ScopedEnv> runtimeEnv_;
};

TEST_F(OpenPaths, FilesAreListedAndFoldersSearchedWithoutSubfolders) {
  auto loose = MakeFiles(Tmp / "loose", {"x.jpg", "notes.txt"});
  auto album = MakeFiles(Tmp / "album", {"b.png", "a.jpg", "readme.txt"});
  MakeFiles(Tmp / "album/sub", {"deep.jpg"});
  auto second = MakeFiles(Tmp / "second", {"d.gif"});
  std::filesystem::create_directories(Tmp / "empty");
  auto w = MakeWindow();
  QSignalSpy searches(w.get(), &gui::TfrmBatch::FolderSearchFinished);
  w->OpenPaths({loose[0], loose[1], Tmp / "album", Tmp / "empty", Tmp / "second", Tmp / "gone.jpg"});
  ASSERT_TRUE(PumpUntil([&] { return searches.count() == 3; }));
  std::vector<std::string> listed = Listed(*w);
  std::sort(listed.begin() + 1, listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{loose[0], album[1], album[0], second[0]}));
  // The empty folder says so, as "Add Folder" does.
  EXPECT_TRUE(Prompts.Saw("No Files to add", "No image files were found in the folder."));
  EXPECT_EQ(w->Model().Step(), 1);
  EXPECT_TRUE(Find<QAbstractButton>(*w, "btnNext")->isEnabled());
}

TEST_F(OpenPaths, ALaterStartHandsItsFilesToTheOpenWindowAndEnds) {
  auto files = MakeFiles(Tmp / "src", {"x.jpg", "y.png"});
  MakeFiles(Tmp / "src/album", {"z.tif"});
  auto w = MakeWindow();
  TInstanceServer server;
  ASSERT_EQ(server.Listen(gui::InstanceSocketPath()), TInstanceServer::TListen::Listening);
  server.OnFiles = [&](const std::vector<std::string>& paths) { w->OpenPaths(paths); };
  QSignalSpy searches(w.get(), &gui::TfrmBatch::FolderSearchFinished);
  // Relative names, as a shell gives them: the later start makes them absolute.
  EXPECT_EQ(RunLaterStart({"x.jpg", "album"}, Tmp / "src"), 0);
  ASSERT_TRUE(PumpUntil([&] { return searches.count() == 1; }));
  EXPECT_EQ(Listed(*w), (std::vector<std::string>{files[0], Tmp / "src/album/z.tif"}));
  // Another start adds to the same list.
  EXPECT_EQ(RunLaterStart({QString::fromStdString(files[1]), QString::fromStdString(files[0])}, Tmp.Path()), 0);
  EXPECT_EQ(Listed(*w), (std::vector<std::string>{files[0], Tmp / "src/album/z.tif", files[1]}));
}

TEST_F(OpenPaths, ASocketLeftByACrashedWindowDoesNotBlockTheNextOne) {
  auto files = MakeFiles(Tmp / "src", {"x.jpg", "y.jpg"});
  const QString socketPath = gui::InstanceSocketPath();
  // A window that listens, then dies without closing its socket.
  auto crashed = Start({QString::fromStdString(files[0])}, Tmp.Path());
  ASSERT_TRUE(PumpUntil([&] { return FileExists(socketPath.toStdString()); }));
  ::kill(static_cast<pid_t>(crashed->processId()), SIGKILL);
  ASSERT_TRUE(crashed->waitForFinished(10000));
  ASSERT_TRUE(FileExists(socketPath.toStdString()));
  // Nobody answers there: a later start with files must not wait on it.
  EXPECT_FALSE(gui::HandOverFiles(socketPath, {files[1]}, 2000));

  auto w = MakeWindow();
  TInstanceServer server;
  ASSERT_EQ(server.Listen(socketPath), TInstanceServer::TListen::Listening);
  server.OnFiles = [&](const std::vector<std::string>& paths) { w->OpenPaths(paths); };
  {
    // A second window sees the live one and leaves its socket alone, also when it ends.
    TInstanceServer other;
    EXPECT_EQ(other.Listen(socketPath), TInstanceServer::TListen::OtherInstance);
  }
  EXPECT_EQ(RunLaterStart({QString::fromStdString(files[1])}, Tmp.Path()), 0);
  EXPECT_EQ(Listed(*w), std::vector<std::string>{files[1]});
}

TEST_F(OpenPaths, ASocketOfAnotherUserIsNeverRemoved) {
  const std::string path = Runtime + "/foreign.socket";
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);  // left behind, as by a crash
  ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0);
  TInstanceServer server;
  EXPECT_EQ(server.Listen(QString::fromStdString(path)), TInstanceServer::TListen::Failed);
  EXPECT_TRUE(FileExists(path));
}

TEST_F(OpenPaths, PathsHandedDuringARunWaitForItsEnd) {
  auto files = MakeFiles(Tmp / "src", {"x.jpg", "y.jpg"});
  auto w = MakeWindow();
  AddThroughDialog(*w, Dialogs, {files[0]});
  // A run that stays in progress until the test lets it end.
  std::atomic<bool> release{false};
  w->SetBatchRunner([&](const TImgSettings&, const std::vector<std::string>&, TWorkObserver&, Prompter&,
                       const std::atomic<bool>&, const TBatchOptions&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return TBatchResult{};
  });
  Prompts.Texts.push_back(std::string("trip"));  // the batch name
  Find<QAbstractButton>(*w, "btnWebsite")->click();
  Find<QAbstractButton>(*w, "btnFinish")->click();
  ASSERT_TRUE(PumpUntil([&] { return w->RunInProgress(); }));
  w->OpenPaths({files[1]});
  EXPECT_EQ(w->FileList().Count(), 1);
  release = true;
  ASSERT_TRUE(PumpUntil([&] { return w->FileList().Count() == 2; }));
  EXPECT_EQ(Listed(*w), files);
}

}  // namespace
}  // namespace pictaro::test
