#pragma once
// Shared set-up of the window tests: one QApplication on the offscreen
// platform, settings and home folders in a temporary folder, and scripted
// stand-ins for the prompts, the file dialogs and the desktop's opener.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "core/platform/shell.h"
#include "core/prompter.h"
#include "gui/dialogs.h"
#include "gui/frm_batch.h"
#include "support/test_env.h"

namespace pictaro::test {

// Opens a gate that holds a worker once, at the latest when the test ends,
// so that a failed expectation never leaves the work waiting for ever.
class GateOpener {
 public:
  explicit GateOpener(std::binary_semaphore& gate) : gate_(gate) {}
  ~GateOpener() { Open(); }
  void Open() {
    if (!open_) gate_.release();
    open_ = true;
  }

 private:
  std::binary_semaphore& gate_;
  bool open_ = false;
};

inline QApplication& App() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

struct Shown {
  std::string Kind;  // "message", "yesno", "text"
  std::string Caption;
  std::string Text;
  PromptIcon Icon = PromptIcon::None;
  std::string Initial;  // for "text": the text the box started with
  bool Secret = false;  // for "text": typed without echo
};

// Answers from a script; records every text shown. Unanswered questions get
// No / cancel.
class TestPrompter final : public Prompter {
 public:
  std::deque<bool> YesNo;
  std::deque<std::optional<std::string>> Texts;
  std::vector<Shown> All;

  void ShowMessage(const std::string& caption, const std::string& text, PromptIcon icon) override {
    All.push_back({"message", caption, text, icon, {}});
  }
  bool AskYesNo(const std::string& caption, const std::string& text, PromptIcon icon) override {
    All.push_back({"yesno", caption, text, icon, {}});
    if (YesNo.empty()) return false;
    bool a = YesNo.front();
    YesNo.pop_front();
    return a;
  }
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt, const std::string& initial,
                                     bool secret) override {
    All.push_back({"text", caption, prompt, PromptIcon::None, initial, secret});
    if (Texts.empty()) return std::nullopt;
    auto a = Texts.front();
    Texts.pop_front();
    return a;
  }
  bool Saw(const std::string& caption, const std::string& text) const {
    for (const auto& s : All)
      if (s.Caption == caption && s.Text == text) return true;
    return false;
  }
};

struct FolderAnswer {
  std::optional<QString> Folder;
  bool Recurse = false;
};

class TestDialogs final : public gui::TDialogs {
 public:
  std::deque<QStringList> Files;
  std::deque<FolderAnswer> Folders;
  std::deque<QStringList> AnyFiles;                     // answers of the any-files dialog
  std::vector<QString> FileStarts;                      // start folder of each add-images dialog
  std::vector<std::pair<QString, QString>> FolderAsks;  // (title, start folder)
  std::vector<QString> FolderChecks;                    // check-box caption of each folder dialog

  QStringList ChooseImageFiles(QWidget*, const QString& startFolder) override {
    FileStarts.push_back(startFolder);
    if (Files.empty()) return {};
    QStringList f = Files.front();
    Files.pop_front();
    return f;
  }
  QStringList ChooseAnyFiles(QWidget*, const QString&) override {
    if (AnyFiles.empty()) return {};
    QStringList f = AnyFiles.front();
    AnyFiles.pop_front();
    return f;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString& title, const QString& startFolder,
                                      const QString& checkCaption, bool* checked) override {
    FolderAsks.push_back({title, startFolder});
    FolderChecks.push_back(checkCaption);
    if (Folders.empty()) return std::nullopt;
    FolderAnswer a = Folders.front();
    Folders.pop_front();
    if (checked) *checked = a.Recurse;
    return a.Folder;
  }
};

class TestOpener final : public DocumentOpener {
 public:
  std::vector<std::string> Opened;
  int Result = kShellOk;
  int Open(const std::string& file, const std::string&, const std::string&) override {
    Opened.push_back(file);
    return Result;
  }
};

class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { App(); }

  void SetUp() override {
    namespace fs = std::filesystem;
    Home = Tmp / "home";
    fs::create_directories(Home + "/Pictures");
    Config = Tmp / "config";
    env_.push_back(std::make_unique<ScopedEnv>("PICTARO_CONFIG_DIR", Config.c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("HOME", Home.c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (Home + "/.config").c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", (Home + "/.local/share").c_str()));
  }

  std::unique_ptr<gui::TfrmBatch> MakeWindow() {
    gui::TWindowServices services{&Prompts, &Dialogs, &Opener};
    auto w = std::make_unique<gui::TfrmBatch>(services);
    w->BatchOptions().Jobs = 1;
    w->show();
    QApplication::processEvents();
    return w;
  }

  // Adds files through "Add Image(s)..." with the scripted dialog.
  static void AddThroughDialog(gui::TfrmBatch& w, TestDialogs& d, const std::vector<std::string>& paths) {
    QStringList files;
    for (const auto& p : paths) files << QString::fromStdString(p);
    d.Files.push_back(files);
    w.btnFilesAddClick();
  }

  template <typename T = QWidget>
  static T* Find(const QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromLatin1(name));
  }

  TempDir Tmp;
  std::string Home;
  std::string Config;
  TestPrompter Prompts;
  TestDialogs Dialogs;
  TestOpener Opener;

 private:
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// Empty files with the given names in `folder` (created when missing); returns their paths.
inline std::vector<std::string> MakeFiles(const std::string& folder, const std::vector<std::string>& names) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> out;
  for (const auto& n : names) {
    WriteFile(folder + "/" + n, "");
    out.push_back(folder + "/" + n);
  }
  return out;
}

}  // namespace pictaro::test
