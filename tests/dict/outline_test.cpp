#include "dict/outline.h"

#include <gtest/gtest.h>

#include "dict/dictionary_files.h"
#include "dict_test_util.h"

namespace kelvanor::dict {
namespace {

using namespace testing;

TEST(Outline, LoadsTabIndentedLinesAndSavesThemBackWithCrLf) {
  const std::string folder = FreshFolder();
  const std::string path = folder + "/FOOD.CAT";
  // LF line ends and a missing last line end are accepted on reading.
  WriteAll(path, "FOOD\n\tFRUIT\n\t\tAPPLE* (1)\r\n\t\tORANGE (2)\n\tBREAD (1)\n\tICE_CREAM (1)");
  Outline outline;
  outline.LoadFromFile(path);
  ASSERT_EQ(outline.Count(), 6);
  const OutlineNode *orange = outline.FindByPath("FOOD\\FRUIT\\ORANGE (2)");
  ASSERT_NE(orange, nullptr);
  EXPECT_EQ(orange->Level(), 3);
  EXPECT_EQ(orange->Parent()->Text, "FRUIT");
  EXPECT_EQ(outline.TopNodes()[0]->Parent(), nullptr);
  EXPECT_EQ(outline.MaxDepth(), 2);
  EXPECT_TRUE(orange->Checked);

  outline.SaveToFile(path);
  EXPECT_EQ(ReadAll(path), CrLf(ExampleTree()));
}

TEST(Outline, RefusesMalformedFilesAndKeepsItsTree) {
  Outline outline;
  outline.LoadLines(ExampleTree(), "FOOD.CAT");
  std::vector<std::string> tooDeep;
  for (int depth = 0; depth < 11; ++depth) tooDeep.push_back(std::string(depth, '\t') + "L");
  EXPECT_THROW(outline.LoadLines(tooDeep, "DEEP.CAT"), DictionaryError);
  tooDeep.pop_back();
  EXPECT_NO_THROW(Outline().LoadLines(tooDeep, "TEN.CAT"));
  try {
    outline.LoadLines({"A", "\t\tB"}, "JUMP.CAT");
    FAIL();
  } catch (const DictionaryError &e) {
    EXPECT_NE(std::string(e.what()).find("Line 2 of JUMP.CAT"), std::string::npos) << e.what();
  }
  EXPECT_EQ(outline.Count(), 6);
  EXPECT_THROW(Outline().LoadFromFile(FreshFolder() + "/MISSING.CAT"), DictionaryError);
}

TEST(Outline, RefusesToSaveOverlongLinesAndLeavesTheFile) {
  const std::string path = FreshFolder() + "/LONG.CAT";
  WriteAll(path, CrLf({"OLD"}));
  Outline outline;
  outline.AddChild(outline.AddChild(nullptr, "A"), std::string(4095, 'W'));
  EXPECT_THROW(outline.SaveToFile(path), DictionaryError);
  EXPECT_EQ(ReadAll(path), CrLf({"OLD"}));
  outline.TopNodes()[0]->Children()[0]->Text.pop_back();
  EXPECT_NO_THROW(outline.SaveToFile(path));
}

TEST(Outline, MovesNodesWithTheirSubTrees) {
  Outline outline;
  outline.LoadLines(ExampleTree(), "FOOD.CAT");
  OutlineNode *fruit = outline.FindByPath("FOOD\\FRUIT");
  OutlineNode *bread = outline.FindByPath("FOOD\\BREAD (1)");
  OutlineNode *cream = outline.FindByPath("FOOD\\ICE_CREAM (1)");
  // Into a category as its last child, then before a word.
  EXPECT_TRUE(outline.MoveAsLastChild(bread, fruit));
  EXPECT_TRUE(outline.MoveBefore(cream, fruit));
  EXPECT_EQ(outline.SaveLines(),
            (std::vector<std::string>{"FOOD", "\tICE_CREAM (1)", "\tFRUIT", "\t\tAPPLE* (1)",
                                      "\t\tORANGE (2)", "\t\tBREAD (1)"}));
  // A node never moves into its own sub-tree.
  EXPECT_FALSE(outline.MoveAsLastChild(outline.FindByPath("FOOD"), fruit));
  EXPECT_FALSE(outline.MoveBefore(fruit, fruit));
  EXPECT_EQ(outline.Count(), 6);
}

TEST(Outline, ChecksFollowTheSubTreeAndFilterTheSavedEntries) {
  Outline outline;
  outline.LoadLines(ExampleTree(), "FOOD.CAT");
  Outline::SetChecked(outline.FindByPath("FOOD\\FRUIT"), false);
  EXPECT_FALSE(outline.FindByPath("FOOD\\FRUIT\\ORANGE (2)")->Checked);
  EXPECT_EQ(outline.SaveLines(true),
            (std::vector<std::string>{"FOOD", "\tFRUIT", "\tBREAD (1)", "\tICE_CREAM (1)"}));
  outline.SetAllChecked(true);
  EXPECT_EQ(outline.SaveLines(true), ExampleTree());
}

TEST(DictionaryFiles, ConvertsSubstitutionLists) {
  EXPECT_EQ(ConvertSubstitutionLines({"A\tX\t1", "A\tY\t2", "B\tZ\t1", "broken", "A\tW\t3"}),
            (std::vector<std::string>{"A", "\tX (1)", "\tY (2)", "B", "\tZ (1)", "A", "\tW (3)"}));
}

TEST(DictionaryFiles, FindsFilesWhateverTheirCase) {
  const std::string folder = FreshFolder();
  std::filesystem::create_directories(folder + "/Sub");
  WriteAll(folder + "/Sub/words.exc", "A\r\n");
  EXPECT_TRUE(FileExists(folder + "/SUB/WORDS.EXC"));
  EXPECT_EQ(ReadTextLines(folder + "/SUB/WORDS.EXC"), std::vector<std::string>{"A"});
  // A new file goes into the existing folder under the name as given.
  WriteTextLinesAtomic(folder + "/SUB/NEW.EXC", {"B"});
  EXPECT_EQ(ReadAll(folder + "/Sub/NEW.EXC"), "B\r\n");
  EXPECT_EQ(ExtensionOf("/a.b/NAME"), "");
  EXPECT_EQ(ChangeExtension("/x/NAME.SUB", ".CAT"), "/x/NAME.CAT");
}

}  // namespace
}  // namespace kelvanor::dict
