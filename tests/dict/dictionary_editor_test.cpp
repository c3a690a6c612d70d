#include "dict/dictionary_editor.h"

#include <gtest/gtest.h>

#include "app/scripted_user_interface.h"
#include "dict/dictionary_choice.h"
#include "dict/dictionary_files.h"
#include "dict_test_util.h"

namespace kelvanor::dict {
namespace {

using namespace testing;
using app::Answer;
using Lines = std::vector<std::string>;

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = FreshFolder();
    Options.ChangeL = Folder + "/DICT.CAT";
    Options.ExclusionL = Folder + "/STOP.EXC";
  }

  // Writes the inclusion file and opens it as the page does.
  void Open(const Lines &lines) {
    WriteAll(Options.ChangeL, CrLf(lines));
    ASSERT_TRUE(OpenInclusionFile(Ws));
  }
  Lines File() const { return ReadTextLines(Options.ChangeL); }
  OutlineNode *Node(const std::string &path) { return Outlines.ListBox.FindByPath(path); }

  std::string Folder;
  DictionaryOptions Options;
  DictionaryOutlines Outlines;
  DictionaryModel Model;
  engine::TextScanner Scanner;
  app::ScriptedUserInterface Ui;
  int Stale = 0;
  DictionaryWorkspace Ws{Outlines, Options, Model, Scanner, Ui, [this] { ++Stale; }};
  DictionaryEditor Editor{Ws};
};

TEST_F(EditorTest, AddedWordsTakeTheirAlphabeticalPlaceAmongTheCategorysWords) {
  Open({"FOOD", "\tAVOCADO (1)", "\tcherry (1)", "\tFRUIT", "\t\tLIME (1)", "\tZUCCHINI (1)"});
  Editor.ToWeight = 2;
  Editor.AddAllInclusionWOrds("  APPLE BANANA ", "FOOD");
  Editor.AddAllInclusionWOrds("MANGO", "FOOD\\FRUIT");
  Editor.AddAllInclusionWOrds("TOP", "");
  EXPECT_EQ(File(),
            (Lines{"TOP (2)", "FOOD", "\tAPPLE (2)", "\tAVOCADO (1)", "\tBANANA (2)",
                   "\tcherry (1)", "\tFRUIT", "\t\tLIME (1)", "\t\tMANGO (2)", "\tZUCCHINI (1)"}));
  // A category path that names no category adds nothing.
  EXPECT_FALSE(Editor.AddInclusionWord("KIWI", "DRINK"));
  EXPECT_GT(Stale, 0);
  EXPECT_TRUE(Ui.Log.empty());
}

TEST_F(EditorTest, AnExistingWordIsRefusedUnlessOverlapsAreAllowed) {
  Open({"FRUIT", "\tAPPLE (1)", "DESSERT", "\tCAKE (1)"});
  Editor.AddAllInclusionWOrds("APPLE PIE", "DESSERT");
  EXPECT_EQ(Ui.Errors(), Lines{"Word : APPLE already exists"});
  EXPECT_EQ(File(), (Lines{"FRUIT", "\tAPPLE (1)", "DESSERT", "\tCAKE (1)", "\tPIE (1)"}));
  Options.Overlap = true;
  Editor.AddAllInclusionWOrds("APPLE", "DESSERT");
  EXPECT_EQ(File(),
            (Lines{"FRUIT", "\tAPPLE (1)", "DESSERT", "\tAPPLE (1)", "\tCAKE (1)", "\tPIE (1)"}));
}

TEST_F(EditorTest, TheAddDialogCreatesCategoriesUnderTheSelectedNode) {
  Open({"FOOD", "\tFRUIT", "\t\tAPPLE (1)", "\tBREAD (1)", "DRINK"});
  Editor.CurrentCategoryPath = "FOOD";
  Editor.OpenAddDialog();
  EXPECT_EQ(Editor.CategoryTree.SaveLines(), (Lines{"<ROOT>", "\tFOOD", "\t\tFRUIT", "\tDRINK"}));
  ASSERT_NE(Editor.SelectedCategory, nullptr);
  EXPECT_EQ(Editor.SelectedCategory->FullPath(), "<ROOT>\\FOOD");

  Editor.AddFromDialog("A B FRUIT", DictionaryEditor::AddKind::SubCategory);
  EXPECT_EQ(Ui.Errors(), Lines{"Category FRUIT already exists"});
  Editor.AddFromDialog("SNACK", DictionaryEditor::AddKind::MainCategory);
  EXPECT_EQ(File(), (Lines{"FOOD", "\tFRUIT", "\t\tAPPLE (1)", "\tBREAD (1)", "\tA", "\tB", "DRINK",
                           "SNACK"}));
  EXPECT_EQ(Options.IncludeLevelMax, 3);
  // Words go to the selected category; closing keeps it for the next opening.
  Editor.AddFromDialog("CHIPS", DictionaryEditor::AddKind::Words);
  Editor.CloseAddDialog();
  EXPECT_EQ(Editor.CurrentCategoryPath, "SNACK");
  EXPECT_EQ(File().back(), "\tCHIPS (1)");
}

