/*
 * Builds the modal "Chart" window: a row of form radio buttons and operation buttons above a
 * TChartView that holds the current ChartModel. The dialog keeps no chart of its own; Chart()
 * reads the view's model. Each edit handler copies that model, changes the copy with a chart
 * operation (SetLineForm, ExchangeVariables, EditChartOptions) and hands it back through Redraw.
 * SetChart is the path for a wholly new chart: besides redrawing, it re-enables and re-checks the
 * kind buttons, which Redraw leaves alone. ShowChartOfRows builds the dialog on the stack, sets
 * its save callback and runs it until it closes.
 */
#include "cluster/ui/graph_dlg.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "cluster/chart_file.h"
#include "cluster/ui/chart_options_dialog.h"
#include "cluster/ui/chart_output.h"
#include "cluster/ui/chart_view.h"

namespace kelvanor::cluster::ui {

TGraphDlg::TGraphDlg(const ChartModel &chart, QWidget *parent) : QDialog(parent) {
  setObjectName("TGraphDlg");
  setWindowTitle("Chart");
  setSizeGripEnabled(true);
  AsBarChart = new QRadioButton("Barchart");
  AsBarChart->setObjectName("AsBarChart");
  AsBarChart->setChecked(true);
  AsLineChart = new QRadioButton("Line chart");
  AsLineChart->setObjectName("AsLineChart");
  // Turning autoDefault off keeps a focused button from taking Enter, so Enter reaches only OKBtn,
  // the one default button.
  auto button = [this](const char *text, const char *name) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  SpeedButton4 = button("Open chart", "SpeedButton4");
  SpeedButton2 = button("Save chart", "SpeedButton2");
  HelpBtn = button("Print chart", "HelpBtn");
  Switch = button("Exchange variables", "Switch");
  SpeedButton1 = button("Edit chart", "SpeedButton1");
  CopyChart = button("Copy to clipboard", "CopyChart");
  OKBtn = button("Close", "OKBtn");
  OKBtn->setDefault(true);
  OKBtn->setAutoDefault(true);
  Chart1 = new TChartView(this);

  auto *toolbar = new QHBoxLayout;
  toolbar->addWidget(AsBarChart);
  toolbar->addWidget(AsLineChart);
  for (QPushButton *b : {SpeedButton4, SpeedButton2, HelpBtn, Switch, SpeedButton1, CopyChart})
    toolbar->addWidget(b);
  toolbar->addStretch();
  toolbar->addWidget(OKBtn);
  auto *bevel = new QFrame;
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(toolbar);
  layout->addWidget(bevel);
  layout->addWidget(Chart1, 1);

  connect(AsBarChart, &QRadioButton::clicked, this, &TGraphDlg::AsBarChartClick);
  connect(AsLineChart, &QRadioButton::clicked, this, &TGraphDlg::AsLineChartClick);
  connect(Switch, &QPushButton::clicked, this, &TGraphDlg::SwitchClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TGraphDlg::SpeedButton1Click);
  connect(SpeedButton4, &QPushButton::clicked, this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, "Open chart", {}, "Kelvanor chart (*.KLX *.klx)");
    // getOpenFileName gives an empty name when the user cancels, and the chart then stays as it
    // is.
    if (!name.isEmpty()) OpenChartFile(name);
  });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] {
    // Both paths get the chart and the view's current pixel size, so a saved picture matches what
    // is on screen.
    if (SaveChart)
      SaveChart(Chart(), Chart1->size());
    else
      SaveChartToDisk(this, Chart(), Chart1->size());
  });
  connect(HelpBtn, &QPushButton::clicked, this,
          [this] { PrintChartPreview(this, Chart(), Chart1->size()); });
  connect(CopyChart, &QPushButton::clicked, this, [this] {
    // The copy choices come from the view's own menu, opened just below the button's lower edge.
    Chart1->CopyMenu()->exec(CopyChart->mapToGlobal(QPoint(0, CopyChart->height())));
  });
  connect(OKBtn, &QPushButton::clicked, this, &TGraphDlg::accept);

  // SetChart must come after the view and the kind buttons exist, since ShowKindButtons reads the
  // model and enables those buttons.
  SetChart(chart);
  resize(860, 600);
  // Centring uses rect() after the resize, so it must follow it; with no screen the window keeps
  // its default position.
  if (const QScreen *screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

const ChartModel &TGraphDlg::Chart() const {
  return Chart1->Model();
}

void TGraphDlg::SetChart(const ChartModel &chart) {
  Redraw(chart);
  ShowKindButtons();
}

void TGraphDlg::Redraw(const ChartModel &chart) {
  Chart1->SetModel(chart);
}

void TGraphDlg::ShowKindButtons() {
  // Only Bar and Line kinds have a form to switch or variables to exchange. For any other kind the
  // three buttons are disabled and their checked state is left as it was.
  const bool categories = Chart().Kind == ChartKind::Bar || Chart().Kind == ChartKind::Line;
  AsBarChart->setEnabled(categories);
  AsLineChart->setEnabled(categories);
  Switch->setEnabled(categories);
  if (categories) (Chart().Kind == ChartKind::Line ? AsLineChart : AsBarChart)->setChecked(true);
}

void TGraphDlg::AsBarChartClick() {
  ChartModel chart = Chart();
  // Only the copy's form changes; the radio button's check already matches the click, so SetChart
  // is not needed.
  SetLineForm(chart, false);
  Redraw(chart);
}

void TGraphDlg::AsLineChartClick() {
  ChartModel chart = Chart();
  SetLineForm(chart, true);
  Redraw(chart);
}

void TGraphDlg::SwitchClick() {
  ChartModel chart = Chart();
  ExchangeVariables(chart);
  // The new series take the form the window shows.
  if (AsLineChart->isChecked()) SetLineForm(chart, true);
  Redraw(chart);
}

void TGraphDlg::SpeedButton1Click() {
  ChartModel chart = Chart();
  // The chart is redrawn only when EditChartOptions returns true; otherwise the view keeps its
  // model untouched.
  if (EditChartOptions(this, chart)) Redraw(chart);
}

bool TGraphDlg::OpenChartFile(const QString &fileName) {
  // ReadChartFile reports failures by throwing; the catch turns any std::exception into a critical
  // message box and leaves the current chart in the view.
  try {
    SetChart(ReadChartFile(fileName.toStdString()));
    return true;
  } catch (const std::exception &e) {
    QMessageBox::critical(this, "Open chart", QString::fromStdString(e.what()));
    return false;
  }
}

void ShowChartOfRows(QWidget *parent, const ChartModel &chart,
                     std::function<void(const ChartModel &, QSize)> saveChart) {
  TGraphDlg dialog(chart, parent);
  dialog.SaveChart = std::move(saveChart);
  // exec blocks until the window closes. With an empty saveChart, "Save chart" falls back to
  // SaveChartToDisk.
  dialog.exec();
}

}  // namespace kelvanor::cluster::ui
