/*
 * Drives the dictionaries page of the main window through its widgets and dialogs, and checks the
 * result both in the views and in the dictionary files as saved. The fixture writes the
 * workspace's inclusion (TEST.CAT) and exclusion (TEST.EXC) files, starts the window on this page,
 * and clears the session's recount flag so each test can see whether its action marks the counts
 * stale. Modal questions and dialogs are handled by a ModalDriver that takes its queued answers
 * and callbacks in the order the windows appear and records each message text. The Item helpers
 * find nodes by their display text at any depth, and Drop calls the page's drop handler directly.
 * A separate test loads a large three-level WordNet file and checks the level choice that follows
 * each loaded file.
 */
#include "dict/ui/dictionaries_page.h"

#include <QCheckBox>
#include <filesystem>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "app/page_change.h"
#include "app/ui/gui_test_util.h"
#include "app/ui/options_page.h"
#include "dict/ui/change_to_dlg.h"
#include "dict/ui/new_word.h"
#include "dict/ui/outline_model.h"

namespace kelvanor::dict::ui {
namespace {

using gui_testing::CrLf;
using gui_testing::ModalDriver;
using gui_testing::ReadAll;
using gui_testing::Workspace;

// The item whose text is `text` in the dialog's category tree.
QTreeWidgetItem *Item(QTreeWidget *tree, const QString &text) {
  // MatchRecursive searches every level. The first hit in tree order is returned, or nullptr when
  // nothing matches, so callers can assert on it.
  const QList<QTreeWidgetItem *> found =
      tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

// The row whose text is `text` in a dictionary view (invalid when none).
QModelIndex Item(QTreeView *tree, const QString &text) {
  QAbstractItemModel *model = tree->model();
  // Asks for one hit, searching below the first top-level row and all of its descendants by
  // display text.
  const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1,
                                             Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? QModelIndex() : found.front();
}

Qt::CheckState CheckOf(const QModelIndex &index) {
  // A row without check-state data gives an invalid QVariant, whose toInt() is 0, so such a row
  // reads as Qt::Unchecked. SelectsItems therefore checks the raw role data separately.
  return static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
}

// Every row of a view, expanded or not.
QModelIndexList AllRows(QAbstractItemModel *model, const QModelIndex &parent = {}) {
  QModelIndexList rows;
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex row = model->index(r, 0, parent);
    rows << row << AllRows(model, row);
  }
  return rows;
}

class DictionariesPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws.WriteDictionaries();
    window = ws.Start();
    page = window->DictionariesPage;
    window->Notebook->setCurrentIndex(app::DictionariesPage);
    // Cleared after start-up, so a later EXPECT_TRUE on this flag shows that the action under test
    // set it.
    window->TheSession().RecountPending = false;
  }
  // Reads the raw bytes of the saved file. The expected lines spell É and È as the single bytes
  // \xC9 and \xC8, while the view shows them as UTF-8 text.
  std::string Inclusion() const { return ReadAll(ws.Data("TEST.CAT")); }
  std::string Exclusion() const { return ReadAll(ws.Data("TEST.EXC")); }

  Workspace ws;
  std::unique_ptr<app::ui::TForm1> window;
  TDictionariesPage *page = nullptr;
};

TEST_F(DictionariesPageTest, ShowsBothDictionariesWithTheirAccentedLetters) {
  EXPECT_TRUE(page->ShowInclusion->isChecked());
  // Three top-level rows: FOOD, CAFÉ and ANIMAL.
  EXPECT_EQ(page->ListBox->model()->rowCount(), 3);
  EXPECT_TRUE(Item(page->ListBox, QString::fromUtf8("CAFÉ")).isValid());
  EXPECT_TRUE(Item(page->ListBox, QString::fromUtf8("CRÈME (1)")).isValid());
  EXPECT_EQ(page->ChangeL->text().toStdString(), ws.Data("TEST.CAT"));

  page->ShowExclusion->click();
  EXPECT_TRUE(page->EListBox->isVisible());
  EXPECT_EQ(page->EListBox->model()->rowCount(), 3);
  // The inclusion-only commands go away with the exclusion view.
  EXPECT_FALSE(page->SortButton->isVisible());
  EXPECT_FALSE(page->DragDrop->isVisible());
  EXPECT_FALSE(page->SuggestButton->isVisible());
}

