/*
 * The word-count page is a Qt widget that shows the counted-word table, with combos for which
 * words are shown and in what order, a button and a context menu for list edits, and sorting by a
 * click on a column header. User actions go to handlers that do nothing while a counting run is
 * going on (Running). The handlers call engine functions on Lists() and then redraw through
 * DrawTable. CountWords locks the top panel and grid for the run and unlocks them even when the
 * run throws. Every refill of the table clears the column sort (SortColumn, SortAscending) and the
 * greyed sort combo that marks it.
 */
#include "engine/ui/word_count_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/ui/grid_copy.h"
#include "app/ui/qt_user_interface.h"
#include "dict/ui/change_to_dlg.h"
#include "engine/ui/word_grid.h"
#include "engine/word_table.h"

namespace kelvanor::engine::ui {

using app::ui::ToQt;

namespace {

// A value cell as a number: "%" ignored; an empty or unreadable cell sorts before every number.
double CellNumber(const std::string &cell) {
  // Percent signs and blanks are dropped before parsing, so "12.5 %" becomes "12.5" and then 12.5;
  // strtod reads the longest numeric prefix.
  std::string digits;
  for (char c : cell)
    if (c != '%' && c != ' ') digits += c;
  // Minus infinity puts empty cells first in ascending order and last in descending order.
  if (digits.empty()) return -std::numeric_limits<double>::infinity();
  char *end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  // Nothing parsed (for example "n/a") leaves end at the start of the string, and such a cell
  // ranks with the empty ones.
  return end == digits.c_str() ? -std::numeric_limits<double>::infinity() : value;
}

// A column past the row's end yields a function-static empty string, so the returned reference
// stays valid and callers need not check the row length.
const std::string &Cell(const WordTableRow &row, int column) {
  static const std::string empty;
  const auto at = static_cast<std::size_t>(column);
  return at < row.size() ? row[at] : empty;
}

}  // namespace

void SortRowsByColumn(std::vector<WordTableRow> &rows, int column, bool ascending,
                      const core::TS_StringList &order) {
  // Column 0 holds the words and is ordered by the given list's string comparison; the other
  // columns are compared as numbers.
  if (column == 0) {
    std::stable_sort(rows.begin(), rows.end(), [&](const WordTableRow &a, const WordTableRow &b) {
      const int c = order.CompareStrings(Cell(a, 0), Cell(b, 0));
      return ascending ? c < 0 : c > 0;
    });
    return;
  }
  // Each key is parsed once rather than in every comparison, and the original index lets rows be
  // moved instead of copied; for cells "3", "10", "" ascending gives "", 3, 10, where a text order
  // would put "10" before "3".
  std::vector<std::pair<double, std::size_t>> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keys[i] = {CellNumber(Cell(rows[i], column)), i};
  // A stable sort keeps rows with equal keys in their present order.
  std::stable_sort(keys.begin(), keys.end(), [ascending](const auto &a, const auto &b) {
    return ascending ? a.first < b.first : a.first > b.first;
  });
  std::vector<WordTableRow> sorted;
  sorted.reserve(rows.size());
  // Each row is moved out exactly once because the indices in keys are a permutation of the rows.
  for (const auto &key : keys) sorted.push_back(std::move(rows[key.second]));
  rows = std::move(sorted);
}

TWordCountPage::TWordCountPage(WordCountPageContext context, QWidget *parent)
    : QWidget(parent), Ctx(std::move(context)) {
  setObjectName("WordCountPage");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);

  TopPanel = new QWidget(this);
  TopPanel->setObjectName("TopPanel");
  auto *rows = new QVBoxLayout(TopPanel);
  rows->setContentsMargins(0, 0, 0, 0);
  auto *top = new QHBoxLayout;
  rows->addLayout(top);
  // In a narrow window the buttons move to a second row instead of squeezing the captions.
  SecondRow = new QHBoxLayout;
  rows->addLayout(SecondRow);
  ShowLabel = new QLabel("W&ords to display:", TopPanel);
  Show = new QComboBox(TopPanel);
  Show->setObjectName("Show");
  for (const std::string &item : app::ShowItems) Show->addItem(ToQt(item));
  ShowLabel->setBuddy(Show);
  SortLabel = new QLabel("&Sort by:", TopPanel);
  SortWordList = new QComboBox(TopPanel);
  SortWordList->setObjectName("SortWordList");
  for (const std::string &item : app::SortWordListItems) SortWordList->addItem(ToQt(item));
  SortLabel->setBuddy(SortWordList);
  Button2 = new QPushButton("List", TopPanel);
  Button2->setObjectName("Button2");
  TreeButton = new QPushButton("Tree/Map", TopPanel);
  TreeButton->setObjectName("TreeButton");
  // Refresh decides whether the button is enabled, from the lists, the callback and the options.
  TreeButton->setEnabled(false);
  top->addWidget(ShowLabel);
  top->addWidget(Show);
  top->addSpacing(12);
  top->addWidget(SortLabel);
  top->addWidget(SortWordList);
  top->addSpacing(12);
  FirstRowButtons = new QHBoxLayout;
  FirstRowButtons->addWidget(Button2);
  FirstRowButtons->addStretch(1);
  FirstRowButtons->addWidget(TreeButton);
  top->addLayout(FirstRowButtons, 1);
  layout->addWidget(TopPanel);

