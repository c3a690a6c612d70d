/*
 * Builds and runs a modal text editor over a session's records. The window has a top bar of edit,
 * print, search, spell and list actions, and a splitter with a field grid beside the text pane and
 * an optional note pane. The text pane is the plain memo, or a pair of rich-text tabs. A bottom
 * bar holds record navigation and Close. Each action first pushes the panes' edits into the
 * TextEditor through SyncTexts and copies the Qt caret into it with TakeCaret, then lets the
 * editor act, and then redraws from the editor through ShowRecordView and ShowSelection. The
 * Loading flag is raised around programmatic fills so the combo box handlers ignore the changes
 * they cause, and window geometry and grid width live in a process-wide record that the next
 * editor reuses.
 */
#include "output/ui/text_editor_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/session.h"
#include "app/settings_store.h"
#include "app/ui/qt_user_interface.h"
#include "dict/dictionary_editor.h"
#include "dict/speller.h"
#include "dict/ui/change_to_dlg.h"
#include "dict/ui/new_word.h"
#include "output/text_editor_words.h"
#include "output/ui/rich_text_qt.h"
#include "output/ui/text_editor_dialogs.h"
#include "xbase/table.h"

namespace kelvanor::output::ui {

using app::ui::FromQt;
using app::ui::ToQt;

namespace {

// Entry 0 of the Highlight box: choosing it passes an empty category to HighlightWords and turns
// Options.CustomColors on.
constexpr const char *AllCategories = "<all categories>";
// Narrowest width in pixels for the field grid, used both as its minimum width and as the floor
// for the remembered pane width.
constexpr int MinimumPane = 100;
// Most characters of a field value put into one grid cell.
constexpr std::size_t GridValueLength = 1000;

// Remembered while the program runs.
struct Remembered {
  // Geometry of the last editor that closed; an invalid rect means none has closed yet in this
  // run, which the constructor uses to choose a default size and pane width.
  QRect Geometry;
  // Width of the field grid pane, kept at MinimumPane or more wherever it is written.
  int PaneWidth = 200;
};
// Function-local static, so the record is built on first use and shared by every editor window for
// the rest of the process.
Remembered &Memory() {
  static Remembered memory;
  return memory;
}

// Makes an auto-raised tool button with the parent's standard style icon, the given text and
// tooltip, and the name as its object name.
QToolButton *ToolButton(QWidget *parent, const QString &text, const char *name,
                        QStyle::StandardPixmap icon, const QString &hint) {
  auto *b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// Prints plain text one paragraph per text line, wrapping each to a column 2 inches narrower than
// the page with a 1.25-inch left margin and stopping 0.5 inch above the paper's bottom. Lines are
// spaced 1.5 times the font height: at 300 dpi with a 40-pixel font height, each line takes 60
// pixels.
void PrintText(QPrinter &printer, const QString &text, const QFont &font) {
  printer.setDocName("Vovized Azaz");
  QPainter painter(&printer);
  // Nothing is printed when the painter could not begin on the printer.
  if (!painter.isActive()) return;
  painter.setFont(font);
  const double dpi = printer.resolution();
  const QRectF page = printer.pageLayout().fullRectPixels(printer.resolution());
  // Painter coordinates start at the printable area, so the paper's margin offset is subtracted to
  // put the text 1.25 inches from the paper's edge.
  const double left =
      1.25 * dpi - printer.pageLayout().paintRectPixels(printer.resolution()).left();
  const double width = page.width() - 2 * dpi;
  const QFontMetricsF metrics(font, &printer);
  const double step = metrics.height() * 1.5;
  // Bottom limit in painter coordinates: half an inch above the paper's bottom edge.
  const double bottom =
      page.height() - 0.5 * dpi - printer.pageLayout().paintRectPixels(printer.resolution()).top();
  double y = 0;
  for (const QString &paragraph : text.split('\n')) {
    QTextLayout layout(paragraph, font, &printer);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
      line.setLineWidth(width);
    layout.endLayout();
    // An empty paragraph has no layout lines, yet it still takes one blank line, so blank lines in
    // the text keep their spacing.
    for (int i = 0; i < std::max(1, layout.lineCount()); ++i) {
      // A line that would pass the bottom limit starts a new page, back at the top.
      if (y + step > bottom) {
        printer.newPage();
        y = 0;
      }
      if (i < layout.lineCount()) {
        const QTextLine line = layout.lineAt(i);
        // Subtracting the line's own layout y draws each line at the running y, so spacing follows
        // step and not the layout's line height.
        line.draw(&painter, QPointF(left, y - line.y()));
      }
      y += step;
    }
  }
}

// Builds the three rows in order on the vertical layout that BuildTopBar, BuildPanes and
// BuildBottom add to. It then places the window and fills the field and category boxes under
// Loading, so their handlers stay silent. Finally it shows the handed-over record and highlights
// once.
TFieldEditor::TFieldEditor(FieldEditorContext context, const KwicHandover &handover,
                           QWidget *parent)
    : QDialog(parent), Ctx(std::move(context)) {
  setObjectName("FieldEditor");
  setWindowTitle("Text Editor");
  setSizeGripEnabled(true);
  Ed = std::make_unique<TextEditor>(Ctx.Session, Ctx.Options, Ctx.Ui);
  Search = std::make_unique<EditorSearch>(*Ed);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  BuildTopBar();
  BuildPanes();
  BuildBottom();
  DataEdit = new TDataEdit(this);

  Remembered &memory = Memory();
  // With no window remembered yet in this run, the grid width comes from the saved options, at
  // least MinimumPane.
  if (!memory.Geometry.isValid())
    memory.PaneWidth = std::max(MinimumPane, Ctx.Options.RecordWindow);
  if (memory.Geometry.isValid()) {
    setGeometry(memory.Geometry);
  } else {
    // First editor of the run: 640 by 400, centred on the primary screen's available area.
    resize(640, 400);
    if (QScreen *screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  }

  // Loading is raised so that filling VarNames and choosing the handed-over index do not call
  // VarNamesChange, which would sync and reload.
  Loading = true;
  for (const std::string &name : Ed->VarNames()) VarNames->addItem(ToQt(name));
  // Index 0 and out-of-range indexes keep the editor's own text variable.
  if (handover.TextVariable > 0 && handover.TextVariable < VarNames->count()) {
    Ed->SetTextVariable(handover.TextVariable);
    VarNames->setCurrentIndex(handover.TextVariable);
  }
  // A record of 0 or less leaves the editor on its starting record.
  if (handover.Record > 0) Ed->GoToRecord(handover.Record);
  FillCategories(handover.Item);
  // With custom colours saved, the box goes to the all-categories entry; otherwise it stays where
  // FillCategories put it. Loading keeps this from calling Rehighlight, which runs once below.
  if (Ctx.Options.CustomColors) CategoryBox->setCurrentIndex(0);
  Loading = false;
  ShowRecordView();
  Rehighlight();

  // The caret after the keyword's occurrence that the row's after text follows.
  if (!handover.Keyword.empty() && !Ed->RichText()) {
    // Selects an empty range at the offset SearchFirst returns, placing the caret there.
    Ed->Select(SearchFirst(Ed->Text(), handover.Keyword, handover.AfterText), 0);
    ShowSelection();
  }
  Fmemo->setFocus();
  // Text over note at about two thirds to one third: a 300-pixel height gives 198 and 102.
  if (Ed->HasNote()) {
    const int h = std::max(NoteSplitter->height(), 300);
    NoteSplitter->setSizes({h * 66 / 100, h - h * 66 / 100});
  }
  // setChecked emits toggled only on a change, so ShowRecordClick is called directly to apply the
  // grid's state either way.
  ShowRecord->setChecked(Ctx.Options.ShowRecord);
  ShowRecordClick(Ctx.Options.ShowRecord);
}

TFieldEditor::~TFieldEditor() = default;

// Top row: print, clipboard, search and spell buttons, the List menu button, the field selector,
// and the highlight category box with its Colors button.
void TFieldEditor::BuildTopBar() {
  auto *bar = new QHBoxLayout;
  bar->setSpacing(2);
  PrintBtn = ToolButton(this, "Print", "PrintBtn", QStyle::SP_FileDialogDetailedView, "Print");
  CutBtn = ToolButton(this, "Cut", "CutBtn", QStyle::SP_TrashIcon, "Cut");
  CopyBtn = ToolButton(this, "Copy", "CopyBtn", QStyle::SP_FileDialogContentsView, "Copy");
  PasteBtn = ToolButton(this, "Paste", "PasteBtn", QStyle::SP_DialogApplyButton, "Paste");
  SearchBtn = ToolButton(this, "Search", "SearchBtn", QStyle::SP_FileDialogContentsView,
                         "Search and replace");
  CheckAll =
      ToolButton(this, "ABC*", "CheckAll", QStyle::SP_DialogYesButton, "Spell check all records");
  SpellOptions = ToolButton(this, "ABC", "SpellOptions", QStyle::SP_DialogYesButton,
                            "Spell check current record");
  for (QToolButton *b : {PrintBtn, CutBtn, CopyBtn, PasteBtn, SearchBtn, CheckAll, SpellOptions}) {
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
  }
  Button2 = new QPushButton("List", this);
  Button2->setObjectName("Button2");
  Button2->setToolTip("Add to / remove from a list");
  bar->addWidget(Button2);
  bar->addSpacing(8);
  auto *fieldLabel = new QLabel("&Field:", this);
  VarNames = new QComboBox(this);
  VarNames->setObjectName("VarNames");
  fieldLabel->setBuddy(VarNames);
  auto *highlightLabel = new QLabel("&Highlight:", this);
  CategoryBox = new QComboBox(this);
  CategoryBox->setObjectName("CategoryBox");
  CategoryBox->setMinimumContentsLength(14);
  CategoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  highlightLabel->setBuddy(CategoryBox);
  ColorBtn = new QPushButton("Colors", this);
  ColorBtn->setObjectName("ColorBtn");
  bar->addWidget(fieldLabel);
  bar->addWidget(VarNames);
  bar->addWidget(highlightLabel);
  bar->addWidget(CategoryBox, 1);
  bar->addWidget(ColorBtn);
  // The constructor installed a QVBoxLayout on the dialog before this call, so the cast holds.
  static_cast<QVBoxLayout *>(layout())->addLayout(bar);

  connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintClick(); });
  connect(CutBtn, &QToolButton::clicked, this, [this] { Fmemo->cut(); });
  connect(CopyBtn, &QToolButton::clicked, this, [this] { Fmemo->copy(); });
  connect(PasteBtn, &QToolButton::clicked, this, [this] { Fmemo->paste(); });
  connect(SearchBtn, &QToolButton::clicked, this, [this] { SearchClick(); });
  connect(CheckAll, &QToolButton::clicked, this, [this] { SpellCheck(true); });
  connect(SpellOptions, &QToolButton::clicked, this, [this] { SpellCheck(false); });
  // The caret is copied into the editor before the menu opens, because each menu action works on
  // the editor's selection.
  connect(Button2, &QPushButton::clicked, this, [this] {
    TakeCaret();
    PopupMenu->popup(Button2->mapToGlobal(QPoint(0, Button2->height())));
  });
  // Changes made while Loading is set are filtered inside the handlers, not here.
  connect(VarNames, &QComboBox::currentIndexChanged, this, [this](int i) { VarNamesChange(i); });
  connect(CategoryBox, &QComboBox::currentIndexChanged, this,
          [this](int i) { CategoryBoxChange(i); });
  connect(ColorBtn, &QPushButton::clicked, this, [this] { ColorBtnClick(); });
}

// Middle area: a horizontal splitter with the field grid on the left, and on the right a vertical
// splitter of the text panes over the note pane.
void TFieldEditor::BuildPanes() {
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("Splitter");
  DataGrid = new QTableWidget(Splitter);
  DataGrid->setObjectName("DataGrid");
  DataGrid->setColumnCount(2);
  DataGrid->horizontalHeader()->setVisible(false);
  DataGrid->verticalHeader()->setVisible(false);
  DataGrid->horizontalHeader()->setStretchLastSection(true);
  // The grid is read-only; a double-click opens the field in DataEdit instead.
  DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DataGrid->setMinimumWidth(MinimumPane);

  NoteSplitter = new QSplitter(Qt::Vertical, Splitter);
  NoteSplitter->setObjectName("NoteSplitter");
  auto *texts = new QWidget(NoteSplitter);
  auto *textsLayout = new QVBoxLayout(texts);
  textsLayout->setContentsMargins(0, 0, 0, 0);
  Fmemo = new QPlainTextEdit(texts);
  Fmemo->setObjectName("Fmemo");
  // Right-click opens the PopupMenu built below rather than the standard edit menu.
  Fmemo->setContextMenuPolicy(Qt::CustomContextMenu);
  // The four text panes route key presses through eventFilter for record keys, F3 and recount
  // marking.
  Fmemo->installEventFilter(this);
  Highlighter = new TKeywordHighlighter(Fmemo);
  // Rich-text fields use this tab widget in place of Fmemo. Tab 0 edits the formatted document,
  // and tab 1 shows its plain text with keyword highlighting.
  RichPanel = new QTabWidget(texts);
  RichPanel->setObjectName("RichPanel");
  auto *richEditPage = new QWidget(RichPanel);
  auto *richLayout = new QVBoxLayout(richEditPage);
  richLayout->setContentsMargins(0, 0, 0, 0);
  RichNotice = new QLabel(richEditPage);
  RichNotice->setObjectName("RichNotice");
  RichNotice->setWordWrap(true);
  RichEdit = new QTextEdit(richEditPage);
  RichEdit->setObjectName("RichEdit");
  RichEdit->setReadOnly(true);
  RichEdit->installEventFilter(this);
  BuildRichBar(richEditPage);
  richLayout->addWidget(RichBar);
  richLayout->addWidget(RichNotice);
  richLayout->addWidget(RichEdit, 1);
  RichCopy = new QPlainTextEdit(RichPanel);
  RichCopy->setObjectName("RichCopy");
  RichCopy->setReadOnly(true);
  RichCopy->installEventFilter(this);
  RichHighlighter = new TKeywordHighlighter(RichCopy);
  RichPanel->addTab(richEditPage, "Edit");
  RichPanel->addTab(RichCopy, "Hightlight");
  // The highlighted copy follows the edits made in the "Edit" tab.
  connect(RichPanel, &QTabWidget::currentChanged, this, [this](int tab) {
    // The copy is refreshed only when SyncTexts accepted the edits; otherwise it keeps the older
    // text.
    if (tab == 1 && SyncTexts()) RichCopy->setPlainText(ToQt(Ed->Text()));
  });
  textsLayout->addWidget(Fmemo);
  textsLayout->addWidget(RichPanel);
  FNote = new QPlainTextEdit(NoteSplitter);
  FNote->setObjectName("FNote");
  FNote->installEventFilter(this);
  NoteSplitter->addWidget(texts);
  NoteSplitter->addWidget(FNote);
  Splitter->addWidget(DataGrid);
  Splitter->addWidget(NoteSplitter);
  // Only the text side grows with the window; the grid keeps its width.
  Splitter->setStretchFactor(1, 1);
  static_cast<QVBoxLayout *>(layout())->addWidget(Splitter, 1);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  PopupMenu->addAction("To &Inclusion list...", this, [this] { ToInclusionList(); });
  PopupMenu->addAction("To &Exclusion list...", this, [this] { ToExclusionList(); });
  PopupMenu->addAction("&Key-Word-In-Context", this, [this] { KeyWordInContext(); });
  PopupMenu->addSeparator();
  PopupMenu->addAction("Put within &Braces...", this, [this] { PutWithinBraces(); });
  PopupMenu->addAction("&Join with hyphens", this, [this] { JoinWithHyphens(); });
  connect(Fmemo, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint &at) {
    TakeCaret();
    PopupMenu->popup(Fmemo->viewport()->mapToGlobal(at));
  });
  connect(DataGrid, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int) { DataGridDoubleClick(row); });
  connect(Splitter, &QSplitter::splitterMoved, this, [this] {
    // Only a visible grid updates the remembered width, since a hidden one has no meaningful
    // width.
    if (DataGrid->isVisible()) Memory().PaneWidth = std::max(MinimumPane, DataGrid->width());
  });
}

