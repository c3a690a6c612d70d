/*
 * A modal dialog that edits a chart's axis, legend and title settings on a working copy and
 * applies them only when accepted. The constructor copies the chart's options into Working, builds
 * the Left Axis, Legend and Titles tabs from it, and wires the legend and font buttons to update
 * Working directly. Values merges Working with whatever the text fields, checkbox, combo and spin
 * box hold at that moment, and accept checks the axis range before closing. EditChartOptions runs
 * the dialog, reads Values and applies them to the chart; for three-dimensional maps it takes over
 * only the titles and their fonts.
 */
#include "cluster/ui/chart_options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/numbers.h"
#include "core/text.h"

namespace kelvanor::cluster::ui {
namespace {

// Chart texts are kept in CP1252; these two helpers convert at the Qt boundary, which works in
// UTF-8.
QString Text(const std::string &cp1252) {
  return QString::fromStdString(core::Cp1252ToUtf8(cp1252));
}
std::string Ansi(const QString &text) {
  return core::Utf8ToCp1252(text.toStdString());
}

QString NumberText(double x) {
  return QString::fromStdString(core::FormatGeneral(x));
}

// Each memo line becomes one CP1252 string. Trailing empty lines are dropped, so a memo ending in
// a newline adds no blank line.
std::vector<std::string> Lines(const QPlainTextEdit *memo) {
  std::vector<std::string> lines;
  for (const QString &line : memo->toPlainText().split('\n')) lines.push_back(Ansi(line));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// An axis title is one line: the lines of its memo joined by a blank.
std::string OneLine(const QPlainTextEdit *memo) {
  std::string joined;
  // A memo holding "a" and "b" on two lines yields "a b".
  for (const std::string &line : Lines(memo)) joined += (joined.empty() ? "" : " ") + line;
  return joined;
}

QFont ToQFont(const ChartFont &font) {
  QFont f(QString::fromStdString(font.Family));
  // The pixel size is forced to at least 1.
  f.setPixelSize(std::max(1, font.PixelSize));
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  return f;
}

}  // namespace

TChartOptions::TChartOptions(const ChartModel &chart, QWidget *parent)
    : QDialog(parent), Working(ChartOptionsFrom(chart)) {
  setObjectName("TChartOptions");
  setWindowTitle("Chart options");
  Notebook = new QTabWidget(this);

  // "Left Axis"
  auto *axisPage = new QWidget;
  auto *limits = new QGroupBox("Limits");
  auto *limitsForm = new QFormLayout(limits);
  // The fields start from Working. The C-locale validators take '.' as the decimal point whatever
  // the system locale, and the increment field accepts only 0 to 1e300.
  MinX = new QLineEdit(NumberText(Working.Minimum));
  MaxX = new QLineEdit(NumberText(Working.Maximum));
  GapX = new QLineEdit(NumberText(Working.Increment));
  MinX->setObjectName("MinX");
  MaxX->setObjectName("MaxX");
  GapX->setObjectName("GapX");
  auto *number = new QDoubleValidator(this);
  number->setLocale(QLocale::c());
  MinX->setValidator(number);
  MaxX->setValidator(number);
  auto *positive = new QDoubleValidator(0, 1e300, 15, this);
  positive->setLocale(QLocale::c());
  GapX->setValidator(positive);
  limitsForm->addRow("Minimum:", MinX);
  limitsForm->addRow("Maximum:", MaxX);
  limitsForm->addRow("Increment:", GapX);
  auto *grid = new QGroupBox("Grid");
  auto *gridLayout = new QVBoxLayout(grid);
  VertGrid = new QCheckBox("Vertical grid");
  VertGrid->setObjectName("VertGrid");
  VertGrid->setChecked(Working.VerticalGrid);
  GridStyleX = new QComboBox;
  GridStyleX->setObjectName("GridStyleX");
  GridStyleX->addItems({"Solid line", "Dashed line", "Dotted line ", "Dash dot", "Dash dash dot"});
  // The combo's index is the numeric value of the grid style, and Values casts it back the same
  // way.
  GridStyleX->setCurrentIndex(static_cast<int>(Working.GridStyle));
  gridLayout->addWidget(VertGrid);
  gridLayout->addWidget(GridStyleX);
  gridLayout->addStretch();
  auto *axisLayout = new QHBoxLayout(axisPage);
  axisLayout->addWidget(limits);
  axisLayout->addWidget(grid);
  Notebook->addTab(axisPage, "Left Axis");

  // "Legend"
  auto *legendPage = new QWidget;
  auto *location = new QGroupBox("Location:");
  auto *locationLayout = new QVBoxLayout(location);
  LegendTop = new QRadioButton("Top");
  LegendLeft = new QRadioButton("Left");
  LegendRight = new QRadioButton("Right");
  LegendBottom = new QRadioButton("Bottom");
  const std::pair<QRadioButton *, LegendAlignment> sides[] = {
      {LegendTop, LegendAlignment::Top},
      {LegendLeft, LegendAlignment::Left},
      {LegendRight, LegendAlignment::Right},
      {LegendBottom, LegendAlignment::Bottom}};
  // Each button's object name is built from its caption, e.g. "LegendTop". Clicking one records
  // the side in Working at once, not at accept time.
  for (const auto &[button, side] : sides) {
    button->setObjectName(QString("Legend") + button->text());
    locationLayout->addWidget(button);
    button->setChecked(Working.Legend == side);
    connect(button, &QRadioButton::clicked, this,
            [this, alignment = side] { LegendSideChosen(alignment); });
  }
  TopPos = new QSpinBox;
  TopPos->setObjectName("TopPos");
  TopPos->setRange(0, 100);
  TopPos->setValue(Working.LegendOffset);
  // The offset caption depends on the legend side the dialog opens with.
  TopPosLabel = new QLabel(LegendOffsetCaption(Working.Legend));
  TopPosLabel->setObjectName("TopPosLabel");
  auto *offset = new QHBoxLayout;
  offset->addWidget(TopPosLabel);
  offset->addWidget(TopPos);
  offset->addStretch();
  auto *legendLayout = new QVBoxLayout(legendPage);
  legendLayout->addWidget(location);
  legendLayout->addLayout(offset);
  legendLayout->addStretch();
  Notebook->addTab(legendPage, "Legend");

  // "Titles"
  auto *titlesPage = new QWidget;
  auto *titles = new QGridLayout(titlesPage);
  // font is a reference into Working and is captured by the button's handler, so a chosen font
  // lands in Working and is carried into Values. Working is a member of the dialog that owns the
  // button.
  auto memo = [&](const char *caption, const QString &text, ChartFont &font, int row,
                  QPlainTextEdit *&control, const char *name) {
    control = new QPlainTextEdit(text);
    control->setObjectName(name);
    control->setFont(ToQFont(font));
    control->setFixedHeight(52);
    auto *button = new QPushButton("Font...");
    button->setObjectName(QString(name) + "Font");
    titles->addWidget(new QLabel(caption), row, 0, Qt::AlignTop);
    titles->addWidget(control, row, 1);
    titles->addWidget(button, row, 2, Qt::AlignTop);
    QPlainTextEdit *target = control;
    connect(button, &QPushButton::clicked, this,
            [this, &font, target] { ChooseFont(font, target); });
  };
  QStringList top;
  // The top title can hold several lines, shown one per memo line; the other titles are single
  // strings.
  for (const std::string &line : Working.TopTitle) top << Text(line);
  memo("Top:", top.join('\n'), Working.TopFont, 0, TopTitle, "TopTitle");
  memo("Left:", Text(Working.LeftTitle), Working.LeftFont, 1, LeftTitle, "LeftTitle");
  memo("Right:", Text(Working.RightTitle), Working.RightFont, 2, RightTitle, "RightTitle");
  memo("Bottom:", Text(Working.BottomTitle), Working.BottomFont, 3, BottomTitle, "BottomTitle");
  Notebook->addTab(titlesPage, "Titles");

  // For a three-dimensional map only the Titles tab is usable, and accept then skips the range
  // check.
  if (chart.Kind == ChartKind::Map3D) {
    Notebook->setTabEnabled(0, false);
    Notebook->setTabEnabled(1, false);
    Notebook->setCurrentIndex(2);
  }

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                       QDialogButtonBox::Help);
  buttons->button(QDialogButtonBox::Help)->setText("Help");
  connect(buttons, &QDialogButtonBox::accepted, this, &TChartOptions::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TChartOptions::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    QMessageBox::information(
        this, "Chart options",
        "Left Axis: the limits and label increment of the value axis and its grid.\n"
        "Legend: the side the legend stands on and how far along that side it is moved.\n"
        "Titles: the chart title and the axis titles with their fonts.");
  });
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Notebook);
  layout->addWidget(buttons);
  // The dialog's size follows its contents and cannot be changed by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TChartOptions::LegendSideChosen(LegendAlignment alignment) {
  Working.Legend = alignment;
  // Choosing a side resets the offset to that side's stored value rather than keeping the previous
  // number.
  TopPos->setValue(LegendOffsetFor(alignment));
  TopPosLabel->setText(LegendOffsetCaption(alignment));
}

