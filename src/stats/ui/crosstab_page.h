#pragma once

// The "&Crosstab" page: `Panel3` with the page's combos, buttons and radio buttons over
// `CrossGrid`, a table view whose model asks CrosstabGrid for the text of each cell. Every rule
// of the page lives in stats/crosstab*.h; the page draws their results and forwards its controls'
// events to them.

#include <QAbstractTableModel>
#include <QSize>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/options.h"
#include "app/session.h"
#include "app/user_interface.h"
#include "cluster/chart_model.h"
#include "dict/dictionary_editor.h"
#include "stats/crosstab.h"
#include "stats/crosstab_grid.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kelvanor::dict::ui {
class TChangeToDlg;
}

namespace kelvanor::stats::ui {

// The grid's model: the text of CrosstabGrid, the item column in the button-face colour, grey
// text while a build runs and italic text while the table is stale.
class CrosstabModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  CrosstabModel(const app::Session &session, const app::Options &options, QObject *parent)
      : QAbstractTableModel(parent), Ses(session), Opt(options) {}
  // Takes the table and the display as they stand now.
  void Reset();
  // Grey / italic as the state says.
  void Restyle();
  const CrosstabGrid *Grid() const { return GridText ? &*GridText : nullptr; }
  void SetCellFont(const QFont &font) { CellFont = font; }

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const app::Session &Ses;
  const app::Options &Opt;
  std::optional<CrosstabGrid> GridText;
  QFont CellFont;
};

class TCrossGrid : public QTableView {
  Q_OBJECT
 public:
  static constexpr int FirstColumnWidth = 125;
  static constexpr int MinimumColumnWidth = 50;
  explicit TCrossGrid(QWidget *parent = nullptr);
  // Column widths from the longest text of each column.
  void FitColumns(const CrosstabGrid &grid);
  std::vector<int> SelectedRows() const;
  int CurrentRow() const;
  void SelectRow(int row);
  void setModel(QAbstractItemModel *model) override;
  void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
  // The item column drawn over the left edge, so it stays in view when the grid scrolls right.
  QTableView *FrozenColumn() const { return Frozen; }
  // The frozen column's header shows the sort mark of column 0 as the grid's header does.
  void SyncFrozenHeader();

 signals:
  void CtrlDeletePressed();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void updateGeometries() override;

 private:
  void PlaceFrozenColumn();
  QTableView *Frozen = nullptr;
};

struct CrosstabPageContext {
  app::Session &Session;
  app::Options &Options;
  app::UserInterface &Ui;
  dict::DictionaryEditor &Editor;
  // "Add Words / Categories"; when null the page makes its own over `Editor`.
  dict::ui::TChangeToDlg *ChangeToDlg = nullptr;
  // The counting run of the window (true when it completed).
  std::function<bool()> CountWords{};
  // Called as a build starts and after it ended, so the window can lock its other controls.
  std::function<void(bool running)> RunStateChanged{};
  // The dictionaries changed: "Recount" is enabled.
  std::function<void()> CountsStale{};
  // "Save chart" of the chart window: the main window's SaveChartToDisk.
  std::function<void(const cluster::ChartModel &, QSize)> SaveChart{};
};

class TCrosstabPage : public QWidget {
  Q_OBJECT
 public:
  explicit TCrosstabPage(CrosstabPageContext context, QWidget *parent = nullptr);

  // The page's entry steps after the notebook turned to it.
  BuildOutcome Enter();
  // "Recount" on this page: count, then build.
  BuildOutcome Recount();
  // A build for the options as they stand (refused while one runs).
  BuildOutcome Build();
  // Draws the controls and the grid from the options and the state.
  void Refresh();
  bool Building() const { return Ctx.Session.Crosstab.Busy; }

  // Handlers of the controls (the tests call them as the controls do).
  void KelvanorChange(int index);
  void CrossWithChange(int index);
  void DisplayStatChange(int index);
  void SortTableListChange(int index);
  void CrossGridHeaderClick(int column);
  void PopupMenu2Popup();
  void Toexclusionlist1Click();
  void Addtoincluded1Click();
  void RemovefromInclusionlist1Click();
  void CrossGridCtrlDelete();
  void StatTypeChange(int index);
  void AgreeTypeChange(int index);
  void OneTailClick();
  void TwoTailsClick();
  void AbsFreqClick();
  void RelFreqClick();
  // `ChartRow` and "Chart selected rows": the chart window on the selected rows.
  void ChartRowClick();
  // `PCOChart`: the correspondence window on the table as it stands.
  void PCOChartClick();
  // Whether the grid shows its own column sort ("Sort &by:" is grey then).
  bool ColumnSorted() const { return Ctx.Session.Crosstab.SortColumn >= 0; }

  QWidget *Panel3 = nullptr;
  QComboBox *Kelvanor = nullptr;     // "&Tabulate:"
  QComboBox *CrossWith = nullptr;    // "W&ith:"
  QComboBox *DisplayStat = nullptr;  // "Displ&ay:"
  QLabel *SortLabel = nullptr;
  QComboBox *SortTableList = nullptr;  // "Sort &by:"
  QLabel *StatLabel = nullptr;
  QComboBox *StatType = nullptr;  // "&Statistic:"
  QLabel *ProbabilityLabel = nullptr;
  QRadioButton *OneTail = nullptr;
  QRadioButton *TwoTails = nullptr;
  QLabel *AgreeLabel = nullptr;
  QComboBox *AgreeType = nullptr;  // "Agreement:"
  QWidget *FreqPanel = nullptr;
  QRadioButton *AbsFreq = nullptr;
  QRadioButton *RelFreq = nullptr;
  QPushButton *ChartRow = nullptr;  // "Chart selected rows"
  QPushButton *PCOChart = nullptr;
  TCrossGrid *CrossGrid = nullptr;
  CrosstabModel *Model = nullptr;
  QMenu *PopupMenu2 = nullptr;
  QAction *Toexclusionlist1 = nullptr;          // "Add to excluded"
  QAction *Addtoincluded1 = nullptr;            // "Add to included..."
  QAction *RemovefromInclusionlist1 = nullptr;  // "Remove from Included"
  QAction *KeyWordInContect1 = nullptr;         // "Key-Word-In-Context"
  QAction *ChartRowItem = nullptr;              // "Chart selected rows"

 private:
  void DrawControls();
  void DrawGrid();
  void SetSortComboGrey(bool grey);
  void AfterCommand(int currentRow);
  void BuildStateChanged(bool building);
  // The statistics for the options as they stand, then the order of "Sort by" when it follows
  // them.
  void ComputeStatistics();
  dict::ui::TChangeToDlg *ChangeToDialog();

  CrosstabPageContext Ctx;
  dict::ui::TChangeToDlg *OwnChangeToDlg = nullptr;
  bool Drawing = false;
};

}  // namespace kelvanor::stats::ui