// Formatting toolbar over RichEdit: toggles for bold, italic and underline, an exclusive group of
// four alignments, a font family box, a point size box and a colour picker. Each control merges a
// format into the selection, or into the caret format when nothing is selected.
void TFieldEditor::BuildRichBar(QWidget *parent) {
  RichBar = new QToolBar(parent);
  RichBar->setObjectName("RichBar");
  RichBar->setIconSize(QSize(16, 16));
  auto toggle = [this](const QString &text, const char *name, const QString &tip) {
    QAction *action = RichBar->addAction(text);
    action->setObjectName(name);
    action->setToolTip(tip);
    action->setCheckable(true);
    return action;
  };
  RichBold = toggle("B", "RichBold", "Bold");
  QFont boldFont = RichBold->font();
  boldFont.setBold(true);
  RichBold->setFont(boldFont);
  RichItalic = toggle("I", "RichItalic", "Italic");
  QFont italicFont = RichItalic->font();
  italicFont.setItalic(true);
  RichItalic->setFont(italicFont);
  RichUnderline = toggle("U", "RichUnderline", "Underline");
  QFont underlineFont = RichUnderline->font();
  underlineFont.setUnderline(true);
  RichUnderline->setFont(underlineFont);
  // Merging changes only the properties set in the format and leaves the rest of the selection's
  // formatting. Focus returns to the editor so typing carries on there.
  auto merge = [this](const QTextCharFormat &format) {
    RichEdit->mergeCurrentCharFormat(format);
    RichEdit->setFocus();
  };
  connect(RichBold, &QAction::triggered, this, [merge](bool on) {
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    merge(format);
  });
  connect(RichItalic, &QAction::triggered, this, [merge](bool on) {
    QTextCharFormat format;
    format.setFontItalic(on);
    merge(format);
  });
  connect(RichUnderline, &QAction::triggered, this, [merge](bool on) {
    QTextCharFormat format;
    format.setFontUnderline(on);
    merge(format);
  });
  RichBar->addSeparator();
  // A QActionGroup is exclusive by default, so checking one alignment unchecks the others.
  auto *aligns = new QActionGroup(RichBar);
  const struct {
    const char *text, *name, *tip;
    Qt::Alignment align;
  } alignments[] = {{"Left", "RichLeft", "Align left", Qt::AlignLeft},
                    {"Center", "RichCenter", "Center", Qt::AlignHCenter},
                    {"Right", "RichRight", "Align right", Qt::AlignRight},
                    {"Justify", "RichJustify", "Justify", Qt::AlignJustify}};
  for (int i = 0; i < 4; ++i) {
    RichAlign[i] = toggle(alignments[i].text, alignments[i].name, alignments[i].tip);
    aligns->addAction(RichAlign[i]);
    const Qt::Alignment align = alignments[i].align;
    connect(RichAlign[i], &QAction::triggered, this, [this, align] {
      RichEdit->setAlignment(align);
      RichEdit->setFocus();
    });
  }
  RichBar->addSeparator();
  RichFont = new QFontComboBox(RichBar);
  RichFont->setObjectName("RichFont");
  RichFont->setMaximumWidth(160);
  RichBar->addWidget(RichFont);
  connect(RichFont, &QFontComboBox::textActivated, this, [merge](const QString &family) {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    merge(format);
  });
  RichSize = new QSpinBox(RichBar);
  RichSize->setObjectName("RichSize");
  // Sizes outside 1 to 1638 points cannot be entered.
  RichSize->setRange(1, 1638);
  RichSize->setToolTip("Font size (points)");
  RichBar->addWidget(RichSize);
  // Applied when editing ends, not on each keystroke, so typing 12 does not first set 1 point.
  connect(RichSize, &QSpinBox::editingFinished, this, [this, merge] {
    QTextCharFormat format;
    format.setFontPointSize(RichSize->value());
    merge(format);
  });
  RichColour = RichBar->addAction("Colour...");
  RichColour->setObjectName("RichColour");
  connect(RichColour, &QAction::triggered, this, [this, merge] {
    const QColor colour = QColorDialog::getColor(RichEdit->textColor(), this, "Text colour");
    // A cancelled colour dialog returns an invalid colour and leaves the text as it is.
    if (!colour.isValid()) return;
    QTextCharFormat format;
    format.setForeground(colour);
    merge(format);
  });
  // The bar shows the format at the caret.
  auto show = [this] {
    const QTextCharFormat format = RichEdit->currentCharFormat();
    RichBold->setChecked(format.fontWeight() >= QFont::Bold);
    RichItalic->setChecked(format.fontItalic());
    RichUnderline->setChecked(format.fontUnderline());
    const Qt::Alignment align = RichEdit->alignment();
    // Maps the alignment to an action index: centre 1, right 2, justify 3, and anything else left
    // 0.
    const int at = (align & Qt::AlignHCenter)   ? 1
                   : (align & Qt::AlignRight)   ? 2
                   : (align & Qt::AlignJustify) ? 3
                                                : 0;
    RichAlign[at]->setChecked(true);
    const QFont font = format.font();
    // Signals of the font and size boxes are blocked so that setting them to match the caret does
    // not reach their handlers.
    const QSignalBlocker block(RichFont);
    RichFont->setCurrentFont(font);
    const QSignalBlocker blockSize(RichSize);
    // Without an explicit size in the format, the document's default font size is shown. A
    // non-positive result, as from a font sized in pixels, shows 12.
    const double points = format.hasProperty(QTextFormat::FontPointSize)
                              ? format.fontPointSize()
                              : RichEdit->document()->defaultFont().pointSizeF();
    RichSize->setValue(int(std::lround(points > 0 ? points : 12)));
  };
  // Both signals refresh the bar, since the format can change without the caret moving and the
  // caret can move without a format signal.
  connect(RichEdit, &QTextEdit::currentCharFormatChanged, this, show);
  connect(RichEdit, &QTextEdit::cursorPositionChanged, this, show);
}

