/*
 * TForm1 is the main window: a notebook of the Dictionaries, Options, Word count, Crosstab and
 * Key-Word-In-Context pages. Below it sit a status row and a button panel, which a stacked widget
 * swaps for a lone Stop button during runs. Each page gets a context holding references to the
 * shared Ses, Opt and UiImpl, plus callbacks back into the window. The constructor builds the
 * pages and reads the command line, and FormActivate reads the options and dictionaries on first
 * show. PlanPageChange plans page changes, and "&Close", "Cancel" and closing the window each end
 * in FormDestroy.
 */
#include "app/ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <iostream>

#include "app/folders.h"
#include "app/page_change.h"
#include "app/settings_store.h"
#include "app/suggestion_batch.h"
#include "app/ui/help_window.h"
#include "app/ui/options_page.h"
#include "cluster/cluster_run.h"
#include "cluster/ui/chart_output.h"
#include "cluster/ui/dendrogram_window.h"
#include "dict/dictionary_choice.h"
#include "dict/dictionary_files.h"
#include "dict/ui/dictionaries_page.h"
#include "engine/counting_run.h"
#include "engine/ui/word_count_page.h"
#include "engine/ui/word_grid.h"
#include "kwic/kwic_report_section.h"
#include "kwic/ui/kwic_page.h"
#include "output/print_titles.h"
#include "output/record_filter.h"
#include "output/report_writer.h"
#include "output/save_information.h"
#include "stats/crosstab.h"
#include "stats/crosstab_rules.h"
#include "stats/ui/crosstab_page.h"

