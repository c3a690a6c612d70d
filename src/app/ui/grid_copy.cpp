/*
 * Turns the selected rows of a result grid into TAB-separated text, with a header row, and puts it
 * on the clipboard. SelectedRowsText builds the text, and both the copy key and the menu item
 * reach it through CopySelectedRows.
 */
#include "app/ui/grid_copy.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace kelvanor::app::ui {

namespace {

// Cell texts never hold TABs or line breaks in the copy: they would split the cell.
QString Cell(const QVariant &value) {
  QString text = value.toString();
  // A cell "a\tb" is copied as "a b", so each cell stays one field of one line.
  text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
  return text;
}

}  // namespace

QString SelectedRowsText(const QAbstractItemView *grid) {
  const QAbstractItemModel *model = grid->model();
  // Without a model, the clipboard is given empty text.
  if (model == nullptr) return {};
  const int columns = model->columnCount();
  QStringList lines;
  QStringList header;
  for (int c = 0; c < columns; ++c) header << Cell(model->headerData(c, Qt::Horizontal));
  lines << header.join('\t');
  // Every selected cell adds its row once; sorting then gives row order, whatever order the cells
  // were selected in.
  QList<int> rows;
  if (const QItemSelectionModel *selection = grid->selectionModel()) {
    for (const QModelIndex &index : selection->selectedIndexes())
      if (!rows.contains(index.row())) rows << index.row();
  }
  std::sort(rows.begin(), rows.end());
  for (int row : rows) {
    QStringList cells;
    for (int c = 0; c < columns; ++c) cells << Cell(model->index(row, c).data());
    lines << cells.join('\t');
  }
  // The header line is always there, so with nothing selected the copy is the header alone.
  return lines.join('\n') + '\n';
}

void CopySelectedRows(const QAbstractItemView *grid) {
  QGuiApplication::clipboard()->setText(SelectedRowsText(grid));
}

bool HandleCopyKey(const QAbstractItemView *grid, QKeyEvent *event) {
  if (!event->matches(QKeySequence::Copy)) return false;
  CopySelectedRows(grid);
  event->accept();
  return true;
}

void AddCopyItem(QMenu *menu, const QAbstractItemView *grid) {
  menu->addSeparator();
  QAction *copy = menu->addAction("Copy");
  copy->setObjectName("CopyItem");
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutVisibleInContextMenu(true);
  // The connection lives as long as the menu, and the grid pointer is used as given when the item
  // is chosen.
  QObject::connect(copy, &QAction::triggered, menu, [grid] { CopySelectedRows(grid); });
}

}  // namespace kelvanor::app::ui