// Bottom row: first, prior, next and last record buttons, the Show all record check box, the
// record panel label and Close.
void TFieldEditor::BuildBottom() {
  auto *bar = new QHBoxLayout;
  FirstBtn = ToolButton(this, "", "FirstBtn", QStyle::SP_MediaSkipBackward, "First record");
  PriorBtn = ToolButton(this, "", "PriorBtn", QStyle::SP_MediaSeekBackward, "Prior record");
  NextBtn = ToolButton(this, "", "NextBtn", QStyle::SP_MediaSeekForward, "Next record");
  LastBtn = ToolButton(this, "", "LastBtn", QStyle::SP_MediaSkipForward, "Last record");
  for (QToolButton *b : {FirstBtn, PriorBtn, NextBtn, LastBtn}) bar->addWidget(b);
  ShowRecord = new QCheckBox("Show all record", this);
  ShowRecord->setObjectName("ShowRecord");
  Panel10 = new QLabel(this);
  Panel10->setObjectName("Panel10");
  Panel10->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel10->setMinimumWidth(110);
  Panel10->setAlignment(Qt::AlignCenter);
  CloseBtn = new QPushButton("&Close", this);
  CloseBtn->setObjectName("CloseBtn");
  bar->addSpacing(8);
  bar->addWidget(ShowRecord);
  bar->addStretch();
  bar->addWidget(Panel10);
  bar->addWidget(CloseBtn);
  static_cast<QVBoxLayout *>(layout())->addLayout(bar);
  // Move takes -2 for first, -1 for prior, 1 for next, and any other value for last.
  connect(FirstBtn, &QToolButton::clicked, this, [this] { Move(-2); });
  connect(PriorBtn, &QToolButton::clicked, this, [this] { Move(-1); });
  connect(NextBtn, &QToolButton::clicked, this, [this] { Move(1); });
  connect(LastBtn, &QToolButton::clicked, this, [this] { Move(2); });
  connect(ShowRecord, &QCheckBox::toggled, this, [this](bool on) { ShowRecordClick(on); });
  // Close goes through the overridden accept, which saves before closing.
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// Refills the category box with the dictionary's included words after entry 0. It selects keep, or
// the current text when keep is empty, if that is still listed; otherwise it selects the first
// category, or entry 0 when no category exists. Loading is saved and restored rather than cleared,
// so a call made during another load does not end that load early.
void TFieldEditor::FillCategories(const std::string &keep) {
  const std::string current = keep.empty() ? FromQt(CategoryBox->currentText()) : keep;
  const bool loading = Loading;
  Loading = true;
  CategoryBox->clear();
  CategoryBox->addItem(AllCategories);
  const core::TS_StringList &items = Ctx.Session.Engine.Dictionary.IncludedWords;
  for (int i = 0; i < items.Count(); ++i) CategoryBox->addItem(ToQt(items[i]));
  const int at = current.empty() ? -1 : CategoryBox->findText(ToQt(current));
  CategoryBox->setCurrentIndex(at >= 0 ? at : (CategoryBox->count() > 1 ? 1 : 0));
  Loading = loading;
}

// Pushes each modified pane into the editor: the memo text unless the field is read-only, the rich
// document when it is editable, and the note. Returns false at the first pane the editor refuses;
// that pane keeps its modified flag so the next call tries it again, and later panes are not
// synced on that call.
bool TFieldEditor::SyncTexts() {
  if (!Ed->ReadOnly() && Fmemo->document()->isModified()) {
    if (!Ed->SetTextUtf8(Fmemo->toPlainText().toStdString())) return false;
    Fmemo->document()->setModified(false);
  }
  if (Ed->RichEditable() && RichEdit->document()->isModified()) {
    std::string unstorable;
    const auto doc =
        ReadDocument(*RichEdit->document(), Ed->RichDocument()->DefaultFont, unstorable);
    // ReadDocument names the formats it cannot store in unstorable, and RefuseUnstorable decides
    // what this call returns.
    if (!doc) return Ed->RefuseUnstorable(unstorable);
    Ed->SetRichDocument(*doc);
    RichEdit->document()->setModified(false);
  }
  if (Ed->HasNote() && FNote->document()->isModified()) {
    if (!Ed->SetNoteTextUtf8(FNote->toPlainText().toStdString())) return false;
    FNote->document()->setModified(false);
  }
  return true;
}

// Cursor of the pane that shows the field: the memo for plain text, otherwise whichever rich tab
// is current.
QTextCursor TFieldEditor::ShownCursor() const {
  if (!Ed->RichText()) return Fmemo->textCursor();
  return RichPanel->currentIndex() == 1 ? RichCopy->textCursor() : RichEdit->textCursor();
}

// Copies the shown pane's selection and caret into the editor as character offsets.
void TFieldEditor::TakeCaret() {
  const QTextCursor cursor = ShownCursor();
  Ed->SelStart = std::size_t(cursor.selectionStart());
  Ed->SelLength = std::size_t(cursor.selectionEnd() - cursor.selectionStart());
  Ed->Caret = std::size_t(cursor.position());
}

// The editor's selection in the pane that shows the text: the memo, or for a rich-text field the
// tab shown. The rich pane holds the same characters at the same places (a paragraph end or a
// line break is one character there as "\n" is in the text).
void TFieldEditor::ShowSelection() {
  QTextCursor cursor = ShownCursor();
  // characterCount includes the final paragraph separator, so the last caret position is one less.
  // For "abc" that is 3, and a SelStart of 10 is clamped to 3.
  const int last = std::max(0, cursor.document()->characterCount() - 1);
  const int start = int(std::min<std::size_t>(Ed->SelStart, std::size_t(last)));
  const int end = int(std::min<std::size_t>(Ed->SelStart + Ed->SelLength, std::size_t(last)));
  cursor.setPosition(start);
  // Anchoring at start and moving to end puts the caret at the selection's end.
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  if (!Ed->RichText()) {
    Fmemo->setTextCursor(cursor);
    Fmemo->ensureCursorVisible();
  } else if (RichPanel->currentIndex() == 1) {
    RichCopy->setTextCursor(cursor);
    RichCopy->ensureCursorVisible();
  } else {
    RichEdit->setTextCursor(cursor);
    RichEdit->ensureCursorVisible();
  }
}

// After a search: the record is drawn again only when the search left it or changed its text,
// so the pane keeps its scroll place and the rich pane its undo steps.
void TFieldEditor::ShowFound(std::size_t before, const std::string &textBefore) {
  if (Ed->Position() != before || Ed->Text() != textBefore) ShowRecordView();
  ShowSelection();
}

// Redraws the window from the editor's current record: title, position panel, navigation buttons,
// whichever text pane suits the field, the note and the field grid. Loading is raised so the fills
// call no handler, and it is restored to its earlier value at the end.
void TFieldEditor::ShowRecordView() {
  const bool loading = Loading;
  Loading = true;
  setWindowTitle(ToQt(Ed->Caption()));
  Panel10->setText(ToQt(Ed->PanelText()));
  const bool any = !Ed->Empty();
  // Position counts from 1: First and Prior are off on record 1, and Next and Last are off when
  // the position equals Count().
  FirstBtn->setEnabled(any && Ed->Position() > 1);
  PriorBtn->setEnabled(any && Ed->Position() > 1);
  NextBtn->setEnabled(any && Ed->Position() < Ed->Count());
  LastBtn->setEnabled(any && Ed->Position() < Ed->Count());
  Fmemo->setVisible(!Ed->RichText());
  RichPanel->setVisible(Ed->RichText());
  if (Ed->RichText()) {
    const bool editable = any && Ed->RichEditable();
    if (editable) {
      FillDocument(*RichEdit->document(), *Ed->RichDocument());
    } else {
      // Nothing of the previous record's formats carries over to the plain text.
      RichEdit->document()->setDefaultFont(RichEdit->font());
      RichEdit->setCurrentCharFormat(QTextCharFormat());
      RichEdit->setPlainText(ToQt(Ed->Text()));
      RichEdit->document()->setModified(false);
    }
    // The caret starts at the beginning, as in the plain memo (filling leaves it at the end).
    RichEdit->moveCursor(QTextCursor::Start);
    // A refused rich field, or an empty one, is read-only with its toolbar off; the notice appears
    // only when a record exists.
    RichEdit->setReadOnly(!editable);
    RichBar->setEnabled(editable);
    RichNotice->setVisible(any && !editable);
    RichNotice->setText(
        "This rich-text field cannot be edited here: " + ToQt(Ed->RichRefusal()) +
        ", which this editor cannot keep. It is shown as its plain text, so that saving never "
        "drops what the editor cannot show.");
    RichCopy->setPlainText(ToQt(Ed->Text()));
  } else {
    Fmemo->setPlainText(ToQt(Ed->Text()));
    // With no record, the memo cannot be typed into.
    Fmemo->setReadOnly(Ed->ReadOnly() || !any);
    // Cleared so that SyncTexts does not write the freshly loaded text back into the editor.
    Fmemo->document()->setModified(false);
  }
  // The note is always refilled, even when hidden, so it never shows a previous record's note.
  FNote->setVisible(Ed->HasNote());
  FNote->setPlainText(ToQt(Ed->NoteText()));
  FNote->document()->setModified(false);
  const auto rows = Ed->FieldRows();
  DataGrid->setRowCount(int(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    DataGrid->setItem(int(i), 0, new QTableWidgetItem(ToQt(rows[i].first)));
    // The cell shows one line, so a long memo is cut well beyond any pane's width: laying out
    // megabytes for a line that shows a hundred characters would stall the window.
    const std::string &value = rows[i].second;
    // simplified collapses line breaks and runs of whitespace into single spaces, so the cut value
    // fits on one line.
    DataGrid->setItem(
        int(i), 1,
        new QTableWidgetItem(
            ToQt(value.size() > GridValueLength ? value.substr(0, GridValueLength) : value)
                .simplified()));
  }
  // The name column fits its text, and the value column takes the rest through the stretched last
  // section.
  DataGrid->resizeColumnToContents(0);
  Loading = loading;
}

// Saves the panes, records the caret, then steps the editor. It redraws only when the editor
// reports a move, so a press at either end leaves the panes as they were.
void TFieldEditor::Move(int step) {
  if (!SyncTexts()) return;
  TakeCaret();
  bool moved = false;
  switch (step) {
    case -2:
      moved = Ed->First();
      break;
    case -1:
      moved = Ed->Prior();
      break;
    case 1:
      moved = Ed->Next();
      break;
    default:
      moved = Ed->Last();
      break;
  }
  if (moved) ShowRecordView();
}

// When the editor refuses the new variable, the box is reset to the editor's own under Loading, so
// the reset does not call this handler again.
void TFieldEditor::VarNamesChange(int index) {
  if (Loading || !SyncTexts()) return;
  if (Ed->SetTextVariable(index)) {
    ShowRecordView();
  } else {
    Loading = true;
    VarNames->setCurrentIndex(Ed->TextVariable());
    Loading = false;
  }
}

// Builds the keyword list for the chosen category, or for all categories when entry 0 or nothing
// is selected, and shows progress while it works. The rich copy's highlighter gets the list first,
// then the memo's highlighter gets it moved in. Colours can be edited only in the all-categories
// view.
void TFieldEditor::Rehighlight() {
  const bool all = CategoryBox->currentIndex() <= 0;
  const std::string category = all ? "" : FromQt(CategoryBox->currentText());
  Ctx.Ui.ShowStatus("Highlighting");
  KeywordList list = HighlightWords(Ctx.Session, category, app::OptionFileOf(Ctx.Session.DataFile),
                                    [this](int percent) { Ctx.Ui.ShowProgress(percent); });
  Ctx.Ui.HideProgress();
  Ctx.Ui.ShowStatus("");
  RichHighlighter->SetKeywords(list);
  Highlighter->SetKeywords(std::move(list));
  ColorBtn->setEnabled(all);
}

// Entry 0 turns custom colours on and any category turns them off; the choice goes into the
// options before highlighting runs again.
void TFieldEditor::CategoryBoxChange(int index) {
  if (Loading) return;
  Ctx.Options.CustomColors = index == 0;
  Rehighlight();
}

// Lets the user edit the colours of the included words, writes them to the data file's option
// file, then highlights again. A failed save is reported and the highlight still runs; a cancelled
// dialog returns early.
void TFieldEditor::ColorBtnClick() {
  core::TS_StringList &items = Ctx.Session.Engine.Dictionary.IncludedWords;
  TColorDlg dialog(items, this);
  dialog.Refresh();
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    app::SaveItemColours(app::OptionFileOf(Ctx.Session.DataFile), items);
  } catch (const std::exception &error) {
    Ctx.Ui.ShowError(error.what());
  }
  Rehighlight();
}

// Shows or hides the grid and stores the choice in the options. When shown, the grid gets the
// remembered width and the text side the rest, at least 200: a 640-wide window with a width of 200
// gives 200 and 440.
void TFieldEditor::ShowRecordClick(bool shown) {
  Ctx.Options.ShowRecord = shown;
  DataGrid->setVisible(shown);
  if (shown) {
    const int pane = std::max(MinimumPane, Memory().PaneWidth);
    Splitter->setSizes({pane, std::max(200, width() - pane)});
  }
  // The remembered width is copied even when the grid is hidden, so the options keep the last
  // width it had.
  Ctx.Options.RecordWindow = Memory().PaneWidth;
}

// Opens the clicked row's field in DataEdit after saving the record, since the value is read from
// the table at the editor's record number. Grid rows are field indexes of the table.
void TFieldEditor::DataGridDoubleClick(int row) {
  if (Ed->Empty() || row < 0) return;
  if (!SyncTexts() || !Ed->Save()) return;
  const xbase::Field &field = Ctx.Session.Table->Fields().at(std::size_t(row));
  Ctx.Session.Table->GoTo(Ed->RecNo());
  // Character and memo fields are edited as their raw text; other fields start from the value
  // ShownFieldValue formats.
  const bool inMemo = field.type == xbase::FieldType::Character || field.IsMemo();
  const std::string value =
      inMemo ? Ctx.Session.Table->FieldText(row) : ShownFieldValue(*Ctx.Session.Table, row);
  // The callback lets the editor check and store each typed value, and the record is redrawn when
  // Run reports a change.
  if (DataEdit->Run(field.name, ShownText(value), inMemo,
                    [this, row](const std::string &typed) { return Ed->EditField(row, typed); }))
    ShowRecordView();
}

// Opens the find and replace window, creating it and connecting its buttons on the first call
// only; later calls just show and raise it.
void TFieldEditor::SearchClick() {
  if (!FindDlg) {
    FindDlg = new TFindReplaceDlg(this);
    // Each button first copies the dialog's strings and case option into the search, copies the
    // caret and syncs the panes; a refused sync stops that button.
    auto take = [this] {
      Search->FindString = FromQt(FindDlg->FindEdit->text());
      Search->ReplaceString = FromQt(FindDlg->ReplaceEdit->text());
      Search->MatchCase = FindDlg->MatchCase->isChecked();
      TakeCaret();
      return SyncTexts();
    };
    connect(FindDlg->FindNextBtn, &QPushButton::clicked, this, [this, take] {
      if (!take()) return;
      const std::size_t before = Ed->Position();
      const std::string textBefore = Ed->Text();
      Search->FindNext();
      ShowFound(before, textBefore);
    });
    connect(FindDlg->ReplaceBtn, &QPushButton::clicked, this, [this, take] {
      if (!take()) return;
      const std::size_t before = Ed->Position();
      const std::string textBefore = Ed->Text();
      Search->Replace();
      ShowFound(before, textBefore);
    });
    connect(FindDlg->ReplaceAllBtn, &QPushButton::clicked, this, [this, take] {
      if (!take()) return;
      // Replace All counts from zero and always redraws, since it may change records other than
      // the one shown.
      Search->ReplaceCount = 0;
      Search->ReplaceAll();
      ShowRecordView();
    });
  }
  FindDlg->show();
  FindDlg->raise();
}

// Makes the speller on first use and sets its dictionary options only once. Each dictionary
// reported missing beeps and opens a window with its message and address. The result is whether a
// dictionary is available, and an exception while setting options is shown and gives false.
bool TFieldEditor::EnsureSpeller() {
  if (!Speller) Speller = std::make_unique<dict::Speller>(Ctx.SystemDictionaries);
  if (Speller->OptionsSet()) return true;
  std::vector<dict::MissingDictionary> missing;
  try {
    missing = Speller->SetDictionaryOptions(dict::SpellerSettingsOf(Ctx.Options),
                                            Ctx.Session.ProgramFolder);
  } catch (const std::exception &error) {
    Ctx.Ui.ShowError(error.what());
    return false;
  }
  for (const dict::MissingDictionary &m : missing) {
    QApplication::beep();
    TDictionaryNotFound window(m.Message(Ctx.Session.ProgramFolder),
                               m.Address(Ctx.Options.DictionaryAddress), this);
    window.exec();
  }
  return Speller->HasDictionary();
}

// Walks the misspelt words of the current record, or of all records, with one dialog per word
// until check.Next returns none. The record is redrawn only when the check moved to another record
// or the memo no longer holds the editor's text.
void TFieldEditor::SpellCheck(bool allRecords) {
  if (Ed->Empty() || !SyncTexts() || !EnsureSpeller()) return;
  output::SpellCheck check(*Ed, *Speller, allRecords);
  TSpellDlg dialog(this);
  std::size_t shownPosition = Ed->Position();
  while (const auto word = check.Next()) {
    if (Ed->Position() != shownPosition || Ed->Text() != FromQt(Fmemo->toPlainText())) {
      ShowRecordView();
      shownPosition = Ed->Position();
    }
    ShowSelection();
    // The word's line, for the dialog.
    const std::string &text = Ed->Text();
    // Bounds of the word's line: for the text "ab\ncd ef" with offset 6, the line starts at 3 and
    // ends at the text's end, 8, so the dialog gets "cd ef" with the word at 3.
    const std::size_t lineStart = text.rfind('\n', word->Offset) == std::string::npos
                                      ? 0
                                      : text.rfind('\n', word->Offset) + 1;
    const std::size_t lineEnd = std::min(text.find('\n', word->Offset), text.size());
    dialog.Show(text.substr(lineStart, lineEnd - lineStart), word->Offset - lineStart, word->Word,
                word->Suggestions);
    const int choice = dialog.exec();
    if (choice == TSpellDlg::Ignore)
      check.Ignore();
    else if (choice == TSpellDlg::IgnoreAll)
      check.IgnoreAll();
    else if (choice == TSpellDlg::Change)
      check.Change(dialog.ChangeTo());
    else if (choice == TSpellDlg::ChangeAll)
      check.ChangeAll(dialog.ChangeTo());
    else if (choice == TSpellDlg::Add)
      check.Add(Ctx.Ui);
    else
      check.Cancel();
    // A change reloads the memo at once so later offsets match what is shown, and marks the counts
    // for recount.
    if (choice == TSpellDlg::Change || choice == TSpellDlg::ChangeAll) {
      Fmemo->setPlainText(ToQt(Ed->Text()));
      Fmemo->document()->setModified(false);
      if (Ctx.MarkRecountNeeded) Ctx.MarkRecountNeeded();
    }
  }
  // The final redraw shows the record and selection where the check stopped.
  ShowRecordView();
  ShowSelection();
}

// Prints the memo's text in the memo's font once the print dialog is accepted. The selection is
// read before the dialog and shown again from the editor after it closes.
void TFieldEditor::PrintClick() {
  TakeCaret();
  const std::size_t start = Ed->SelStart, length = Ed->SelLength;
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) PrintText(printer, Fmemo->toPlainText(), Fmemo->font());
  Ed->Select(start, length);
  ShowSelection();
}

