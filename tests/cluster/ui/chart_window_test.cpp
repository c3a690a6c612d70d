// The "Chart" window, the "Chart options" dialog and the chart's pictures, clipboard, printing
// and saving, offscreen. Every window is drawn into $KELVANOR_TEST_OUT/screens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/batch.h"
#include "app/page_change.h"
#include "app/ui/main_window.h"
#include "batch_test_support.h"
#include "cluster/chart_file.h"
#include "cluster/chart_rows.h"
#include "cluster/ui/chart_options_dialog.h"
#include "cluster/ui/chart_output.h"
#include "cluster/ui/chart_view.h"
#include "cluster/ui/graph_dlg.h"
#include "stats/ui/crosstab_page.h"

namespace kelvanor::cluster::ui {
namespace {

namespace fs = std::filesystem;

// Reads the output root from KELVANOR_TEST_OUT, falling back to /tmp/kelvanor-tests. Pictures and
// written files go beneath it.
fs::path Out() {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  return fs::path(out ? out : "/tmp/kelvanor-tests");
}

// Pending events are processed first so layout and painting are finished before the grab. The
// screens folder is created on demand, and a failed save counts as a test failure.
void Picture(QWidget &widget, const QString &name) {
  QApplication::processEvents();
  const QString screens = QString::fromStdString((Out() / "screens").string());
  QDir().mkpath(screens);
  EXPECT_TRUE(widget.grab().save(screens + "/" + name));
}

// Builds a crosstab request with four column labels and `rows` series, whose titles cycle through
// eight fruit names. Each cell is (r+1)·250 + 400 ± c·300, with the minus sign on odd rows. Row 0
// gives 650, 950, 1250, 1550; row 1 gives 900, 600, 300, 0; row 2 gives 1150, 1450, 1750, 2050.
// The cells are passed as text.
ChartModel Fruit(int rows = 3) {
  stats::ChartRequest request;
  request.Title = "Count of frequency by CODE";
  request.LeftAxisTitle = "Count";
  request.BottomAxisTitle = "CODE";
  request.DepthAxisTitle = "Categories";
  request.Labels = {"A1", "B7", "C3", "D4"};
  const char *items[] = {"APPLE", "PEAR", "PLUM", "FIG", "KIWI", "LIME", "LEMON", "MANGO"};
  for (int r = 0; r < rows; ++r) {
    stats::ChartSeries series;
    series.Title = items[r % 8];
    for (int c = 0; c < 4; ++c)
      series.Cells.push_back(std::to_string((r + 1) * 250 + c * 300 * (r % 2 ? -1 : 1) + 400));
    request.Series.push_back(std::move(series));
  }
  return ChartOfRows(request, false);
}

// Samples every second pixel in each direction and counts those whose RGB is not pure white,
// ignoring alpha. The count is therefore about a quarter of the true number of non-white pixels.
int NonWhite(const QImage &image) {
  int count = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++count;
  return count;
}

// Runs `act` on the modal dialog that the next call opens.
void OnNextDialog(std::function<void(QWidget *)> act) {
  // A zero-delay timer only fires once an event loop runs. Here that is the modal dialog's own
  // loop, started by the next call, so `act` finds that dialog as the active modal widget. An
  // assertion inside the lambda only returns from the lambda.
  QTimer::singleShot(0, [act] {
    QWidget *dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
}

TEST(ChartWindowTest, BarAndLineChartsExchangeAndEditing) {
  TGraphDlg window(Fruit());
  window.resize(900, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), "Chart");
  EXPECT_TRUE(window.AsBarChart->isChecked());
  EXPECT_TRUE(window.OKBtn->isDefault());
  // The chart is held by reference, so the counts checked after each click reflect the window's
  // rebuilt series.
  const QChart &chart = *window.Chart1->chart();
  // The bar sets of all rows in one bar series, and the empty series of the right axis.
  ASSERT_EQ(chart.series().size(), 2);
  EXPECT_EQ(static_cast<QBarSeries *>(chart.series()[1])->count(), 3);
  EXPECT_EQ(chart.axes(Qt::Vertical).size(), 2);  // left values, right title
  Picture(window, "chart-bar.png");

  // Switching to a line chart replaces the bar series: four series are expected, and the one at
  // index 3 must be a line series.
  QTest::mouseClick(window.AsLineChart, Qt::LeftButton);
  EXPECT_EQ(window.Chart().Kind, ChartKind::Line);
  ASSERT_EQ(chart.series().size(), 4);
  EXPECT_NE(qobject_cast<QLineSeries *>(chart.series()[3]), nullptr);
  Picture(window, "chart-line.png");

  // Exchanging with "Line chart" chosen gives line series again, one per column.
  QTest::mouseClick(window.Switch, Qt::LeftButton);
  EXPECT_EQ(window.Chart().Series.size(), 4u);
  EXPECT_EQ(window.Chart().Series[0].Kind, SeriesKind::Line);
  EXPECT_EQ(window.Chart().Axis(AxisSide::Bottom).Title, "Categories");
  Picture(window, "chart-exchanged.png");
  QTest::mouseClick(window.AsBarChart, Qt::LeftButton);
  EXPECT_EQ(window.Chart().Kind, ChartKind::Bar);

  // "Edit chart": OK applies the titles and the limits.
  OnNextDialog([](QWidget *dialog) {
    auto *options = qobject_cast<TChartOptions *>(dialog);
    ASSERT_NE(options, nullptr);
    options->TopTitle->setPlainText("Fruit\nby code");
    options->MaxX->setText("5000");
    options->accept();
  });
  QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
  // A newline in the top title splits it into separate title lines.
  EXPECT_EQ(window.Chart().Title, (std::vector<std::string>{"Fruit", "by code"}));
  EXPECT_EQ(window.Chart().Axis(AxisSide::Left).Maximum, 5000);
  Picture(window, "chart-edited.png");
}

TEST(ChartWindowTest, OpenChartReplacesOnlyAfterAGoodRead) {
  const fs::path folder = Out() / "chart-window";
  fs::create_directories(folder);
  TGraphDlg window(Fruit());
  const ChartModel before = window.Chart();
  const fs::path bad = folder / "bad.KLX";
  // A valid header followed by a malformed Series line. The read must fail, show a message box
  // with a label, and leave the chart as it was.
  std::ofstream(bad, std::ios::binary) << "KELVANOR CHART\t1\r\nSeries\tBar\tx\t#FFFFFF\n";
  OnNextDialog([](QWidget *box) {
    EXPECT_NE(box->findChild<QLabel *>(), nullptr);
    QTest::keyClick(box, Qt::Key_Return);
  });
  // Return closes the message box so the call can come back with false.
  EXPECT_FALSE(window.OpenChartFile(QString::fromStdString(bad.string())));
  EXPECT_EQ(window.Chart(), before);

  // A map of three dimensions opens as well; the bar/line buttons do not apply to it.
  ChartModel map;
  map.Kind = ChartKind::Map3D;
  map.Title = {"Concept map"};
  map.Series.push_back({SeriesKind::Point3D, "items", 0x2060C0, PointerStyle::Circle, false, {}});
  for (int i = 0; i < 12; ++i)
    map.Series[0].Points.push_back({"w" + std::to_string(i), (i % 5) * 0.25 - 0.5,
                                    (i % 3) * 0.5 - 0.5, i * 0.125 - 0.75, std::nullopt});
  const fs::path good = folder / "map.KLX";
  // Writing and reading the file back must reproduce the 3-D map exactly. The bar and line buttons
  // are then disabled.
  WriteChartFile(good.string(), map);
  EXPECT_TRUE(window.OpenChartFile(QString::fromStdString(good.string())));
  EXPECT_EQ(window.Chart(), map);
  EXPECT_FALSE(window.AsBarChart->isEnabled());
  window.resize(700, 500);
  Picture(window, "chart-map3d.png");
}

TEST(ChartOptionsTest, PagesLegendRuleAndCancel) {
  ChartModel chart = Fruit();
  TChartOptions dialog(chart);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), "Chart options");
  const char *pages[] = {"chart-options-axis.png", "chart-options-legend.png",
                         "chart-options-titles.png"};
  for (int page = 0; page < 3; ++page) {
    dialog.Notebook->setCurrentIndex(page);
    Picture(dialog, pages[page]);
  }
  // Fruit(3)'s largest cell is 2050, and 1.1 × 2050 = 2255.
  EXPECT_EQ(dialog.MaxX->text(), "2255");  // 1.1 x the largest count
  EXPECT_EQ(dialog.TopPosLabel->text(), "From Left:");
  dialog.Notebook->setCurrentIndex(1);
  // Choosing the left legend position moves the offset to 10 and relabels it "From Top:". Choosing
  // top resets the offset to 0 and restores "From Left:".
  dialog.LegendLeft->click();
  EXPECT_EQ(dialog.TopPos->value(), 10);
  EXPECT_EQ(dialog.TopPosLabel->text(), "From Top:");
  dialog.LegendTop->click();
  EXPECT_EQ(dialog.TopPos->value(), 0);
  EXPECT_EQ(dialog.TopPosLabel->text(), "From Left:");
  dialog.TopPos->setValue(40);
  // Index 4 of the grid style list is expected to map to DashDashDot, and index 1 to Dash.
  dialog.GridStyleX->setCurrentIndex(4);
  const ChartOptionsValues values = dialog.Values();
  EXPECT_EQ(values.Legend, LegendAlignment::Top);
  EXPECT_EQ(values.LegendOffset, 40);
  EXPECT_EQ(values.GridStyle, GridLineStyle::DashDashDot);

