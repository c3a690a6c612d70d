#include "app/options.h"

#include <gtest/gtest.h>

namespace kelvanor::app {
namespace {

TEST(OptionsRules, InclusionOffGreysAddWordsAndHidesTheLevel) {
  struct Case {
    bool inclusion;
    int level;
    bool grayed, levelVisible, collapseVisible;
  };
  for (const Case &c : std::initializer_list<Case>{{true, 1, false, true, false},
                                                   {true, 2, false, true, true},
                                                   {false, 1, true, false, false},
                                                   {false, 3, true, false, false}}) {
    Options o;
    o.SubstitutionActive = c.inclusion;
    o.IncludeLevel = c.level;
    OptionsView view = ApplyLoadedOptions(o);
    EXPECT_EQ(view.ForceIncludeGrayed, c.grayed);
    EXPECT_EQ(view.IncludeLevelVisible, c.levelVisible);
    EXPECT_EQ(view.CollapseVisible, c.collapseVisible);
    EXPECT_EQ(view.CatOnlyVisible, c.collapseVisible);
  }
}

TEST(OptionsRules, CombosWithoutASelectionTakeTheirFirstItem) {
  Options o;
  o.Show = 3;
  o.SortWordList = -1;
  o.DisplayStat = 5;
  o.SortTableList = 4;  // "Statistic" is not offered until statistics apply
  o.StatType = 13;
  o.AgreeType = 9;
  o.KWICList = 3;
  o.KWICSort = 5;
  o.TypeOfData = 3;
  o.Leaves = 2;
  o.ContextDelimitor = 5;
  ApplyLoadedOptions(o);
  for (int index : {o.Show, o.SortWordList, o.DisplayStat, o.SortTableList, o.StatType, o.AgreeType,
                    o.KWICList, o.KWICSort, o.TypeOfData, o.Leaves, o.ContextDelimitor})
    EXPECT_EQ(index, 0);

  // Items that exist keep their selection, the KWIC sort list as long as the variables give it.
  Options kept;
  kept.KWICSort = 5;
  kept.ContextDelimitor = 4;
  ComboSizes sizes;
  sizes.KWICSort = 7;
  ApplyLoadedOptions(kept, sizes);
  EXPECT_EQ(kept.KWICSort, 5);
  EXPECT_EQ(kept.ContextDelimitor, 4);
}

TEST(OptionsRules, SpinBoxesKeepTheirLimits) {
  Options o;
  o.MinStat = 0;
  o.MinStat2 = 20000;
  o.SkipSize = 0;
  o.NbWords = 99;
  o.WidthDendrogram = 10;
  o.FontSize = 50;
  o.WindowWord = 1;
  o.ToleranceValue = 12;
  o.MaxIterations = -5;
  ApplyLoadedOptions(o);
  EXPECT_EQ(o.MinStat, 1);
  EXPECT_EQ(o.MinStat2, 10000);
  EXPECT_EQ(o.SkipSize, 1);
  EXPECT_EQ(o.NbWords, 50);
  EXPECT_EQ(o.WidthDendrogram, 40);
  EXPECT_EQ(o.FontSize, 30);
  EXPECT_EQ(o.WindowWord, 2);
  EXPECT_EQ(o.ToleranceValue, 9);
  EXPECT_EQ(o.MaxIterations, 0);
}

}  // namespace
}  // namespace kelvanor::app