// Selects the word at the caret and offers it in the change-to dialog for adding to the inclusion
// lists. The context's shared dialog is used when there is one; otherwise this window makes its
// own once and keeps it. After an add, counts are marked stale and the category box is refilled.
void TFieldEditor::ToInclusionList() {
  if (!SyncTexts()) return;
  TakeCaret();
  const std::string word = SelectWordAtCaret(*Ed, Ctx.Session.Engine.Scanner);
  ShowSelection();
  if (word.empty()) return;
  dict::ui::TChangeToDlg *dialog = Ctx.ChangeToDlg;
  if (!dialog) {
    if (!OwnChangeToDlg) {
      engine::TextScanner &scanner = Ctx.Session.Engine.Scanner;
      OwnChangeToDlg = new dict::ui::TChangeToDlg(
          Ctx.Editor, [&scanner](const std::string &text) { return scanner.PrepareText(text); },
          this);
    }
    dialog = OwnChangeToDlg;
  }
  if (!dialog->Run(dict::ui::TChangeToDlg::Mode::AddFromGrid, word)) return;
  const std::string text = dialog->FromText();
  Ctx.Editor.AddAllInclusionWOrds(text, Ctx.Editor.CurrentCategoryPath);
  if (Ctx.MarkRecountNeeded) Ctx.MarkRecountNeeded();
  FillCategories("");
  // A phrase containing a space goes through a full highlight pass.
  if (text.find(' ') != std::string::npos) {
    Rehighlight();
    return;
  }
  // One word is drawn at once: blue when the dialog's category is the one highlighted.
  const std::string path = Ctx.Editor.CurrentCategoryPath;
  // The category is the last part of the backslash path: "A\B\C" gives "C", and a path without a
  // backslash is used whole.
  const std::string category =
      path.substr(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1);
  KeywordList list = Highlighter->Keywords();
  const bool same =
      CategoryBox->currentIndex() > 0 && FromQt(CategoryBox->currentText()) == category;
  list.Set(Ctx.Session.Engine.Scanner.PrepareText(text), same ? HighlightBlue : HighlightBlack,
           HighlightWindow);
  Highlighter->SetKeywords(std::move(list));
}

