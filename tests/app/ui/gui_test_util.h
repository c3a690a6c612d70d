#pragma once

// Helpers of the widget tests: a fresh working folder per test with copies of the fixture table
// and small dictionaries, the main window started on it, and a driver that answers the modal
// boxes and dialogs the window opens (message boxes, input boxes, the dictionary dialogs).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/main_window.h"

namespace kelvanor::gui_testing {

namespace fs = std::filesystem;

inline std::string DataPath(const std::string &relative) {
  const char *root = std::getenv("KELVANOR_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/" + relative;
}

inline std::string OutRoot() {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  return out ? out : "/tmp/kelvanor-gui-tests";
}

// The folder the widget tests leave their pictures in, made when missing.
inline QString ScreensFolder() {
  const QString folder = QString::fromStdString(OutRoot()) + "/screens";
  QDir().mkpath(folder);
  return folder;
}

// What a shell command writes to standard output.
inline std::string Shell(const std::string &command) {
  std::string out;
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

inline std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string &path, const std::string &data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string CrLf(const std::vector<std::string> &lines) {
  std::string data;
  for (const std::string &line : lines) data += line + "\r\n";
  return data;
}

// A folder named after the running test holding copies of the fortune table ("data/"), the
// program folder ("prog/") and the Windows folder ("win/"); the program is pointed at them.
class Workspace {
 public:
  Workspace() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    Root =
        fs::path(OutRoot()) / "gui" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(Root);
    for (const char *sub : {"data", "prog", "win"}) fs::create_directories(Root / sub);
    for (const char *file : {"FORTUNE.DBF", "FORTUNE.FPT", "FORTUNE.STR", "FORTUNE.VLB"})
      fs::copy_file(DataPath(std::string("fortunes/") + file), Root / "data" / file);
    setenv("KELVANOR_HOME", (Root / "prog").c_str(), 1);
    setenv("KELVANOR_WINDIR", (Root / "win").c_str(), 1);
  }
  ~Workspace() {
    unsetenv("KELVANOR_HOME");
    unsetenv("KELVANOR_WINDIR");
  }

  std::string Data(const std::string &name) const { return (Root / "data" / name).string(); }
  std::string Program(const std::string &name) const { return (Root / "prog" / name).string(); }
  std::string OptionFile() const { return Data("FORTUNE.OPT"); }

  // Option file lines of section "Kelvanor" that the next start reads.
  void WriteOptions(const std::vector<std::string> &lines) const {
    std::vector<std::string> all{"[Kelvanor]"};
    all.insert(all.end(), lines.begin(), lines.end());
    WriteAll(OptionFile(), CrLf(all));
  }

  // A small inclusion dictionary (with an accented category) and an exclusion list, named in
  // the option file.
  void WriteDictionaries() const {
    WriteAll(Data("TEST.CAT"),
             CrLf({"FOOD", "\tFRUIT", "\t\tORANGE (2)", "\tBREAD (1)", "\tWATER (1)", "CAF\xC9",
                   "\tCR\xC8ME (1)", "ANIMAL", "\tCAT (1)", "\tDOG (1)"}));
    WriteAll(Data("TEST.EXC"), CrLf({"THE", "A", "AN"}));
    WriteOptions({"Category List=" + Data("TEST.CAT"), "Exclusion List=" + Data("TEST.EXC")});
  }

  // The main window on FORTUNE.DBF TEXT / TOPIC, shown (first activation done).
  std::unique_ptr<app::ui::TForm1> Start() const {
    auto window = std::make_unique<app::ui::TForm1>(
        std::vector<std::string>{Data("FORTUNE.DBF"), "TEXT", "/", "TOPIC"});
    EXPECT_EQ(window->Status(), app::StartStatus::Ready);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->FormActivate();  // done already when the window's first drawing came through
    return window;
  }

  fs::path Root;
};

// Answers modal boxes and dialogs as they open, in order. Every message box text is recorded.
class ModalDriver {
 public:
  using Action = std::function<void(QWidget *)>;

  ModalDriver() {
    QObject::connect(&Timer, &QTimer::timeout, [this] { Poll(); });
    Timer.start(10);
  }

  // Clicks the message box's button.
  void Answer(QMessageBox::StandardButton button) {
    Actions.push_back([button](QWidget *w) {
      auto *box = qobject_cast<QMessageBox *>(w);
      ASSERT_NE(box, nullptr) << "expected a message box, got " << w->metaObject()->className();
      box->button(button)->click();
    });
  }
  // Types into an input box and confirms it.
  void Input(const QString &text) {
    Actions.push_back([text](QWidget *w) {
      auto *dialog = qobject_cast<QInputDialog *>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->setTextValue(text);
      dialog->accept();
    });
  }
  void Then(Action action) { Actions.push_back(std::move(action)); }

  std::vector<std::string> Texts;
  bool Done() const { return Actions.empty(); }

 private:
  void Poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == Last || Actions.empty() || !modal->isVisible()) return;
    Last = modal;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) Texts.push_back(box->text().toStdString());
    Action action = std::move(Actions.front());
    Actions.pop_front();
    // The same dialog object may be shown again later (the page's dialogs live on).
    if (auto *dialog = qobject_cast<QDialog *>(modal))
      QObject::connect(dialog, &QDialog::finished, dialog, [this, modal] {
        if (Last == modal) Last = nullptr;
      });
    // The action runs from its own timer: an action that opens a further box runs a nested
    // event loop, and this polling timer must keep firing inside it.
    QTimer::singleShot(0, modal, [action = std::move(action), modal] { action(modal); });
  }

  QTimer Timer;
  std::deque<Action> Actions;
  QWidget *Last = nullptr;
};

}  // namespace kelvanor::gui_testing
