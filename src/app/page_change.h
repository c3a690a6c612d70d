#pragma once

// What the main window does when its notebook turns to a page, and on "Recount": which views to
// refresh and which runs to start. The window carries the plan out; results that are stale
// (RecountPending) are counted again before a result page shows them.

#include <string>

#include "app/options.h"
#include "app/session.h"

namespace kelvanor::app {

class UserInterface;

// The notebook pages of the main window.
enum Page {
  DictionariesPage = 0,
  OptionsPage = 1,
  WordCountPage = 2,
  CrosstabPage = 3,
  KwicPage = 4
};

struct PagePlan {
  int Shown = DictionariesPage;  // the page that ends up shown
  bool EditVisible = true;
  bool SaveEnabled = false;        // pages 2-4
  bool PrintVisible = false;       // pages 2-4
  bool BottomPanelHidden = false;  // page 0 while the dictionary viewer is maximised
  bool RefreshDictionaryView = false;
  bool OpenAnalysisSubPage = false;
  bool SetUpStatistics = false;
  bool RunCount = false;
  bool RebuildCrosstab = false;
  bool RefreshKwicWords = false;
};

// Turning to `page`. The Crosstab page is refused with "Crosstabulation disabled" while
// "Disable crosstab and cluster (faster)" is ticked; the notebook then goes back to page 0.
PagePlan PlanPageChange(const Session &session, const Options &options, int page,
                        bool dictionaryViewerMaximised, UserInterface &ui);

// "Recount": counts again on the Word count page, and on the Crosstab page rebuilds the table too.
PagePlan PlanRecount(int page);

}  // namespace kelvanor::app
