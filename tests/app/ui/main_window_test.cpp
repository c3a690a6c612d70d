/*
 * Drives the main window TForm1 on the fixture table through Workspace: its title, tabs and status
 * panel, how each option control changes Options and the session's RecountPending flag, and the
 * close paths that write the option file and offer the output dialog. Modal boxes are answered by
 * a ModalDriver, which must already hold its actions when the box opens, because it only polls for
 * the active modal widget on a timer. Several tests replace the window's AllTotal, OutputOfferFor
 * and WriteReport hooks with lambdas so the close path can be checked without counting.
 */
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

#include "app/page_change.h"
#include "app/settings_store.h"
#include "app/ui/gui_test_util.h"
#include "app/ui/options_page.h"
#include "dict/ui/dictionaries_page.h"

namespace kelvanor::app::ui {
namespace {

using gui_testing::ModalDriver;
using gui_testing::Workspace;

TEST(MainWindow, StartsOnTheFixtureTable) {
  Workspace ws;
  auto window = ws.Start();
  // The title is the version text followed by the full path of the data table; the session's
  // Caption holds the same text as a std::string.
  EXPECT_EQ(window->windowTitle(),
            "Kelvanor v3.1s - " + QString::fromStdString(ws.Data("FORTUNE.DBF")));
  const QStringList expected{"Dictionaries", "&Options", "&Word count", "&Crosstab",
                             "&Key-Word-In-Context"};
  ASSERT_EQ(window->Notebook->count(), 5);
  // The '&' in the tab texts marks the keyboard mnemonic.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(window->Notebook->tabText(i), expected[i]);
  EXPECT_TRUE(window->Panel1->text().endsWith(" records")) << window->Panel1->text().toStdString();
  EXPECT_FALSE(window->Panel1->toolTip().isEmpty());
  // The first activation leaves the results stale, so "Recount" is on.
  EXPECT_TRUE(window->TheSession().RecountPending);
  EXPECT_TRUE(window->Recount->isEnabled());
  EXPECT_EQ(window->minimumSize(), QSize(585, 520));
  EXPECT_EQ(window->TheSession().Caption, "Kelvanor v3.1s - " + ws.Data("FORTUNE.DBF"));
}

// With only the table path and no text variable, the constructor refuses to start and shows one
// message box, so the driver is primed before construction.
TEST(MainWindow, WithoutVariablesTheWindowIsRefused) {
  Workspace ws;
  ModalDriver driver;
  driver.Answer(QMessageBox::Ok);
  TForm1 window({ws.Data("FORTUNE.DBF")});
  EXPECT_EQ(window.Status(), StartStatus::NoArguments);
  EXPECT_NE(window.ExitCode(), 0);
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_EQ(driver.Texts[0], "No variable selected");
}

// Clicking a counting option marks the results stale; the others leave them as they are.
TEST(MainWindow, OptionControlsMarkRecountPending) {
  Workspace ws;
  auto window = ws.Start();
  window->Notebook->setCurrentIndex(OptionsPage);
  // Control is the object name of the button, SubPage the options sub-notebook page made current
  // before the click, and Recount whether that click must set RecountPending.
  struct Case {
    const char *Control;
    int SubPage;
    bool Recount;
  };
  const Case cases[] = {
      {"CaseSensitive", 1, true}, {"ProcessNumeric", 1, true}, {"InBraces", 1, true},
      {"IgnoreBracket", 1, true}, {"SampleOnly", 0, true},     {"CrossInfo", 0, true},
      {"UncodedInfo", 0, true},   {"ExcludeCName", 0, true},   {"ForceExclude", 0, true},
      {"WorkOnDisk", 0, true},    {"MinStatR", 0, true},       {"NoThesaurus", 1, false},
      {"BritishDict", 2, false},  {"IgnoreNumbers", 2, false}};
  for (const Case &c : cases) {
    window->OptionsPage->Notebook->setCurrentIndex(c.SubPage);
    auto *control = window->OptionsPage->findChild<QAbstractButton *>(c.Control);
    ASSERT_NE(control, nullptr) << c.Control;
    // Cleared before each click so each case sees only its own control's effect.
    window->TheSession().RecountPending = false;
    // Clicked near the left edge at half height, where the button's indicator is drawn.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    EXPECT_EQ(window->TheSession().RecountPending, c.Recount) << c.Control;
  }
  // Each control was clicked once from its start state; MinStatF stays false after MinStatR was
  // chosen, and IgnoreNumbers reads false after its click.
  const Options &o = window->Opts();
  EXPECT_TRUE(o.CaseSensitive);
  EXPECT_TRUE(o.SampleOnly);
  EXPECT_TRUE(o.WorkOnDisk);
  EXPECT_FALSE(o.MinStatF);
  EXPECT_TRUE(o.BritishDict);
  EXPECT_FALSE(o.IgnoreNumbers);
  // The dictionary side reads the same options.
  EXPECT_TRUE(window->Dictionaries().Options.Text.CaseSensitive);
  EXPECT_FALSE(window->Dictionaries().Scanner.UpperCase());
}

TEST(MainWindow, SpinBoxesAndValidCharactersFollowTheirRules) {
  Workspace ws;
  auto window = ws.Start();
  TOptionsPage *page = window->OptionsPage;
  window->Notebook->setCurrentIndex(OptionsPage);
  window->TheSession().RecountPending = false;
  page->SkipSize->setValue(7);
  EXPECT_EQ(window->Opts().SkipSize, 7);
  EXPECT_TRUE(window->TheSession().RecountPending);
  // 1000 is beyond the spin box's range, so the stored value is clamped to 100.
  page->SkipSize->setValue(1000);  // the spin box keeps its limits
  EXPECT_EQ(window->Opts().SkipSize, 100);

  // "&Valid characters:" refuses blanks and letters and shows upper case.
  page->Notebook->setCurrentIndex(1);
  page->ValidChar2->clear();
  page->ValidChar2->setFocus();
  // Of "_a ." only '_' and '.' are kept, since the letter and the blank are refused.
  QTest::keyClicks(page->ValidChar2, "_a .");
  // A key event carrying only the text "é" checks that accented input is upper-cased to "É" and
  // stored in the option as the single Latin-1 byte 0xC9.
  QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("é"));
  QApplication::sendEvent(page->ValidChar2, &accented);
  EXPECT_EQ(page->ValidChar2->text(), QString::fromUtf8("_.É"));
  EXPECT_EQ(window->Opts().ValidChar2, "_.\xC9");