TEST_F(DictionariesPageTest, NewExclusionFileThroughTheQuestions) {
  // The answers are used in the order the two questions come, and both are Yes.
  ModalDriver driver;
  driver.Answer(QMessageBox::Yes);  // create a new exclusion file?
  driver.Answer(QMessageBox::Yes);  // keep the current excluded words?
  page->ExclusionL->setFocus();
  page->ExclusionL->selectAll();
  // The name is typed without an extension, and the page adds .EXC, as the checks below show.
  QTest::keyClicks(page->ExclusionL, QString::fromStdString(ws.Data("NEWLIST")));
  // Moving the focus away is what makes the page check the new name, and the short wait lets the
  // queued events and the questions run.
  page->ChangeL->setFocus();  // leaving the box
  QTest::qWait(50);
  ASSERT_EQ(driver.Texts.size(), 2u);
  EXPECT_EQ(driver.Texts[0], "Do you want to create a new exclusion file?");
  EXPECT_EQ(driver.Texts[1], "Do you want to keep the current excluded words?");
  EXPECT_EQ(window->Opts().ExclusionL, ws.Data("NEWLIST.EXC"));
  EXPECT_EQ(page->ExclusionL->text().toStdString(), ws.Data("NEWLIST.EXC"));
  // Keeping the current words copies A, AN and THE into the new file, each with a CRLF ending.
  EXPECT_EQ(ReadAll(ws.Data("NEWLIST.EXC")), CrLf({"A", "AN", "THE"}));
  EXPECT_TRUE(window->TheSession().RecountPending);
}

TEST_F(DictionariesPageTest, AWrongExtensionKeepsTheFocus) {
  ModalDriver driver;
  // A single Ok closes the warning about the extension.
  driver.Answer(QMessageBox::Ok);
  page->ExclusionL->setFocus();
  page->ExclusionL->selectAll();
  QTest::keyClicks(page->ExclusionL, QString::fromStdString(ws.Data("LIST.TXT")));
  QTest::keyClick(page->ExclusionL, Qt::Key_Return);
  QTest::qWait(50);
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_EQ(driver.Texts[0], "Invalid Extension - (.EXC)");
  // After the warning the focus goes back to the name box, so the user can correct it.
  EXPECT_EQ(window->focusWidget(), page->ExclusionL);
}

TEST_F(DictionariesPageTest, AddsWordsAndCategoriesWithTheDialog) {
  page->ListBox->setCurrentIndex(Item(page->ListBox, "FOOD"));
  ModalDriver driver;
  // The callback gets the dialog that the Add button opens modally.
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<TChangeToDlg *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Words / Categories");
    EXPECT_TRUE(dialog->CloseBtn->isVisible());
    EXPECT_FALSE(dialog->OKBtn->isVisible());
    // The category of the selected node is selected in the "&Location:" tree.
    ASSERT_NE(dialog->ToStr->currentItem(), nullptr);
    EXPECT_EQ(dialog->ToStr->currentItem()->text(0), "FOOD");
    dialog->Categories->click();
    EXPECT_FALSE(dialog->ToWeight->isVisible());
    QTest::keyClicks(dialog->FromStr, "drinks sweets");
    EXPECT_EQ(dialog->FromStr->text(), "DRINKS SWEETS");  // upper-cased as typed
    dialog->AddBtn->click();
    EXPECT_TRUE(dialog->FromStr->text().isEmpty());
    // Words go among the category's word entries in alphabetical order.
    dialog->ToStr->setCurrentItem(Item(dialog->ToStr, "ANIMAL"));
    dialog->Words->click();
    dialog->ToWeight->setValue(2);
    QTest::keyClicks(dialog->FromStr, "bird (eel)");
    EXPECT_EQ(dialog->FromStr->text(), "BIRD EEL");  // "(" and ")" cannot be typed
    dialog->AddBtn->click();
    dialog->CloseBtn->click();
  });
  page->AddButton->click();
  EXPECT_TRUE(driver.Done());
  // DRINKS and SWEETS become two sibling categories, added at the end of FOOD. BIRD and EEL, each
  // with weight 2, are put in alphabetical order among ANIMAL's CAT and DOG.
  EXPECT_EQ(Inclusion(), CrLf({"FOOD", "\tFRUIT", "\t\tORANGE (2)", "\tBREAD (1)", "\tWATER (1)",
                               "\tDRINKS", "\tSWEETS", "CAF\xC9", "\tCR\xC8ME (1)", "ANIMAL",
                               "\tBIRD (2)", "\tCAT (1)", "\tDOG (1)", "\tEEL (2)"}));
  EXPECT_TRUE(window->TheSession().RecountPending);
  EXPECT_TRUE(Item(page->ListBox, "EEL (2)").isValid());
}