TEST_F(EditorTest, RemovingAnItemDeletesItsCategoryAndEveryEntryOfIt) {
  Open({"ANIMAL", "\tDOG (1)", "\tCAT (1)", "LIFE", "\tANIMAL (2)", "\tANIMALS (1)", "\tPLANT (1)",
        "\tWILD", "\t\tANIMAL (1)"});
  Editor.RemoveIncludedItem("ANIMAL");
  EXPECT_EQ(File(), (Lines{"LIFE", "\tANIMALS (1)", "\tPLANT (1)", "\tWILD"}));
}

TEST_F(EditorTest, SortOrdersEveryLevelAndKeepsEachCategorysContent) {
  Open({"VEG", "\tPEA (1)", "\tbean (1)", "FOOD A", "\tX (1)", "FOOD", "\tZEST (1)", "\tFRUIT",
        "\t\tPEAR (1)", "\t\tapple (1)", "\tBREAD (1)"});
  Editor.SortDictionaryFile();
  EXPECT_EQ(File(), (Lines{"FOOD", "\tBREAD (1)", "\tFRUIT", "\t\tapple (1)", "\t\tPEAR (1)",
                           "\tZEST (1)", "FOOD A", "\tX (1)", "VEG", "\tbean (1)", "\tPEA (1)"}));
  EXPECT_EQ(Outlines.ListBox.SaveLines(), File());
  EXPECT_EQ(Ui.Statuses, (Lines{"Copying", "Sorting", "Saving", ""}));
}

TEST_F(EditorTest, DropsMoveBeforeAWordOrIntoACategory) {
  Open(ExampleTree());
  Editor.DropNode(Node("FOOD\\BREAD (1)"), Node("FOOD\\FRUIT"), false);
  Editor.DropNode(Node("FOOD\\ICE_CREAM (1)"), Node("FOOD\\FRUIT\\ORANGE (2)"), false);
  Editor.DropNode(Node("FOOD\\FRUIT\\APPLE* (1)"), Node("FOOD\\FRUIT"), true);
  EXPECT_EQ(File(), (Lines{"FOOD", "\tAPPLE* (1)", "\tFRUIT", "\t\tICE_CREAM (1)", "\t\tORANGE (2)",
                           "\t\tBREAD (1)"}));
  const int before = Stale;
  Editor.DropNode(Node("FOOD"), Node("FOOD\\FRUIT"), false);  // into its own sub-tree
  Editor.DropNode(Node("FOOD\\FRUIT"), Node("FOOD\\FRUIT"), false);
  EXPECT_EQ(File().size(), 6u);
  EXPECT_EQ(Stale, before + 2);
}

TEST_F(EditorTest, ChangingAWordPutsTheNewOneInItsPlaceAndKeepsTheOldWhenRefused) {
  Open({"FRUIT", "\tAPPLE (2.5)", "\tPEAR (1)", "DESSERT", "\tCAKE (1)"});
  EXPECT_EQ(Editor.BeginChangeWord(Node("FRUIT\\APPLE (2.5)")), "APPLE");
  EXPECT_EQ(Editor.ToWeight, 2);
  EXPECT_EQ(Editor.CurrentCategoryPath, "FRUIT");
  Editor.ToWeight = 3;
  Editor.FinishChangeWord(Node("FRUIT\\APPLE (2.5)"), "QUINCE");
  EXPECT_EQ(File(), (Lines{"FRUIT", "\tPEAR (1)", "\tQUINCE (3)", "DESSERT", "\tCAKE (1)"}));

  Editor.BeginChangeWord(Node("FRUIT\\PEAR (1)"));
  Editor.FinishChangeWord(Node("FRUIT\\PEAR (1)"), "CAKE");
  EXPECT_EQ(Ui.Errors(), Lines{"Word : CAKE already exists"});
  EXPECT_EQ(Outlines.ListBox.SaveLines(),
            (Lines{"FRUIT", "\tPEAR (1)", "\tQUINCE (3)", "DESSERT", "\tCAKE (1)"}));
}

TEST_F(EditorTest, CategoriesAreRenamedAndRemovedWithConfirmation) {
  Open(ExampleTree());
  Ui.Inputs = {std::string("fruits")};
  Stale = 0;
  Editor.EditCategoryName(Node("FOOD\\FRUIT"));
  EXPECT_EQ(File()[1], "\tFRUITS");
  EXPECT_EQ(Stale, 0);
  Ui.Answers = {Answer::No, Answer::Yes};
  EXPECT_FALSE(Editor.RemoveInclusionNode(Node("FOOD\\FRUITS")));
  EXPECT_TRUE(Editor.RemoveInclusionNode(Node("FOOD\\FRUITS")));
  EXPECT_EQ(File(), (Lines{"FOOD", "\tBREAD (1)", "\tICE_CREAM (1)"}));
  EXPECT_EQ(Ui.Log[1], "ask: Are you sure you want to delete this category?");
}