  // The bracket options exclude each other.
  page->IgnoreBracket->click();
  page->InBracket->click();
  EXPECT_TRUE(window->Opts().InBracket);
  EXPECT_FALSE(window->Opts().IgnoreBracket);
  EXPECT_FALSE(page->IgnoreBracket->isChecked());
}

TEST(MainWindow, InclusionOffGreysAddWordsAndHidesTheLevel) {
  Workspace ws;
  ws.WriteDictionaries();
  auto window = ws.Start();
  TOptionsPage *page = window->OptionsPage;
  window->Notebook->setCurrentIndex(OptionsPage);
  // Collapse and CatOnly appear only once the level is below the dictionary's depth: TEST.CAT
  // nests FOOD, FRUIT, ORANGE, which is 3 levels, and the level here is set to 2.
  EXPECT_TRUE(page->IncludeLevel->isVisible());
  EXPECT_FALSE(page->Collapse->isVisible());
  page->IncludeLevel->setValue(2);  // the dictionary is 3 levels deep
  EXPECT_EQ(window->Opts().IncludeLevel, 2);
  EXPECT_TRUE(page->Collapse->isVisible());
  EXPECT_TRUE(page->CatOnly->isVisible());

  window->Notebook->setCurrentIndex(DictionariesPage);
  window->TheSession().RecountPending = false;
  // Clicking SubstitutionActive marks the results stale, shows ForceInclude as partially checked,
  // and hides the level controls.
  window->DictionariesPage->findChild<QCheckBox *>("SubstitutionActive")->click();
  EXPECT_TRUE(window->TheSession().RecountPending);
  window->Notebook->setCurrentIndex(OptionsPage);
  EXPECT_EQ(page->ForceInclude->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(page->IncludeLevel->isVisible());
  EXPECT_FALSE(page->Collapse->isVisible());
}

TEST(MainWindow, CrosstabPageRefusedWhileDisabled) {
  Workspace ws;
  auto window = ws.Start();
  // The click changes CrossInfo from its start state, which disables crosstabulation; the driver
  // is primed after it, so only the box raised by the page change is answered.
  window->OptionsPage->CrossInfo->click();
  ModalDriver driver;
  driver.Answer(QMessageBox::Ok);
  window->Notebook->setCurrentIndex(CrosstabPage);
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_EQ(driver.Texts[0], "Crosstabulation disabled");
  // The refused change leaves the notebook on the Dictionaries page.
  EXPECT_EQ(window->Notebook->currentIndex(), DictionariesPage);
}

TEST(MainWindow, PageChangeShowsTheButtonsOfThePage) {
  Workspace ws;
  auto window = ws.Start();
  window->Notebook->setCurrentIndex(WordCountPage);
  // The Print button belongs to the Word count page only; entering the Options page also resets
  // its own sub-notebook to "Analysis".
  EXPECT_TRUE(window->PrintButton->isVisible());
  window->Notebook->setCurrentIndex(OptionsPage);
  EXPECT_FALSE(window->PrintButton->isVisible());
  EXPECT_EQ(window->OptionsPage->Notebook->currentIndex(), 0);  // "Analysis"
}

TEST(MainWindow, StopButtonReplacesTheButtonPanel) {
  Workspace ws;
  auto window = ws.Start();
  {
    // While the scope lives, the bottom panel shows the stop button at index 1. Clicking stop sets
    // StopRequested and already brings back the button panel at index 0 inside the scope.
    StoppableScope scope(window->Ui());
    EXPECT_EQ(window->BottomPanel->currentIndex(), 1);
    QTest::mouseClick(window->StopButton, Qt::LeftButton);
    EXPECT_TRUE(window->Ui().StopRequested);
    EXPECT_EQ(window->BottomPanel->currentIndex(), 0);
  }
  EXPECT_EQ(window->BottomPanel->currentIndex(), 0);
  // Status text is shown verbatim, and the progress meter is visible only between ShowProgress and
  // HideProgress.
  window->Ui().ShowStatus("Words processed: 100  Record #3 ");
  EXPECT_EQ(window->Info->text(), "Words processed: 100  Record #3 ");
  window->Ui().ShowProgress(40);
  EXPECT_TRUE(window->Meter->isVisible());
  window->Ui().HideProgress();
  EXPECT_FALSE(window->Meter->isVisible());
}

TEST(MainWindow, SettingsWrittenAtCloseAreReadAtTheNextStart) {
  Workspace ws;
  {
    auto window = ws.Start();
    window->OptionsPage->CaseSensitive->click();
    window->OptionsPage->SkipSize->setValue(9);
    window->OptionsPage->MinStatR2->click();
    window->setGeometry(40, 50, 700, 560);
    // Nothing was counted: "&Close" writes the option file and ends without a report.
    window->BitBtn2->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->ExitCode(), 0);
  }
  const std::string saved = gui_testing::ReadAll(ws.OptionFile());
  EXPECT_NE(saved.find("Case sensitive=1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Nb Records to skip=9"), std::string::npos) << saved;
  EXPECT_FALSE(std::filesystem::exists(ws.Program("KELVANOR.OUT")));

  // A second start in the same workspace reads the option file back, including the window's size.
  auto again = ws.Start();
  EXPECT_TRUE(again->OptionsPage->CaseSensitive->isChecked());
  EXPECT_EQ(again->OptionsPage->SkipSize->value(), 9);
  EXPECT_TRUE(again->OptionsPage->MinStatR2->isChecked());
  EXPECT_EQ(again->width(), 700);
  EXPECT_EQ(again->height(), 560);
}

TEST(MainWindow, ClosingTheWindowWritesTheOptionsButCancelDoesNot) {
  Workspace ws;
  {
    auto window = ws.Start();
    window->OptionsPage->SampleOnly->click();
    // Cancel ends without writing the option file, while closing the window itself writes it.
    window->BitBtn3->click();  // "Cancel"
    EXPECT_FALSE(window->isVisible());
  }
  EXPECT_FALSE(std::filesystem::exists(ws.OptionFile()));
  {
    auto window = ws.Start();
    window->OptionsPage->SampleOnly->click();
    window->close();
  }
  EXPECT_NE(gui_testing::ReadAll(ws.OptionFile()).find("Sample Only=1"), std::string::npos);
}

TEST(MainWindow, CloseWithCountedWordsOffersTheOutputDialog) {
  Workspace ws;
  auto window = ws.Start();
  // AllTotal returning 25 makes Close take the counted-words path; OutputOfferFor supplies the
  // dialog's label, and WriteReport records each call instead of writing a report.
  window->AllTotal = [] { return 25LL; };
  window->OutputOfferFor = [] {
    output::ui::OutputOffer offer;
    offer.FrequencyMatrixText = "Included words sorted by Word";
    return offer;
  };
  int reports = 0;
  output::ui::OutputChoice written;
  window->WriteReport = [&](const output::ui::OutputChoice &choice) {
    ++reports;
    written = choice;
  };
  ModalDriver driver;
  // Rejecting the output dialog keeps the window open, writes no report, and leaves "Total Word >
  // 0" in the status line.
  driver.Then([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
  window->BitBtn2->click();
  EXPECT_TRUE(window->isVisible());  // Cancel in the dialog returns to the window
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(window->Info->text(), "Total Word > 0");

  // The offer names only a frequency matrix, so the cross-matrix choice is disabled. With
  // SaveKelvanor unticked, OK writes one report with just the frequency matrix, then writes the
  // option file and closes the window.
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<output::ui::TOutputDlg *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Label2->text(), "Included words sorted by Word");
    EXPECT_FALSE(dialog->SaveCrossMatrix->isEnabled());
    dialog->SaveKelvanor->setChecked(false);
    dialog->OKBtn->click();
  });
  window->BitBtn2->click();
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(written.SaveKelvanor);
  EXPECT_TRUE(written.SaveFrequencyMatrix);
  EXPECT_FALSE(written.SaveCrossMatrix);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(std::filesystem::exists(ws.OptionFile()));
}

