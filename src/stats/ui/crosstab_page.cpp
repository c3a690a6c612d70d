/*
 * Shows the crosstab on its page and wires the page's controls to the stats rules. CrosstabModel
 * serves a CrosstabGrid snapshot to Qt, using grid row 0 as the header row. TCrossGrid is a table
 * view with a second view laid over its left edge, so the item column stays in view. The two views
 * share one model, one selection and one vertical scroll. TCrosstabPage builds the controls and
 * passes each control event to a stats function, then redraws through DrawControls, DrawGrid or
 * Refresh. While `Drawing` is set or the crosstab is Busy, the handlers return without doing
 * anything.
 */
#include "stats/ui/crosstab_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/qt_user_interface.h"
#include "cluster/chart_rows.h"
#include "cluster/map_report.h"
#include "cluster/ui/graph_dlg.h"
#include "cluster/ui/pco_dialog.h"
#include "dict/ui/change_to_dlg.h"
#include "stats/crosstab_rules.h"
#include "stats/row_statistics.h"

namespace kelvanor::stats::ui {

using app::ui::ToQt;

// --- Model ---------------------------------------------------------------------------------------

void CrosstabModel::Reset() {
  // The begin/end pair makes every attached view drop its old indexes. Without a built table
  // GridText stays empty, so both counts are 0 and the grid shows nothing.
  beginResetModel();
  GridText.reset();
  // The grid text is captured from the session and options as they stand now. Later changes show
  // only after the next Reset.
  if (Ses.Crosstab.HasTable()) GridText.emplace(Ses, Opt);
  endResetModel();
}

void CrosstabModel::Restyle() {
  // Building and Stale are read live in data(), so only the foreground and font roles need
  // repainting.
  if (rowCount() == 0) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                   {Qt::ForegroundRole, Qt::FontRole});
}

int CrosstabModel::rowCount(const QModelIndex &parent) const {
  // Grid row 0 holds the headers, so the model has one row fewer than the grid. For example, a
  // grid of 11 rows gives 10 model rows.
  return parent.isValid() || !GridText ? 0 : GridText->RowCount() - 1;
}

int CrosstabModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() || !GridText ? 0 : GridText->ColumnCount();
}

QVariant CrosstabModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || !GridText || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      // Model row r is grid row r + 1, because grid row 0 is the header text.
      return ToQt(GridText->Text(index.row() + 1, index.column()));
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                 : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // Only the item column gets the button-face brush. The other columns keep the view's default
      // background.
      if (index.column() == 0) return QApplication::palette().brush(QPalette::Button);
      return {};
    case Qt::ForegroundRole:
      // This is read at paint time; Restyle is what repaints it when a run starts or ends.
      if (Ses.Crosstab.Building) return QBrush(Qt::gray);
      return {};
    case Qt::FontRole:
      if (Ses.Crosstab.Stale) {
        // The italic font is a copy of the font given through SetCellFont, so it matches the
        // grid's own font.
        QFont italic = CellFont;
        italic.setItalic(true);
        return italic;
      }
      return {};
    default:
      return {};
  }
}

QVariant CrosstabModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal headers are answered; the vertical header is hidden in both views.
  if (orientation != Qt::Horizontal || !GridText) return {};
  if (role == Qt::DisplayRole && section >= 0 && section < GridText->ColumnCount())
    return ToQt(GridText->Text(0, section));
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

// --- Grid ----------------------------------------------------------------------------------------