  // Cancel changes nothing; OK writes the legend and grid style.
  const ChartModel before = chart;
  OnNextDialog([](QWidget *d) {
    qobject_cast<TChartOptions *>(d)->LegendRight->click();
    qobject_cast<TChartOptions *>(d)->reject();
  });
  // A null parent is accepted. Cancel returns false and must leave the model unchanged even though
  // a radio button was clicked.
  EXPECT_FALSE(EditChartOptions(nullptr, chart));
  EXPECT_EQ(chart, before);
  OnNextDialog([](QWidget *d) {
    auto *o = qobject_cast<TChartOptions *>(d);
    o->LegendRight->click();
    o->GridStyleX->setCurrentIndex(1);
    o->GapX->setText("500");
    o->accept();
  });
  EXPECT_TRUE(EditChartOptions(nullptr, chart));
  EXPECT_EQ(chart.Legend.Alignment, LegendAlignment::Right);
  // The right legend position also sets its offset to 10. GapX writes the left axis's increment.
  EXPECT_EQ(chart.Legend.Offset, 10);
  EXPECT_EQ(chart.Axis(AxisSide::Left).GridStyle, GridLineStyle::Dash);
  EXPECT_EQ(chart.Axis(AxisSide::Left).Increment, 500);

  // On a map of three dimensions only the titles can be edited.
  ChartModel map;
  map.Kind = ChartKind::Map3D;
  TChartOptions mapDialog(map);
  // For a 3-D map, only the titles page (index 2) stays enabled.
  EXPECT_FALSE(mapDialog.Notebook->isTabEnabled(0));
  EXPECT_FALSE(mapDialog.Notebook->isTabEnabled(1));
  EXPECT_TRUE(mapDialog.Notebook->isTabEnabled(2));
}

TEST(ChartPicturesTest, EveryFormClipboardAndPrinter) {
  const fs::path folder = Out() / "chart-pictures";
  fs::remove_all(folder);
  fs::create_directories(folder);
  ChartModel chart = Fruit(8);
  // The single byte 0xE9 in the title is expected to appear as é in the SVG text.
  chart.Title = {"Caf\xE9 chart"};
  const QSize size(640, 420);
  for (const char *name : {"c.PNG", "c.bmp"}) {
    const std::string path = (folder / name).string();
    // The form is chosen from the extension, which matches regardless of case, as "c.PNG" shows.
    // Each picture must have the requested size and more than 1000 sampled non-white pixels.
    WriteChartPicture(chart, path, *ChartFormForPath(path), size);
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.size(), size);
    EXPECT_GT(NonWhite(image), 1000) << name;
  }
  const std::string svgPath = (folder / "c.svg").string();
  WriteChartPicture(chart, svgPath, ChartFileForm::Svg, size);
  QFile svgFile(QString::fromStdString(svgPath));
  ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
  const QByteArray svg = svgFile.readAll();
  QXmlStreamReader xml(svg);
  int texts = 0, paths = 0;
  bool title = false;
  // Walks the whole SVG, counting path and text elements and looking for the title among the
  // texts. More than 8 paths shows the chart is drawn as vectors.
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"path") ++paths;
    if (xml.isStartElement() && xml.name() == u"text") {
      ++texts;
      title = title || xml.readElementText().contains(QString::fromUtf8("Caf\u00e9 chart"));
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(title);
  EXPECT_GT(paths, 8);  // drawn as vectors
  EXPECT_GT(texts, 10);

  const std::string pdfPath = (folder / "c.PDF").string();
  WriteChartPicture(chart, pdfPath, ChartFileForm::Pdf, size);
  std::string head(5, '\0');
  std::ifstream(pdfPath, std::ios::binary).read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");

  // Printing to a PDF printer checks the print path without needing a real device. The file must
  // exceed 1000 bytes.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString printed = QString::fromStdString((folder / "printed.pdf").string());
  printer.setOutputFileName(printed);
  PrintChartOnPrinter(chart, printer, size);
  EXPECT_GT(QFileInfo(printed).size(), 1000);

  CopyChartAsBitmap(chart, size);
  EXPECT_EQ(QApplication::clipboard()->image().size(), size);
  // The SVG copy must carry the SVG text under image/svg+xml, starting with an XML declaration,
  // together with a bitmap image.
  CopyChartAsSvg(chart, size);
  const QMimeData *data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat("image/svg+xml"));
  EXPECT_TRUE(data->data("image/svg+xml").startsWith("<?xml"));
  EXPECT_TRUE(data->hasImage());

  // A name without extension takes the chosen filter's; a folder that does not exist is refused.
  const QString base = QString::fromStdString((folder / "chart").string());
  // Filter 0 adds ".KLX" and filter 3 adds ".SVG" to a name that has no extension. The saved chart
  // file must read back as the same model.
  EXPECT_EQ(SaveChartAs(chart, base, 0, size), base + ".KLX");
  EXPECT_EQ(ReadChartFile((base + ".KLX").toStdString()), chart);
  EXPECT_EQ(SaveChartAs(chart, base, 3, size), base + ".SVG");
  // A path into a folder that does not exist must throw rather than create the folder.
  EXPECT_THROW(SaveChartAs(chart, base + "-none/x.PNG", 1, size), std::runtime_error);
}

