// The Word count page on the sample data of demo/: the program is started on a fresh copy of it
// as the window does (option file, dictionaries), then the page counts, shows, sorts and sends
// words to the dictionaries.

#include "engine/ui/word_count_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/ui/qt_user_interface.h"
#include "batch_test_support.h"
#include "dict/dictionary_choice.h"
#include "dict/dictionary_editor.h"
#include "dict/ui/change_to_dlg.h"
#include "engine/ui/word_grid.h"
#include "engine/word_table.h"

namespace kelvanor::engine::ui {
namespace {

namespace fs = std::filesystem;

std::string OutFolder() {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  return out ? out : "/tmp/kelvanor-tests";
}

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double Number(const QString &cell) {
  QString digits = cell;
  digits.remove('%');
  return digits.toDouble();
}

// The program started on a copy of the sample data, as `make run` starts it; the page over it.
class WordPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    Root = fs::path(OutFolder()) / "wordpage" / info->name();
    batch_test::CopyDemo(Root);
    ASSERT_TRUE(app::PrepareProcess(Session, Ui));
    ASSERT_EQ(
        app::CreateMainWindow(
            Session, {(Root / "fortunes" / "FORTUNE.DBF").string(), "TEXT", "/", "TOPIC"}, Ui),
        app::StartStatus::Ready);
    app::ActivationHooks hooks;
    hooks.LoadDictionaries = [this](app::Session &, app::Options &, app::UserInterface &) {
      dict::DictionaryWorkspace ws = Workspace();
      Lists().DictOptions = DictionaryOptionsFrom(Options);
      dict::OpenInclusionFile(ws);
      Lists().Outlines.EListBox.LoadFromFile(Options.ExclusionL);
      CopyBackDictionaryOptions(Lists().DictOptions, Options);
    };
    app::FirstActivation(Session, Options, Ui, {}, hooks);
    Editor = std::make_unique<dict::DictionaryEditor>(Workspace());
    Page = std::make_unique<TWordCountPage>(WordCountPageContext{Session, Options, Ui, *Editor});
    Page->resize(900, 600);
    Page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
  }
  void TearDown() override {
    Page.reset();
    app::FormDestroy(Session, Ui, [](app::Session &s) { s.Engine.ReleaseCounts(); });
    batch_test::ClearProgramFolders();
  }