TCrossGrid::TCrossGrid(QWidget *parent) : QTableView(parent) {
  setObjectName("CrossGrid");
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  // The row height is the font height plus 6. The frozen view copies it below so its rows line up
  // with these.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(30);
  QPalette colours = palette();
  // The inactive highlight is copied from the active one. The selection then looks the same when
  // focus moves to the page's combos.
  colours.setColor(QPalette::HighlightedText, Qt::white);
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, QPalette::Highlight));
  setPalette(colours);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // Per pixel, so the columns that pass under the item column are all reachable at some offset.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // The item column stays in view while the grid scrolls right: a second view over the same model
  // and selection, as wide as column 0, lies over the left edge and follows the vertical scroll.
  Frozen = new QTableView(this);
  Frozen->setObjectName("CrossGridItems");
  // The overlay never takes focus, so keys always reach this view and its Ctrl+Delete handling.
  Frozen->setFocusPolicy(Qt::NoFocus);
  Frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
  Frozen->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Frozen->setWordWrap(false);
  Frozen->setFrameShape(QFrame::NoFrame);
  // The overlay has no scroll bars of its own; it follows this view's vertical bar through the
  // connections below.
  Frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Frozen->verticalHeader()->hide();
  Frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  Frozen->horizontalHeader()->setSectionsClickable(true);
  Frozen->horizontalHeader()->setHighlightSections(false);
  Frozen->horizontalHeader()->setMinimumSectionSize(30);
  Frozen->setContextMenuPolicy(Qt::CustomContextMenu);
  // The viewport is stacked under the overlay, so the overlay paints above column 0 of this view.
  viewport()->stackUnder(Frozen);
  // Both views' viewports start at the same point, so a position is the same in either.
  connect(Frozen, &QWidget::customContextMenuRequested, this, &QWidget::customContextMenuRequested);
  // Clicks on the frozen header are re-emitted as this header's sectionClicked. The page's sort
  // handler therefore also sees clicks on column 0.
  connect(Frozen->horizontalHeader(), &QHeaderView::sectionClicked, horizontalHeader(),
          &QHeaderView::sectionClicked);
  // The scroll sync runs both ways. setValue with an unchanged value emits nothing, so the pair
  // does not loop.
  connect(Frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
          &QScrollBar::setValue);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, Frozen->verticalScrollBar(),
          &QScrollBar::setValue);
  // Only column 0 is ever shown in it: a sideways wheel must not move it.
  connect(Frozen->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != 0) Frozen->horizontalScrollBar()->setValue(0);
  });
  // A width change of column 0 in this view is copied to the overlay, and the overlay is placed
  // again.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int to) {
    if (column != 0) return;
    Frozen->setColumnWidth(0, to);
    PlaceFrozenColumn();
  });
  // Column 0's own edge is under the frozen header, so that is where it is resized.
  connect(Frozen->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int to) {
            // This check stops the feedback: the copy made above comes back here with an equal
            // width and ends.
            if (column == 0 && columnWidth(0) != to) setColumnWidth(0, to);
          });
}

void TCrossGrid::setModel(QAbstractItemModel *model) {
  // The base call creates this view's selection model first. The overlay's own selection model is
  // then replaced with that one, so selecting in either view selects in both.
  QTableView::setModel(model);
  Frozen->setModel(model);
  Frozen->setSelectionModel(selectionModel());
  PlaceFrozenColumn();
}

