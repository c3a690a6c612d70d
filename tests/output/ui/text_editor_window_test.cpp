// The text editor window on the fortune corpus: navigation, typing, the popup commands, the
// dialogs; every window drawn to build/test-output/screens/.

#include "output/ui/text_editor_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <cstdio>

#include "app/settings_store.h"
#include "app/ui/gui_test_util.h"
#include "app/ui/main_window.h"
#include "dict/speller.h"
#include "output/ui/rich_text_qt.h"
#include "output/ui/text_editor_dialogs.h"
#include "xbase/rich_text.h"
#include "xbase/table.h"

namespace kelvanor::output::ui {
namespace {

using gui_testing::ScreensFolder;

void Save(QWidget *widget, const QString &name) {
  QApplication::processEvents();
  const QString path = ScreensFolder() + "/" + name + ".png";
  ASSERT_TRUE(widget->grab().save(path)) << path.toStdString();
}

FieldEditorContext ContextOf(app::ui::TForm1 &window) {
  return FieldEditorContext{
      window.TheSession(),          window.Opts(), window.Ui(),
      window.Dictionaries().Editor, nullptr,       [&window] { window.MarkRecountNeeded(); }};
}

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ws.WriteDictionaries();
    Window = Ws.Start();
    Window->Opts().NoteFields = "SOURCE";
    Window->Opts().ShowRecord = true;
    Window->CountWords();
  }
  gui_testing::Workspace Ws;
  std::unique_ptr<app::ui::TForm1> Window;
};