namespace kelvanor::app::ui {

namespace {

// The smallest size the window can be given.
constexpr int MinimumWidth = 585;
// FormActivate raises a stored width or height below these up to them.
constexpr int MinimumHeight = 520;

}  // namespace

TForm1::TForm1(const std::vector<std::string> &arguments, QWidget *parent)
    : QMainWindow(parent), UiImpl(this) {
  setObjectName("Form1");
  // Dict comes first because BuildPages hands its workspace, editor and options to the pages.
  Dict = std::make_unique<DictionaryState>(Ses.Engine.Outlines, UiImpl,
                                           [this] { MarkRecountNeeded(); });
  setWindowTitle(ToQt(Ses.Caption));
  setMinimumSize(MinimumWidth, MinimumHeight);
  move(10, 10);
  resize(Opt.Width, Opt.Height);

  // BuildPages must run before BuildBottom, which puts the notebook into the central layout, and
  // both must run before UiImpl is given Info and Meter.
  BuildPages();
  BuildBottom();
  UiImpl.SetStatusPanel(Info);
  UiImpl.SetProgressMeter(Meter);
  // A stoppable run shows page 1 of BottomPanel, the Stop button, and page 0 with the buttons
  // otherwise; repaint draws the switch at once instead of waiting for the event loop.
  UiImpl.SetStopSwitch([this](bool stoppable) {
    BottomPanel->setCurrentIndex(stoppable ? 1 : 0);
    BottomPanel->repaint();
  });
  OutputDlg = new output::ui::TOutputDlg(this);
  Dendrogram =
      new cluster::ui::TDendrogram({Ses, Opt, UiImpl,
                                    [this] {
                                      // The dendrogram's count is taken as done only when the run
                                      // reaches Completed; a stopped run or no run gives false.
                                      const auto outcome = WordCountPage->CountWords();
                                      return outcome && *outcome == engine::RunOutcome::Completed;
                                    }},
                                   this);
  // BitBtn2Click uses this total to decide whether the output dialog is offered at all.
  AllTotal = [this] { return static_cast<long long>(Ses.Engine.Totals.AllTotal); };
  OutputOfferFor = [this] {
    output::ui::OutputOffer offer;
    offer.FrequencyMatrixText = output::FrequencyMatrixSection::Description(Opt);
    offer.KwicListBuilt = Ses.Kwic.KwicListBuilt;
    offer.KwicText = kwic::KwicSection::Description(Ses);
    offer.ClusteringCurrent = Ses.Cluster.MatrixCurrent;
    offer.CrossMatrixText = stats::CrosstabDescription(Opt, Ses);
    offer.CrossMatrixBuilt = Ses.Crosstab.TableBuilt;
    return offer;
  };
  WriteReport = [this](const output::ui::OutputChoice &choice) { WriteHostReport(choice); };

  // `FormCreate`: the command line, the table and its index, the note fields.
  if (!PrepareProcess(Ses, UiImpl, QCoreApplication::applicationFilePath().toStdString())) {
    // On these early returns the window still exists, but FormActivate does nothing and closeEvent
    // saves nothing, because StartResult is not Ready.
    StartResult = StartStatus::CannotOpen;
    Exit = 1;
    return;
  }
  StartResult = CreateMainWindow(Ses, arguments, UiImpl);
  if (StartResult != StartStatus::Ready) {
    Exit = 1;
    return;
  }
  ShowRecordCount();
  OptionsPage->Refresh();
}

TForm1::~TForm1() {
  // The dictionary viewers' models observe the session's outlines: they go first, while the
  // session (a member, destroyed before the child widgets) still holds the outlines.
  Notebook->blockSignals(true);
  // Signals are blocked first: deleting a page removes its tab, which would otherwise emit
  // currentChanged into NotebookPageChanged while other pages are already gone.
  delete DictionariesPage;
  // Nulling the pointer keeps OptionsChanged from refreshing a deleted page.
  DictionariesPage = nullptr;
  // The KWIC grid reads the session's list, which goes before the window's child widgets.
  delete KwicPage;
  // The Crosstab page's grid reads the session too.
  delete CrosstabPage;
  CrosstabPage = nullptr;
}

void TForm1::BuildPages() {
  Notebook = new QTabWidget(this);
  Notebook->setObjectName("Notebook");
  dict::ui::DictionaryPageContext context{
      Opt,
      Dict->Workspace(UiImpl, [this] { MarkRecountNeeded(); }),
      Dict->Editor,
      [this] { Dict->Push(Opt); },
      [this] { DictionaryOptionsChanged(); },
      [this](bool hidden) { BottomPanel->setVisible(!hidden); }};
  // "&Suggest" and "View definition". Each proposal run reads the speller again, so that it
  // follows the "Speller/Thesaurus" options as they stand; the look-ups use the last one read.
  auto speller = std::make_shared<std::unique_ptr<dict::Speller>>();
  context.ProgramFolder = [this] { return Ses.ProgramFolder; };
  context.WordNetFolders = [this] { return WordNetFolders(Ses.ProgramFolder); };
  context.RunSuggestions = [this, speller](dict::SuggestionPages &pages) {
    *speller = std::make_unique<dict::Speller>();
    return RunBasicSuggestions(Ses, Opt, UiImpl,
                               SpellerWords(**speller, Opt, Ses.ProgramFolder, UiImpl), pages);
  };
  context.StopSuggestions = [this] { UiImpl.StopRequested = true; };
  context.WordsWithPrefix = [this, speller](const std::string &prefix, int limit) {
    // Prefix look-ups make a speller only when no suggestion run has made one yet.
    if (!*speller) *speller = std::make_unique<dict::Speller>();
    const dict::WordsWithPrefixFunction words =
        SpellerWords(**speller, Opt, Ses.ProgramFolder, UiImpl);
    // When SpellerWords gives no word source, the result is an empty list.
    return words ? words(prefix, limit) : std::vector<std::string>{};
  };
  DictionariesPage = new dict::ui::TDictionariesPage(context, Notebook);

  OptionsPageContext optionsContext{
      Opt, [this] { MarkRecountNeeded(); }, [this] { OptionsChanged(); },
      [this] {
        return Ses.NoteFieldItems.empty() ? std::vector<std::string>{"<none>"} : Ses.NoteFieldItems;
      },
      [this] { return Dict->Options.IncludeLevelMax; }};
  OptionsPage = new TOptionsPage(optionsContext, Notebook);

  engine::ui::WordCountPageContext wordContext{Ses, Opt, UiImpl, Dict->Editor,
                                               DictionariesPage->ChangeToDlg};
  wordContext.TreeMap = [this] {
    if (Dendrogram) Dendrogram->Open();
  };
  // While a run lets window messages through, only Stop is honoured: no other page can be
  // turned to or edited.
  wordContext.Hooks.ResetComputedResults = [this] {
    stats::ResetComputedResults(Ses.Crosstab, Opt);
  };
  wordContext.RunStateChanged = [this](bool running) {
    // A count started from the Crosstab page leaves that page usable for its Stop and repaint.
    LockOtherPages(
        Notebook->currentIndex() == app::CrosstabPage ? app::CrosstabPage : app::WordCountPage,
        running);
    // Once the run ends, Opt is pushed to the dictionaries again, the options view is recomputed
    // and Recount follows the session.
    if (running) return;
    Dict->Push(Opt);
    Ses.View = ComputeOptionsView(Opt);
    OptionsPage->Refresh();
    Recount->setEnabled(Ses.RecountEnabled);
  };
  wordContext.KeyWordInContext = [this](int kwicList, const std::string &item) {
    KeyWordInContext(kwicList, item);
  };
  WordCountPage = new engine::ui::TWordCountPage(wordContext, Notebook);
  CountWords = [this] { WordCountPage->CountWords(); };
  stats::ui::CrosstabPageContext crossContext{Ses, Opt, UiImpl, Dict->Editor,
                                              DictionariesPage->ChangeToDlg};
  crossContext.CountWords = [this] {
    const std::optional<engine::RunOutcome> outcome = WordCountPage->CountWords();
    // Only a Completed run lets the Crosstab page go on.
    return outcome && *outcome == engine::RunOutcome::Completed;
  };
  crossContext.RunStateChanged = [this](bool running) {
    LockOtherPages(app::CrosstabPage, running);
  };
  crossContext.CountsStale = [this] {
    Ses.RecountEnabled = true;
    Recount->setEnabled(true);
  };
  crossContext.SaveChart = [this](const cluster::ChartModel &chart, QSize shown) {
    SaveChartToDisk(chart, shown);
  };
  CrosstabPage = new stats::ui::TCrosstabPage(crossContext, Notebook);
  kwic::ui::KwicPageContext kwicContext{Ses, Opt, UiImpl};
  kwicContext.EditRow = [this](const kwic::KwicRowReference &row) {
    output::ui::KwicHandover handover;
    handover.Record = row.RecordNumber;
    const auto variable =
        std::find(Ses.TextVariables.begin(), Ses.TextVariables.end(), row.TextVariable);
    // A text variable not among Ses.TextVariables leaves the handover's default in place.
    if (variable != Ses.TextVariables.end())
      handover.TextVariable = static_cast<int>(variable - Ses.TextVariables.begin());
    handover.Keyword = row.Keyword;
    handover.AfterText = row.After;
    EditBtnClick(handover);
  };
  kwicContext.SearchDone = [this] { EditButton->setVisible(true); };
  // While a search lets window messages through, only Stop is honoured.
  kwicContext.RunStateChanged = [this](bool running) {
    // The KWIC page alone stays enabled, for its Stop button.
    for (int page = 0; page < Notebook->count(); ++page)
      if (page != app::KwicPage) Notebook->widget(page)->setEnabled(!running);
    Notebook->tabBar()->setEnabled(!running);
  };
  KwicPage = new kwic::ui::TKwicPage(kwicContext, Notebook);
  // The editor's "&Key-Word-In-Context" left the word at the caret as the user-defined keyword.
  RunKwicFromEditor = [this] {
    Notebook->setCurrentIndex(app::KwicPage);
    // NotebookPageChanged may show another page instead; then nothing runs.
    if (Notebook->currentIndex() != app::KwicPage) return;
    KwicPage->KWICListChange();
    KwicPage->KwicUserWord->setText(ToQt(Opt.KwicUserWord));
    if (KwicPage->HasKeyword()) KwicPage->GetKwicClick();
  };
  // The order of these addTab calls fixes the indices that the app:: page constants are compared
  // with throughout this window.
  Notebook->addTab(DictionariesPage, "Dictionaries");
  Notebook->addTab(OptionsPage, "&Options");
  Notebook->addTab(WordCountPage, "&Word count");
  Notebook->addTab(CrosstabPage, "&Crosstab");
  Notebook->addTab(KwicPage, "&Key-Word-In-Context");
  // Two handlers sit on currentChanged, called in connection order: this one plans the page
  // change, and the one below keeps the window's "helpPage" in step.
  connect(Notebook, &QTabWidget::currentChanged, this,
          [this](int page) { NotebookPageChanged(page); });
  // F1 opens the manual at the page shown, wherever the focus is in the window.
  for (int page = 0; page < Notebook->count(); ++page)
    Notebook->widget(page)->setProperty("helpPage", ManualPageOfMainPage(page));
  // The window's own property follows the current tab, while each page's property is found first
  // when the focus is inside that page.
  setProperty("helpPage", ManualPageOfMainPage(Notebook->currentIndex()));
  connect(Notebook, &QTabWidget::currentChanged, this,
          [this](int page) { setProperty("helpPage", ManualPageOfMainPage(page)); });
}

// The tab bar is disabled too, so no page can be turned to; only the page `page` stays enabled.
void TForm1::LockOtherPages(int page, bool running) {
  for (int other = 0; other < Notebook->count(); ++other)
    if (other != page) Notebook->widget(other)->setEnabled(!running);
  Notebook->tabBar()->setEnabled(!running);
}

void TForm1::BuildBottom() {
  auto *central = new QWidget(this);
  central->setObjectName("Central");
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(Notebook, 1);

  // The status panels run the whole width above the buttons: beside the button panel a window of
  // the smallest size would leave them too little room for the run's status line.
  auto *panels = new QHBoxLayout;
  auto *bottom = new QHBoxLayout;
  auto *status = new QVBoxLayout;
  Info = new QLabel(central);
  Info->setObjectName("Info");
  Info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Info->setMinimumWidth(60);
  // An ignored horizontal size hint keeps a long status text from widening the window.
  Info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Panel1 = new QLabel(central);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Info takes three parts of the width and Panel1, the record count, takes two.
  panels->addWidget(Info, 3);
  panels->addWidget(Panel1, 2);
  layout->addLayout(panels);
  Meter = new QProgressBar(central);
  Meter->setObjectName("Meter");
  Meter->setRange(0, 100);
  Meter->setMaximumHeight(12);
  Meter->setTextVisible(false);
  QSizePolicy keep = Meter->sizePolicy();
  // Keeping the meter's size while it is hidden stops the layout from moving when a run shows it.
  keep.setRetainSizeWhenHidden(true);
  Meter->setSizePolicy(keep);
  Meter->hide();
  status->addWidget(Meter);
  status->addStretch();
  bottom->addLayout(status, 1);

  BottomPanel = new QStackedWidget(central);
  BottomPanel->setObjectName("BottomPanel");
  ButtonPanel = new QWidget(BottomPanel);
  ButtonPanel->setObjectName("ButtonPanel");
  auto *grid = new QGridLayout(ButtonPanel);
  grid->setContentsMargins(0, 0, 0, 0);
  auto button = [&](const char *caption, const char *name, int row, int column) {
    auto *b = new QPushButton(caption, ButtonPanel);
    b->setObjectName(name);
    b->setMinimumWidth(78);
    grid->addWidget(b, row, column);
    return b;
  };
  Recount = button("Recount", "Recount", 0, 0);
  EditButton = button("Edit", "EditButton", 0, 1);
  SaveButton = button("Save", "SaveButton", 0, 2);
  FilterButton = button("Filter", "FilterButton", 0, 3);
  PrintButton = button("Print", "PrintButton", 1, 0);
  HelpButton = button("Help", "HelpButton", 1, 1);
  BitBtn2 = button("&Close", "BitBtn2", 1, 2);
  BitBtn3 = button("Cancel", "BitBtn3", 1, 3);
  BitBtn2->setToolTip("Select output and return to Doravel");
  BitBtn3->setToolTip("Cancel operation and return to Doravel");
  // The record viewer, the save dialog, the record filter and printing come with their own
  // parts of the program; until then their buttons are shown but do nothing.
  for (QPushButton *later : {PrintButton}) {
    // NotebookPageChanged enables Print and clears this tooltip on the first page change.
    later->setEnabled(false);
    later->setToolTip("Not available in this version");
  }
  // Recount stays off until MarkRecountNeeded or the session enables it.
  Recount->setEnabled(false);

  auto *stopPage = new QWidget(BottomPanel);
  auto *stopLayout = new QHBoxLayout(stopPage);
  StopButton = new QPushButton("Stop", stopPage);
  StopButton->setObjectName("StopButton");
  StopButton->setMinimumWidth(110);
  stopLayout->addStretch();
  stopLayout->addWidget(StopButton);
  stopLayout->addStretch();
  BottomPanel->addWidget(ButtonPanel);
  BottomPanel->addWidget(stopPage);
  BottomPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  bottom->addWidget(BottomPanel, 0, Qt::AlignRight | Qt::AlignBottom);
  layout->addLayout(bottom);
  setCentralWidget(central);

  connect(StopButton, &QPushButton::clicked, this, [this] { UiImpl.StopButtonClick(); });
  connect(Recount, &QPushButton::clicked, this, [this] { RecountClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
  connect(EditButton, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(FilterButton, &QPushButton::clicked, this, [this] { FilterButtonClick(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
  SaveButton->setToolTip("Save word frequency or occurence on disk");
  SaveButton->setEnabled(false);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TForm1::FilterButtonClick() {
  if (!Ses.Table) return;
  // The filter dialog is made on first use and kept, so OnApply is set again on each call.
  if (!OpFilter) OpFilter = new output::ui::TOpFilter(this);
  // When preparing the codes or reading the history throws, the error is shown and the dialog
  // still opens with what was read before the throw. Codes start as one empty string and the
  // history as empty.
  std::vector<std::string> codes{""};
  std::vector<std::string> history;
  try {
    codes = output::PrepareFilterCodes(Ses, Opt, UiImpl);
    history = output::ReadFilterHistory(OptionFileOf(Ses.DataFile));
  } catch (const std::exception &error) {
    UiImpl.ShowError(error.what());
  }
  OpFilter->Prepare(Ses.Table.get(), codes, Ses.HostFilterText, Ses.Filter, history);
  OpFilter->OnApply = [this](const output::FilterRequest &request) {
    return output::ApplyRecordFilter(Ses, Opt, UiImpl, request);
  };
  if (OpFilter->exec() != QDialog::Accepted) return;
  // After OK, a recount is marked and the record count is redrawn.
  MarkRecountNeeded();
  ShowRecordCount();
}

void TForm1::SaveBtnClick() {
  if (!Ses.Table) return;
  if (!SaveInfoDlg) SaveInfoDlg = new output::ui::TSaveInfoDlg(this);
  output::ui::SaveOffer offer;
  offer.IncludedWords = Ses.Engine.Dictionary.IncludedWords.Count() > 0;
  offer.KwicRows = output::KwicGridRows(Ses.Kwic.List);
  offer.CrosstabBuilt = Ses.Crosstab.TableBuilt;
  SaveInfoDlg->Prepare(Opt, offer);
  if (SaveInfoDlg->exec() != QDialog::Accepted) return;
  SaveInfoDlg->StoreTo(Opt);
  output::SaveSummary summary;
  // Appending to the data file asks for no file name; a separate word list file is saved only when
  // a path is chosen.
  if (Opt.SaveWord && Opt.AppendTo) {
    output::AppendWordCountToDataFile(Ses, Opt, UiImpl, true, summary);
    ShowRecordCount();
  } else if (Opt.SaveWord) {
    FileChoice choice;
    choice.Caption = "Save Word Frequency List As";
    choice.InitialPath = FolderOf(Ses.DataFile);
    choice.Filters = {"XBase file (*.dbf)"};
    choice.DefaultExtension = "DBF";
    choice.ForSaving = choice.PromptOverwrite = true;
    const std::string path = UiImpl.ChooseFile(choice);
    if (!path.empty()) output::SaveWordCountFile(Ses, Opt, UiImpl, path, summary);
  }
  // The KWIC list file is offered when included words exist or the KWIC grid has more than two
  // rows.
  if (Opt.SaveKwic && (offer.IncludedWords || offer.KwicRows > 2)) {
    FileChoice choice;
    choice.Caption = "Save KWIC List As";
    choice.InitialPath = FolderOf(Ses.DataFile);
    choice.Filters = {"XBase file (*.dbf)"};
    choice.DefaultExtension = "DBF";
    choice.ForSaving = choice.PromptOverwrite = true;
    const std::string path = UiImpl.ChooseFile(choice);
    if (!path.empty()) output::SaveKwicFile(Ses, Opt, UiImpl, path, Opt.AllWords, summary);
  }
  // The word count table goes through SaveTableToDisk on every Save, with Opt.SaveToDisk &&
  // Opt.SaveWC as its flag. The crosstab and KWIC tables are passed only when their flags are set
  // and their results exist.
  output::SaveTableToDisk(Opt.SaveToDisk && Opt.SaveWC, "Save Word count table",
                          output::WordCountGrid(Ses), UiImpl);
  if (Opt.SaveToDisk && Opt.SaveCT && offer.CrosstabBuilt)
    output::SaveTableToDisk(true, "Save Crosstabulation table", output::CrosstabGridText(Ses, Opt),
                            UiImpl);
  if (Opt.SaveToDisk && Opt.SaveKW && offer.KwicRows > 2)
    output::SaveTableToDisk(true, "Save KWIC list", output::KwicGridText(Ses.Kwic.List), UiImpl);
}

void TForm1::MarkRecountNeeded() {
  app::MarkRecountNeeded(Ses);
  Recount->setEnabled(Ses.RecountEnabled);
}

// This is the direction from the Options page to the dictionaries: Opt is pushed into Dict.
// DictionaryOptionsChanged below runs the other way.
void TForm1::OptionsChanged() {
  Dict->Push(Opt);
  Ses.View = ComputeOptionsView(Opt);
  // The null check covers the Dictionaries page after the destructor has deleted it.
  if (DictionariesPage) DictionariesPage->Refresh();
}

void TForm1::DictionaryOptionsChanged() {
  PullDictionaryOptions(Dict->Options, Opt);
  Ses.View = ComputeOptionsView(Opt);
  if (OptionsPage) OptionsPage->Refresh();
}

void TForm1::ShowRecordCount() {
  Panel1->setText(ToQt(Ses.RecordCountText));
  Panel1->setToolTip(ToQt(Ses.RecordCountHint));
}

void TForm1::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The window is drawn first; the options and the dictionaries are read right after.
  if (!Ses.Activated)
    QTimer::singleShot(0, this, [this] {
      // The zero-delay timer lets the show finish before this runs; repaint draws the window
      // before FormActivate reads the options and dictionaries.
      repaint();
      FormActivate();
    });
}

void TForm1::LoadDictionaries() {
  Dict->Push(Opt);
  dict::DictionaryWorkspace ws = Dict->Workspace(UiImpl, [this] { MarkRecountNeeded(); });
  // An exclusion list is read only when one is named and exists; a read error is shown and the
  // inclusion file is still opened.
  if (!Opt.ExclusionL.empty() && FileExists(Opt.ExclusionL)) {
    try {
      Dict->Outlines.EListBox.LoadFromFile(Opt.ExclusionL);
      dict::LoadExclusionWords(Dict->Model, Opt.ExclusionL, Dict->Scanner);
    } catch (const std::exception &error) {
      UiImpl.ShowError(error.what());
    }
  }
  dict::OpenInclusionFile(ws);
  PullDictionaryOptions(Dict->Options, Opt);
  Opt.ShowInclusion = true;
}

void TForm1::FormActivate() {
  // Runs once, and only after a successful start.
  if (StartResult != StartStatus::Ready || Ses.Activated) return;
  BusyScope busy(UiImpl);
  ActivationHooks hooks;
  hooks.LoadDictionaries = [this](Session &, Options &, UserInterface &) { LoadDictionaries(); };
  ScreenSize screen;
  if (QScreen *primary = QGuiApplication::primaryScreen()) {
    screen.Width = primary->availableGeometry().width();
    screen.Height = primary->availableGeometry().height();
  }
  FirstActivation(Ses, Opt, UiImpl, screen, hooks);
  setWindowTitle(ToQt(Ses.Caption));
  // The stored bounds are applied after FirstActivation has read them; a stored width of 400
  // becomes 585.
  setGeometry(Opt.Left, Opt.Top, std::max(Opt.Width, MinimumWidth),
              std::max(Opt.Height, MinimumHeight));
  if (Opt.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
  Dict->Push(Opt);
  Recount->setEnabled(Ses.RecountEnabled);
  ShowRecordCount();
  OptionsPage->Refresh();
  // Every page is refreshed, since all were built before the options were read.
  DictionariesPage->Refresh();
  WordCountPage->Refresh();
  KwicPage->Refresh();
  CrosstabPage->Refresh();
}

void TForm1::NotebookPageChanged(int page) {
  // Set while this handler's own switch below re-enters it, so that switch is not planned a second
  // time.
  if (ChangingPage) return;
  // Showing the Dictionaries page brings an enlarged viewer back to its place.
  if (page == app::DictionariesPage && this->DictionariesPage->Maximised())
    this->DictionariesPage->Restore();
  // Planned after the restore, so the plan sees the viewer in its place.
  const PagePlan plan = PlanPageChange(Ses, Opt, page, this->DictionariesPage->Maximised(), UiImpl);
  if (plan.Shown != page) {
    ChangingPage = true;
    Notebook->setCurrentIndex(plan.Shown);
    ChangingPage = false;
  }
  EditButton->setVisible(plan.EditVisible);
  SaveButton->setEnabled(plan.SaveEnabled);
  PrintButton->setVisible(plan.PrintVisible);
  BottomPanel->setVisible(!plan.BottomPanelHidden);
  if (plan.RefreshDictionaryView) this->DictionariesPage->RefreshView();
  if (plan.OpenAnalysisSubPage) OptionsPage->OpenAnalysis();
  // The Crosstab page counts within its own entry steps, after setting up its controls.
  if (plan.RebuildCrosstab)
    CrosstabPage->Enter();
  else if (plan.RunCount && CountWords)
    CountWords();
  if (plan.RefreshKwicWords) KwicPage->KWICListChange();
  // Print is enabled on every page change; PrintButtonClick does nothing away from the Word count,
  // Crosstab and KWIC pages.
  PrintButton->setEnabled(true);
  PrintButton->setToolTip("");
  Recount->setEnabled(Ses.RecountEnabled);
}

void TForm1::KeyWordInContext(int kwicList, const std::string &item) {
  Notebook->setCurrentIndex(app::KwicPage);
  if (Notebook->currentIndex() != app::KwicPage) return;
  KwicPage->SearchItem(kwicList, item);
}

void TForm1::PrintButtonClick() {
  const int page = Notebook->currentIndex();
  if (page == app::KwicPage) {
    KwicPage->PrintClick();
    return;
  }
  if (page != app::WordCountPage && page != app::CrosstabPage) return;
  // One printer, made on the first print, keeps its settings between prints.
  if (!Printer) Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // A grid sorted by a header click names the sorted column in the title.
  auto sortedHeader = [](const QTableView &view, int column) -> std::optional<std::string> {
    // A negative column means no sort, and the title then names no sorted column.
    if (column < 0 || !view.model()) return std::nullopt;
    return FromQt(view.model()->headerData(column, Qt::Horizontal).toString());
  };
  if (page == app::WordCountPage) {
    const auto header = sortedHeader(*WordCountPage->WordGrid, WordCountPage->SortedColumn());
    output::ui::PrintResultGrid(*WordCountPage->WordGrid, output::ui::WordCountPrintSettings(),
                                output::WordCountPrintTitle(Opt, header ? &*header : nullptr),
                                UiImpl, *Printer, ChoosePrinter, this);
  } else {
    const auto header = sortedHeader(*CrosstabPage->CrossGrid, Ses.Crosstab.SortColumn);
    output::ui::PrintResultGrid(*CrosstabPage->CrossGrid, output::ui::CrosstabPrintSettings(),
                                output::CrosstabPrintTitle(Opt, Ses, header ? &*header : nullptr),
                                UiImpl, *Printer, ChoosePrinter, this);
  }
}

void TForm1::RecountClick() {
  // Recount reads the same plan fields as a page change: the Crosstab page recounts itself, and
  // other pages use CountWords.
  const PagePlan plan = PlanRecount(Notebook->currentIndex());
  if (plan.RebuildCrosstab)
    CrosstabPage->Recount();
  else if (plan.RunCount && CountWords)
    CountWords();
  Recount->setEnabled(Ses.RecountEnabled);
}

void TForm1::EditBtnClick(const output::ui::KwicHandover &handover) {
  if (!Ses.Table) return;
  // The dictionary model the highlighting draws from: rebuilt when the counts are stale.
  if (Ses.RecountPending) {
    // A failed rebuild is shown and the editor still opens.
    try {
      Ses.Engine.DictOptions = engine::DictionaryOptionsFrom(Opt);
      dict::BuildDictionaryModel(Ses.Engine.Dictionary, Ses.Engine.Outlines, Ses.Engine.DictOptions,
                                 Ses.Engine.Scanner, UiImpl);
      engine::CopyBackDictionaryOptions(Ses.Engine.DictOptions, Opt);
    } catch (const std::exception &error) {
      UiImpl.ShowError(error.what());
    }
  }
  output::ui::FieldEditorContext context{Ses,
                                         Opt,
                                         UiImpl,
                                         Dict->Editor,
                                         DictionariesPage->ChangeToDlg,
                                         [this] { MarkRecountNeeded(); }};
  output::ui::TFieldEditor editor(context, handover, this);
  editor.exec();
  // The editor may have marked a recount, so Recount is read back; a KWIC request from the editor
  // runs after it closes.
  Recount->setEnabled(Ses.RecountEnabled);
  if (editor.KwicRequested() && RunKwicFromEditor) RunKwicFromEditor();
}

void TForm1::HelpClick() {
  ShowHelp(this, ManualPageOfMainPage(Notebook->currentIndex()));
}

void TForm1::StoreBounds() {
  // A maximised window leaves the stored normal bounds as they were, so the window returns to them
  // next time.
  Opt.Maximized = isMaximized();
  if (Opt.Maximized) return;
  const QRect bounds = geometry();
  Opt.Left = bounds.x();
  Opt.Top = bounds.y();
  Opt.Width = bounds.width();
  Opt.Height = bounds.height();
}

void TForm1::BitBtn2Click() {
  StoreBounds();
  UiImpl.ShowStatus("Save ini");
  SaveOptionFileOnClose(Ses, Opt, UiImpl);
  // With no words counted there is nothing to report: the options are saved again and the program
  // ends.
  const long long total = AllTotal ? AllTotal() : 0;
  if (total < 1) {
    SaveOptionFileOnClose(Ses, Opt, UiImpl);
    End(0);
    return;
  }
  UiImpl.ShowStatus("Total Word > 0");
  OutputDlg->Prepare(OutputOfferFor ? OutputOfferFor() : output::ui::OutputOffer{});
  // Cancelling the output dialog returns to the main window, and nothing ends.
  if (OutputDlg->exec() != QDialog::Accepted) return;
  SaveOptionFileOnClose(Ses, Opt, UiImpl);
  // The report for the host. When it cannot be written (a full disk, a folder without write
  // access) the person is told and the program stays open with everything it holds, so that
  // "&Close" can be tried again once the cause is mended; "Cancel" still leaves without a report.
  if (WriteReport) {
    try {
      WriteReport(OutputDlg->Choice());
    } catch (const std::exception &error) {
      UiImpl.ShowError(error.what());
      UiImpl.ShowStatus("");
      return;
    }
  }
  // When TellReportPath is set and the file exists, the report's path goes to standard error and
  // into a message.
  const std::string report = Ses.ProgramFolder + HostReportName;
  if (TellReportPath && FileExists(report)) {
    const std::string line = "The report was written to " + report;
    std::cerr << "kelvanor: " << line << "\n";
    UiImpl.ShowMessage(line);
  }
  End(0);
}

void TForm1::WriteHostReport(const output::ui::OutputChoice &choice) {
  output::ReportSelection selection;
  selection.WordCountStatistics = choice.SaveKelvanor;
  const std::pair<bool, const char *> sections[] = {
      {choice.SaveFrequencyMatrix, "Current frequency matrix:"},
      {choice.OutputDendrogram, "Word dendrogram"},
      {choice.SaveCrossMatrix, "Current crosstabulation matrix:"},
      {choice.SaveKwic, "Current keyword-in-context matrix:"}};
  // Unchecked gets the captions of the sections not chosen; with only SaveKwic chosen, it holds
  // the other three.
  for (const auto &[chosen, caption] : sections)
    if (!chosen) selection.Unchecked.push_back(caption);
  output::ReportWriter writer;
  // The dendrogram section is given a callback that runs the cluster analysis with the dendrogram
  // window's interface.
  writer.AddSection(std::make_unique<cluster::DendrogramSection>(
      [this] { cluster::RunClusterAnalysis(Ses, Opt, Dendrogram->WindowUi()); }));
  app::BusyScope busy(UiImpl);
  // Exceptions are not caught here; BitBtn2Click shows them and keeps the window open.
  writer.WriteReportFile(Ses.ProgramFolder + HostReportName, output::ReportContext{Ses, Opt},
                         selection);
}

void TForm1::CancelBtnClick() {
  // Cancel ends without saving the options, because End sets Ending and closeEvent then skips its
  // saving.
  End(0);
}

void TForm1::End(int exitCode) {
  Exit = exitCode;
  // Ending is set before close, so closeEvent neither saves the options nor calls FormDestroy a
  // second time.
  Ending = true;
  // During FormDestroy, the callback empties Dict's dictionary lists and word models.
  FormDestroy(Ses, UiImpl, [this](Session &) {
    Dict->Outlines.ListBox.Clear();
    Dict->Outlines.EListBox.Clear();
    Dict->Model.InclusionDict.ClearAllData();
    Dict->Model.IncludedWords.ClearAllData();
    Dict->Model.ExclusionWords.ClearAllData();
    Dict->Model.PatternMatches.ClearAllData();
  });
  close();
}

void TForm1::closeEvent(QCloseEvent *event) {
  // A close by the title bar or the system saves the bounds and options once, and after a failed
  // start nothing is saved. The close is always accepted.
  if (!Ending && StartResult == StartStatus::Ready) {
    // `FormCloseQuery`: closing the window in any way but "Cancel" keeps the options.
    StoreBounds();
    SaveOptionFileOnClose(Ses, Opt, UiImpl);
    Ending = true;
    FormDestroy(Ses, UiImpl);
  }
  event->accept();
}

QString TForm1::SaveChartToDisk(const cluster::ChartModel &chart, QSize shownSize) {
  // The chart is saved through the cluster UI, with the main window as parent.
  return cluster::ui::SaveChartToDisk(this, chart, shownSize);
}

}  // namespace kelvanor::app::ui
