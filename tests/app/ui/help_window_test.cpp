// Help in the window: every page and dialog reaches a page of the built manual, F1 and the Help
// buttons open it in the help window, the window finds text and goes back and forward, and a
// missing manual is reported with the folders looked in. The help window is drawn into
// build/test-output/screens/help-window.png.

#include "app/ui/help_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "app/ui/main_window.h"
#include "app/ui/options_page.h"
#include "dict/ui/new_word.h"

namespace kelvanor::app::ui {
namespace {

using gui_testing::ModalDriver;
using gui_testing::Workspace;
namespace fs = std::filesystem;

fs::path SourceRoot() {
  return fs::path(gui_testing::DataPath("")).parent_path().parent_path().parent_path();
}

// The windows of the program: every class in src/*/ui/ that derives from QDialog, QMainWindow,
// or is a QWidget made a window of its own ("Qt::Window" in its source).
std::set<std::string> WindowClasses() {
  std::set<std::string> names;
  const QRegularExpression declared(
      R"(class\s+(T\w+)\s*:\s*public\s+(QDialog|QMainWindow|QWidget)\b)");
  for (const auto &folder : fs::directory_iterator(SourceRoot() / "src")) {
    const fs::path ui = folder.path() / "ui";
    if (!fs::is_directory(ui)) continue;
    for (const auto &file : fs::directory_iterator(ui)) {
      if (file.path().extension() != ".h") continue;
      const QString header = QString::fromStdString(gui_testing::ReadAll(file.path().string()));
      fs::path source = file.path();
      source.replace_extension(".cpp");
      const QString body = QString::fromStdString(gui_testing::ReadAll(source.string()));
      for (auto match = declared.globalMatch(header); match.hasNext();) {
        const auto m = match.next();
        const bool window = m.captured(2) != "QWidget" || body.contains("Qt::Window") ||
                            body.contains("setWindowFlag");
        if (window) names.insert(m.captured(1).toStdString());
      }
    }
  }
  return names;
}

THelpWindow *OpenHelpWindow() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *help = qobject_cast<THelpWindow *>(w); help && help->isVisible()) return help;
  return nullptr;
}

QString ShownFile(THelpWindow *help) {
  return help ? help->Browser->source().fileName() : QString();
}

class HelpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool installed = false;
    if (!installed) InstallHelp(*qApp);
    installed = true;
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<THelpWindow *>(w)) w->close();
  }
};

