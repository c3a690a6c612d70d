#include "output/ui/report_dlg.h"

#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/ui/qt_user_interface.h"
#include "xbase/rtf.h"

namespace kelvanor::output::ui {

namespace {

// Twips (1/1440 inch) as pixels of the document (96 a inch).
double TwipsToPixels(int twips) {
  return twips / 15.0;
}

QTextCharFormat StyleFormat(int style) {
  QTextCharFormat format;
  format.setFontFamilies({"Arial"});
  format.setFontPointSize(9);
  switch (style) {
    case 1:
      format.setFontWeight(QFont::Bold);
      format.setForeground(QColor(0, 0, 139));
      break;
    case 3:
      format.setFontWeight(QFont::Bold);
      format.setForeground(QColor(139, 0, 0));
      break;
    default:
      format.setFontWeight(QFont::Normal);
      format.setForeground(Qt::black);
      break;
  }
  return format;
}

}  // namespace

TReportDlg::TReportDlg(app::UserInterface &ui, QWidget *parent)
    : QDialog(parent),
      Ui(ui),
      Page(new QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                           QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter)) {
  setObjectName("ReportDlg");
  setWindowTitle("Report");
  resize(700, 520);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Menu = new QMenuBar(this);
  layout->setMenuBar(Menu);
  Editor = new QTextEdit(this);
  Editor->setObjectName("Editor");
  layout->addWidget(Editor);

  QMenu *file = Menu->addMenu("&File");
  NewItem = file->addAction("&New", this, [this] { NewClick(); });
  OpenItem = file->addAction("&Open...", this, [this] { OpenClick(); });
  SaveItem = file->addAction("&Save", this, [this] { SaveClick(); });
  SaveAsItem = file->addAction("&Save as...", this, [this] { SaveAsClick(); });
  file->addSeparator();
  PageSetupItem = file->addAction("Page setup...", this, [this] { PageSetupClick(); });
  PrinterSetupItem = file->addAction("Printer setup...");
  PrinterSetupItem->setVisible(false);
  PrintItem = file->addAction("&Print", this, [this] { PrintClick(); });
  file->addSeparator();
  CloseItem = file->addAction("&Close", this, [this] { accept(); });
  QMenu *edit = Menu->addMenu("&Edit");
  CutItem = edit->addAction("&Cut", Editor, &QTextEdit::cut);
  CopyItem = edit->addAction("C&opy", Editor, &QTextEdit::copy);
  PasteItem = edit->addAction("&Paste", Editor, &QTextEdit::paste);
  EraseItem =
      edit->addAction("&Erase", this, [this] { Editor->textCursor().removeSelectedText(); });
  SelectAllItem = edit->addAction("Select &All", Editor, &QTextEdit::selectAll);
  QMenu *search = Menu->addMenu("&Search");
  FindItem = search->addAction("&Find...", this, [this] { FindClick(); });
  ReplaceItem = search->addAction("&Replace...", this, [this] { ReplaceClick(); });
  ClearText();
}

TReportDlg::~TReportDlg() {
  delete Page;
}

void TReportDlg::ClearText() {
  Editor->clear();
  QFont font("Arial");
  font.setPointSize(9);
  Editor->document()->setDefaultFont(font);
  Editor->document()->setDocumentMargin(TwipsToPixels(720));
  Cursor = QTextCursor(Editor->document());
  FirstParagraph = true;
}

void TReportDlg::AddText(int spacing) {
  QTextBlockFormat format;
  format.setTopMargin(TwipsToPixels(spacing));
  if (FirstParagraph && Cursor.block().text().isEmpty())
    Cursor.setBlockFormat(format);
  else
    Cursor.insertBlock(format, StyleFormat(2));
  FirstParagraph = false;
}

void TReportDlg::AppendText(std::string_view text, int style) {
  FirstParagraph = false;
  Cursor.insertText(app::ui::ToQt(std::string(text)), StyleFormat(style));
}

void TReportDlg::BeginReport() {
  Cursor.beginEditBlock();
}