void TCrossGrid::scrollTo(const QModelIndex &index, ScrollHint hint) {
  // The horizontal offset is remembered before the base scroll, which may move it.
  const int offset = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  if (!index.isValid()) return;
  if (index.column() == 0) {
    // Column 0 is always in view: only the rows move.
    horizontalScrollBar()->setValue(offset);
    return;
  }
  // A cell that came to rest under the item column is moved out from under it.
  const int hidden = columnWidth(0) - columnViewportPosition(index.column());
  if (hidden > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

void TCrossGrid::SyncFrozenHeader() {
  QHeaderView *own = horizontalHeader();
  // The frozen header shows a sort mark only when the main header's sort column is 0. Any other
  // column's mark stays on the main header alone.
  const bool shown = own->isSortIndicatorShown() && own->sortIndicatorSection() == 0;
  Frozen->horizontalHeader()->setSortIndicatorShown(shown);
  if (shown) Frozen->horizontalHeader()->setSortIndicator(0, own->sortIndicatorOrder());
}

void TCrossGrid::resizeEvent(QResizeEvent *event) {
  QTableView::resizeEvent(event);
  PlaceFrozenColumn();
}

void TCrossGrid::updateGeometries() {
  QTableView::updateGeometries();
  PlaceFrozenColumn();
}

void TCrossGrid::PlaceFrozenColumn() {
  // This guards calls that arrive before the constructor has created Frozen.
  if (!Frozen) return;
  const bool items = model() && model()->columnCount() > 0;
  // With no columns there is no item column to freeze, so the overlay is hidden.
  Frozen->setVisible(items);
  if (!items) return;
  if (Frozen->columnWidth(0) != columnWidth(0)) Frozen->setColumnWidth(0, columnWidth(0));
  Frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  // The overlay starts after the hidden vertical header and the frame, and is exactly as wide as
  // column 0. Its height covers the header too, so the frozen header sits over column 0's header
  // cell.
  Frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                      viewport()->height() + horizontalHeader()->height());
}

void TCrossGrid::FitColumns(const CrosstabGrid &grid) {
  const QFontMetrics cells(font());
  const QFontMetrics headers(horizontalHeader()->font());
  // The padding is two average characters plus 6 px. For example, an average width of 7 gives 20
  // px.
  const int pad = 2 * cells.averageCharWidth() + 6;
  const std::vector<std::string> texts = grid.LongestTexts();
  for (int column = 1; column < grid.ColumnCount(); ++column) {
    const QString longest = ToQt(texts[std::size_t(column)]);
    // The same longest text is measured in both the cell font and the header font. The wider
    // result is used, so neither the cells nor the header are clipped.
    const int width =
        std::max(cells.horizontalAdvance(longest), headers.horizontalAdvance(longest));
    setColumnWidth(column, std::max(MinimumColumnWidth, width + pad));
  }
  // The item column is at least FirstColumnWidth. Once the viewport is 200 px or wider, it is
  // capped at half the viewport: a 600 px viewport limits a 400 px text column to 300.
  int first = std::max(FirstColumnWidth, cells.horizontalAdvance(ToQt(texts[0])) + pad);
  // A grid not laid out yet has no width to share; the limit applies once it has one.
  const int available = viewport()->width();
  if (available >= 200) first = std::min(first, available / 2);
  setColumnWidth(0, first);
}

std::vector<int> TCrossGrid::SelectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  // selectedRows gives one index per fully selected row. The list is sorted so callers get rows in
  // ascending order whatever order they were selected in.
  for (const QModelIndex &index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TCrossGrid::CurrentRow() const {
  const QModelIndex current = currentIndex();
  // Returns -1 when nothing is current.
  return current.isValid() ? current.row() : -1;
}

void TCrossGrid::SelectRow(int row) {
  if (!model() || model()->rowCount() == 0) return;
  // Out-of-range rows are clamped rather than ignored. For example, row 15 in a 10-row grid
  // selects row 9, and -1 selects row 0.
  row = std::clamp(row, 0, model()->rowCount() - 1);
  const QModelIndex index = model()->index(row, 0);
  // The one row becomes both the current row and the whole selection, and any earlier selection is
  // cleared.
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void TCrossGrid::keyPressEvent(QKeyEvent *event) {
  // Ctrl+Delete is taken here and signalled to the page. Every other key gets the table's normal
  // handling.
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
    emit CtrlDeletePressed();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// --- Page ----------------------------------------------------------------------------------------

namespace {

QComboBox *Combo(QWidget *parent, const char *name, const std::vector<std::string> &items) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(name);
  for (const std::string &item : items) combo->addItem(ToQt(item));
  // The combo widens to its longest item, so long item texts are not cut off.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return combo;
}

void SetItems(QComboBox *combo, const std::vector<std::string> &items, int index) {
  // The items are compared text by text. The list is rebuilt only when they differ, so an
  // unchanged combo keeps its items as they are.
  bool same = combo->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < combo->count(); ++i)
    same = combo->itemText(i) == ToQt(items[std::size_t(i)]);
  if (!same) {
    combo->clear();
    for (const std::string &item : items) combo->addItem(ToQt(item));
  }
  // The index is clamped to -1 .. count-1, and -1 leaves no item chosen. For example, index 5 over
  // 3 items chooses item 2.
  combo->setCurrentIndex(std::clamp(index, -1, combo->count() - 1));
}

}  // namespace

TCrosstabPage::TCrosstabPage(CrosstabPageContext context, QWidget *parent)
    : QWidget(parent), Ctx(std::move(context)) {
  setObjectName("CrosstabPage");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);

  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  auto *grid = new QGridLayout(Panel3);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  const auto label = [&](const char *caption, QWidget *buddy) {
    auto *l = new QLabel(caption, Panel3);
    // The buddy makes the label's & mnemonic move focus to its control.
    l->setBuddy(buddy);
    return l;
  };
  Kelvanor = Combo(Panel3, "Kelvanor", app::KelvanorItems);
  CrossWith = Combo(Panel3, "CrossWith", Ctx.Session.CrossWithItems);
  DisplayStat = Combo(Panel3, "DisplayStat", DisplayStatItems(Ctx.Options, Ctx.Session));
  SortTableList = Combo(Panel3, "SortTableList", app::SortTableListItems);
  StatType = Combo(Panel3, "StatType", StatTypeItems);
  AgreeType = Combo(Panel3, "AgreeType", AgreeTypeItems);
  SortLabel = label("Sort &by:", SortTableList);
  StatLabel = label("&Statistic:", StatType);
  AgreeLabel = label("Agreement:", AgreeType);
  ProbabilityLabel = new QLabel("Probability:", Panel3);
  OneTail = new QRadioButton("&1 tail", Panel3);
  OneTail->setObjectName("OneTail");
  TwoTails = new QRadioButton("&2 tails", Panel3);
  TwoTails->setObjectName("TwoTails");
  FreqPanel = new QWidget(Panel3);
  FreqPanel->setObjectName("FreqPanel");
  auto *freq = new QHBoxLayout(FreqPanel);
  freq->setContentsMargins(0, 0, 0, 0);
  freq->addWidget(new QLabel("Frequency:", FreqPanel));
  AbsFreq = new QRadioButton("Absolute", FreqPanel);
  AbsFreq->setObjectName("AbsFreq");
  RelFreq = new QRadioButton("Relative", FreqPanel);
  RelFreq->setObjectName("RelFreq");
  freq->addWidget(AbsFreq);
  freq->addWidget(RelFreq);
  ChartRow = new QPushButton("Chart", Panel3);
  ChartRow->setObjectName("ChartRow");
  ChartRow->setToolTip("Chart selected rows");
  PCOChart = new QPushButton("Map", Panel3);
  PCOChart->setObjectName("PCOChart");
  PCOChart->setToolTip("Correspondence map");

  // Row 0 holds the four main combos with their labels in columns 0-7 and the chart buttons in
  // column 8. Row 1 holds statistic, agreement, tails and frequency. The stretch on column 9 keeps
  // everything packed to the left.
  grid->addWidget(label("&Tabulate:", Kelvanor), 0, 0);
  grid->addWidget(Kelvanor, 0, 1);
  grid->addWidget(label("W&ith:", CrossWith), 0, 2);
  grid->addWidget(CrossWith, 0, 3);
  grid->addWidget(label("Displ&ay:", DisplayStat), 0, 4);
  grid->addWidget(DisplayStat, 0, 5);
  grid->addWidget(SortLabel, 0, 6);
  grid->addWidget(SortTableList, 0, 7);
  grid->addWidget(StatLabel, 1, 0);
  grid->addWidget(StatType, 1, 1);
  grid->addWidget(AgreeLabel, 1, 2);
  grid->addWidget(AgreeType, 1, 3);
  auto *tails = new QHBoxLayout;
  tails->addWidget(ProbabilityLabel);
  tails->addWidget(OneTail);
  tails->addWidget(TwoTails);
  grid->addLayout(tails, 1, 4, 1, 2);
  grid->addWidget(FreqPanel, 1, 6, 1, 2);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(ChartRow);
  buttons->addWidget(PCOChart);
  grid->addLayout(buttons, 0, 8);
  grid->setColumnStretch(9, 1);
  layout->addWidget(Panel3);

  CrossGrid = new TCrossGrid(this);
  Model = new CrosstabModel(Ctx.Session, Ctx.Options, CrossGrid);
  // The cell font is set before the model is attached, so the italic stale font is based on the
  // grid's font from the first paint.
  Model->SetCellFont(CrossGrid->font());
  CrossGrid->setModel(Model);
  layout->addWidget(CrossGrid, 1);

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  Toexclusionlist1 = PopupMenu2->addAction("Add to excluded");
  Addtoincluded1 = PopupMenu2->addAction("Add to included...");
  RemovefromInclusionlist1 = PopupMenu2->addAction("Remove from Included");
  KeyWordInContect1 = PopupMenu2->addAction("Key-Word-In-Context");
  ChartRowItem = PopupMenu2->addAction("Chart selected rows");

  // Maps and the KWIC search arrive with their own parts of the program; until then they show
  // but stay disabled.
  for (QWidget *later : std::initializer_list<QWidget *>{PCOChart}) later->setEnabled(false);
  KeyWordInContect1->setEnabled(false);
  ChartRowItem->setEnabled(false);
  // The Refresh at the end of the constructor enables ChartRow, ChartRowItem and PCOChart again
  // when charts are possible.
  ChartRow->setEnabled(false);
  connect(ChartRow, &QPushButton::clicked, this, [this] { ChartRowClick(); });
  connect(PCOChart, &QPushButton::clicked, this, [this] { PCOChartClick(); });
  connect(ChartRowItem, &QAction::triggered, this, [this] { ChartRowClick(); });

  // activated fires only on a user's choice, not on setCurrentIndex. DrawControls can therefore
  // set the combos without starting these handlers.
  connect(Kelvanor, &QComboBox::activated, this, [this](int i) { KelvanorChange(i); });
  connect(CrossWith, &QComboBox::activated, this, [this](int i) { CrossWithChange(i); });
  connect(DisplayStat, &QComboBox::activated, this, [this](int i) { DisplayStatChange(i); });
  connect(SortTableList, &QComboBox::activated, this, [this](int i) { SortTableListChange(i); });
  connect(StatType, &QComboBox::activated, this, [this](int i) { StatTypeChange(i); });
  connect(AgreeType, &QComboBox::activated, this, [this](int i) { AgreeTypeChange(i); });
  connect(OneTail, &QRadioButton::clicked, this, [this] { OneTailClick(); });
  connect(TwoTails, &QRadioButton::clicked, this, [this] { TwoTailsClick(); });
  connect(AbsFreq, &QRadioButton::clicked, this, [this] { AbsFreqClick(); });
  connect(RelFreq, &QRadioButton::clicked, this, [this] { RelFreqClick(); });
  connect(CrossGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { CrossGridHeaderClick(column); });
  connect(CrossGrid, &TCrossGrid::CtrlDeletePressed, this, [this] { CrossGridCtrlDelete(); });
  // The menu's items are enabled for the current selection just before it opens. The position is
  // mapped from this view's viewport to the screen.
  connect(CrossGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    PopupMenu2Popup();
    PopupMenu2->popup(CrossGrid->viewport()->mapToGlobal(at));
  });
  connect(Toexclusionlist1, &QAction::triggered, this, [this] { Toexclusionlist1Click(); });
  connect(Addtoincluded1, &QAction::triggered, this, [this] { Addtoincluded1Click(); });
  connect(RemovefromInclusionlist1, &QAction::triggered, this,
          [this] { RemovefromInclusionlist1Click(); });

  Refresh();
}