void TChartOptions::ChooseFont(ChartFont &font, QPlainTextEdit *memo) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font), this, "Font");
  if (!ok) return;
  font.Family = chosen.family().toStdString();
  // When the font was given in points, this converts at 96 pixels per inch with rounding: 12
  // points give 16 pixels, 10 points give 13.
  font.PixelSize = chosen.pixelSize() > 0 ? chosen.pixelSize()
                                          : static_cast<int>(chosen.pointSizeF() * 96 / 72 + 0.5);
  font.Bold = chosen.bold();
  font.Italic = chosen.italic();
  memo->setFont(ToQFont(font));
}

ChartOptionsValues TChartOptions::Values() const {
  ChartOptionsValues values = Working;
  values.TopTitle = Lines(TopTitle);
  values.LeftTitle = OneLine(LeftTitle);
  values.RightTitle = OneLine(RightTitle);
  values.BottomTitle = OneLine(BottomTitle);
  // Unparsable limits fall back to the values the dialog opened with; an unparsable, zero or
  // negative increment becomes 0.
  values.Minimum = core::ParseNumber(MinX->text().toStdString()).value_or(Working.Minimum);
  values.Maximum = core::ParseNumber(MaxX->text().toStdString()).value_or(Working.Maximum);
  const double gap = core::ParseNumber(GapX->text().toStdString()).value_or(0);
  values.Increment = gap > 0 ? gap : 0;
  values.VerticalGrid = VertGrid->isChecked();
  values.GridStyle = static_cast<GridLineStyle>(GridStyleX->currentIndex());
  values.LegendOffset = TopPos->value();
  return values;
}

