/*
 * Finds the HTML manual, decides which page belongs to the widget the person is in, and shows it
 * in a THelpWindow. HelpPageFor climbs the parent chain, taking a "helpPage" property first and a
 * window's class through ManualPageOfClass next. ShowHelp looks up the folder with
 * FindManualFolder, picks the shared window or one owned by the active modal dialog, and calls
 * ShowPage. HelpFilter, installed on the application by InstallHelp, sends F1 and every dialog's
 * "HelpBtn" through ShowHelp. SharedWindow is the one piece of state kept between calls.
 */
#include "app/ui/help_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "app/page_change.h"

namespace kelvanor::app::ui {

namespace {

// The manual's contents in reading order: file and title.
const std::vector<std::pair<const char *, const char *>> &Contents() {
  // Built once on first call. The order is the order of the contents list, and these file names
  // are what the sourceChanged handler matches against the page shown.
  static const std::vector<std::pair<const char *, const char *>> pages = {
      {"index.html", "Contents"},
      {"getting-started.html", "Getting started"},
      {"main-window.html", "The main window"},
      {"dictionaries-page.html", "Dictionaries page"},
      {"options-page.html", "Options page"},
      {"word-count.html", "Word count page"},
      {"crosstab.html", "Crosstab page"},
      {"kwic.html", "Key-Word-In-Context page"},
      {"dendrogram-window.html", "Dendrogram & Concept maps"},
      {"maps.html", "Concept and correspondence maps"},
      {"charts.html", "Charts and the chart file"},
      {"add-words.html", "Add Words / Categories"},
      {"new-words.html", "Add new words"},
      {"suggestions.html", "Suggestions and definitions"},
      {"record-filter.html", "Record Filter"},
      {"save-information.html", "Save information"},
      {"text-editor.html", "Text editor"},
      {"report.html", "The report"},
      {"dictionary-files.html", "Dictionary files"},
      {"statistics.html", "Statistics and agreement"},
      {"batch-mode.html", "Batch mode"},
      {"working-files.html", "Files and folders"},
      {"keyboard.html", "Keyboard"},
  };
  return pages;
}

// The meta-object name carries the namespace: "kelvanor::app::ui::TFieldChooser" becomes
// "TFieldChooser", while a name without ':' is kept whole.
QString ClassNameWithoutNamespace(const QWidget *widget) {
  const QString name = QString::fromLatin1(widget->metaObject()->className());
  const qsizetype colon = name.lastIndexOf(':');
  return colon < 0 ? name : name.mid(colon + 1);
}

// The shared help window, created on first use and kept while the program runs.
QPointer<THelpWindow> SharedWindow;

}  // namespace

QStringList ManualFolders() {
  const QByteArray own = qgetenv("KELVANOR_MANUAL");
  // A non-empty KELVANOR_MANUAL is the only folder tried, even when it holds no index.html;
  // ShowHelp's error then names just that folder.
  if (!own.isEmpty()) return {QString::fromLocal8Bit(own)};
  QStringList folders;
  const QString bin = QCoreApplication::applicationDirPath();
  // The macros have to be string literals, which join at compile time with the literals beside
  // them; cleanPath folds the "..".
  if (!bin.isEmpty())
    folders << QDir::cleanPath(bin + "/../" KELVANOR_INSTALL_DOCDIR_RELATIVE "/manual");
  folders << QString(KELVANOR_INSTALL_DOCDIR "/manual") << QString(KELVANOR_BUILD_MANUAL_DIR);
  // A folder reached both through the program's folder and through the installed path is listed
  // once.
  folders.removeDuplicates();
  return folders;
}

QString FindManualFolder() {
  for (const QString &folder : ManualFolders())
    if (QFileInfo::exists(folder + "/index.html")) return folder;
  return {};
}

// Any other number, such as -1 when the notebook has no current tab, gives the main window's page.
QString ManualPageOfMainPage(int page) {
  switch (page) {
    case DictionariesPage:
      return "dictionaries-page.html";
    case OptionsPage:
      return "options-page.html";
    case WordCountPage:
      return "word-count.html";
    case CrosstabPage:
      return "crosstab.html";
    case KwicPage:
      return "kwic.html";
    default:
      return "main-window.html";
  }
}

QString ManualPageOfClass(const QString &className) {
  static const std::vector<std::pair<const char *, const char *>> table = {
      {"TForm1", "main-window.html"},
      {"TDictionariesPage", "dictionaries-page.html"},
      {"TOptionsPage", "options-page.html"},
      {"TWordCountPage", "word-count.html"},
      {"TCrosstabPage", "crosstab.html"},
      {"TKwicPage", "kwic.html"},
      {"TKWICwindow", "kwic.html"},
      {"TReportDlg", "kwic.html"},
      {"TDendrogram", "dendrogram-window.html"},
      {"TPcoDLG", "maps.html"},
      {"TGraphDlg", "charts.html"},
      {"TChartOptions", "charts.html"},
      {"TChangeToDlg", "add-words.html"},
      {"TNewWord", "new-words.html"},
      {"TSuggestDlg", "suggestions.html"},
      {"TDefWindow", "suggestions.html"},
      {"TOpFilter", "record-filter.html"},
      {"TSaveInfoDlg", "save-information.html"},
      {"TOutputDlg", "report.html"},
      {"TFieldEditor", "text-editor.html"},
      {"TDataEdit", "text-editor.html"},
      {"TColorDlg", "text-editor.html"},
      {"TFindReplaceDlg", "text-editor.html"},
      {"TSpellDlg", "text-editor.html"},
      {"TDictionaryNotFound", "text-editor.html"},
      {"TFieldChooser", "getting-started.html"},
      {"THelpWindow", "index.html"},
  };
  // A linear search by exact name. Several classes share a page, and an unknown class gives an
  // empty string, so HelpPageFor keeps climbing.
  for (const auto &[name, page] : table)
    if (className == QLatin1String(name)) return page;
  return {};
}

QString HelpPageFor(const QWidget *widget) {
  // The walk goes from the widget up to its top, and a "helpPage" on any widget on the way wins,
  // so a notebook page's own property is found before the main window's class. Widgets that are
  // not windows are only asked for the property. A window whose class is unknown passes on to its
  // parent, and nothing found gives "index.html".
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    const QString own = w->property("helpPage").toString();
    if (!own.isEmpty()) return own;
    if (w->isWindow()) {
      const QString page = ManualPageOfClass(ClassNameWithoutNamespace(w));
      if (!page.isEmpty()) return page;
    }
  }
  return "index.html";
}

