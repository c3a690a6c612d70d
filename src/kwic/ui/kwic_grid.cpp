/*
 * Shows the keyword-in-context list in a QTableView without copying it: KwicModel reads cells from
 * the shared KwicList only when the view asks for them, and TKwicGrid sets up the view and sizes
 * its columns. The model's only state is Shown, the number of rows the view has been told about.
 * Reset sets Shown in one step, while AppendRows announces rows added by a running search as
 * inserts. FitColumns measures a few of the longest texts in each column, and ShareContextWidth
 * then gives columns 1 and 3 the panel width that is left, so it must run after FitColumns.
 */
#include "kwic/ui/kwic_grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "app/ui/qt_user_interface.h"

namespace kelvanor::kwic::ui {

namespace {

// Scrolls also uses this height to estimate how tall all the rows are.
constexpr int RowHeight = 17;
constexpr int DefaultColumnWidth = 70;
// The longest texts by character count that are measured through the font.
constexpr std::size_t Measured = 8;

QFont GridFont() {
  QFont font("Arial");
  font.setPixelSize(11);
  return font;
}

}  // namespace

// Builds only the drawn text, so each row stays one line high: a CR LF pair becomes a
// three-character marker, and a lone CR or LF becomes one blank. The conversion through ToQt comes
// after the replacement.
QString OneLine(const std::string &cell) {
  std::string line;
  line.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    // The i + 1 bound keeps a CR at the very end from reading past the cell; the ++i skips the LF
    // that was just consumed.
    if (c == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') {
      line += " \xB6 ";
      ++i;
    } else if (c == '\r' || c == '\n') {
      line += ' ';
    } else {
      line += c;
    }
  }
  return app::ui::ToQt(line);
}

void KwicModel::Reset() {
  beginResetModel();
  Shown = ReadableRows();
  endResetModel();
}

// Called through the search's RowsAdded hook each time the search adds rows, so it must be cheap
// when nothing changed.
void KwicModel::AppendRows() {
  const int readable = ReadableRows();
  // A new search has emptied the list: the view lets go of the old rows at once.
  if (readable < Shown) {
    Reset();
    return;
  }
  if (readable == Shown) return;
  // The empty row of a list without rows becomes the first row.
  const bool wasEmpty = Shown == 0;
  const int first = std::max(1, Shown);
  if (readable > first) {
    beginInsertRows({}, first, readable - 1);
    Shown = readable;
    endInsertRows();
  }
  // Also set when no insert happened, as in the step from 0 to 1.
  Shown = readable;
  if (wasEmpty) emit dataChanged(index(0, 0), index(0, columnCount() - 1));
}

int KwicModel::rowCount(const QModelIndex &parent) const {
  if (parent.isValid()) return 0;
  // A list without rows shows one empty row under the header.
  return std::max(1, Shown);
}

int KwicModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : List.ColumnCount();
}

QVariant KwicModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      // Returns an empty string for the placeholder row and for rows whose text has not arrived
      // yet. The min with ReadableRows also covers a list that shrank before the next Reset.
      if (index.row() >= std::min(Shown, ReadableRows())) return QString();
      return OneLine(List.Cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      // Column 1 is right-aligned so the text before the keyword ends next to the keyword column,
      // and column 3 is left-aligned so it starts right after it.
      if (index.column() == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (index.column() == 3) return int(Qt::AlignLeft | Qt::AlignVCenter);
      return int(Qt::AlignCenter);
    default:
      return {};
  }
}

QVariant KwicModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return app::ui::ToQt(List.Header(section));
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