void TCrosstabPage::DrawControls() {
  // The Drawing flag makes any handler that fires while the controls are set return at once.
  Drawing = true;
  app::Options &o = Ctx.Options;
  const app::Session &s = Ctx.Session;
  SetItems(Kelvanor, app::KelvanorItems, o.Kelvanor);
  SetItems(CrossWith, s.CrossWithItems, o.CrossWith);
  SetItems(DisplayStat, DisplayStatItems(o, s), o.DisplayStat);
  // The "Sort by" items depend on the options and session, so they are re-read on every draw.
  SetItems(SortTableList, SortTableListItems(o, s), o.SortTableList);
  // The statistic and agreement indexes are clamped into the combos' ranges, never to -1.
  StatType->setCurrentIndex(std::clamp(o.StatType, 0, StatType->count() - 1));
  AgreeType->setCurrentIndex(std::clamp(o.AgreeType, 0, AgreeType->count() - 1));
  OneTail->setChecked(!o.TwoTails);
  TwoTails->setChecked(o.TwoTails);
  AbsFreq->setChecked(!o.RelFreq);
  RelFreq->setChecked(o.RelFreq);
  const CrosstabVisibility v = VisibilityFor(o, s);
  StatLabel->setVisible(v.StatType);
  StatType->setVisible(v.StatType);
  AgreeLabel->setVisible(v.AgreeType);
  AgreeType->setVisible(v.AgreeType);
  ProbabilityLabel->setVisible(v.Probability);
  OneTail->setVisible(v.Probability);
  TwoTails->setVisible(v.Probability);
  FreqPanel->setVisible(v.FreqPanel);
  // "Sort by" is greyed while a header sort is in effect, because that order overrides it.
  SetSortComboGrey(ColumnSorted());
  Drawing = false;
}

