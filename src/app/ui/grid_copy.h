#pragma once

// Copying from the result grids: the selected rows, header row first, as TAB-separated lines,
// the way spreadsheets paste them. Every grid offers it through Ctrl+C and a "Copy" item of its
// pop-up menu; Ctrl+A selects every row first.

#include <QString>

class QAbstractItemView;
class QKeyEvent;
class QMenu;

namespace kelvanor::app::ui {

// The header row and the selected rows (in row order) of the grid's model, each cell's display
// text, TABs between cells and a line feed after every row.
QString SelectedRowsText(const QAbstractItemView *grid);
// Puts SelectedRowsText on the clipboard.
void CopySelectedRows(const QAbstractItemView *grid);
// Handles Ctrl+C for the grid; returns true when the key was the copy key.
bool HandleCopyKey(const QAbstractItemView *grid, QKeyEvent *event);
// Adds the "Copy" item (with the copy key shown) to a grid's pop-up menu.
void AddCopyItem(QMenu *menu, const QAbstractItemView *grid);

}  // namespace kelvanor::app::ui