// The whole way: the Word count page counts the table, "&Close" offers the Output Dialog and
// writes the report for the host.
TEST(MainWindow, CloseAfterCountingWritesTheHostReport) {
  Workspace ws;
  ws.WriteDictionaries();
  auto window = ws.Start();
  window->Notebook->setCurrentIndex(WordCountPage);
  // Showing the Word count page counts at once, so the results are fresh and the total is positive
  // before Close.
  ASSERT_FALSE(window->TheSession().RecountPending);
  ASSERT_GT(window->TheSession().Engine.Totals.AllTotal, 0);
  ModalDriver driver;
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<output::ui::TOutputDlg *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Label2->text(), "Included words sorted by Word");
    dialog->OKBtn->click();
  });
  window->BitBtn2->click();
  EXPECT_TRUE(driver.Done());
  const std::string report = gui_testing::ReadAll(ws.Program("KELVANOR.OUT"));
  // rfind at position 0 returning 0 means the report starts with this heading.
  EXPECT_EQ(report.rfind("WORD FREQUENCY ANALYSIS: TEXT\r\n", 0), 0u) << report.substr(0, 200);
  EXPECT_NE(report.find(" Word Count Statistics"), std::string::npos);
  EXPECT_NE(report.find(" Frequency table of Included words sorted by Word"), std::string::npos);
}

