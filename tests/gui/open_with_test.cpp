// "Open With": the programs the desktop registers for the selected file's
// type, started with the file as one argument and never through a shell.
#include <QAction>
#include <QMenu>

#include "gui/file_list_view.h"
#include "gui_fixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

class OpenWith : public GuiTest {
 protected:
  // A viewer that writes each argument it gets on a line of args.txt beside
  // itself, registered for JPEG pictures in a private data folder.
  void RegisterViewer(const std::string& dataDirs) {
    const std::string apps = Home + "/.local/share/applications";
    fs::create_directories(apps);
    Viewer = Tmp / "bin/viewer";
    fs::create_directories(Tmp / "bin");
    WriteFile(Viewer, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
                      "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    fs::permissions(Viewer, fs::perms::owner_all);
    WriteFile(apps + "/pictaro-test-viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Pictaro Test Viewer\nExec=" + Viewer +
                  " --open %f\nMimeType=image/jpeg;\nIcon=image-viewer\n");
    // What update-desktop-database makes of it: the desktop's index of
    // programs by type, which GIO reads.
    WriteFile(apps + "/mimeinfo.cache", "[MIME Cache]\nimage/jpeg=pictaro-test-viewer.desktop;\n");
    dataDirs_ = std::make_unique<ScopedEnv>("XDG_DATA_DIRS", dataDirs.c_str());
  }

  QMenu* BuildMenu(gui::TfrmBatch& w) {
    w.pumFilesPopup();
    w.miOpenWithListPopup();
    return w.findChild<QMenu*>("miOpenWithList");
  }

  std::string Viewer;

 private:
  std::unique_ptr<ScopedEnv> dataDirs_;
};

TEST_F(OpenWith, TheChosenProgramGetsTheFileAsOneArgument) {
  if (!fs::exists("/usr/share/mime/mime.cache")) GTEST_SKIP() << "no shared MIME database";
  RegisterViewer("/usr/share");
  const std::string d = Tmp / "pics";
  auto files = MakeFiles(d, {"$(touch pwned) `id` My Photo.jpg"});
  auto w = MakeWindow();
  w->AddFiles(files);
  QMenu* menu = BuildMenu(*w);
  EXPECT_TRUE(menu->menuAction()->isEnabled());
  QAction* viewer = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == "Pictaro Test Viewer") viewer = a;
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->toolTip().toStdString(), Viewer);
  viewer->trigger();
  const std::string args = Tmp / "bin/args.txt";
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(args), 10000);
  EXPECT_EQ(ReadFile(args), "--open\n" + files[0] + "\n");
  EXPECT_FALSE(fs::exists(d + "/pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_TRUE(Prompts.All.empty());
}

TEST_F(OpenWith, NoProgramsShowsOneDisabledItem) {
  // Without a MIME database the type is unknown and nothing is registered.
  RegisterViewer(Tmp / "nothing");
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg"}));
  QMenu* menu = BuildMenu(*w);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "No Items To Display");
  EXPECT_FALSE(menu->actions()[0]->isEnabled());
}

TEST_F(OpenWith, TheMenuFollowsTheSelection) {
  auto w = MakeWindow();
  w->AddFiles(MakeFiles(Tmp / "p", {"a.jpg", "b.jpg"}));
  auto* remove = w->findChild<QAction*>("miRemove");
  w->FileList().selectAll();
  w->pumFilesPopup();
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_FALSE(w->findChild<QMenu*>("miOpenWithList")->menuAction()->isEnabled());
  w->FileList().clearSelection();
  w->pumFilesPopup();
  EXPECT_FALSE(remove->isEnabled());
  w->FileList().SelectOnly(1);
  w->pumFilesPopup();
  EXPECT_TRUE(w->findChild<QMenu*>("miOpenWithList")->menuAction()->isEnabled());
  remove->trigger();
  EXPECT_EQ(w->FileList().Count(), 1);
}

}  // namespace
}  // namespace pictaro::test