TEST_F(EditorTest, ExclusionWordsAreAddedOnceWhatEverMatchesThem) {
  WriteAll(Options.ExclusionL, CrLf({"THE", "UN*", "OF_THE"}));
  Editor.AddExclusionWords("A UNDO THE OF_THE ZEBRA A");
  EXPECT_FALSE(FileExists(Options.ChangeL));
  EXPECT_EQ(ReadAll(Options.ExclusionL), CrLf({"A", "OF_THE", "THE", "UN*", "ZEBRA"}));
  EXPECT_EQ(Outlines.EListBox.Count(), 5);
  // Editing an entry replaces it.
  Editor.EditExclusionNode(Outlines.EListBox.TopNodes()[4].get(), "ZEBU");
  EXPECT_EQ(ReadAll(Options.ExclusionL), CrLf({"A", "OF_THE", "THE", "UN*", "ZEBU"}));
}

TEST_F(EditorTest, TypedPathsGetTheirExtensionAndNewFilesAreOffered) {
  // Exclusion: no extension -> ".EXC"; a missing file is created on two Yes answers.
  Options.ExclusionL = Folder + "/NEWSTOP";
  Model.ExclusionWords.Add("KEPT");
  Ui.Answers = {Answer::Yes, Answer::Yes};
  EXPECT_EQ(ExclusionLExit(Ws), PathExit::Accepted);
  EXPECT_EQ(Options.ExclusionL, Folder + "/NEWSTOP.EXC");
  EXPECT_EQ(ReadAll(Options.ExclusionL), CrLf({"KEPT"}));
  Options.ExclusionL = Folder + "/STOP.TXT";
  EXPECT_EQ(ExclusionLExit(Ws), PathExit::KeepFocus);
  Options.ExclusionL = Folder + "/OTHER";
  Ui.Answers = {Answer::No};
  EXPECT_EQ(ExclusionLExit(Ws), PathExit::KeepFocus);
  EXPECT_FALSE(FileExists(Folder + "/OTHER.EXC"));

  // Inclusion: a new file without the current keywords is empty.
  Open(ExampleTree());
  Options.ChangeL = Folder + "/FRESH";
  Ui.Answers = {Answer::Yes, Answer::No};
  EXPECT_EQ(ChangeLExit(Ws), PathExit::Accepted);
  EXPECT_EQ(Options.ChangeL, Folder + "/FRESH.CAT");
  EXPECT_EQ(ReadAll(Options.ChangeL), "");
  Options.ChangeL = Folder + "/X.DOC";
  EXPECT_EQ(ChangeLExit(Ws), PathExit::KeepFocus);
  EXPECT_EQ(Ui.Errors(), (Lines{"Invalid Extension - (.EXC)", "Invalid Extension - (.CAT)"}));
}

TEST_F(EditorTest, OpeningASubstitutionListConvertsItAndAMissingFileUnticksInclusion) {
  const std::string sub = Folder + "/OLD.SUB";
  WriteAll(sub, "A\tX\t1\r\nA\tY\t2\r\nB\tZ\t1\r\n");
  Options.ChangeL = sub;
  ASSERT_TRUE(OpenInclusionFile(Ws));
  EXPECT_EQ(Options.ChangeL, Folder + "/OLD.CAT");
  EXPECT_EQ(ReadAll(Options.ChangeL), CrLf({"A", "\tX (1)", "\tY (2)", "B", "\tZ (1)"}));
  EXPECT_EQ(Outlines.ListBox.Count(), 5);
  EXPECT_EQ(Options.IncludeLevelMax, 2);

  Options.ChangeL = Folder + "/NONE.CAT";
  EXPECT_FALSE(OpenInclusionFile(Ws));
  EXPECT_FALSE(Options.SubstitutionActive);
  EXPECT_EQ(Outlines.ListBox.Count(), 5);

  // A malformed file is reported and leaves the viewer as it was.
  Options.ChangeL = Folder + "/BAD.CAT";
  WriteAll(Options.ChangeL, "A\r\n\t\t\tB\r\n");
  EXPECT_FALSE(OpenInclusionFile(Ws));
  EXPECT_EQ(Ui.Errors().size(), 1u);
  EXPECT_EQ(Outlines.ListBox.Count(), 5);
}

TEST_F(EditorTest, SelectAllReloadsTheFileWithEveryNodeChecked) {
  Open(ExampleTree());
  Editor.SetNodeChecked(Node("FOOD\\FRUIT"), false);
  EXPECT_FALSE(Node("FOOD\\FRUIT\\ORANGE (2)")->Checked);
  Editor.SelectAll(true);
  for (const OutlineNode *node : Outlines.ListBox.Nodes()) EXPECT_TRUE(node->Checked);
  Editor.SelectAll(false);
  for (const OutlineNode *node : Outlines.ListBox.Nodes()) EXPECT_FALSE(node->Checked);
}

}  // namespace
}  // namespace kelvanor::dict