// Qt::Window makes this a top-level window even when it has a parent, which still owns and deletes
// it.
THelpWindow::THelpWindow(const QString &folder, QWidget *parent)
    : QWidget(parent, Qt::Window), Folder(folder) {
  setObjectName("HelpWindow");
  setWindowTitle("Kelvanor Help");
  resize(960, 700);
  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  auto tool = [this, bar](const QString &text, const char *name, QStyle::StandardPixmap icon) {
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
  };
  BackBtn = tool("Back", "BackBtn", QStyle::SP_ArrowBack);
  ForwardBtn = tool("Forward", "ForwardBtn", QStyle::SP_ArrowForward);
  QToolButton *contentsBtn = tool("Contents", "ContentsBtn", QStyle::SP_DirHomeIcon);
  bar->addStretch();
  auto *findLabel = new QLabel("&Find:", this);
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  FindEdit->setClearButtonEnabled(true);
  FindEdit->setPlaceholderText("text in this page (Enter: next, Shift+Enter: previous)");
  FindEdit->setMinimumWidth(300);
  findLabel->setBuddy(FindEdit);
  bar->addWidget(findLabel);
  bar->addWidget(FindEdit);
  layout->addLayout(bar);

  auto *split = new QSplitter(this);
  Contents = new QListWidget(split);
  Contents->setObjectName("Contents");
  for (const auto &[file, title] : kelvanor::app::ui::Contents()) {
    auto *item = new QListWidgetItem(QString::fromUtf8(title), Contents);
    item->setData(Qt::UserRole, QString::fromLatin1(file));
  }
  Browser = new QTextBrowser(split);
  Browser->setObjectName("Browser");
  // Relative names in the pages are looked up in the manual's folder.
  Browser->setSearchPaths({Folder});
  // Links out of the manual (the project's web pages) go to the desktop's browser; a page of the
  // manual opens here.
  Browser->setOpenExternalLinks(true);
  split->addWidget(Contents);
  split->addWidget(Browser);
  split->setStretchFactor(1, 1);
  split->setSizes({220, 740});
  layout->addWidget(split, 1);

  connect(BackBtn, &QToolButton::clicked, Browser, &QTextBrowser::backward);
  connect(ForwardBtn, &QToolButton::clicked, Browser, &QTextBrowser::forward);
  connect(contentsBtn, &QToolButton::clicked, this, [this] { ShowPage("index.html"); });
  connect(Browser, &QTextBrowser::backwardAvailable, BackBtn, &QToolButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, ForwardBtn, &QToolButton::setEnabled);
  // Both buttons start disabled; the browser's backwardAvailable and forwardAvailable signals
  // enable them as the history builds up.
  BackBtn->setEnabled(false);
  ForwardBtn->setEnabled(false);
  // Both activating a row, as with Enter, and a plain mouse click open the row's page.
  connect(Contents, &QListWidget::itemActivated, this,
          [this](QListWidgetItem *item) { ShowPage(item->data(Qt::UserRole).toString()); });
  connect(Contents, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { ShowPage(item->data(Qt::UserRole).toString()); });
  // The contents follow the page shown, whichever way it was reached.
  connect(Browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
    // Only the file name is compared, so a URL with an anchor still marks the right row.
    const QString file = url.fileName();
    for (int row = 0; row < Contents->count(); ++row)
      if (Contents->item(row)->data(Qt::UserRole).toString() == file) {
        // The list's signals are held while its row follows the page.
        const QSignalBlocker quiet(Contents);
        Contents->setCurrentRow(row);
      }
    // The window title follows the HTML page's own title.
    setWindowTitle("Kelvanor Help - " + Browser->documentTitle());
  });
  // Shift held with Enter searches backwards.
  connect(FindEdit, &QLineEdit::returnPressed, this,
          [this] { FindNext(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
  connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
    // Clearing the text also clears the red background left by a failed search.
    if (text.isEmpty()) FindEdit->setStyleSheet({});
  });
  // textEdited fires for typing only, not for text set by code.
  connect(FindEdit, &QLineEdit::textEdited, this, [this] {
    // Searching again from the top as the text grows finds the first match of the whole text.
    QTextCursor top = Browser->textCursor();
    top.movePosition(QTextCursor::Start);
    Browser->setTextCursor(top);
    FindNext(false);
  });
  // The shortcuts belong to this window, so they work wherever the focus is inside it.
  new QShortcut(QKeySequence::Find, this, [this] {
    FindEdit->setFocus();
    FindEdit->selectAll();
  });
  new QShortcut(QKeySequence::FindNext, this, [this] { FindNext(false); });
  new QShortcut(QKeySequence::FindPrevious, this, [this] { FindNext(true); });
  new QShortcut(QKeySequence::Back, this, [this] { Browser->backward(); });
  new QShortcut(QKeySequence::Forward, this, [this] { Browser->forward(); });
}