void TReportDlg::EndReport() {
  Cursor.endEditBlock();
  Editor->moveCursor(QTextCursor::Start);
  Editor->ensureCursorVisible();
}

void TReportDlg::NewClick() {
  ClearText();
  FileName.clear();
}

bool TReportDlg::OpenFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Ui.ShowError("Cannot open " + app::ui::FromQt(path));
    return false;
  }
  const QByteArray bytes = file.readAll();
  const QString suffix = QFileInfo(path).suffix().toLower();
  ClearText();
  if (suffix == "rtf") {
    // Rich-text files are read as their plain text.
    Editor->setPlainText(app::ui::ToQt(xbase::RtfToPlainText(bytes.toStdString())));
  } else if (suffix == "htm" || suffix == "html") {
    Editor->setHtml(QString::fromUtf8(bytes));
  } else {
    Editor->setPlainText(QString::fromUtf8(bytes));
  }
  FileName = path;
  return true;
}

bool TReportDlg::SaveFile(const QString &path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  bool ok = false;
  if (suffix == "odt") {
    QTextDocumentWriter writer(path, "odf");
    ok = writer.write(Editor->document());
  } else {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      const QString text = suffix == "txt" ? Editor->toPlainText() : Editor->toHtml();
      ok = file.write(text.toUtf8()) >= 0;
    }
  }
  if (!ok) {
    Ui.ShowError("Cannot write " + app::ui::FromQt(path));
    return false;
  }
  FileName = path;
  return true;
}

void TReportDlg::OpenClick() {
  app::FileChoice choice;
  choice.Caption = "Open";
  choice.Filters = {"Documents (*.htm *.html *.txt *.rtf)", "All files (*)"};
  const std::string path = Ui.ChooseFile(choice);
  if (!path.empty()) OpenFile(app::ui::ToQt(path));
}

void TReportDlg::SaveClick() {
  if (FileName.isEmpty())
    SaveAsClick();
  else
    SaveFile(FileName);
}

void TReportDlg::SaveAsClick() {
  app::FileChoice choice;
  choice.Caption = "Save as";
  choice.Filters = {"HTML (*.htm)", "OpenDocument text (*.odt)", "Text (*.txt)"};
  choice.DefaultExtension = "htm";
  choice.ForSaving = true;
  choice.PromptOverwrite = true;
  const std::string path = Ui.ChooseFile(choice);
  if (!path.empty()) SaveFile(app::ui::ToQt(path));
}

void TReportDlg::PageSetupClick() {
  QPrinter printer;
  printer.setPageLayout(*Page);
  QPageSetupDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) *Page = printer.pageLayout();
}

void TReportDlg::PrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(*Page);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) Editor->document()->print(&printer);
}

bool TReportDlg::FindNext(const QString &text) {
  if (text.isEmpty()) return false;
  if (Editor->find(text)) return true;
  // From the start once more.
  Editor->moveCursor(QTextCursor::Start);
  return Editor->find(text);
}

int TReportDlg::ReplaceAll(const QString &text, const QString &by) {
  if (text.isEmpty()) return 0;
  int count = 0;
  QTextCursor step(Editor->document());
  step.beginEditBlock();
  QTextCursor at(Editor->document());
  for (;;) {
    at = Editor->document()->find(text, at);
    if (at.isNull()) break;
    at.insertText(by);
    ++count;
  }
  step.endEditBlock();
  return count;
}

void TReportDlg::FindClick() {
  const auto text = Ui.InputBox("Find", "Find what:", "");
  if (text && !FindNext(app::ui::ToQt(*text))) Ui.ShowMessage("\"" + *text + "\" not found");
}

void TReportDlg::ReplaceClick() {
  const auto text = Ui.InputBox("Replace", "Find what:", "");
  if (!text || text->empty()) return;
  const auto by = Ui.InputBox("Replace", "Replace with:", "");
  if (!by) return;
  const int count = ReplaceAll(app::ui::ToQt(*text), app::ui::ToQt(*by));
  Ui.ShowMessage(std::to_string(count) + " replaced");
}

}  // namespace kelvanor::output::ui
