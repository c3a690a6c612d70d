/*
 * WordTableModel keeps its own copy of the rows and serves them to TWordGrid through Qt's item
 * roles; the grey and italic flags change only the foreground and font roles, announced over the
 * whole table. TWordGrid fixes row selection, the palette and the starting column widths. SetRows
 * replaces the model's rows and selects the first one. FitFirstColumn measures the widest item,
 * and ApplyFirstColumnLimit then shares the viewport's width between the item column and the value
 * columns, again on every resize. Ctrl+Delete is passed on as the CtrlDeletePressed signal.
 */
#include "engine/ui/word_grid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QStyle>
#include <algorithm>

#include "app/ui/grid_copy.h"
#include "app/ui/qt_user_interface.h"

namespace kelvanor::engine::ui {

using app::ui::ToQt;

void WordTableModel::SetRows(std::vector<WordTableRow> rows) {
  // The reset makes attached views drop their indexes and selection, since every row may have
  // changed.
  beginResetModel();
  TableRows = std::move(rows);
  endResetModel();
}

void WordTableModel::SetGrey(bool grey) {
  // An unchanged flag emits nothing, so repeated calls cost no repaint.
  if (grey == IsGrey) return;
  IsGrey = grey;
  Restyle();
}

void WordTableModel::SetItalic(bool italic) {
  if (italic == IsItalic) return;
  IsItalic = italic;
  Restyle();
}

void WordTableModel::Restyle() {
  // With no rows, index(0, 0) would be invalid, so there is nothing to announce.
  if (TableRows.empty()) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                   {Qt::ForegroundRole, Qt::FontRole});
}

int WordTableModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(TableRows.size());
}

int WordTableModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(WordTable::Headers().size());
}

QVariant WordTableModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const WordTableRow &row = TableRows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: {
      const auto column = static_cast<std::size_t>(index.column());
      // A row shorter than the header count shows empty cells instead of reading past its end.
      return column < row.size() ? ToQt(row[column]) : QString();
    }
    case Qt::ToolTipRole:
      // The item column may be narrower than a long item: its full text as tooltip.
      if (index.column() == 0 && !row.empty()) return ToQt(row[0]);
      return {};
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
      if (index.column() == 0) return QApplication::palette().brush(QPalette::Button);
      return {};
    case Qt::ForegroundRole:
      if (IsGrey) return QBrush(Qt::gray);
      return {};
    case Qt::FontRole:
      // The italic font is derived from CellFont, which the grid's constructor sets to the grid's
      // own font.
      if (IsItalic) {
        QFont italic = CellFont;
        italic.setItalic(true);
        return italic;
      }
      return {};
    default:
      return {};
  }
}

QVariant WordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  const std::vector<std::string> &headers = WordTable::Headers();
  if (role == Qt::DisplayRole && section >= 0 && section < static_cast<int>(headers.size()))
    return ToQt(headers[static_cast<std::size_t>(section)]);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

TWordGrid::TWordGrid(QWidget *parent) : QTableView(parent) {
  setObjectName("WordGrid");
  Model = new WordTableModel(this);
  Model->SetCellFont(font());
  setModel(Model);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(30);
  setColumnWidth(0, FirstColumnWidth);
  for (int column = 1; column < Model->columnCount(); ++column)
    setColumnWidth(column, std::max(DefaultColumnWidth, HeaderWidth(column)));
  QPalette colours = palette();
  colours.setColor(QPalette::HighlightedText, Qt::white);
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
  // The inactive highlight copies the active one, so the selection stays equally visible while
  // another widget has focus.
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Active, QPalette::Highlight));
  setPalette(colours);
  // The view emits customContextMenuRequested instead of showing a menu of its own.
  setContextMenuPolicy(Qt::CustomContextMenu);
}

void TWordGrid::SetRows(const std::vector<WordTableRow> &rows) {
  Model->SetRows(rows);
  // On an empty table SelectRow returns at once, leaving nothing selected.
  SelectRow(0);
}

QString TWordGrid::Text(int row, int column) const {
  return Model->data(Model->index(row, column), Qt::DisplayRole).toString();
}

std::vector<int> TWordGrid::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex &index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TWordGrid::CurrentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void TWordGrid::SelectRow(int row) {
  if (RowCount() == 0) return;
  // For example, with 10 rows SelectRow(15) selects row 9 and SelectRow(-2) selects row 0.
  row = std::clamp(row, 0, RowCount() - 1);
  const QModelIndex index = Model->index(row, 0);
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void TWordGrid::FitFirstColumn() {
  QFont cellFont = font();
  cellFont.setItalic(Model->Italic());
  const QFontMetrics metrics(cellFont);
  int widest = 0;
  for (const WordTableRow &row : Model->Rows())
    if (!row.empty()) widest = std::max(widest, metrics.horizontalAdvance(ToQt(row[0])));
  // For example, a widest item of 100 pixels with an average character width of 7 gives 100 + 14 +
  // 8 = 122.
  int width = widest + 2 * metrics.averageCharWidth() + 8;
  // A grid not laid out yet has no width to share; the limit applies once it has one.
  FittedWidth = width;
  ApplyFirstColumnLimit();
}

int TWordGrid::HeaderWidth(int column) const {
  const QString header = Model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  const int margin = horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin);
  // The header margin is counted on both sides, plus 2 pixels of slack.
  return QFontMetrics(horizontalHeader()->font()).horizontalAdvance(header) + 2 * margin + 2;
}

void TWordGrid::ApplyFirstColumnLimit() {
  // Every value column is at least as wide as its header; the item column takes what it needs
  // but at most a third of the grid (longer items are elided, their full text is the tooltip),
  // so one long token never pushes the counts out of sight; room left over widens the value
  // columns, so the grid fills the window. A grid not laid out yet has no width to share.
  const int available = viewport()->width();
  const int columns = Model->columnCount();
  int values = 0;
  for (int column = 1; column < columns; ++column) values += HeaderWidth(column);
  int first = std::max(FittedWidth, horizontalHeader()->minimumSectionSize());
  // Worked numbers: a 600-pixel viewport, headers totalling 300 over 6 value columns and a fitted
  // width of 400 give min(400, 200) = 200, which stays 200. With a 300-pixel viewport and a fitted
  // width of 250, the third is 100 and 300 - 300 leaves 0, so the floor of min(100, 80) = 80 wins.
  if (available >= 200) {
    first = std::min(first, available / 3);
    // In a narrow window the item column gives way first, down to a usable width.
    first = std::max(std::min(first, available - values), std::min(first, 80));
  }
  setColumnWidth(0, first);
  // Below 200 pixels there is no spare room, and the value columns get only their header widths.
  // In the 600-pixel example the spare is 100, so each value column gets 100 / 6 = 16 extra
  // pixels; the integer division leaves the remainder unused.
  const int spare = available >= 200 ? std::max(0, available - first - values) : 0;
  for (int column = 1; column < columns; ++column)
    setColumnWidth(column, HeaderWidth(column) + spare / (columns - 1));
}

void TWordGrid::resizeEvent(QResizeEvent *event) {
  // The base class updates the viewport's size first, so the limit is computed from the new width.
  QTableView::resizeEvent(event);
  ApplyFirstColumnLimit();
}

void TWordGrid::keyPressEvent(QKeyEvent *event) {
  // The copy key is checked first; Ctrl+Delete is accepted and not passed to QTableView.
  if (app::ui::HandleCopyKey(this, event)) return;
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
    emit CtrlDeletePressed();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace kelvanor::engine::ui