TEST_F(DictionariesPageTest, AnExistingWordIsRefusedWithoutOverlaps) {
  page->ListBox->setCurrentIndex(Item(page->ListBox, "ANIMAL"));
  ModalDriver driver;
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<TChangeToDlg *>(w);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->FromStr, "BREAD");
    dialog->AddBtn->click();
  });
  // The Ok answers the "already exists" message, which comes while the dialog is still open. The
  // callback after it then closes the dialog, so the order of these three entries matters.
  driver.Answer(QMessageBox::Ok);
  driver.Then([](QWidget *w) { qobject_cast<TChangeToDlg *>(w)->CloseBtn->click(); });
  page->AddButton->click();
  ASSERT_EQ(driver.Texts.size(), 1u);
  EXPECT_EQ(driver.Texts[0], "Word : BREAD already exists");
}

TEST_F(DictionariesPageTest, AddsAndEditsExclusionWordsWithTheNewWordDialog) {
  page->ShowExclusion->click();
  ModalDriver driver;
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<TNewWord *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add new words");
    QTest::keyClicks(dialog->Edit1, "of to the");
    dialog->accept();
  });
  page->AddButton->click();
  // The typed words are upper-cased, split at the blanks and kept in sorted order.
  EXPECT_EQ(Exclusion(), CrLf({"A", "AN", "OF", "THE", "TO"}));
  EXPECT_TRUE(window->TheSession().RecountPending);

  page->EListBox->setCurrentIndex(Item(page->EListBox, "OF"));
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<TNewWord *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Edit1->text(), "OF");
    dialog->Edit1->setText("ON");
    dialog->accept();
  });
  page->EditButton->click();
  // The edited word is saved in sorted order, with ON between AN and THE.
  EXPECT_EQ(Exclusion(), CrLf({"A", "AN", "ON", "THE", "TO"}));
  page->EListBox->setCurrentIndex(Item(page->EListBox, "TO"));
  // Removing an exclusion word asks nothing, since no answer is queued for it.
  page->RemoveButton->click();
  EXPECT_EQ(Exclusion(), CrLf({"A", "AN", "ON", "THE"}));
}

TEST_F(DictionariesPageTest, ChangesAWordAndRenamesACategory) {
  page->ListBox->setCurrentIndex(Item(page->ListBox, "WATER (1)"));
  ModalDriver driver;
  driver.Then([](QWidget *w) {
    auto *dialog = qobject_cast<TChangeToDlg *>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Change word");
    EXPECT_FALSE(dialog->AddBtn->isVisible());
    EXPECT_EQ(dialog->FromStr->text(), "WATER");
    dialog->FromStr->setText("MILK");
    dialog->ToWeight->setValue(3);
    dialog->OKBtn->click();
  });
  page->EditButton->click();
  page->ListBox->setCurrentIndex(Item(page->ListBox, "ANIMAL"));
  // Renaming a category uses a text input instead of the change dialog, and the driver types PET
  // into it.
  driver.Input("PET");
  page->EditButton->click();
  // MILK with weight 3 takes WATER's place, and the renamed PET keeps its words CAT and DOG.
  EXPECT_EQ(Inclusion(), CrLf({"FOOD", "\tFRUIT", "\t\tORANGE (2)", "\tBREAD (1)", "\tMILK (3)",
                               "CAF\xC9", "\tCR\xC8ME (1)", "PET", "\tCAT (1)", "\tDOG (1)"}));
}

TEST_F(DictionariesPageTest, RemovingACategoryAsksFirst) {
  page->ListBox->setCurrentIndex(Item(page->ListBox, "ANIMAL"));
  ModalDriver driver;
  // No leaves the category and its words in place. The second click, after Yes, deletes them from
  // the view and from the file.
  driver.Answer(QMessageBox::No);
  page->RemoveButton->click();
  EXPECT_TRUE(Item(page->ListBox, "ANIMAL").isValid());
  driver.Answer(QMessageBox::Yes);
  page->RemoveButton->click();
  // The same question is asked for each of the two clicks.
  ASSERT_EQ(driver.Texts.size(), 2u);
  EXPECT_EQ(driver.Texts[0], "Are you sure you want to delete this category?");
  EXPECT_FALSE(Item(page->ListBox, "ANIMAL").isValid());
  EXPECT_EQ(Inclusion().find("ANIMAL"), std::string::npos);
}

// A drop as the tree hands it to the page: the dragged item (the one pressed), the item under
// the pointer and whether Alt was held. (Offscreen there is no drag manager to carry a real drag.)
void Drop(TDictionariesPage *page, const QString &dragged, const QString &target,
          bool alt = false) {
  page->ListBox->expandAll();
  const QModelIndex from = Item(page->ListBox, dragged);
  const QModelIndex onto = Item(page->ListBox, target);
  ASSERT_TRUE(from.isValid());
  ASSERT_TRUE(onto.isValid());
  page->ListBox->setCurrentIndex(from);
  page->DropOn(from, onto, alt);
}