TKwicGrid::TKwicGrid(const KwicList &list, QWidget *parent)
    : QTableView(parent), TheModel(new KwicModel(list, this)) {
  setObjectName("KwicGrid");
  setModel(TheModel);
  setFont(GridFont());
  horizontalHeader()->setFont(GridFont());
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(RowHeight);
  horizontalHeader()->setDefaultSectionSize(DefaultColumnWidth);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  setSortingEnabled(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setStyleSheet(
      "QTableView { gridline-color: silver; selection-color: white; }"
      "QHeaderView::section { background-color: silver; color: black; border: 1px solid gray; "
      "padding: 0px 2px; }");
}

// Returns the widest of the kept texts in pixels, plus 12. The header is always one of the
// candidates.
int TKwicGrid::FitWidth(int column) const {
  const KwicList &list = TheModel->Rows();
  // The longest texts by character count, then the widest of those through the font.
  std::vector<std::string> longest;
  // Once the set is full, this is the length of the shortest kept text. It lets column 2 skip
  // building keyword strings that could not get in.
  std::size_t shortestKept = 0;
  auto consider = [&](std::string text) {
    if (longest.size() < Measured) {
      longest.push_back(std::move(text));
    } else {
      auto shortest =
          std::min_element(longest.begin(), longest.end(),
                           [](const auto &a, const auto &b) { return a.size() < b.size(); });
      // A text only as long as the shortest kept one is dropped, so among equal lengths the
      // earlier texts stay.
      if (text.size() <= shortest->size()) return;
      *shortest = std::move(text);
    }
    if (longest.size() == Measured)
      shortestKept =
          std::min_element(longest.begin(), longest.end(), [](const auto &a, const auto &b) {
            return a.size() < b.size();
          })->size();
  };
  consider(list.Header(column));
  // Crosstab columns start at column 4.
  const int cross = column - 4;
  if (column == 0) {
    // Column 0 holds record numbers, and the largest number is measured as the one with the most
    // digits.
    uint32_t top = 0;
    for (const KwicText &t : list.Texts) top = std::max(top, t.RecordNumber);
    consider(std::to_string(top));
  } else if (column == 2) {
    for (int row = 0; row < list.Count(); ++row) {
      const KwicRow &r = list.Row(row);
      const std::size_t length =
          r.Phrase != KwicRow::NoPhrase ? list.Phrases[r.Phrase].size() : r.End - r.Start;
      if (longest.size() < Measured || length > shortestKept) consider(list.Keyword(row));
    }
  } else if (cross >= 0 && cross < list.CrossCount()) {
    // CrossCells stores the cells row by row, CrossCount per row, so stepping by CrossCount walks
    // one column. For example, with CrossCount 3 and cross 1, the indices are 1, 4, 7 and so on.
    for (std::size_t i = static_cast<std::size_t>(cross); i < list.CrossCells.size();
         i += static_cast<std::size_t>(list.CrossCount()))
      consider(list.CrossCells[i]);
  } else {
    // A column past the crosstab columns is sized by the text variable names.
    for (const std::string &name : list.TextVariableNames) consider(name);
  }
  const QFontMetrics metrics(font());
  int width = 0;
  for (const std::string &text : longest)
    width = std::max(width, metrics.horizontalAdvance(OneLine(text)));
  return width + 12;
}

void TKwicGrid::FitColumns() {
  const KwicList &list = TheModel->Rows();
  setColumnWidth(0, FitWidth(0));
  // The keyword column is capped at half the viewport's width.
  setColumnWidth(2, std::min(FitWidth(2), viewport()->width() / 2));
  for (int column = 4; column < list.ColumnCount(); ++column)
    setColumnWidth(column, FitWidth(column));
  // Column 3 copies column 1 for now; ShareContextWidth later sets both.
  setColumnWidth(3, columnWidth(1));
}

bool TKwicGrid::Scrolls() const {
  // Counts the placeholder row as well and compares against the whole widget height, header
  // included.
  return TheModel->rowCount() * RowHeight + horizontalHeader()->height() > height();
}

void TKwicGrid::ShareContextWidth(int panelWidth) {
  const int count = TheModel->columnCount();
  // Subtracts the fixed columns, 4 more pixels, 2 pixels per crosstab column, and 18 pixels when
  // the grid scrolls. For example, with a panel 800 wide, column 0 at 50, column 2 at 100, no
  // crosstab columns and no scrolling, used is 154 and each side gets 323. Each side never gets
  // less than 20.
  int used = columnWidth(0) + columnWidth(2) + 4 + (Scrolls() ? 18 : 0);
  for (int column = 4; column < count; ++column) used += columnWidth(column) + 2;
  const int share = std::max(20, (panelWidth - used) / 2);
  setColumnWidth(1, share);
  setColumnWidth(3, share);
}

void TKwicGrid::mouseDoubleClickEvent(QMouseEvent *event) {
  QTableView::mouseDoubleClickEvent(event);
  // Comparing with Count leaves out the placeholder row of an empty list.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && index.row() < TheModel->Rows().Count() && RowDoubleClicked)
    RowDoubleClicked(index.row());
}

}  // namespace kelvanor::kwic::ui