  WordGrid = new TWordGrid(this);
  layout->addWidget(WordGrid, 1);

  // Both a right-click on the grid and Button2 call PopupMenu1Popup before showing this menu, so
  // the item states match the current row.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  ToInclusionListItem = PopupMenu1->addAction("To inclusion list...");
  ToExclusionListItem = PopupMenu1->addAction("To exclusion list");
  RemoveFromIncludedItem = PopupMenu1->addAction("Remove from included");
  KeyWordInContextItem = PopupMenu1->addAction("Key-Word-In-Context");
  app::ui::AddCopyItem(PopupMenu1, WordGrid);

  // activated is emitted only for user choices, so the setCurrentIndex calls in Refresh do not
  // start ShowChange or SortWordListChange.
  connect(Show, &QComboBox::activated, this, [this](int index) { ShowChange(index); });
  connect(SortWordList, &QComboBox::activated, this,
          [this](int index) { SortWordListChange(index); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(TreeButton, &QPushButton::clicked, this, [this] {
    if (Ctx.TreeMap) Ctx.TreeMap();
  });
  connect(WordGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { WordGridHeaderClick(column); });
  connect(WordGrid, &TWordGrid::CtrlDeletePressed, this, [this] { WordGridCtrlDelete(); });
  connect(WordGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    PopupMenu1Popup();
    PopupMenu1->popup(WordGrid->viewport()->mapToGlobal(at));
  });
  connect(ToInclusionListItem, &QAction::triggered, this, [this] { ToInclusionListClick(); });
  connect(ToExclusionListItem, &QAction::triggered, this, [this] { ToExclusionListClick(); });
  connect(RemoveFromIncludedItem, &QAction::triggered, this, [this] { RemoveFromIncludedClick(); });
  connect(KeyWordInContextItem, &QAction::triggered, this, [this] { KeyWordInContextClick(); });

  // Sets both combos from the options and draws the table with the first row selected.
  Refresh();
}

std::optional<RunOutcome> TWordCountPage::CountWords() {
  // A second call while a run is going returns no outcome instead of starting another run.
  if (Running) return std::nullopt;
  Running = true;
  ResetColumnSort();
  WordGrid->SetStale(false);
  WordGrid->SetRunning(true);
  TopPanel->setEnabled(false);
  if (Ctx.RunStateChanged) Ctx.RunStateChanged(true);
  RunOutcome outcome = RunOutcome::Failed;
  try {
    outcome = engine::CountWords(Ctx.Session, Ctx.Options, Ctx.Ui, Ctx.Hooks);
  } catch (...) {
    // The run reports its own failures; whatever still escapes must not leave the page locked.
    Running = false;
    TopPanel->setEnabled(true);
    WordGrid->SetRunning(false);
    if (Ctx.RunStateChanged) Ctx.RunStateChanged(false);
    throw;
  }
  Running = false;
  TopPanel->setEnabled(true);
  WordGrid->SetRunning(false);
  // The table is redrawn before listeners hear that the run ended, so they see the new rows.
  Refresh();
  if (Ctx.RunStateChanged) Ctx.RunStateChanged(false);
  return outcome;
}

void TWordCountPage::Refresh() {
  // The stored index is clamped into the combo's range; for example 7 with five items selects item
  // 4.
  Show->setCurrentIndex(std::clamp(Ctx.Options.Show, 0, Show->count() - 1));
  SortWordList->setCurrentIndex(std::clamp(Ctx.Options.SortWordList, 0, SortWordList->count() - 1));
  TreeButton->setEnabled(Ctx.TreeMap && Lists().TreeButtonEnabled && !Ctx.Options.CrossInfo);
  ResetColumnSort();
  DrawTable(true);
}

void TWordCountPage::DrawTable(bool selectFirst) {
  // selectFirst picks row 0, otherwise the row that was current before the rows were replaced.
  const WordTable &table = Lists().Table;
  const int current = WordGrid->CurrentRow();
  WordGrid->SetStale(table.Stale);
  WordGrid->SetRows(table.Rows);
  WordGrid->FitFirstColumn();
  WordGrid->SelectRow(selectFirst ? 0 : current);
  if (!table.StatusText.empty()) Ctx.Ui.ShowStatus(table.StatusText);
  if (isVisible()) WordGrid->setFocus();
}

void TWordCountPage::SetSortComboGrey(bool grey) {
  QPalette colours = SortWordList->palette();
  // Grey marks that a column sort, not the combo, decides the order; un-greying takes the text
  // colour from the application palette.
  const QColor text = grey ? QColor(Qt::gray) : QApplication::palette().color(QPalette::ButtonText);
  colours.setColor(QPalette::ButtonText, text);
  colours.setColor(QPalette::Text, text);
  SortWordList->setPalette(colours);
}

void TWordCountPage::ResetColumnSort() {
  SortColumn = -1;
  SortAscending = true;
  WordGrid->horizontalHeader()->setSortIndicatorShown(false);
  SetSortComboGrey(false);
}

void TWordCountPage::Refill(const std::function<void()> &fill) {
  // The Stale flag is restored after the fill, so a refill neither marks the table stale nor
  // clears it.
  const bool stale = Lists().Table.Stale;
  {
    app::BusyScope busy(Ctx.Ui);
    // The busy scope ends before the redraw.
    fill();
  }
  Lists().Table.Stale = stale;
  ResetColumnSort();
  DrawTable(true);
}

void TWordCountPage::ShowChange(int index) {
  // A negative index means the combo has no selection.
  if (Running || index < 0) return;
  Ctx.Options.Show = index;
  Refill([&] { FillWordTable(Lists(), index); });
}

void TWordCountPage::SortWordListChange(int index) {
  if (Running || index < 0) return;
  Ctx.Options.SortWordList = index;
  Refill([&] { SortWordTable(Lists(), index, Ctx.Options.Show); });
  WordGrid->setFocus();
}

void TWordCountPage::WordGridHeaderClick(int column) {
  if (Running || column < 0) return;
  // A second click on the same column turns the order round.
  SortAscending = column == SortColumn ? !SortAscending : true;
  SortColumn = column;
  // The rows are sorted in place in the table, and CountedWords supplies the order for the word
  // column.
  SortRowsByColumn(Lists().Table.Rows, column, SortAscending, Lists().CountedWords);
  WordGrid->SetRows(Lists().Table.Rows);
  WordGrid->horizontalHeader()->setSortIndicator(
      column, SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  WordGrid->horizontalHeader()->setSortIndicatorShown(true);
  WordGrid->SelectRow(0);
  SetSortComboGrey(true);
}

void TWordCountPage::Button2Click() {
  PopupMenu1Popup();
  PopupMenu1->popup(Button2->mapToGlobal(QPoint(0, Button2->height())));
}

void TWordCountPage::PopupMenu1Popup() {
  const int current = WordGrid->CurrentRow();
  // With no current row the item is empty, which disables every menu entry.
  const std::string item =
      current >= 0 ? Cell(WordGrid->Rows()[static_cast<std::size_t>(current)], 0) : std::string();
  const WordMenuState state = WordMenuStateFor(Lists(), Ctx.Options.Show, item,
                                               static_cast<int>(WordGrid->SelectedRows().size()));
  const bool anItem = !item.empty() && !Running;
  ToInclusionListItem->setEnabled(anItem && state.ToInclusionList);
  // Moving to the exclusion list depends only on having an item, not on the menu state.
  ToExclusionListItem->setEnabled(anItem);
  RemoveFromIncludedItem->setEnabled(anItem && state.RemoveFromIncluded);
  KeyWordInContextItem->setEnabled(anItem && state.KeyWordInContext &&
                                   static_cast<bool>(Ctx.KeyWordInContext));
}

dict::ui::TChangeToDlg *TWordCountPage::ChangeToDialog() {
  // A dialog supplied by the context takes precedence; otherwise one is made on first use and
  // kept, owned by the page as its Qt parent.
  if (Ctx.ChangeToDlg) return Ctx.ChangeToDlg;
  if (!OwnChangeToDlg) {
    engine::TextScanner &scanner = Lists().Scanner;
    OwnChangeToDlg = new dict::ui::TChangeToDlg(
        Ctx.Editor, [&scanner](const std::string &text) { return scanner.PrepareText(text); },
        this);
  }
  return OwnChangeToDlg;
}

std::optional<InclusionChoice> TWordCountPage::AskInclusion(const std::string &item) {
  dict::ui::TChangeToDlg *dialog = ChangeToDialog();
  // A cancelled dialog returns no choice.
  if (!dialog->Run(dict::ui::TChangeToDlg::Mode::AddFromGrid, item)) return std::nullopt;
  // Closing the dialog stored the category chosen in its tree.
  return InclusionChoice{dialog->FromText(), Ctx.Editor.CurrentCategoryPath};
}

void TWordCountPage::AfterEdit(int currentRow) {
  DrawTable(false);
  // The row index from before the edit is selected again, and after an edit it may hold a
  // different word.
  WordGrid->SelectRow(currentRow);
}

void TWordCountPage::ToInclusionListClick() {
  if (Running) return;
  const int current = WordGrid->CurrentRow();
  engine::ToInclusionList(Lists(), Ctx.Editor, WordGrid->SelectedRows(),
                          [this](const std::string &item) { return AskInclusion(item); });
  AfterEdit(current);
}

void TWordCountPage::ToExclusionListClick() {
  if (Running) return;
  const int current = WordGrid->CurrentRow();
  const std::vector<int> rows = WordGrid->SelectedRows();
  engine::ToExclusionList(Lists(), Ctx.Editor, rows, Ctx.Options.Show);
  // The exclusion list is a dictionary too: the table no longer matches it.
  if (!rows.empty()) Lists().Table.Stale = true;
  AfterEdit(current);
}

void TWordCountPage::RemoveFromIncludedClick() {
  if (Running) return;
  const int current = WordGrid->CurrentRow();
  engine::RemoveFromIncluded(Lists(), Ctx.Editor, WordGrid->SelectedRows(), Ctx.Options.Show);
  AfterEdit(current);
}

void TWordCountPage::KeyWordInContextClick() {
  if (Running || !Ctx.KeyWordInContext) return;
  const std::vector<int> rows = WordGrid->SelectedRows();
  // Key-Word-In-Context works on exactly one selected row.
  if (rows.size() != 1) return;
  const std::string item = Cell(WordGrid->Rows()[static_cast<std::size_t>(rows.front())], 0);
  if (item.empty()) return;
  Ctx.KeyWordInContext(KwicListFor(Lists(), Ctx.Options.Show, item), item);
}

void TWordCountPage::WordGridCtrlDelete() {
  if (Running) return;
  const int current = WordGrid->CurrentRow();
  if (current < 0) return;
  const std::string item = Cell(WordGrid->Rows()[static_cast<std::size_t>(current)], 0);
  const bool stale = Lists().Table.Stale;
  {
    app::BusyScope busy(Ctx.Ui);
    // When nothing was removed the method returns here; the busy scope ends, and neither the table
    // nor the Stale flag is touched.
    if (!RemoveCurrentIncluded(Lists(), item, Ctx.Options.Show)) return;
  }
  Lists().Table.Stale = stale;
  ResetColumnSort();
  DrawTable(false);
  WordGrid->SelectRow(current);
}

void TWordCountPage::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  ArrangeTopPanel();
}

void TWordCountPage::ArrangeTopPanel() {
  // The width of one row is estimated as two 12-pixel spacings, six layout spacings and the
  // preferred widths of the six widgets.
  int oneRow = 2 * 12 + 6 * TopPanel->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
  for (QWidget *w : std::initializer_list<QWidget *>{ShowLabel, Show, SortLabel, SortWordList,
                                                     Button2, TreeButton})
    oneRow += w->sizeHint().width();
  const bool wrap = TopPanel->width() < oneRow;
  // The layouts are rebuilt only when the wrapped state changes, not on every resize.
  if (wrap == ButtonsWrapped) return;
  ButtonsWrapped = wrap;
  QHBoxLayout *to = wrap ? SecondRow : FirstRowButtons;
  QHBoxLayout *from = wrap ? FirstRowButtons : SecondRow;
  while (QLayoutItem *item = from->takeAt(0)) delete item;
  to->addWidget(Button2);
  to->addStretch(1);
  to->addWidget(TreeButton);
}

}  // namespace kelvanor::engine::ui
