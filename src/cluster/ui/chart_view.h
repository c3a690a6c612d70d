#pragma once

// TChartView: a Qt Charts view drawn from a ChartModel. Every two-dimensional chart of the
// program (bar and line charts of crosstab rows, concept maps, correspondence maps) is shown
// through it; SetModel redraws from scratch, so the model stays the only state.

#include <QChartView>
#include <QMenu>

#include "cluster/chart_model.h"

namespace kelvanor::cluster::ui {

class TChartView : public QChartView {
  Q_OBJECT
 public:
  explicit TChartView(QWidget *parent = nullptr);

  void SetModel(const ChartModel &model);
  const ChartModel &Model() const { return ModelData; }

  // The context menu "Copy as bitmap" / "Copy as SVG".
  QMenu *CopyMenu() const { return PopupMenu; }

 signals:
  void ModelChanged();

 protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  ChartModel ModelData;
  QMenu *PopupMenu = nullptr;
};

// Fills `chart` (emptied first) from the model: series, axes, titles, legend and background.
void BuildQtChart(QChart &chart, const ChartModel &model);
// Places a legend moved along its side (offset above 0) for the chart's current size.
void PlaceLegend(QChart &chart, const ChartLegend &legend);
// The chart colour of a three-dimensional map while its walls show (red 128, green 255, blue 255).
inline constexpr ChartColor MapWallColour = 0x80FFFF;
// A three-dimensional map shown flat: every zoom of the view (a change of its left axis' range)
// sets `depth` by the zoom depth rule and redraws the points at the width that depth gives.
void FollowZoomDepth(TChartView &view, int &depth);

// A text of the program (code page 1252) as Unicode.
QString ChartText(const std::string &cp1252);

}  // namespace kelvanor::cluster::ui