// Offers the word at the caret in the new-word dialog and adds the returned words to the exclusion
// list; a cancel or an empty answer does nothing. The highlight runs again afterwards.
void TFieldEditor::ToExclusionList() {
  if (!SyncTexts()) return;
  TakeCaret();
  const std::string word = SelectWordAtCaret(*Ed, Ctx.Session.Engine.Scanner);
  ShowSelection();
  engine::TextScanner &scanner = Ctx.Session.Engine.Scanner;
  dict::ui::TNewWord dialog(
      [&scanner](const std::string &text) { return scanner.PrepareText(text); }, this);
  const std::optional<std::string> words = dialog.Ask(word);
  if (!words || words->empty()) return;
  Ctx.Editor.AddExclusionWords(*words);
  if (Ctx.MarkRecountNeeded) Ctx.MarkRecountNeeded();
  Rehighlight();
}

// Requests a keyword-in-context list of the word at the caret. The options get the user-defined
// list choice and the prepared word, KwicRequest is set for the caller, and the window closes
// through accept, which saves first.
void TFieldEditor::KeyWordInContext() {
  if (!SyncTexts()) return;
  TakeCaret();
  const std::string word = SelectWordAtCaret(*Ed, Ctx.Session.Engine.Scanner);
  if (word.empty()) return;
  Ctx.Options.KWICList = 2;  // "User defined"
  Ctx.Options.KwicUserWord = Ctx.Session.Engine.Scanner.PrepareText(word);
  KwicRequest = true;
  accept();
}