void THelpWindow::ShowPage(const QString &page) {
  // A page with an anchor, "crosstab.html#totals", splits into the file "crosstab.html" and the
  // fragment "totals". Without '#', the anchor is empty and the page opens at its top.
  const QString file = page.section('#', 0, 0);
  const QString anchor = page.section('#', 1);
  QUrl url = QUrl::fromLocalFile(Folder + "/" + file);
  if (!anchor.isEmpty()) url.setFragment(anchor);
  Browser->setSource(url);
  // show, raise and activateWindow bring the window to the front, also when it was already open
  // behind others.
  show();
  raise();
  activateWindow();
}

void THelpWindow::FindNext(bool backward) {
  const QString text = FindEdit->text();
  // An empty search text does nothing and leaves the field's colour as it is.
  if (text.isEmpty()) return;
  const QTextDocument::FindFlags flags =
      backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (Browser->find(text, flags)) {
    FindEdit->setStyleSheet({});
    return;
  }
  // Past the last match the search starts again at the other end of the page.
  QTextCursor wrap = Browser->textCursor();
  // A backward search wraps to the end and a forward search to the start. The second find is the
  // only retry, so a word not on the page turns the field red instead of looping.
  wrap.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
  Browser->setTextCursor(wrap);
  const bool found = Browser->find(text, flags);
  FindEdit->setStyleSheet(found ? QString() : QString("background: #ffd0d0"));
}

