#include "app/page_change.h"

#include <gtest/gtest.h>

#include "app/scripted_user_interface.h"

namespace kelvanor::app {
namespace {

TEST(PageChange, StaleResultsAreCountedBeforeAResultPageShowsThem) {
  Session session;
  Options options;
  ScriptedUserInterface ui;
  for (bool stale : {false, true}) {
    session.RecountPending = stale;
    PagePlan words = PlanPageChange(session, options, WordCountPage, false, ui);
    EXPECT_EQ(words.RunCount, stale);
    EXPECT_TRUE(words.SaveEnabled && words.PrintVisible);

    PagePlan cross = PlanPageChange(session, options, CrosstabPage, false, ui);
    EXPECT_EQ(cross.RunCount, stale);
    EXPECT_TRUE(cross.SetUpStatistics && cross.RebuildCrosstab);

    PagePlan kwic = PlanPageChange(session, options, KwicPage, false, ui);
    EXPECT_EQ(kwic.RunCount, stale);
    EXPECT_TRUE(kwic.RefreshKwicWords);

    PagePlan dictionaries = PlanPageChange(session, options, DictionariesPage, true, ui);
    EXPECT_FALSE(dictionaries.RunCount);
    EXPECT_EQ(dictionaries.RefreshDictionaryView, stale);
    EXPECT_TRUE(dictionaries.BottomPanelHidden);
    EXPECT_FALSE(dictionaries.SaveEnabled || dictionaries.PrintVisible);

    PagePlan opts = PlanPageChange(session, options, OptionsPage, true, ui);
    EXPECT_TRUE(opts.OpenAnalysisSubPage);
    EXPECT_FALSE(opts.BottomPanelHidden);
  }
  EXPECT_TRUE(ui.Errors().empty());
}

TEST(PageChange, DisabledCrosstabSendsTheNotebookBackToTheFirstPage) {
  Session session;
  session.RecountPending = true;
  Options options;
  options.CrossInfo = true;
  ScriptedUserInterface ui;
  PagePlan plan = PlanPageChange(session, options, CrosstabPage, false, ui);
  EXPECT_EQ(ui.Errors(), (std::vector<std::string>{"Crosstabulation disabled"}));
  EXPECT_EQ(plan.Shown, DictionariesPage);
  EXPECT_FALSE(plan.RunCount || plan.RebuildCrosstab);
  EXPECT_TRUE(plan.RefreshDictionaryView);
}

TEST(PageChange, Recount) {
  EXPECT_TRUE(PlanRecount(WordCountPage).RunCount);
  EXPECT_FALSE(PlanRecount(WordCountPage).RebuildCrosstab);
  EXPECT_TRUE(PlanRecount(CrosstabPage).RunCount);
  EXPECT_TRUE(PlanRecount(CrosstabPage).RebuildCrosstab);
  EXPECT_FALSE(PlanRecount(KwicPage).RunCount);
}

}  // namespace
}  // namespace kelvanor::app