// Maps: pictures, copies and prints draw what the map pages show (axes hidden, small points,
// framed labels, a 3-D map without walls on white).
TEST(ChartPicturesTest, MapsDrawWhatTheirPagesShow) {
  const QSize size(300, 200);
  // A 2-D map with both axes fixed to [-1, 1], no grid and no legend. With no series and hidden
  // axes the picture must be entirely white, while visible axes must draw something.
  auto map = [](bool axes) {
    ChartModel chart;
    chart.Kind = ChartKind::Map2D;
    chart.Legend.Shown = false;
    for (AxisSide side : {AxisSide::Left, AxisSide::Bottom}) {
      ChartAxis &axis = chart.Axis(side);
      axis.Automatic = false;
      axis.Minimum = -1;
      axis.Maximum = 1;
      axis.Grid = false;
      axis.Visible = axes;
    }
    return chart;
  };
  EXPECT_EQ(NonWhite(RenderChartImage(map(false), size)), 0) << "no axis drawn";
  EXPECT_GT(NonWhite(RenderChartImage(map(true), size)), 50);

  // Point width: a 4-pixel point covers less than the usual 9-pixel one.
  auto dots = [&](int pointer) {
    ChartModel chart = map(false);
    // PointerSize 4 against 0, five points each. The 4-pixel points must cover less than half the
    // area of the default-sized ones.
    ChartDataSeries series{SeriesKind::Point, "p", 0x000000, PointerStyle::Circle, false, {}};
    series.PointerSize = pointer;
    for (int i = 0; i < 5; ++i) series.Points.push_back({"", i * 0.3 - 0.6, 0, 0, std::nullopt});
    chart.Series.push_back(series);
    return NonWhite(RenderChartImage(chart, size));
  };
  const int small = dots(4), usual = dots(0);
  EXPECT_GT(small, 0);
  EXPECT_LT(small * 2, usual);

  // A framed label adds its frame around the same text.
  auto label = [&](bool framed) {
    ChartModel chart = map(false);
    // A label point with no pointer, so only the text and, when framed, its frame are drawn. The
    // framed variant also sets a font size of 10.
    ChartDataSeries series{SeriesKind::Point, "g", 0x0000C0, PointerStyle::None, true, {}};
    series.MarksFramed = framed;
    series.MarksFontSize = framed ? 10 : 0;
    series.Points.push_back({"GROUP", 0, 0, 0, std::nullopt});
    chart.Series.push_back(series);
    return RenderChartImage(chart, size);
  };
  const QImage framed = label(true), plain = label(false);
  const QString screens = QString::fromStdString((Out() / "screens").string());
  QDir().mkpath(screens);
  framed.save(screens + "/map-framed-label.png");
  EXPECT_GT(NonWhite(plain), 5);
  EXPECT_GT(NonWhite(framed), NonWhite(plain));
  // The frame is blue; its top and bottom edges run straight across the text's width.
  int blueRows = 0;
  // Counts rows holding more than 30 strongly blue pixels, where blue exceeds both red and green
  // by 60. The frame's top and bottom edges should give at least two such rows.
  for (int y = 0; y < framed.height(); ++y) {
    int run = 0;
    for (int x = 0; x < framed.width(); ++x) {
      const QColor c = framed.pixelColor(x, y);
      if (c.blue() > c.red() + 60 && c.blue() > c.green() + 60) ++run;
    }
    blueRows += run > 30;
  }
  EXPECT_GE(blueRows, 2) << "top and bottom edges of the frame";

  // The chart file keeps all of it.
  ChartModel kept = map(false);
  kept.Series.push_back({SeriesKind::Point, "g", 0x0000C0, PointerStyle::None, true, {}});
  kept.Series[0].MarksFramed = true;
  kept.Series[0].PointerSize = 4;
  // Framing and pointer size must survive a round trip through the chart file text.
  EXPECT_EQ(ParseChartFile(ChartFileText(kept), "kept.KLX"), kept);

  // A 3-D map without walls stands on white without frame; with walls on its colour.
  ChartModel cube;
  cube.Kind = ChartKind::Map3D;
  cube.Legend.Shown = false;
  // With walls off, the wall colour must not be drawn and the picture stays fully white. With
  // walls on it fills more than 1000 sampled pixels.
  cube.Background = MapWallColour;
  cube.View.Walls = false;
  EXPECT_EQ(NonWhite(RenderChartImage(cube, size)), 0);
  cube.View.Walls = true;
  EXPECT_GT(NonWhite(RenderChartImage(cube, size)), 1000);
}

