#include "app/page_change.h"

#include "app/user_interface.h"

namespace kelvanor::app {

PagePlan PlanPageChange(const Session &session, const Options &options, int page,
                        bool dictionaryViewerMaximised, UserInterface &ui) {
  if (page == CrosstabPage && options.CrossInfo) {
    ui.ShowError("Crosstabulation disabled");
    page = DictionariesPage;
  }
  PagePlan plan;
  plan.Shown = page;
  const bool resultPage = page >= WordCountPage && page <= KwicPage;
  plan.SaveEnabled = resultPage;
  plan.PrintVisible = resultPage;
  plan.BottomPanelHidden = page == DictionariesPage && dictionaryViewerMaximised;
  const bool stale = session.RecountPending;
  switch (page) {
    case DictionariesPage:
    case OptionsPage:
      plan.RefreshDictionaryView = stale;
      plan.OpenAnalysisSubPage = page == OptionsPage;
      break;
    case WordCountPage:
      plan.RunCount = stale;
      break;
    case CrosstabPage:
      plan.SetUpStatistics = true;
      plan.RunCount = stale;
      plan.RebuildCrosstab = true;
      break;
    case KwicPage:
      plan.RunCount = stale;
      plan.RefreshKwicWords = true;
      break;
    default:
      break;
  }
  return plan;
}

PagePlan PlanRecount(int page) {
  PagePlan plan;
  plan.Shown = page;
  plan.SaveEnabled = plan.PrintVisible = page >= WordCountPage && page <= KwicPage;
  plan.RunCount = page == WordCountPage || page == CrosstabPage;
  plan.RebuildCrosstab = page == CrosstabPage;
  return plan;
}

}  // namespace kelvanor::app
