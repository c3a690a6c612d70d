#pragma once

// Help in the window: the user's manual (HTML pages converted from docs/manual at build time)
// shown in a help window of the program, at the page of the window or dialog the person is in.
//
// Which page: a widget that sets the property "helpPage" (a file name such as "crosstab.html")
// names its own page; the main window keeps it in step with its notebook. A window without the
// property is looked up by its class in ManualPageOfClass(). F1 anywhere, "Help" in the main
// window, and every dialog's button named "HelpBtn" open that page.

#include <QString>
#include <QStringList>
#include <QWidget>

class QApplication;
class QLineEdit;
class QListWidget;
class QTextBrowser;
class QToolButton;

namespace kelvanor::app::ui {

// The folders the manual is looked for in, in order: $KELVANOR_MANUAL alone when it is set;
// otherwise share/doc/kelvanor/manual beside the program's bin folder, the installed
// documentation folder, and the build tree's manual.
QStringList ManualFolders();
// The first of ManualFolders() that holds "index.html"; empty when none does.
QString FindManualFolder();

// The manual page of a notebook page of the main window (app::Page).
QString ManualPageOfMainPage(int page);
// The manual page of a window or dialog class (its name without namespace, "TOpFilter"); empty
// for a class the table does not know.
QString ManualPageOfClass(const QString &className);
// The page for `widget`: "helpPage" on it or a parent, else its window's class, else
// "index.html".
QString HelpPageFor(const QWidget *widget);

// The help window: the manual's contents on the left, the page on the right, back, forward and
// find in page. One window serves the program; from a modal dialog a window of that dialog is
// opened, since the modal dialog would block the shared one.
class THelpWindow : public QWidget {
  Q_OBJECT
 public:
  THelpWindow(const QString &folder, QWidget *parent = nullptr);
  // Shows `page` ("crosstab.html"), brought to the front.
  void ShowPage(const QString &page);

  QListWidget *Contents = nullptr;
  QTextBrowser *Browser = nullptr;
  QToolButton *BackBtn = nullptr;
  QToolButton *ForwardBtn = nullptr;
  QLineEdit *FindEdit = nullptr;

 private:
  void FindNext(bool backward);
  QString Folder;
};

// Opens `page` of the manual for the window `from`. When the manual is not found, an error box
// says so and names the folders looked in. Returns the window shown, or nullptr.
THelpWindow *ShowHelp(QWidget *from, const QString &page);

// F1 and the dialogs' "HelpBtn" buttons, for the whole application.
void InstallHelp(QApplication &app);

}  // namespace kelvanor::app::ui
