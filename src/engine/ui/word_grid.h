#pragma once

// `WordGrid`: the result grid of the Word count page. It draws a copy of the word table (so that
// a counting run may rebuild the table while the grid still shows the last one, greyed): seven
// columns under one fixed header row, the header and the item column on the button face colour,
// the item column left-aligned and the value columns centred, the selected rows' text white.
// Whole rows are selected; Ctrl and Shift extend the selection, Ctrl+A selects every row and
// Ctrl+C copies the selected rows. The text turns grey while a run
// is active and italic while dictionary edits have made the table stale.

#include <QAbstractTableModel>
#include <QFont>
#include <QTableView>
#include <vector>

#include "engine/engine_lists.h"

namespace kelvanor::engine::ui {

class WordTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit WordTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

  void SetRows(std::vector<WordTableRow> rows);
  const std::vector<WordTableRow> &Rows() const { return TableRows; }
  void SetGrey(bool grey);
  void SetItalic(bool italic);
  bool Grey() const { return IsGrey; }
  bool Italic() const { return IsItalic; }
  void SetCellFont(const QFont &font) { CellFont = font; }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void Restyle();

  std::vector<WordTableRow> TableRows;
  QFont CellFont;
  bool IsGrey = false;
  bool IsItalic = false;
};

class TWordGrid : public QTableView {
  Q_OBJECT
 public:
  static constexpr int DefaultColumnWidth = 85;
  static constexpr int FirstColumnWidth = 125;

  explicit TWordGrid(QWidget *parent = nullptr);

  // Shows these rows (the grid keeps its own copy) and selects the first one.
  void SetRows(const std::vector<WordTableRow> &rows);
  const std::vector<WordTableRow> &Rows() const { return Model->Rows(); }
  int RowCount() const { return static_cast<int>(Model->Rows().size()); }
  QString Text(int row, int column) const;

  // Grey text while a run is active; italic text for a stale table.
  void SetRunning(bool running) { Model->SetGrey(running); }
  void SetStale(bool stale) { Model->SetItalic(stale); }
  bool Running() const { return Model->Grey(); }
  bool Stale() const { return Model->Italic(); }

  // The selected rows in ascending order, and the current row (-1 when none).
  std::vector<int> SelectedRows() const;
  int CurrentRow() const;
  // Makes `row` (clamped to the grid) the current and only selected row.
  void SelectRow(int row);
  // Column 0 as wide as its widest text, but at most a third of the grid's width; the value
  // columns at least as wide as their headers and sharing the rest (also when resized).
  void FitFirstColumn();

 signals:
  // Ctrl+Delete on the grid.
  void CtrlDeletePressed();

 protected:
  // Ctrl+C copies the selected rows; Ctrl+Delete is the page's.
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void ApplyFirstColumnLimit();
  // The width the column's header text needs.
  int HeaderWidth(int column) const;
  WordTableModel *Model = nullptr;
  int FittedWidth = FirstColumnWidth;
};

}  // namespace kelvanor::engine::ui