void TCrosstabPage::DrawGrid() {
  // The current row is taken before the reset, which clears the selection. It is restored
  // afterwards, or row 0 is selected when there was none.
  const int current = CrossGrid->CurrentRow();
  Model->Reset();
  if (const CrosstabGrid *grid = Model->Grid()) {
    CrossGrid->FitColumns(*grid);
    CrossGrid->SelectRow(std::max(current, 0));
  }
  // The sort mark follows the state's SortColumn and SortAscending, and is hidden when no column
  // sort is set. The overlay's header is then synced to match.
  CrossGrid->horizontalHeader()->setSortIndicatorShown(ColumnSorted());
  if (ColumnSorted())
    CrossGrid->horizontalHeader()->setSortIndicator(
        Ctx.Session.Crosstab.SortColumn,
        Ctx.Session.Crosstab.SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  CrossGrid->SyncFrozenHeader();
}

void TCrosstabPage::Refresh() {
  DrawControls();
  DrawGrid();
  // Rows are charted against a crosstab variable or the text variables only.
  const bool charts = ChartEnabled(Ctx.Options, Ctx.Session) && Ctx.Session.Crosstab.TableBuilt;
  ChartRow->setEnabled(charts);
  ChartRowItem->setEnabled(charts);
  PCOChart->setEnabled(charts);
}

void TCrosstabPage::ChartRowClick() {
  if (Building() || !ChartEnabled(Ctx.Options, Ctx.Session)) return;
  const std::vector<int> rows = CrossGrid->SelectedRows();
  if (rows.empty()) return;
  cluster::ChartModel chart;
  try {
    chart =
        cluster::ChartOfRows(ChartRequestFor(Ctx.Session, Ctx.Options, rows),
                             cluster::IsPercentDisplay(DisplayStatText(Ctx.Options, Ctx.Session)));
  } catch (const cluster::ChartBuildError &e) {
    Ctx.Ui.ShowError(e.what());
    return;
  }
  cluster::ui::ShowChartOfRows(this, chart, Ctx.SaveChart);
}

void TCrosstabPage::PCOChartClick() {
  if (Building() || !ChartEnabled(Ctx.Options, Ctx.Session) || !Ctx.Session.Crosstab.TableBuilt)
    return;
  cluster::ui::TPcoDLG dialog(cluster::CorrespondenceTableOf(Ctx.Session.Crosstab), this);
  // The correspondence window is modal; it works on a table made from the crosstab state at the
  // time of the click.
  dialog.exec();
}

void TCrosstabPage::SetSortComboGrey(bool grey) {
  QPalette colours = SortTableList->palette();
  // Only the text colour changes, so the combo stays usable. Ungreying takes the application's
  // button-text colour for both roles.
  const QColor text = grey ? QColor(Qt::gray) : QApplication::palette().color(QPalette::ButtonText);
  colours.setColor(QPalette::ButtonText, text);
  colours.setColor(QPalette::Text, text);
  SortTableList->setPalette(colours);
}

void TCrosstabPage::BuildStateChanged(bool building) {
  // Panel3 is locked and the cells restyled grey while the run lasts.
  Panel3->setEnabled(!building);
  Model->Restyle();
  // Pending events are processed at the start of a run, so the lock and the grey text are painted
  // before the long run begins.
  if (building) QApplication::processEvents();
  if (Ctx.RunStateChanged) Ctx.RunStateChanged(building);
}

BuildOutcome TCrosstabPage::Build() {
  const BuildOutcome outcome = BuildCrosstab(
      Ctx.Session, Ctx.Options, Ctx.Ui, [this](bool building) { BuildStateChanged(building); });
  Refresh();
  return outcome;
}

BuildOutcome TCrosstabPage::Enter() {
  if (Building()) return BuildOutcome::Ignored;
  // The controls are drawn before the entry steps, so they show the current options while those
  // steps run.
  DrawControls();
  const BuildOutcome outcome =
      EnterCrosstabPage(Ctx.Session, Ctx.Options, Ctx.Ui, Ctx.CountWords,
                        [this](bool building) { BuildStateChanged(building); });
  Refresh();
  return outcome;
}

BuildOutcome TCrosstabPage::Recount() {
  if (Building()) return BuildOutcome::Ignored;
  // When no counting run is given, counting is skipped. A counting run that fails returns Failed
  // after a redraw, and no build follows.
  if (Ctx.CountWords && !Ctx.CountWords()) {
    Refresh();
    return BuildOutcome::Failed;
  }
  // The included words are sorted by "Sort by" before the build, so the new table's rows follow
  // that order.
  SortIncludedWords(Ctx.Session.Engine.Dictionary.IncludedWords, Ctx.Options.SortTableList);
  return Build();
}

void TCrosstabPage::KelvanorChange(int index) {
  if (Drawing || Building() || index < 0) return;
  stats::KelvanorChange(Ctx.Options, index);
  // A new tabulation makes the old statistics invalid, so they are marked not computed before the
  // build.
  Ctx.Session.Crosstab.StatisticsComputed = false;
  SortIncludedWords(Ctx.Session.Engine.Dictionary.IncludedWords, Ctx.Options.SortTableList);
  Build();
}

void TCrosstabPage::CrossWithChange(int index) {
  if (Drawing || Building() || index < 0) return;
  stats::CrossWithChange(Ctx.Options, Ctx.Session, index);
  Ctx.Session.Crosstab.StatisticsComputed = false;
  // The "Sort by" items are refreshed before the build because they depend on the "W&ith:" choice.
  SortTableListDropDown(Ctx.Options, Ctx.Session);
  Build();
}

void TCrosstabPage::DisplayStatChange(int index) {
  if (Drawing || Building() || index < 0) return;
  Ctx.Options.DisplayStat = index;
  DisplayStatDropDown(Ctx.Options, Ctx.Session);
  // A display change redraws from the counts: the same table without the wait.
  if (Ctx.Session.Crosstab.HasTable() && Ctx.Session.Crosstab.Kelvanor == Ctx.Options.Kelvanor &&
      Ctx.Session.Crosstab.CrossWith == Ctx.Options.CrossWith) {
    ReorderTable(Ctx.Session.Crosstab, Ctx.Session.Engine.Dictionary.IncludedWords);
    Refresh();
    return;
  }
  Build();
}

void TCrosstabPage::SortTableListChange(int index) {
  if (Drawing || Building() || index < 0) return;
  stats::SortTableListChange(Ctx.Session, Ctx.Options, index);
  Refresh();
  // After a new order the first row is selected and scrolled into view.
  CrossGrid->SelectRow(0);
}

void TCrosstabPage::CrossGridHeaderClick(int column) {
  if (Building() || !Model->Grid()) return;
  stats::CrossGridHeaderClick(Ctx.Session.Crosstab, *Model->Grid(), column);
  DrawGrid();
  CrossGrid->SelectRow(0);
  // A header sort now overrides "Sort by", so the sort combo is greyed.
  SetSortComboGrey(true);
}

void TCrosstabPage::ComputeStatistics() {
  CrosstabState &state = Ctx.Session.Crosstab;
  // Busy stops a second run from starting inside the first, for example from an event processed
  // while this one runs.
  if (!state.TableBuilt || state.Busy) return;
  {
    // The same clean-up as a build: Stop shown, controls locked, grey text, all undone on errors.
    state.Busy = state.Building = true;
    BuildStateChanged(true);
    app::StoppableScope stoppable(Ctx.Ui);
    app::BusyScope busy(Ctx.Ui);
    // Done is declared after the two scopes, so it is destroyed first. The flags are cleared and
    // the page unlocked before the busy and Stop scopes end, even if the computation throws.
    struct Done {
      TCrosstabPage &Page;
      ~Done() {
        Page.Ctx.Session.Crosstab.Busy = Page.Ctx.Session.Crosstab.Building = false;
        Page.BuildStateChanged(false);
      }
    } done{*this};
    ComputeRowStatistics(Ctx.Session, Ctx.Options, Ctx.Ui);
  }
  // When "Sort by" is a statistics order (SortStatistics or later), the rows are re-sorted by the
  // new values.
  if (Ctx.Options.SortTableList >= SortStatistics)
    stats::SortTableListChange(Ctx.Session, Ctx.Options, Ctx.Options.SortTableList);
  // The "Sort by" items are refreshed, then the page is redrawn with the new statistic columns.
  SortTableListDropDown(Ctx.Options, Ctx.Session);
  Refresh();
}

void TCrosstabPage::StatTypeChange(int index) {
  if (Drawing || Building() || index < 0) return;
  // A header sort gives way to the "Sort by" order first.
  if (ColumnSorted())
    stats::SortTableListChange(Ctx.Session, Ctx.Options, Ctx.Options.SortTableList);
  Ctx.Options.StatType = index;
  // The old values belong to another measure, so they are marked not computed before the new run.
  Ctx.Session.Crosstab.StatisticsComputed = false;
  SortTableListDropDown(Ctx.Options, Ctx.Session);
  // The controls are drawn again because the choice can change which controls are shown.
  DrawControls();
  ComputeStatistics();
}

void TCrosstabPage::AgreeTypeChange(int index) {
  if (Drawing || Building() || index < 0) return;
  if (ColumnSorted())
    stats::SortTableListChange(Ctx.Session, Ctx.Options, Ctx.Options.SortTableList);
  Ctx.Options.AgreeType = index;
  Ctx.Session.Crosstab.StatisticsComputed = false;
  SortTableListDropDown(Ctx.Options, Ctx.Session);
  DrawControls();
  ComputeStatistics();
}

void TCrosstabPage::OneTailClick() {
  if (Drawing || Building()) return;
  Ctx.Options.TwoTails = false;
  // The doubling for "&2 tails" is applied when the probability text is made, so no recomputation
  // is needed.
  Refresh();  // redrawn from the stored values
}

void TCrosstabPage::TwoTailsClick() {
  if (Drawing || Building()) return;
  Ctx.Options.TwoTails = true;
  Refresh();
}

void TCrosstabPage::AbsFreqClick() {
  if (Drawing || Building()) return;
  Ctx.Options.RelFreq = false;
  // The row inputs depend on "Relative", so values already computed are recomputed. If none were
  // computed, only the option changes.
  if (Ctx.Session.Crosstab.StatisticsComputed) ComputeStatistics();
}

void TCrosstabPage::RelFreqClick() {
  if (Drawing || Building()) return;
  Ctx.Options.RelFreq = true;
  if (Ctx.Session.Crosstab.StatisticsComputed) ComputeStatistics();
}

void TCrosstabPage::PopupMenu2Popup() {
  // The row actions need a selection and no run in progress. "Add to included..." is also shown or
  // hidden by the options.
  const bool rows = !CrossGrid->SelectedRows().empty() && !Building();
  Toexclusionlist1->setEnabled(rows);
  Addtoincluded1->setVisible(AddToIncludedShown(Ctx.Options));
  Addtoincluded1->setEnabled(rows);
  RemovefromInclusionlist1->setEnabled(rows);
}

dict::ui::TChangeToDlg *TCrosstabPage::ChangeToDialog() {
  // The window's dialog is preferred. Otherwise the page creates one only on first use and keeps
  // it as its own child.
  if (Ctx.ChangeToDlg) return Ctx.ChangeToDlg;
  if (!OwnChangeToDlg) {
    engine::TextScanner &scanner = Ctx.Session.Engine.Scanner;
    OwnChangeToDlg = new dict::ui::TChangeToDlg(
        Ctx.Editor, [&scanner](const std::string &text) { return scanner.PrepareText(text); },
        this);
  }
  return OwnChangeToDlg;
}

void TCrosstabPage::AfterCommand(int currentRow) {
  DrawGrid();
  // SelectRow clamps the row, so a row that no longer exists after the edit falls back to the last
  // row.
  CrossGrid->SelectRow(currentRow);
  // The dictionaries have changed, so the window is told to enable "Recount".
  if (Ctx.CountsStale) Ctx.CountsStale();
}

void TCrosstabPage::Toexclusionlist1Click() {
  if (Building()) return;
  // The current row is taken before the edit, because the edit may remove rows from the grid.
  const int current = CrossGrid->CurrentRow();
  AddToExcluded(Ctx.Session, Ctx.Editor, CrossGrid->SelectedRows());
  AfterCommand(current);
}

void TCrosstabPage::Addtoincluded1Click() {
  if (Building()) return;
  const int current = CrossGrid->CurrentRow();
  // For each item a dialog asks for the text to add. Cancelling returns nullopt; otherwise the
  // answer carries the dialog's text and the editor's current category.
  AddToIncluded(Ctx.Session, Ctx.Editor, CrossGrid->SelectedRows(),
                [this](const std::string &item) -> std::optional<InclusionAnswer> {
                  dict::ui::TChangeToDlg *dialog = ChangeToDialog();
                  if (!dialog->Run(dict::ui::TChangeToDlg::Mode::AddFromGrid, item))
                    return std::nullopt;
                  return InclusionAnswer{dialog->FromText(), Ctx.Editor.CurrentCategoryPath};
                });
  AfterCommand(current);
}

void TCrosstabPage::RemovefromInclusionlist1Click() {
  if (Building()) return;
  const int current = CrossGrid->CurrentRow();
  RemoveFromIncluded(Ctx.Session, Ctx.Editor, CrossGrid->SelectedRows());
  AfterCommand(current);
}

void TCrosstabPage::CrossGridCtrlDelete() {
  if (Building()) return;
  const int current = CrossGrid->CurrentRow();
  // When the stats rule does nothing, the grid is left as it was and the window is not told the
  // counts are stale.
  if (!stats::CrossGridCtrlDelete(Ctx.Session, Ctx.Options, current)) return;
  DrawGrid();
  CrossGrid->SelectRow(current);
  if (Ctx.CountsStale) Ctx.CountsStale();
}

}  // namespace kelvanor::stats::ui