TEST_F(EditorWindowTest, NavigatesTypesAndDrawsBothHighlightModes) {
  app::SaveItemColours(Ws.OptionFile(), std::vector<app::ItemColours>{{"ANIMAL", 0x00FFFF, 0},
                                                                      {"FOOD", 0xFFFFFF, 0xFF}});
  TFieldEditor editor(ContextOf(*Window), {}, Window.get());
  editor.resize(820, 460);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  EXPECT_EQ(editor.Panel10->text(), "1 / 15217");
  EXPECT_TRUE(editor.DataGrid->isVisible());
  EXPECT_TRUE(editor.FNote->isVisible());
  EXPECT_EQ(editor.DataGrid->item(0, 0)->text(), "TOPIC:");
  EXPECT_EQ(editor.CategoryBox->itemText(0), "<all categories>");
  EXPECT_FALSE(editor.ColorBtn->isEnabled()) << "one category is chosen at first";

  // Ctrl+PgDn and the navigator.
  QTest::keyClick(editor.Fmemo, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(editor.Panel10->text(), "2 / 15217");
  editor.LastBtn->click();
  EXPECT_EQ(editor.Panel10->text(), "15217 / 15217");
  EXPECT_FALSE(editor.NextBtn->isEnabled());
  editor.FirstBtn->click();
  EXPECT_EQ(editor.Panel10->text(), "1 / 15217");

  // Find a record with a dog in it, so that the highlighting shows.
  editor.SearchClick();
  editor.FindDlg->FindEdit->setText("dog");
  editor.FindDlg->FindNextBtn->click();
  EXPECT_EQ(editor.Fmemo->textCursor().selectedText().toLower(), "dog");
  editor.FindDlg->close();
  const std::size_t found = editor.State().Position();
  Save(&editor, "7-editor-one-category");

  editor.CategoryBox->setCurrentIndex(0);
  EXPECT_TRUE(editor.ColorBtn->isEnabled());
  EXPECT_TRUE(Window->Opts().CustomColors);
  Save(&editor, "7-editor-all-categories");
  // The dog is drawn on ANIMAL's yellow.
  const QTextBlock block =
      editor.Fmemo->document()->findBlock(editor.Fmemo->textCursor().selectionStart());
  bool yellow = false;
  for (const QTextLayout::FormatRange &range : block.layout()->formats())
    yellow = yellow || range.format.background().color() == QColor(255, 255, 0);
  EXPECT_TRUE(yellow);

  // Typing marks the counts stale; the edit is saved when the record changes.
  Window->TheSession().RecountPending = false;
  editor.Fmemo->moveCursor(QTextCursor::Start);
  QTest::keyClicks(editor.Fmemo, "Zq ");
  EXPECT_TRUE(Window->TheSession().RecountPending);
  editor.NextBtn->click();
  Window->TheSession().Table->GoTo(Window->TheSession().CurrentOrder.RecordAt(found));
  EXPECT_EQ(Window->TheSession().Table->FieldText("TEXT").rfind("Zq ", 0), 0u);
  editor.CloseBtn->click();
}

// A memo of many thousand lines is highlighted where it is shown: the lines on screen at
// opening, a word typed into one of them, and the end once scrolled to.
TEST_F(EditorWindowTest, LongMemoIsHighlightedWhereItIsShown) {
  app::SaveItemColours(Ws.OptionFile(), std::vector<app::ItemColours>{{"ANIMAL", 0x00FFFF, 0}});
  Window->Opts().CustomColors = true;  // "<all categories>"
  TFieldEditor editor(ContextOf(*Window), {}, Window.get());
  editor.resize(700, 420);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  QStringList lines;
  for (int i = 0; i < 30000; ++i) lines << QString("Line %1 of a long memo").arg(i);
  lines[0] = "The dog barks";
  lines.back() = "The last dog";
  editor.Fmemo->setPlainText(lines.join('\n'));
  QTextDocument *document = editor.Fmemo->document();
  auto yellow = [document](int line) {
    const QTextBlock block = document->findBlockByNumber(line);
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
      if (range.format.background().color() == QColor(255, 255, 0))
        return block.text().mid(range.start, range.length);
    return QString();
  };
  Save(&editor, "7-editor-long-memo");
  EXPECT_EQ(yellow(0), "dog");
  EXPECT_EQ(yellow(29999), "") << "lines off screen cost nothing until shown";

  QTextCursor cursor(document->findBlockByNumber(2));
  editor.Fmemo->setTextCursor(cursor);
  QTest::keyClicks(editor.Fmemo, "A dog ");
  Save(&editor, "7-editor-long-memo-typed");
  EXPECT_EQ(yellow(2), "dog");

  editor.Fmemo->moveCursor(QTextCursor::End);
  editor.Fmemo->ensureCursorVisible();
  Save(&editor, "7-editor-long-memo-end");
  EXPECT_EQ(yellow(29999), "dog");
  editor.State().Discard();
  editor.CloseBtn->click();
}

TEST_F(EditorWindowTest, PopupCommandsAndDialogs) {
  TFieldEditor editor(ContextOf(*Window), {}, Window.get());
  editor.resize(700, 420);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  editor.Fmemo->setPlainText("one two three");
  editor.Fmemo->document()->setModified(true);  // as typing leaves it
  QTextCursor cursor = editor.Fmemo->textCursor();
  cursor.setPosition(5);
  editor.Fmemo->setTextCursor(cursor);
  editor.PutWithinBraces();
  EXPECT_EQ(editor.Fmemo->toPlainText(), "one {two} three");
  cursor.setPosition(0);
  cursor.setPosition(15, QTextCursor::KeepAnchor);
  editor.Fmemo->setTextCursor(cursor);
  editor.JoinWithHyphens();
  EXPECT_EQ(editor.Fmemo->toPlainText(), "one--two--three");

  // "&Key-Word-In-Context" closes the editor with the word as the user keyword.
  cursor.setPosition(6);
  editor.Fmemo->setTextCursor(cursor);
  editor.KeyWordInContext();
  EXPECT_TRUE(editor.KwicRequested());
  EXPECT_EQ(Window->Opts().KwicUserWord, "TWO");  // "-" does not start a word
  EXPECT_EQ(Window->Opts().KWICList, 2);
  EXPECT_FALSE(editor.isVisible());
}

TEST_F(EditorWindowTest, DialogsAreDrawn) {
  TDataEdit dataEdit;
  dataEdit.Prepare("TOPIC", "12", false);
  dataEdit.resize(320, 140);
  Save(&dataEdit, "7-data-editing");

  core::TS_StringList &items = Window->TheSession().Engine.Dictionary.IncludedWords;
  app::LoadItemColours(Ws.OptionFile(), items);
  items.SetValue(items.IndexOf("ANIMAL"), 3, 0x00FFFF);
  TColorDlg colours(items);
  colours.Refresh();
  colours.ColorGrid->setCurrentCell(items.IndexOf("ANIMAL"), 0);
  EXPECT_EQ(colours.BColor->Colour(), 0x00FFFF);
  colours.ClearBtn->click();
  EXPECT_EQ(items.GetValue(items.IndexOf("ANIMAL"), 3), HighlightWindow);
  items.SetValue(items.IndexOf("ANIMAL"), 3, 0x00FFFF);
  colours.Refresh();
  Save(&colours, "7-color-codes");

  TFindReplaceDlg find;
  find.FindEdit->setText("dog");
  find.ReplaceEdit->setText("cat");
  Save(&find, "7-find-replace");

  TSpellDlg spell;
  spell.Show("The quick brown fox jumsp over the dog", 20, "jumsp", {"jumps", "jump", "jumpy"});
  EXPECT_EQ(spell.ChangeTo(), "jumps");
  Save(&spell, "7-spelling");

  dict::MissingDictionary missing{&dict::SpellerLanguages[1]};
  TDictionaryNotFound notFound(missing.Message("/home/user/kelvanor/"),
                               missing.Address("https://packages.debian.org/stable/%s"));
  EXPECT_NE(notFound.Link->text().indexOf("hunspell-en-gb"), -1);
  Save(&notFound, "7-dictionary-not-found");
}

// A long text printed to PDF: lines at 1.5 line spacing from the top margin, a new page before
// the bottom half inch.
TEST(EditorPrinting, PagesAndFirstLine) {
  gui_testing::Workspace ws;
  QStringList lines;
  for (int i = 1; i <= 120; ++i) lines << QString("Line %1 of the printed memo").arg(i);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = QString::fromStdString(ws.Data("print.pdf"));
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QFont font("Liberation Serif");
  font.setPointSize(12);
  PrintText(printer, lines.join('\n'), font);
  // 11 inches less half an inch at the bottom, 1.5 x the line height of 12-point type: about
  // 37 lines a page, so 120 lines take 4 pages.
  const QFontMetricsF metrics(font, &printer);
  const double perPage = std::floor((10.5 * printer.resolution()) / (metrics.height() * 1.5));
  const int pages = int(std::ceil(120 / perPage));
  const std::string info = gui_testing::ReadAll(ws.Data("print.pdf"));
  EXPECT_EQ(printer.docName(), "Vovized Azaz");
  FILE *pipe = ::popen(("pdfinfo '" + pdf.toStdString() + "'").c_str(), "r");
  std::string out;
  char buf[512];
  for (std::size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  if (pipe) ::pclose(pipe);
  const std::size_t pagesAt = out.find("Pages:");
  ASSERT_NE(pagesAt, std::string::npos) << out;
  EXPECT_EQ(std::atoi(out.c_str() + pagesAt + 6), pages) << out;
  EXPECT_NE(out.find("Vovized Azaz"), std::string::npos) << out;
  // The first line starts 1.25 inch from the left edge.
  pipe = ::popen(("pdftotext -f 1 -l 1 -bbox '" + pdf.toStdString() + "' -").c_str(), "r");
  out.clear();
  for (std::size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  if (pipe) ::pclose(pipe);
  const std::size_t word = out.find(">Line<");
  ASSERT_NE(word, std::string::npos) << out.substr(0, 400);
  const std::size_t xMin = out.rfind("xMin=\"", word);
  EXPECT_NEAR(std::atof(out.c_str() + xMin + 6), 90.0, 2.0);  // 1.25 inch = 90 points
}

// A new table of one binary memo field, "NOTES", holding `memos`; the session on it in record
// order; and the editor on the session, 640 x 360 and shown.
struct RichMemoEditor {
  RichMemoEditor(const std::string &path, const std::vector<std::string> &memos) {
    {
      auto t = xbase::Table::Create(path, {{"NOTES", xbase::FieldType::BinaryMemo, 10, 0}});
      for (const std::string &memo : memos) {
        t->Append();
        t->SetMemo(0, memo);
        t->Post();
      }
    }
    Session.DataFile = path;
    Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive);
    Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
    Session.TextVariables = {"NOTES"};
    Dictionaries = std::make_unique<app::ui::DictionaryState>(Session.Engine.Outlines, Ui,
                                                              std::function<void()>());
    Editor = std::make_unique<TFieldEditor>(
        FieldEditorContext{Session, Options, Ui, Dictionaries->Editor, nullptr, {}},
        KwicHandover{});
    Editor->resize(640, 360);
    Editor->show();
  }
  app::Session Session;
  app::Options Options;
  app::ui::QtUserInterface Ui;
  std::unique_ptr<app::ui::DictionaryState> Dictionaries;
  std::unique_ptr<TFieldEditor> Editor;
};

// A rich-text field of the editable subset is edited with its formats and written back; one
// holding a table opens read-only and saying why; neither is rewritten unless edited.
TEST(EditorWindowRich, RichTextIsEditedWithItsFormatsOrShownReadOnly) {
  gui_testing::Workspace ws;
  const std::string path = ws.Data("RICH.DBF");
  const std::string editable =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
      "{\\colortbl ;\\red200\\green0\\blue0;}\\f0\\fs24 The \\b dog\\b0  barks.\\par "
      "\\qc {\\cf1\\i A cat.}\\par\\pard\\f1 Mono\\par}";
  const std::string table =
      "{\\rtf1\\ansi\\trowd\\cellx2000 \\intbl In a table\\cell\\row\\pard After.\\par}";
  RichMemoEditor opened(path, {editable, table, editable});
  app::Session &session = opened.Session;
  TFieldEditor &editor = *opened.Editor;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  EXPECT_FALSE(editor.Fmemo->isVisible());
  EXPECT_TRUE(editor.RichPanel->isVisible());
  EXPECT_FALSE(editor.RichEdit->isReadOnly());
  EXPECT_FALSE(editor.RichNotice->isVisible());
  EXPECT_EQ(editor.RichEdit->toPlainText(), "The dog barks.\nA cat.\nMono\n");
  EXPECT_EQ(editor.RichEdit->document()->findBlockByNumber(1).blockFormat().alignment() &
                Qt::AlignHCenter,
            Qt::AlignHCenter);
  Save(&editor, "7-editor-rich-text");

  // Type a bold word at the end of the first paragraph.
  QTextCursor cursor(editor.RichEdit->document()->findBlockByNumber(0));
  cursor.movePosition(QTextCursor::EndOfBlock);
  editor.RichEdit->setTextCursor(cursor);
  editor.RichBold->trigger();
  QTest::keyClicks(editor.RichEdit, " Loudly");
  ASSERT_TRUE(editor.RichBold->isChecked());
  editor.RichPanel->setCurrentIndex(1);
  EXPECT_EQ(editor.RichCopy->toPlainText(), "The dog barks. Loudly\nA cat.\nMono\n");
  Save(&editor, "7-editor-rich-highlight");
  editor.RichPanel->setCurrentIndex(0);

  editor.NextBtn->click();
  EXPECT_TRUE(editor.RichEdit->isReadOnly());
  EXPECT_FALSE(editor.RichBar->isEnabled());
  EXPECT_TRUE(editor.RichNotice->isVisible());
  EXPECT_TRUE(editor.RichNotice->text().contains("\\trowd"))
      << editor.RichNotice->text().toStdString();
  Save(&editor, "7-editor-rich-read-only");
  editor.NextBtn->click();  // opened, not edited
  editor.CloseBtn->click();

  auto memo = [&](uint32_t recno) {
    session.Table->GoTo(recno);
    return session.Table->MemoBytes(0);
  };
  const auto doc = xbase::ReadRichText(memo(1)).Document;
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->Paragraphs.size(), 3u);
  const auto &runs = doc->Paragraphs[0].Runs;
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back().Text, " Loudly");
  EXPECT_TRUE(runs.back().Bold);
  EXPECT_EQ(doc->Paragraphs[1].Align, xbase::RichAlignment::Center);
  ASSERT_EQ(doc->Paragraphs[1].Runs.size(), 1u);
  EXPECT_TRUE(doc->Paragraphs[1].Runs[0].Italic);
  EXPECT_EQ(doc->Paragraphs[1].Runs[0].Colour, std::optional<uint32_t>(0xC80000));
  EXPECT_EQ(doc->Paragraphs[2].Runs[0].Font, "Courier New");
  EXPECT_EQ(doc->Paragraphs[0].Runs[0].HalfPoints, 24);
  EXPECT_EQ(memo(2), table);
  EXPECT_EQ(memo(3), editable) << "never rewritten";
}