void TChartOptions::accept() {
  const ChartOptionsValues values = Values();
  // Written as a negated comparison so that an unordered pair, such as a NaN limit, is rejected
  // too. On failure the dialog stays open on the Left Axis tab with focus in Maximum.
  if (Notebook->isTabEnabled(0) && !(values.Maximum > values.Minimum)) {
    QMessageBox::warning(this, "Chart options", "The maximum must be above the minimum.");
    Notebook->setCurrentIndex(0);
    MaxX->setFocus();
    return;
  }
  QDialog::accept();
}

bool EditChartOptions(QWidget *parent, ChartModel &chart) {
  // Runs modally; cancelling leaves the chart untouched and returns false.
  TChartOptions dialog(chart, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  const ChartOptionsValues values = dialog.Values();
  if (chart.Kind == ChartKind::Map3D) {
    // Only the titles apply to a three-dimensional map.
    ChartOptionsValues kept = ChartOptionsFrom(chart);
    kept.TopTitle = values.TopTitle;
    kept.TopFont = values.TopFont;
    kept.LeftTitle = values.LeftTitle;
    kept.LeftFont = values.LeftFont;
    kept.RightTitle = values.RightTitle;
    kept.RightFont = values.RightFont;
    kept.BottomTitle = values.BottomTitle;
    kept.BottomFont = values.BottomFont;
    // The left axis's Automatic flag and Increment are saved before applying and written back
    // afterwards, so they stay as they were whatever ApplyChartOptions sets.
    const ChartAxis left = chart.Axis(AxisSide::Left);
    ApplyChartOptions(chart, kept);
    chart.Axis(AxisSide::Left).Automatic = left.Automatic;
    chart.Axis(AxisSide::Left).Increment = left.Increment;
    return true;
  }
  ApplyChartOptions(chart, values);
  return true;
}

}  // namespace kelvanor::cluster::ui