// The window is on the screen before the options and dictionaries are read.
TEST(MainWindow, ShownBeforeTheDictionariesAreLoaded) {
  Workspace ws;
  ws.WriteDictionaries();
  // Constructed and shown without Start, so the first activation has not yet run: the outline list
  // is still empty until QTRY_VERIFY spins the event loop until activation has loaded the
  // dictionaries.
  TForm1 window({ws.Data("FORTUNE.DBF"), "TEXT", "/", "TOPIC"});
  window.show();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.TheSession().Activated);
  EXPECT_TRUE(window.Dictionaries().Outlines.ListBox.Empty());
  QTRY_VERIFY(window.TheSession().Activated);
  EXPECT_FALSE(window.Dictionaries().Outlines.ListBox.Empty());
}

// Started by hand, "&Close" tells where the report went once it is written.
TEST(MainWindow, CloseTellsTheReportsFullPathWhenStartedByHand) {
  Workspace ws;
  auto window = ws.Start();
  // With TellReportPath set, the driver answers the output dialog and then the message box, in
  // that order. The same sentence, ending in a newline, is also written to standard error.
  window->TellReportPath = true;
  window->AllTotal = [] { return 25LL; };
  const std::string report = ws.Program("KELVANOR.OUT");
  window->WriteReport = [&](const output::ui::OutputChoice &) {
    gui_testing::WriteAll(report, "report\r\n");
  };
  ModalDriver driver;
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<output::ui::TOutputDlg *>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->OKBtn->click();
  });
  driver.Answer(QMessageBox::Ok);
  ::testing::internal::CaptureStderr();
  window->BitBtn2->click();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_EQ(driver.Texts[0], "The report was written to " + report);
  EXPECT_NE(errors.find("The report was written to " + report + "\n"), std::string::npos);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace kelvanor::app::ui