TEST_F(DictionariesPageTest, DragsAWordIntoACategoryAndBeforeAWord) {
  page->DragDrop->click();
  page->ListBox->expandAll();
  // Onto a category: its last child.
  Drop(page, "BREAD (1)", "ANIMAL");
  // Dropped onto a category, BREAD leaves FOOD and becomes ANIMAL's last child.
  EXPECT_EQ(Inclusion(),
            CrLf({"FOOD", "\tFRUIT", "\t\tORANGE (2)", "\tWATER (1)", "CAF\xC9", "\tCR\xC8ME (1)",
                  "ANIMAL", "\tCAT (1)", "\tDOG (1)", "\tBREAD (1)"}));
  EXPECT_TRUE(window->TheSession().RecountPending);
  // Onto a word: before it.
  Drop(page, "WATER (1)", "DOG (1)");
  // Onto a category with Alt held: before it.
  Drop(page, "FRUIT", "ANIMAL", true);
  // WATER now comes before DOG. FRUIT, dropped onto ANIMAL with Alt held, moves to the top level
  // before it and takes ORANGE with it, one level less indented.
  EXPECT_EQ(Inclusion(), CrLf({"FOOD", "CAF\xC9", "\tCR\xC8ME (1)", "FRUIT", "\tORANGE (2)",
                               "ANIMAL", "\tCAT (1)", "\tWATER (1)", "\tDOG (1)", "\tBREAD (1)"}));
}

TEST_F(DictionariesPageTest, WithoutDragAndDropEditingNothingMoves) {
  // Dragging stays off until the DragDrop check box is clicked.
  EXPECT_FALSE(page->ListBox->dragEnabled());
  page->DragDrop->click();
  EXPECT_TRUE(page->ListBox->dragEnabled());
}

TEST_F(DictionariesPageTest, SortsTheDictionary) {
  page->SortButton->click();
  // Each level is sorted by name, with categories and words sorted together, so FRUIT comes
  // between BREAD and WATER under FOOD. The view is reloaded to the new order.
  EXPECT_EQ(Inclusion(), CrLf({"ANIMAL", "\tCAT (1)", "\tDOG (1)", "CAF\xC9", "\tCR\xC8ME (1)",
                               "FOOD", "\tBREAD (1)", "\tFRUIT", "\t\tORANGE (2)", "\tWATER (1)"}));
  EXPECT_EQ(page->ListBox->model()->index(0, 0).data().toString(), "ANIMAL");
  EXPECT_TRUE(window->TheSession().RecountPending);
}

TEST_F(DictionariesPageTest, SelectsItems) {
  // Before CanSelect is turned on, rows have no check state at all.
  EXPECT_EQ(page->ListBox->model()->index(0, 0).data(Qt::CheckStateRole), QVariant());
  page->CanSelect->click();
  EXPECT_TRUE(window->Opts().CanSelect);
  EXPECT_TRUE(page->SelectAllButton->isVisible());
  window->TheSession().RecountPending = false;
  const QModelIndex animal = Item(page->ListBox, "ANIMAL");
  ASSERT_TRUE(animal.isValid());
  // Unchecking a category through the model, as a click on its box would.
  page->ListBox->model()->setData(animal, Qt::Unchecked, Qt::CheckStateRole);
  // The sub-tree follows, and the counts are stale.
  EXPECT_EQ(CheckOf(Item(page->ListBox, "DOG (1)")), Qt::Unchecked);
  EXPECT_EQ(CheckOf(Item(page->ListBox, "FOOD")), Qt::Checked);
  EXPECT_TRUE(window->TheSession().RecountPending);
  // Only the checked word entries go into a counting run; categories always do.
  EXPECT_EQ(window->Dictionaries().Outlines.ListBox.SaveLines(true),
            (std::vector<std::string>{"FOOD", "\tFRUIT", "\t\tORANGE (2)", "\tBREAD (1)",
                                      "\tWATER (1)", "CAF\xC9", "\tCR\xC8ME (1)", "ANIMAL"}));

  // Deselect and select both reach every row, including rows in collapsed branches, which is why
  // AllRows walks the whole model.
  page->DeselectAllButton->click();
  for (const QModelIndex &row : AllRows(page->ListBox->model()))
    EXPECT_EQ(CheckOf(row), Qt::Unchecked);
  page->SelectAllButton->click();
  for (const QModelIndex &row : AllRows(page->ListBox->model()))
    EXPECT_EQ(CheckOf(row), Qt::Checked);
  // The file never holds the check marks.
  EXPECT_EQ(Inclusion(), CrLf({"FOOD", "\tFRUIT", "\t\tORANGE (2)", "\tBREAD (1)", "\tWATER (1)",
                               "CAF\xC9", "\tCR\xC8ME (1)", "ANIMAL", "\tCAT (1)", "\tDOG (1)"}));
}