  EngineLists &Lists() { return Session.Engine; }
  dict::DictionaryWorkspace Workspace() {
    return {Lists().Outlines, Lists().DictOptions, Lists().Dictionary, Lists().Scanner, Ui, [this] {
              app::MarkRecountNeeded(Session);
            }};
  }
  TWordGrid &Grid() { return *Page->WordGrid; }
  QString Item(int row) { return Grid().Text(row, 0); }
  // The item as the lists hold it (code page 1252).
  std::string Text(int row) { return app::ui::FromQt(Item(row)); }
  int RowOf(const QString &item) {
    for (int row = 0; row < Grid().RowCount(); ++row)
      if (Item(row) == item) return row;
    return -1;
  }
  void Count() { ASSERT_EQ(Page->CountWords(), RunOutcome::Completed); }
  // Chooses an item of a combo as the person does.
  void Choose(QComboBox *combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  void ClickHeader(int column) {
    QHeaderView *header = Grid().horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
  }
  bool ItalicShown() {
    return Grid().model()->data(Grid().model()->index(0, 0), Qt::FontRole).value<QFont>().italic();
  }
  std::string File(const std::string &relative) { return ReadAll(Root / relative); }

  fs::path Root;
  app::Session Session;
  app::Options Options;
  app::ScriptedUserInterface Ui;
  std::unique_ptr<dict::DictionaryEditor> Editor;
  std::unique_ptr<TWordCountPage> Page;
};

TEST_F(WordPageTest, CountingTheSampleDataFillsTheGrid) {
  // The sample's option file: sentiment dictionary, stop words, frequent words added, sorted by
  // frequency, "Included" shown.
  EXPECT_EQ(Options.SortWordList, SortFrequency);
  EXPECT_EQ(Page->Show->currentText(), "Included");
  bool greyWhileCounting = false;
  int calls = 0;
  Ui.OnPendingMessages = [&](app::ScriptedUserInterface &) {
    if (calls++ == 0)
      greyWhileCounting = Grid().Running() && !Page->TopPanel->isEnabled() && Page->Counting();
  };
  Count();
  EXPECT_TRUE(greyWhileCounting);
  EXPECT_FALSE(Grid().Running());
  EXPECT_TRUE(Page->TopPanel->isEnabled());
  EXPECT_FALSE(Session.RecountPending);

  ASSERT_EQ(Grid().RowCount(), Lists().Totals.IncludedCount);
  EXPECT_GT(Grid().RowCount(), 50);
  EXPECT_EQ(Item(0), "NEGATIVE");
  EXPECT_EQ(Item(1), "POSITIVE");
  EXPECT_EQ(Grid().model()->columnCount(), 7);
  EXPECT_EQ(Grid().model()->headerData(1, Qt::Horizontal).toString(), "NB WORDS");
  EXPECT_EQ(Grid().model()->headerData(6, Qt::Horizontal).toString(), "% RECORD");
  EXPECT_TRUE(Grid().Text(0, 2).endsWith('%'));
  // Stop words are gone; coded words are counted under their category only.
  EXPECT_EQ(RowOf("THE"), -1);
  EXPECT_EQ(RowOf("GOOD"), -1);
  ASSERT_FALSE(Ui.Statuses.empty());
  EXPECT_EQ(
      Ui.Statuses.back().rfind("Showed: " + std::to_string(Grid().RowCount()) + "  Unique: ", 0),
      0u)
      << Ui.Statuses.back();
  // Column 0 left-aligned on the button face, values centred; the first row selected.
  const QModelIndex first = Grid().model()->index(0, 0);
  EXPECT_EQ(Grid().model()->data(first, Qt::TextAlignmentRole).toInt() & Qt::AlignLeft,
            Qt::AlignLeft);
  EXPECT_EQ(Grid().model()->data(Grid().model()->index(0, 3), Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignCenter));
  EXPECT_EQ(Grid().model()->data(first, Qt::BackgroundRole).value<QBrush>().color(),
            QApplication::palette().color(QPalette::Button));
  EXPECT_EQ(Grid().SelectedRows(), std::vector<int>{0});
  EXPECT_LE(Grid().columnWidth(0), Grid().viewport()->width() / 3);
  EXPECT_FALSE(Page->TreeButton->isEnabled());
}

// Each "W&ords to display:" view and each "&Sort by:" order, checked on what the grid shows.
TEST_F(WordPageTest, EveryViewAndSort) {
  Count();
  const core::TS_StringList &order = Lists().CountedWords;
  struct ViewCase {
    int Show;
    int Rows;
  };
  const int all = Lists().CountedWords.Count();
  const int included = Lists().Totals.IncludedCount;
  for (const ViewCase &view : {ViewCase{ShowAll, all}, ViewCase{ShowIncluded, included},
                               ViewCase{ShowNotIncluded, all - included}}) {
    Choose(Page->Show, view.Show);
    EXPECT_EQ(Options.Show, view.Show);
    ASSERT_EQ(Grid().RowCount(), view.Rows) << view.Show;
    double shown = 0;
    for (int row = 0; row < Grid().RowCount(); ++row) {
      shown += Number(Grid().Text(row, 2));
      const bool isIncluded = IsIncludedItem(Lists(), Text(row));
      if (view.Show == ShowIncluded) {
        ASSERT_TRUE(isIncluded) << Item(row).toStdString();
      }
      if (view.Show == ShowNotIncluded) {
        ASSERT_FALSE(isIncluded) << Item(row).toStdString();
      }
    }
    // Rounded to one decimal each, the shares add up to about 100.
    EXPECT_NEAR(shown, 100.0, 0.05 * Grid().RowCount() + 0.1) << view.Show;
  }

  Choose(Page->Show, ShowAll);
  using Ordered = std::function<bool(int row)>;  // row and row + 1 in order
  auto reversed = [](const QString &text) {
    std::string s = app::ui::FromQt(text);
    return std::string(s.rbegin(), s.rend());
  };
  const std::vector<std::pair<int, Ordered>> sorts = {
      {SortWord, [&](int r) { return order.CompareStrings(Text(r), Text(r + 1)) < 0; }},
      {SortFrequency,
       [&](int r) { return Number(Grid().Text(r, 1)) >= Number(Grid().Text(r + 1, 1)); }},
      {SortRecordOccurrence,
       [&](int r) { return Number(Grid().Text(r, 5)) >= Number(Grid().Text(r + 1, 5)); }},
      {SortWordEnding,
       [&](int r) { return order.CompareStrings(reversed(Item(r)), reversed(Item(r + 1))) <= 0; }},
  };
  for (const auto &[sort, inOrder] : sorts) {
    Choose(Page->SortWordList, sort);
    EXPECT_EQ(Options.SortWordList, sort);
    ASSERT_EQ(Grid().RowCount(), all);
    for (int row = 0; row + 1 < Grid().RowCount(); ++row)
      ASSERT_TRUE(inOrder(row)) << "sort " << sort << " row " << row << " "
                                << Item(row).toStdString() << " / " << Item(row + 1).toStdString();
  }
  // Dictionary order: the categories in file order (the words added to the included items go
  // with the first one), then every other item.
  Choose(Page->SortWordList, SortDictionaryOrder);
  const int positive = RowOf("POSITIVE"), negative = RowOf("NEGATIVE");
  EXPECT_LT(positive, negative);
  for (int row = 0; row < Grid().RowCount(); ++row)
    ASSERT_EQ(IsIncludedItem(Lists(), Text(row)), row <= negative) << row;
}

TEST_F(WordPageTest, HeaderClickSortsTheShownRowsAndGreysTheSortCombo) {
  Count();
  const QColor black = Page->SortWordList->palette().color(QPalette::ButtonText);
  ClickHeader(1);  // "NB WORDS", numbers, smallest first
  EXPECT_TRUE(Page->ColumnSorted());
  for (int row = 0; row + 1 < Grid().RowCount(); ++row)
    ASSERT_LE(Number(Grid().Text(row, 1)), Number(Grid().Text(row + 1, 1)));
  EXPECT_EQ(Page->SortWordList->palette().color(QPalette::ButtonText), QColor(Qt::gray));
  EXPECT_EQ(Grid().SelectedRows(), std::vector<int>{0});

  ClickHeader(1);  // the same header again: largest first
  EXPECT_EQ(Item(0), "NEGATIVE");
  ClickHeader(3);  // "% PROCESSED" as numbers, "%" ignored
  for (int row = 0; row + 1 < Grid().RowCount(); ++row)
    ASSERT_LE(Number(Grid().Text(row, 3)), Number(Grid().Text(row + 1, 3)));
  ClickHeader(0);  // the items as text
  for (int row = 0; row + 1 < Grid().RowCount(); ++row)
    ASSERT_LT(Lists().CountedWords.CompareStrings(Text(row), Text(row + 1)), 0);
  // The table the report copies is the one shown.
  EXPECT_EQ(Lists().Table.Rows, Grid().Rows());

  // Choosing a "&Sort by:" entry ends the grid's own sort and shows the combo in black.
  Choose(Page->SortWordList, SortFrequency);
  EXPECT_FALSE(Page->ColumnSorted());
  EXPECT_EQ(Page->SortWordList->palette().color(QPalette::ButtonText), black);
  EXPECT_EQ(Item(0), "NEGATIVE");
}

TEST(WordGridSort, ValueColumnsAsNumbersAndEmptyCellsFirst) {
  core::TS_StringList order(true, core::Duplicates::Ignore);
  std::vector<WordTableRow> rows = {{"b", "10", "9.5%", "", "", "2", ""},
                                    {"a", "9", "10.0%", "", "", "2", ""},
                                    {"c", "", "", "", "", "1", ""}};
  SortRowsByColumn(rows, 2, true, order);
  EXPECT_EQ(rows[0][0], "c");
  EXPECT_EQ(rows[1][0], "b");
  EXPECT_EQ(rows[2][0], "a");
  SortRowsByColumn(rows, 1, false, order);
  EXPECT_EQ(rows[0][0], "b");
  // Equal keys keep the order they had.
  SortRowsByColumn(rows, 5, false, order);
  EXPECT_EQ(rows[0][0], "b");
  EXPECT_EQ(rows[1][0], "a");
}

TEST_F(WordPageTest, MenuItemsFollowTheRowAndTheView) {
  Count();
  auto menu = [&](int row) {
    Grid().SelectRow(row);
    Page->PopupMenu1Popup();
    return std::vector<bool>{
        Page->ToInclusionListItem->isEnabled(), Page->ToExclusionListItem->isEnabled(),
        Page->RemoveFromIncludedItem->isEnabled(), Page->KeyWordInContextItem->isEnabled()};
  };
  // "Included" on a category: not again to the dictionary, but it can be removed.
  EXPECT_EQ(menu(RowOf("NEGATIVE")), (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(menu(RowOf("PEOPLE")), (std::vector<bool>{true, true, true, false}));
  Choose(Page->Show, ShowNotIncluded);
  EXPECT_EQ(menu(0), (std::vector<bool>{true, true, false, false}));

  // Key-Word-In-Context needs its page, and exactly one selected row.
  std::vector<std::pair<int, std::string>> opened;
  WordCountPageContext context{Session, Options, Ui, *Editor};
  context.KeyWordInContext = [&](int list, const std::string &item) {
    opened.emplace_back(list, item);
  };
  TWordCountPage withKwic(context);
  withKwic.resize(800, 500);
  withKwic.WordGrid->SelectRow(0);
  withKwic.PopupMenu1Popup();
  EXPECT_TRUE(withKwic.KeyWordInContextItem->isEnabled());
  withKwic.KeyWordInContextItem->trigger();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, 1);  // "Not included"
  EXPECT_EQ(QString::fromStdString(opened[0].second), withKwic.WordGrid->Text(0, 0));
  withKwic.WordGrid->selectRow(1);
  withKwic.WordGrid->selectionModel()->select(
      withKwic.WordGrid->model()->index(0, 0),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_EQ(withKwic.WordGrid->SelectedRows().size(), 2u);
  withKwic.PopupMenu1Popup();
  EXPECT_FALSE(withKwic.KeyWordInContextItem->isEnabled());
}

TEST_F(WordPageTest, WordsSentToTheExclusionListChangeTheFileAndMarkTheTableStale) {
  Count();
  Choose(Page->Show, ShowNotIncluded);
  const QString first = Item(0), second = Item(1);
  const int rows = Grid().RowCount();
  Grid().selectRow(0);
  Grid().selectionModel()->select(Grid().model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  Page->PopupMenu1Popup();
  ASSERT_TRUE(Page->ToExclusionListItem->isEnabled());
  Page->ToExclusionListItem->trigger();

  const std::string exclusion = File("dictionaries/STOPWORDS.EXC");
  EXPECT_NE(exclusion.find("\r\n" + app::ui::FromQt(first) + "\r\n"), std::string::npos);
  EXPECT_NE(exclusion.find("\r\n" + app::ui::FromQt(second) + "\r\n"), std::string::npos);
  // In the "Not included" view the rows go; the rest turns italic until the next count.
  EXPECT_EQ(Grid().RowCount(), rows - 2);
  EXPECT_EQ(RowOf(first), -1);
  EXPECT_TRUE(Session.RecountPending);
  EXPECT_TRUE(Session.RecountEnabled);
  EXPECT_TRUE(Grid().Stale());
  EXPECT_TRUE(ItalicShown());
  // Re-sorting does not make the table current again; counting does.
  Choose(Page->SortWordList, SortWord);
  EXPECT_TRUE(ItalicShown());
  Count();
  EXPECT_FALSE(ItalicShown());
  Choose(Page->Show, ShowAll);
  EXPECT_EQ(RowOf(first), -1);
}

TEST_F(WordPageTest, AWordSentToACategoryGoesIntoTheDictionaryFile) {
  Count();
  const int row = RowOf("LIFE");
  ASSERT_GE(row, 0);
  const int rows = Grid().RowCount();
  Grid().SelectRow(row);
  // The "Add Words / Categories" dialog opens in its grid mode with the word; the person picks
  // the category POSITIVE and confirms with "Add".
  bool dialogSeen = false;
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<dict::ui::TChangeToDlg *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialogSeen = true;
    EXPECT_EQ(dialog->windowTitle(), "Add Words / Categories");
    EXPECT_EQ(dialog->FromStr->text(), "LIFE");
    EXPECT_EQ(dialog->OKBtn->text(), "Add");
    EXPECT_TRUE(dialog->OKBtn->isVisible());
    const QList<QTreeWidgetItem *> found =
        dialog->ToStr->findItems("POSITIVE", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    dialog->ToStr->setCurrentItem(found.front());
    dialog->OKBtn->click();
  });
  Page->PopupMenu1Popup();
  ASSERT_TRUE(Page->ToInclusionListItem->isEnabled());
  Page->ToInclusionListItem->trigger();
  ASSERT_TRUE(dialogSeen);

  const std::string dictionary = File("dictionaries/SENTIMENT.CAT");
  const std::size_t negative = dictionary.find("NEGATIVE\r\n");
  const std::size_t life = dictionary.find("\tLIFE (1)\r\n");
  ASSERT_NE(life, std::string::npos);
  EXPECT_LT(life, negative);  // under POSITIVE
  EXPECT_EQ(Grid().RowCount(), rows - 1);
  EXPECT_EQ(RowOf("LIFE"), -1);
  EXPECT_TRUE(Grid().Stale());
  EXPECT_TRUE(Session.RecountPending);

  // The next count codes LIFE as POSITIVE.
  const int positiveBefore = Grid().Text(RowOf("POSITIVE"), 1).toInt();
  const int lifeCount =
      Lists().CountedWords.GetValue(Lists().CountedWords.IndexOf("LIFE"), core::FrequencySlot);
  Count();
  EXPECT_EQ(RowOf("LIFE"), -1);
  EXPECT_EQ(Grid().Text(RowOf("POSITIVE"), 1).toInt(), positiveBefore + lifeCount);
  EXPECT_FALSE(Grid().Stale());
}

TEST_F(WordPageTest, RemoveFromIncludedDeletesTheCategory) {
  Count();
  Grid().SelectRow(RowOf("NEGATIVE"));
  Page->PopupMenu1Popup();
  Page->RemoveFromIncludedItem->trigger();
  const std::string dictionary = File("dictionaries/SENTIMENT.CAT");
  EXPECT_EQ(dictionary.find("NEGATIVE"), std::string::npos);
  EXPECT_NE(dictionary.find("POSITIVE\r\n"), std::string::npos);
  EXPECT_EQ(RowOf("NEGATIVE"), -1);
  EXPECT_TRUE(Grid().Stale());
  EXPECT_TRUE(Session.RecountEnabled);
}

TEST_F(WordPageTest, CtrlDeleteDropsTheItemFromTheIncludedViewUntilTheNextCount) {
  Count();
  const std::string before = File("dictionaries/SENTIMENT.CAT");
  const int rows = Grid().RowCount();
  const int row = RowOf("PEOPLE");
  ASSERT_GE(row, 0);
  Grid().SelectRow(row);
  Grid().setFocus();
  QTest::keyClick(&Grid(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Grid().RowCount(), rows - 1);
  EXPECT_EQ(RowOf("PEOPLE"), -1);
  EXPECT_EQ(Grid().CurrentRow(), row);
  EXPECT_LT(Lists().Dictionary.IncludedWords.IndexOf("PEOPLE"), 0);
  // Only the shown counts change: no file, no recount.
  EXPECT_EQ(File("dictionaries/SENTIMENT.CAT"), before);
  EXPECT_FALSE(Session.RecountPending);

  // Outside the "Included" view the key does nothing.
  Choose(Page->Show, ShowAll);
  const int all = Grid().RowCount();
  Grid().SelectRow(0);
  QTest::keyClick(&Grid(), Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Grid().RowCount(), all);

  Choose(Page->Show, ShowIncluded);
  Count();
  EXPECT_GE(RowOf("PEOPLE"), 0);
}

TEST_F(WordPageTest, StopDuringARunLeavesThePartialTableAndTheCountsStale) {
  // Stop is pressed while the run lets window messages through for the third time.
  int calls = 0;
  Ui.OnPendingMessages = [&](app::ScriptedUserInterface &ui) {
    if (++calls == 3) ui.StopRequested = true;
  };
  EXPECT_EQ(Page->CountWords(), RunOutcome::Stopped);
  EXPECT_TRUE(Session.RecountPending);
  EXPECT_TRUE(Session.RecountEnabled);
  EXPECT_GT(Lists().Totals.RecordsProcessed, 0);
  EXPECT_LT(Lists().Totals.RecordsProcessed, 15217);
  // The partial counts are shown, without the inclusion threshold.
  EXPECT_GT(Grid().RowCount(), 1);
  EXPECT_EQ(Grid().RowCount(), Lists().Totals.IncludedCount);
  EXPECT_FALSE(Grid().Running());
  EXPECT_TRUE(Page->TopPanel->isEnabled());
  EXPECT_EQ(Ui.StoppableDepth, 0);

  Ui.OnPendingMessages = nullptr;
  Count();
  EXPECT_EQ(Lists().Totals.RecordsProcessed, 15217);
  EXPECT_FALSE(Session.RecountPending);
}

TEST_F(WordPageTest, ASecondCountIsNotStartedWhileOneRuns) {
  std::optional<std::optional<RunOutcome>> inner;
  Ui.OnPendingMessages = [&](app::ScriptedUserInterface &) {
    if (!inner) inner = Page->CountWords();
  };
  Count();
  ASSERT_TRUE(inner.has_value());
  EXPECT_FALSE(inner->has_value());
}

}  // namespace
}  // namespace kelvanor::engine::ui