// The chart of rows chosen on the Crosstab page of the sample data.
TEST(ChartWindowTest, ChartOfSelectedCrosstabRows) {
  const fs::path root = Out() / "chart-crosstab";
  batch_test::CopyDemo(root);
  {
    // Opens the copied sample data with the text field, a "/" argument and the TOPIC field, all
    // passed as command-line arguments to the main window.
    app::ui::TForm1 window(std::vector<std::string>{(root / "fortunes" / "FORTUNE.DBF").string(),
                                                    "TEXT", "/", "TOPIC"});
    ASSERT_EQ(window.Status(), app::StartStatus::Ready);
    window.resize(1000, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Notebook->setCurrentIndex(app::CrosstabPage);
    stats::ui::TCrosstabPage &page = *window.CrosstabPage;
    ASSERT_TRUE(page.ChartRow->isEnabled());
    // The first row is selected in the default mode. Switching to MultiSelection lets row 2 be
    // added to the selection instead of replacing row 0.
    page.CrossGrid->selectRow(0);
    page.CrossGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    page.CrossGrid->selectRow(2);
    bool shown = false;
    OnNextDialog([&](QWidget *dialog) {
      auto *chart = qobject_cast<TGraphDlg *>(dialog);
      ASSERT_NE(chart, nullptr);
      shown = true;
      EXPECT_EQ(chart->Chart().Series.size(), 2u);
      EXPECT_EQ(chart->Chart().Axis(AxisSide::Bottom).Title, "TOPIC");
      // 43 topics do not fit side by side: their labels are turned, not cut.
      chart->resize(900, 600);
      QApplication::processEvents();
      const auto bottom = chart->Chart1->chart()->axes(Qt::Horizontal);
      auto *topics = bottom.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(bottom[0]);
      ASSERT_NE(topics, nullptr);
      EXPECT_EQ(topics->count(), 43);
      EXPECT_NE(topics->labelsAngle(), 0);
      Picture(*chart, "chart-crosstab.png");
      // Pressing OK closes the chart. The checks after the click then confirm the dialog ran and
      // no modal window remains.
      chart->OKBtn->click();
    });
    QTest::mouseClick(page.ChartRow, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  // The window lives in an inner scope, so it is destroyed before the program folders are cleared.
  batch_test::ClearProgramFolders();
}

}  // namespace
}  // namespace kelvanor::cluster::ui

namespace kelvanor::cluster::ui {
namespace {

// The batch mode draws pictures through the writer the GUI registers.
TEST(ChartBatchPicturesTest, PngSvgAndPdfFromTheCommandLine) {
  const fs::path root = Out() / "chart-batch";
  fs::remove_all(root);
  // Fresh home, win, data and start folders. The two environment variables point the program's
  // home and windows folders into this tree.
  for (const char *sub : {"home", "win", "data", "start"}) fs::create_directories(root / sub);
  batch_test::CopyFortunes(root / "data");
  setenv("KELVANOR_HOME", (root / "home").c_str(), 1);
  setenv("KELVANOR_WINDIR", (root / "win").c_str(), 1);
  const fs::path old = fs::current_path();
  // The picture writer must be registered before the batch runs, since the batch draws through it.
  RegisterQtChartPictureWriter();
  for (const char *name : {"rows.PNG", "rows.svg", "rows.Pdf"}) {
    // Set again before each run so every run starts in the start folder, where the relative output
    // names are written.
    fs::current_path(root / "start");
    EXPECT_EQ(batch_test::RunBatchWith(
                  {"--report", "r.out", "--crosstab", "TOPIC", "--chart", name, "--chart-items",
                   "LOVE,WORK", (root / "data" / "FORTUNE.DBF").string(), "TEXT", "/", "TOPIC"}),
              app::BatchOk);
  }
  fs::current_path(old);
  const QImage png(QString::fromStdString((root / "start" / "rows.PNG").string()));
  // A batch picture takes DefaultChartSize, because the command line gives no size.
  EXPECT_EQ(png.size(), DefaultChartSize);
  EXPECT_GT(NonWhite(png), 1000);
  QFile svg(QString::fromStdString((root / "start" / "rows.svg").string()));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  QXmlStreamReader xml(text);
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError());
  // The SVG must parse and carry the title built from the crosstab field.
  EXPECT_TRUE(text.contains("Count of frequency by TOPIC"));
  std::string head(5, '\0');
  std::ifstream((root / "start" / "rows.Pdf").string(), std::ios::binary).read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  batch_test::ClearProgramFolders();
}

}  // namespace
}  // namespace kelvanor::cluster::ui
