#pragma once

// The main window `TForm1`: the notebook of five pages ("Dictionaries", "&Options", "&Word
// count", "&Crosstab", "&Key-Word-In-Context") over the status panels (`Info`, the record-count
// panel `Panel1` and the progress meter under them) and the bottom-right button panel, which
// the `StopButton` replaces while a run is active.
//
// The window owns the program-wide state (Session, Options), the windowed UserInterface and the
// dictionary state, and carries out the start-up, page-change and shutdown operations of the
// program shell. Creating it is the main window's creation at process start; the first showing
// is its first activation.

#include <QMainWindow>
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/ui/dictionary_state.h"
#include "app/ui/qt_user_interface.h"
#include "cluster/chart_model.h"
#include "kwic/kwic_list.h"
#include "output/ui/filter_dlg.h"
#include "output/ui/output_dlg.h"
#include "output/ui/result_grid_print.h"
#include "output/ui/save_info_dlg.h"
#include "output/ui/text_editor_window.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace kelvanor::dict::ui {
class TDictionariesPage;
}
namespace kelvanor::engine::ui {
class TWordCountPage;
}
namespace kelvanor::cluster::ui {
class TDendrogram;
}
namespace kelvanor::kwic::ui {
class TKwicPage;
}
namespace kelvanor::stats::ui {
class TCrosstabPage;
}

namespace kelvanor::app::ui {

class TOptionsPage;

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // `arguments`: the command line after the program's name (data file, text variables, "/",
  // cross variables). `screen` is the screen the window bounds are centred on (the primary
  // screen when empty).
  explicit TForm1(const std::vector<std::string> &arguments, QWidget *parent = nullptr);
  ~TForm1() override;

  // Whether the start-up went through (table open, index chosen); otherwise its refusal has been
  // shown and the window must not be shown.
  StartStatus Status() const { return StartResult; }
  // `FormActivate`: the first activation (options, variables, dictionaries) under the busy
  // cursor; later calls do nothing. The first showing calls it once the window is drawn.
  void FormActivate();
  // The exit code the program ends with once the window has closed.
  int ExitCode() const { return Exit; }

  Session &TheSession() { return Ses; }
  Options &Opts() { return Opt; }
  QtUserInterface &Ui() { return UiImpl; }
  DictionaryState &Dictionaries() { return *Dict; }

  // Sets RecountPending and enables "Recount".
  void MarkRecountNeeded();
  // The save dialog of every chart of the program (chart window, concept and correspondence
  // maps); returns the file written, empty when cancelled or failed.
  QString SaveChartToDisk(const cluster::ChartModel &chart, QSize shownSize);
  // Brings the dictionary options in line with the options, and the controls with both.
  void OptionsChanged();
  void DictionaryOptionsChanged();

  // Started by hand rather than by a host that reads the report back: "&Close" then tells where
  // the report went (an information box and the same line on standard error).
  bool TellReportPath = false;

  // What later parts of the program plug in. Empty hooks are skipped.
  // The counting run, started when a result page is shown with stale results and by "Recount".
  std::function<void()> CountWords;
  // The number of words the last counting run included (AllTotal); 0 when nothing was counted.
  std::function<long long()> AllTotal;
  // The descriptions and sections the Output Dialog offers.
  std::function<output::ui::OutputOffer()> OutputOfferFor;
  // Writes "KELVANOR.OUT" in the program folder with the chosen sections. Throws
  // std::exception when the report cannot be written (the old file then stays as it was).
  std::function<void(const output::ui::OutputChoice &)> WriteReport;

  // The pop-up entries "Key-Word-In-Context" of the Word count and Crosstab grids: turns to the
  // Key-Word-In-Context page and searches `item` in mode `kwicList` (0 included, 1 not).
  void KeyWordInContext(int kwicList, const std::string &item);
  // "Print" on the page shown.
  void PrintButtonClick();
  // Chooses the printer and page range for "Print" on the Word count and Crosstab pages (tests
  // print to a PDF file); empty: the print dialog.
  output::ui::PrinterChoice ChoosePrinter;
  // "Edit": the text editor on the current order's first record (or on a KWIC row's record, with
  // the caret after its keyword). The KWIC page calls it with the row's values.
  void EditBtnClick(const output::ui::KwicHandover &handover = {});
  // Called after an editor closed by "&Key-Word-In-Context" (the KWIC page runs its search).
  std::function<void()> RunKwicFromEditor;

  // "&Close", "Cancel", "Recount", "Help".
  void BitBtn2Click();
  void CancelBtnClick();
  void RecountClick();
  void HelpClick();
  // "Filter": the record filter dialog, then the filter applied and the record count shown.
  void FilterButtonClick();
  // "Save": the Save information dialog, then the chosen outputs.
  void SaveBtnClick();

  QTabWidget *Notebook = nullptr;
  dict::ui::TDictionariesPage *DictionariesPage = nullptr;
  TOptionsPage *OptionsPage = nullptr;
  engine::ui::TWordCountPage *WordCountPage = nullptr;
  stats::ui::TCrosstabPage *CrosstabPage = nullptr;
  kwic::ui::TKwicPage *KwicPage = nullptr;
  QLabel *Info = nullptr;
  QLabel *Panel1 = nullptr;
  QProgressBar *Meter = nullptr;
  QStackedWidget *BottomPanel = nullptr;
  QWidget *ButtonPanel = nullptr;
  QPushButton *StopButton = nullptr;
  QPushButton *Recount = nullptr;
  QPushButton *EditButton = nullptr;
  QPushButton *SaveButton = nullptr;
  QPushButton *FilterButton = nullptr;
  QPushButton *PrintButton = nullptr;
  QPushButton *HelpButton = nullptr;
  QPushButton *BitBtn2 = nullptr;  // "&Close"
  QPushButton *BitBtn3 = nullptr;  // "Cancel"
  output::ui::TOutputDlg *OutputDlg = nullptr;
  cluster::ui::TDendrogram *Dendrogram = nullptr;  // "Dendrogram & Concept maps"
  output::ui::TOpFilter *OpFilter = nullptr;
  output::ui::TSaveInfoDlg *SaveInfoDlg = nullptr;

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  void BuildPages();
  void BuildBottom();
  void NotebookPageChanged(int page);
  // Locks every page but `page` and the tab bar while a run or build lets messages through.
  void LockOtherPages(int page, bool running);
  void ShowRecordCount();
  void StoreBounds();
  void LoadDictionaries();
  void End(int exitCode);
  // "KELVANOR.OUT" in the program folder with the chosen sections.
  void WriteHostReport(const output::ui::OutputChoice &choice);

  Session Ses;
  Options Opt;
  QtUserInterface UiImpl;
  std::unique_ptr<DictionaryState> Dict;
  StartStatus StartResult = StartStatus::NoArguments;
  bool Ending = false;
  bool ChangingPage = false;
  int Exit = 0;
  std::unique_ptr<QPrinter> Printer;  // kept between prints, with the person's choices
};

}  // namespace kelvanor::app::ui