THelpWindow *ShowHelp(QWidget *from, const QString &page) {
  const QString folder = FindManualFolder();
  if (folder.isEmpty()) {
    QApplication::beep();
    QMessageBox::critical(
        from, "Kelvanor",
        "Cannot open the user's manual: no index.html in\n" + ManualFolders().join("\n"));
    return nullptr;
  }
  // A modal dialog blocks every window but its own children, so its help is its own window.
  QWidget *modal = QApplication::activeModalWidget();
  THelpWindow *window = nullptr;
  if (modal) {
    // Each help request from a modal dialog makes a new window owned by that dialog, deleted when
    // it is closed.
    window = new THelpWindow(folder, modal);
    window->setAttribute(Qt::WA_DeleteOnClose);
  } else {
    // The shared window is made once, owned by the top window of `from` when there is one.
    // QPointer turns null if that owner deletes it, and the next call then builds a new one.
    if (!SharedWindow) SharedWindow = new THelpWindow(folder, from ? from->window() : nullptr);
    window = SharedWindow;
  }
  window->ShowPage(page);
  return window;
}

namespace {

// F1 opens the page of the window that has the focus; a dialog's "HelpBtn" is enabled and opens
// its dialog's page when the dialog is first shown.
class HelpFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Only a bare F1 counts; Shift+F1 or Ctrl+F1 pass through untouched.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
      QWidget *target = QApplication::focusWidget();
      // With no focus widget, the object that received the key is used, when it is a widget.
      if (!target) target = qobject_cast<QWidget *>(watched);
      // Inside a help window F1 is left alone. Anywhere else it is handled here and returning true
      // keeps it from being delivered further.
      if (target && !qobject_cast<THelpWindow *>(target->window())) {
        ShowHelp(target, HelpPageFor(target));
        return true;
      }
    } else if (event->type() == QEvent::Show) {
      auto *dialog = qobject_cast<QDialog *>(watched);
      // The property marks a dialog already wired, so showing it again adds no second connection.
      if (dialog && !dialog->property("helpConnected").toBool()) {
        dialog->setProperty("helpConnected", true);
        for (QPushButton *button : dialog->findChildren<QPushButton *>("HelpBtn")) {
          // A "HelpBtn" of a nested window inside the dialog belongs to that window and is
          // skipped.
          if (button->window() != dialog) continue;
          button->setEnabled(true);
          QObject::connect(button, &QPushButton::clicked, dialog,
                           [dialog] { ShowHelp(dialog, HelpPageFor(dialog)); });
        }
      }
    }
    // Every other event passes on unchanged.
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void InstallHelp(QApplication &app) {
  // The filter is owned by the application and sees the events of every object in it.
  app.installEventFilter(new HelpFilter(&app));
}

}  // namespace kelvanor::app::ui