// Puts braces around the selected word through the editor, reloads the memo from the editor's text
// and marks counts stale. Does nothing on a read-only field or a refused sync.
void TFieldEditor::PutWithinBraces() {
  if (Ed->ReadOnly() || !SyncTexts()) return;
  TakeCaret();
  SelectWordAtCaret(*Ed, Ctx.Session.Engine.Scanner);
  output::PutWithinBraces(*Ed);
  Fmemo->setPlainText(ToQt(Ed->Text()));
  ShowSelection();
  if (Ctx.MarkRecountNeeded) Ctx.MarkRecountNeeded();
}

// Joins the selected words with hyphens through the editor; when that reports failure, it beeps
// and the memo is not reloaded.
void TFieldEditor::JoinWithHyphens() {
  if (Ed->ReadOnly() || !SyncTexts()) return;
  TakeCaret();
  SelectWordAtCaret(*Ed, Ctx.Session.Engine.Scanner);
  if (!output::JoinWithHyphens(*Ed, Ctx.Session.Engine.Scanner)) {
    QApplication::beep();
    return;
  }
  Fmemo->setPlainText(ToQt(Ed->Text()));
  ShowSelection();
  if (Ctx.MarkRecountNeeded) Ctx.MarkRecountNeeded();
}

// Handles keys typed in any of the four text panes before the pane sees them. Ctrl+PageDown and
// Ctrl+PageUp step records, F3 repeats the last search, and a printable key without Ctrl marks
// counts stale while the key still reaches the pane.
bool TFieldEditor::eventFilter(QObject *watched, QEvent *event) {
  if ((watched == Fmemo || watched == FNote || watched == RichEdit || watched == RichCopy) &&
      event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & Qt::ControlModifier) {
      if (key->key() == Qt::Key_PageDown) {
        Move(1);
        return true;
      }
      if (key->key() == Qt::Key_PageUp) {
        Move(-1);
        return true;
      }
    }
    if (key->key() == Qt::Key_F3) {
      // F3 is consumed even when the sync is refused, so the pane never receives it.
      if (!SyncTexts()) return true;
      TakeCaret();
      const std::size_t before = Ed->Position();
      const std::string textBefore = Ed->Text();
      Search->FindAgain();
      ShowFound(before, textBefore);
      return true;
    }
    // Typing a printable character makes the counts stale.
    const QString typed = key->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier) &&
        Ctx.MarkRecountNeeded)
      Ctx.MarkRecountNeeded();
  }
  return QDialog::eventFilter(watched, event);
}

// Handles the same record keys when focus is on a control other than the filtered text panes.
void TFieldEditor::keyPressEvent(QKeyEvent *event) {
  if (event->modifiers() & Qt::ControlModifier) {
    if (event->key() == Qt::Key_PageDown) return Move(1);
    if (event->key() == Qt::Key_PageUp) return Move(-1);
  }
  QDialog::keyPressEvent(event);
}

// Stores the window geometry, and the grid's width when it is visible, for the next editor in this
// run, and copies that width into the options.
void TFieldEditor::RememberGeometry() {
  Memory().Geometry = geometry();
  if (DataGrid->isVisible()) Memory().PaneWidth = std::max(MinimumPane, DataGrid->width());
  Ctx.Options.RecordWindow = Memory().PaneWidth;
}

void TFieldEditor::accept() {
  // Any close but Cancel saves; a text that cannot be saved keeps the editor open.
  if (!SyncTexts() || !Ed->Close()) return;
  // Geometry is remembered only once the save has succeeded.
  RememberGeometry();
  QDialog::accept();
}

// Esc and the window's close box close like "&Close": the window has no Cancel button, and a
// key press must never throw an edit away.
void TFieldEditor::reject() {
  accept();
}

}  // namespace kelvanor::output::ui