TEST_F(HelpTest, EveryPageAndWindowHasAPageOfTheBuiltManual) {
  const QString folder = FindManualFolder();
  ASSERT_FALSE(folder.isEmpty()) << ManualFolders().join(", ").toStdString();
  for (int page = DictionariesPage; page <= KwicPage; ++page)
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + ManualPageOfMainPage(page))) << page;
  const std::set<std::string> classes = WindowClasses();
  EXPECT_TRUE(classes.count("TForm1") && classes.count("TOpFilter") && classes.count("TDendrogram"))
      << "the scan of src/*/ui/ found too little";
  for (const std::string &name : classes) {
    const QString page = ManualPageOfClass(QString::fromStdString(name));
    EXPECT_FALSE(page.isEmpty()) << name << " has no page in the manual";
    EXPECT_TRUE(page.isEmpty() || QFileInfo::exists(folder + "/" + page))
        << name << ": " << page.toStdString();
  }
  // Every link of every page leads to a page that exists.
  const QRegularExpression link(R"(href="([^":#]+\.html))");
  for (const QFileInfo &html : QDir(folder).entryInfoList({"*.html"})) {
    QFile file(html.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (auto m = link.globalMatch(text); m.hasNext();) {
      const QString target = m.next().captured(1);
      EXPECT_TRUE(QFileInfo::exists(folder + "/" + target))
          << html.fileName().toStdString() << " -> " << target.toStdString();
    }
  }
}

// F1 and "Help" open the page shown in the main window; the pages of the notebook carry it
// wherever the focus is.
TEST_F(HelpTest, F1AndHelpOpenThePageShown) {
  Workspace ws;
  auto window = ws.Start();
  window->Notebook->setCurrentIndex(OptionsPage);
  QApplication::processEvents();
  window->OptionsPage->setFocus();
  QTest::keyClick(window->OptionsPage, Qt::Key_F1);
  THelpWindow *help = OpenHelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(ShownFile(help), "options-page.html");
  EXPECT_EQ(help->Contents->currentItem()->text(), "Options page");

  window->Notebook->setCurrentIndex(DictionariesPage);
  window->HelpButton->click();
  EXPECT_EQ(ShownFile(OpenHelpWindow()), "dictionaries-page.html");
  // Focus on a bottom button, outside the notebook: still the page shown.
  window->BitBtn3->setFocus();
  QTest::keyClick(window->BitBtn3, Qt::Key_F1);
  EXPECT_EQ(ShownFile(OpenHelpWindow()), "dictionaries-page.html");
}

// A dialog's Help button is enabled and opens the dialog's own page, in a window the modal
// dialog does not block; F1 in the dialog does the same.
TEST_F(HelpTest, ADialogsHelpButtonOpensItsPage) {
  dict::ui::TNewWord dialog([](const std::string &text) { return text; });
  QPushButton *help = nullptr;
  QString viaButton, viaF1;
  bool enabled = false;
  ModalDriver driver;
  driver.Then([&](QWidget *w) {
    help = w->findChild<QPushButton *>("HelpBtn");
    ASSERT_NE(help, nullptr);
    enabled = help->isEnabled();
    help->click();
    THelpWindow *window = w->findChild<THelpWindow *>();
    ASSERT_NE(window, nullptr) << "the help window is not the modal dialog's own";
    viaButton = ShownFile(window);
    window->close();
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F1);
    viaF1 = ShownFile(w->findChildren<THelpWindow *>().last());
    static_cast<QDialog *>(w)->reject();
  });
  dialog.Ask({});
  EXPECT_TRUE(driver.Done());
  EXPECT_TRUE(enabled);
  EXPECT_EQ(viaButton, "new-words.html");
  EXPECT_EQ(viaF1, "new-words.html");
}

// Contents, links, back and forward, and find in page, as a reader uses them; the window is
// drawn for the manual's own check.
TEST_F(HelpTest, TheHelpWindowNavigatesAndFinds) {
  QWidget owner;
  THelpWindow *help = ShowHelp(&owner, "index.html");
  ASSERT_NE(help, nullptr);
  help->resize(1000, 700);
  EXPECT_FALSE(help->BackBtn->isEnabled());
  // A link of the contents page.
  help->Browser->setSource(QUrl("statistics.html"));
  EXPECT_EQ(ShownFile(help), "statistics.html");
  EXPECT_EQ(help->Contents->currentItem()->text(), "Statistics and agreement");
  EXPECT_TRUE(help->BackBtn->isEnabled());
  help->BackBtn->click();
  EXPECT_EQ(ShownFile(help), "index.html");
  help->ForwardBtn->click();
  EXPECT_EQ(ShownFile(help), "statistics.html");
  // Find: typing finds the first match, Enter the next; a text not in the page is marked.
  QTest::keyClicks(help->FindEdit, "Kappa");
  const int first = help->Browser->textCursor().selectionStart();
  EXPECT_EQ(help->Browser->textCursor().selectedText(), "Kappa");
  QTest::keyClick(help->FindEdit, Qt::Key_Return);
  EXPECT_GT(help->Browser->textCursor().selectionStart(), first);
  help->FindEdit->clear();
  QTest::keyClicks(help->FindEdit, "no such text anywhere");
  EXPECT_FALSE(help->FindEdit->styleSheet().isEmpty());
  help->FindEdit->clear();
  // A click in the contents.
  help->Contents->setCurrentRow(0);
  for (int row = 0; row < help->Contents->count(); ++row)
    if (help->Contents->item(row)->text() == "Crosstab page")
      emit help->Contents->itemClicked(help->Contents->item(row));
  EXPECT_EQ(ShownFile(help), "crosstab.html");
  QApplication::processEvents();
  const QString screens = QString::fromLocal8Bit(qgetenv("KELVANOR_TEST_OUT")) + "/screens";
  QDir().mkpath(screens);
  EXPECT_TRUE(help->grab().save(screens + "/help-window.png"));
  help->Browser->setSource(QUrl("batch-mode.html"));
  EXPECT_TRUE(help->grab().save(screens + "/help-batch-mode.png"));
}

// Without the manual (a build without docs), Help says so and names where it looked.
TEST_F(HelpTest, AMissingManualNamesTheFoldersLookedIn) {
  const fs::path nowhere = fs::path(gui_testing::OutRoot()) / "no-manual-here";
  fs::remove_all(nowhere);
  qputenv("KELVANOR_MANUAL", QByteArray::fromStdString(nowhere.string()));
  ModalDriver driver;
  driver.Answer(QMessageBox::Ok);
  QWidget owner;
  EXPECT_EQ(ShowHelp(&owner, "index.html"), nullptr);
  qunsetenv("KELVANOR_MANUAL");
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_NE(driver.Texts[0].find("Cannot open the user's manual"), std::string::npos);
  EXPECT_NE(driver.Texts[0].find(nowhere.string()), std::string::npos) << driver.Texts[0];
}

}  // namespace
}  // namespace kelvanor::app::ui
