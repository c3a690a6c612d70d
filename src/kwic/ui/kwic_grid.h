#pragma once

// KwicGrid: the keyword-in-context list as a grid. The model reads the list's cells only for the
// rows drawn (converted from code page 1252 then), so a million rows scroll as quickly as ten;
// the view has uniform rows of 17 pixels, Arial, silver lines, range selection and no sorting by
// header clicks. A cell's line breaks are drawn on one line (CR LF as " \u00b6 ", a lone CR or LF
// as a blank); the cell text itself stays as it is.

#include <QAbstractTableModel>
#include <QTableView>
#include <algorithm>
#include <functional>

#include "kwic/kwic_list.h"

namespace kelvanor::kwic::ui {

// The cell as drawn on one line.
QString OneLine(const std::string &cell);

class KwicModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit KwicModel(const KwicList &list, QObject *parent = nullptr)
      : QAbstractTableModel(parent), List(list) {}
  // Rereads the list (after a search, a sort).
  void Reset();
  // Shows the rows a running search has added since the last call (or Reset).
  void AppendRows();
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  const KwicList &Rows() const { return List; }

 private:
  // The rows that can be read now.
  int ReadableRows() const {
    return List.Count() - static_cast<int>(std::min<std::size_t>(
                              List.RowsAwaitingText, static_cast<std::size_t>(List.Count())));
  }
  const KwicList &List;
  int Shown = 0;  // the rows the view knows of
};

class TKwicGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TKwicGrid(const KwicList &list, QWidget *parent = nullptr);
  KwicModel *Model() const { return TheModel; }
  // Column fitting after a search: columns 0 and 2 to their contents (column 2 at most half the
  // grid's width), every crosstab column to its contents, column 3 as wide as column 1.
  void FitColumns();
  // `Panel6Resize`: the width left by the other columns shared between columns 1 and 3.
  void ShareContextWidth(int panelWidth);
  // More rows than the grid shows at once.
  bool Scrolls() const;
  // A double click on a row with an occurrence.
  std::function<void(int row)> RowDoubleClicked;

 protected:
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  int FitWidth(int column) const;
  KwicModel *TheModel;
};

}  // namespace kelvanor::kwic::ui