// Find Next and F3 select the match in the rich pane that is shown, past a line break and a
// paragraph end, and in the "Hightlight" tab when that is the one shown.
TEST(EditorWindowRich, FindSelectsInTheRichPaneShown) {
  gui_testing::Workspace ws;
  const std::string path = ws.Data("RICHFIND.DBF");
  RichMemoEditor opened(path, {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 The \\b dog\\b0  "
                               "barks.\\line A dog.\\par Third dog\\par}"});
  app::Session &session = opened.Session;
  TFieldEditor &editor = *opened.Editor;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  ASSERT_TRUE(editor.RichEdit->isVisible());
  editor.SearchClick();
  editor.FindDlg->FindEdit->setText("dog");
  editor.FindDlg->FindNextBtn->click();
  editor.FindDlg->close();
  auto selected = [](const QTextCursor &c) {
    return std::make_pair(c.selectionStart(), c.selectedText());
  };
  const QString text = editor.RichEdit->toPlainText();
  EXPECT_EQ(selected(editor.RichEdit->textCursor()), std::make_pair(4, QString("dog")));
  QTest::keyClick(editor.RichEdit, Qt::Key_F3);
  EXPECT_EQ(selected(editor.RichEdit->textCursor()),
            std::make_pair(int(text.indexOf("dog", 8)), QString("dog")));
  QTest::keyClick(editor.RichEdit, Qt::Key_F3);
  EXPECT_EQ(selected(editor.RichEdit->textCursor()),
            std::make_pair(int(text.lastIndexOf("dog")), QString("dog")));
  Save(&editor, "7-editor-rich-find");

  editor.RichPanel->setCurrentIndex(1);
  editor.RichCopy->moveCursor(QTextCursor::Start);
  QTest::keyClick(editor.RichCopy, Qt::Key_F3);
  EXPECT_EQ(selected(editor.RichCopy->textCursor()), std::make_pair(4, QString("dog")));
  editor.CloseBtn->click();
  session.Table->GoTo(1);
  EXPECT_NE(session.Table->MemoBytes(0).find("Third dog"), std::string::npos) << "not rewritten";
}

// The pane's document reads back as the model it was filled from.
TEST(EditorWindowRich, ThePaneRoundTripsTheModel) {
  const std::string rtf = gui_testing::ReadAll(std::string(std::getenv("KELVANOR_TEST_DATA")) +
                                               "/xbase/rtf/editable.rtf");
  const auto model = xbase::ReadRichText(rtf).Document;
  ASSERT_TRUE(model);
  QTextDocument pane;
  FillDocument(pane, *model);
  std::string unstorable;
  const auto back = ReadDocument(pane, model->DefaultFont, unstorable);
  ASSERT_TRUE(back) << unstorable;
  EXPECT_EQ(xbase::WriteRichText(*back), xbase::WriteRichText(*model));
  // A picture pasted into the pane cannot be stored.
  QTextCursor(&pane).insertText(QString(QChar(0xFFFC)));
  EXPECT_FALSE(ReadDocument(pane, model->DefaultFont, unstorable));
  EXPECT_EQ(unstorable, "\xEF\xBF\xBC");
}

}  // namespace
}  // namespace kelvanor::output::ui