TEST_F(DictionariesPageTest, MaximizeHidesTheFileChoiceAndTheButtonPanel) {
  // Maximizing hides both the dictionary file choice and the window's bottom panel, and shows the
  // button that restores them.
  page->MaxButton->click();
  EXPECT_FALSE(page->DictionariesGroup->isVisible());
  EXPECT_FALSE(window->BottomPanel->isVisible());
  EXPECT_TRUE(page->MinButton->isVisible());
  page->MinButton->click();
  EXPECT_TRUE(page->DictionariesGroup->isVisible());
  EXPECT_TRUE(window->BottomPanel->isVisible());

  // Turning back to the page restores an enlarged viewer too.
  page->MaxButton->click();
  // Leaving the page while it is maximized brings the bottom panel back, and coming back shows the
  // file choice again.
  window->Notebook->setCurrentIndex(app::OptionsPage);
  EXPECT_TRUE(window->BottomPanel->isVisible());
  window->Notebook->setCurrentIndex(app::DictionariesPage);
  EXPECT_TRUE(page->DictionariesGroup->isVisible());
  EXPECT_TRUE(window->BottomPanel->isVisible());
}

// The three-level WordNet dictionary (178,503 words): the view reads the outline in place, shows
// its top level and a category's words, and "Level of analysis:" offers the levels of the file
// just loaded, also after going back to a two-level file and on to the three-level one again.
TEST(DictionariesPageLarge, WordNetInTheViewWithItsLevels) {
  gui_testing::Workspace ws;
  namespace fs = std::filesystem;
  for (const char *file : {"WORDNET.CAT", "SENTIMENT.CAT"})
    fs::copy_file(gui_testing::DataPath(std::string("dictionaries/") + file), ws.Data(file));
  // The options are written before Start, so the window loads WORDNET.CAT at level 3 when it
  // opens.
  ws.WriteOptions({"Category List=" + ws.Data("WORDNET.CAT"), "Level=3"});
  auto window = ws.Start();
  TDictionariesPage *page = window->DictionariesPage;
  QSpinBox *level = window->OptionsPage->IncludeLevel;
  QAbstractItemModel *model = page->ListBox->model();
  // Four top-level rows. The first is NOUN, its first child is TOPS, and TOPS starts with the word
  // ABSOLUTE_SPACE (1).
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_EQ(model->index(0, 0).data().toString(), "NOUN");
  const QModelIndex tops = model->index(0, 0, model->index(0, 0));
  EXPECT_EQ(tops.data().toString(), "TOPS");
  EXPECT_EQ(model->index(0, 0, tops).data().toString(), "ABSOLUTE_SPACE (1)");
  EXPECT_EQ(level->maximum(), 3);
  EXPECT_EQ(level->value(), 3);

  page->ListBox->expand(model->index(0, 0));
  page->ListBox->expand(tops);
  page->ListBox->setCurrentIndex(model->index(1, 0, tops));
  page->resize(760, 520);
  QApplication::processEvents();
  // The screenshot is written under the output root, and save() returns false if writing fails.
  std::filesystem::create_directories(gui_testing::OutRoot() + "/screens");
  EXPECT_TRUE(window->grab().save(
      QString::fromStdString(gui_testing::OutRoot() + "/screens/0-dictionaries-wordnet.png")));

  // Loads a file as a user would, by typing its path into the inclusion box and pressing Return.
  auto open = [&](const std::string &file) {
    page->ChangeL->setFocus();
    page->ChangeL->setText(QString::fromStdString(ws.Data(file)));
    QTest::keyClick(page->ChangeL, Qt::Key_Return);
  };
  open("SENTIMENT.CAT");
  EXPECT_EQ(model->rowCount(), 2);
  // The spin box's maximum follows the depth of the loaded file, and its value and the
  // IncludeLevel option are lowered to 2 along with it.
  EXPECT_EQ(level->maximum(), 2);
  EXPECT_EQ(level->value(), 2);
  EXPECT_EQ(window->Opts().IncludeLevel, 2);
  open("WORDNET.CAT");
  // Loading the three-level file again raises the maximum back to 3.
  EXPECT_EQ(level->maximum(), 3);
}

}  // namespace
}  // namespace kelvanor::dict::ui
