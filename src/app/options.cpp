#include "app/options.h"

#include <algorithm>

namespace kelvanor::app {

const std::vector<std::string> ShowItems = {"All", "Included", "Not included"};
const std::vector<std::string> SortWordListItems = {"Word", "Word frequency", "Record occurence",
                                                    "Dictionary Order", "Word ending"};
const std::vector<std::string> KelvanorItems = {"Word frequency", "Record occurence"};
const std::vector<std::string> DisplayStatItems = {"Count", "Row percent", "Column percent",
                                                   "Total percent", "Word percent"};
const std::vector<std::string> SortTableListItems = {"Word", "Word frequency", "Record occurence",
                                                     "Dictionary order"};
const std::vector<std::string> KWICListItems = {"Included", "Not included", "User defined"};
const std::vector<std::string> KWICSortFixedItems = {"Record number", "Keyword & Before",
                                                     "Keyword & After"};
const std::vector<std::string> ContextDelimitorItems = {"None", "Paragraph", "Sentences",
                                                        "Use defined", "Window of n words"};
const std::vector<std::string> LeavesItems = {"Agglomeration Order", "Similarity Index"};
const std::vector<std::string> OccIndicatorItems = {"By record", "Same paragraph", "Same sentence",
                                                    "User defined section", "Window of n words"};
const std::vector<std::string> TypeOfDataItems = {"Word frequency", "Record occurence",
                                                  "Percent of all words"};

namespace {

// A combo told to select an item it does not have shows no selection; the load rules then give
// it its first item.
void FirstItemWhenNone(int &index, int count) {
  if (index < 0 || index >= count) index = 0;
}

// A spin edit keeps its own limits whatever the settings say.
void KeepInRange(int &value, int low, int high) {
  value = std::clamp(value, low, high);
}

}  // namespace

OptionsView ComputeOptionsView(const Options &options) {
  OptionsView view;
  view.ForceIncludeGrayed = !options.SubstitutionActive;
  view.IncludeLevelVisible = options.SubstitutionActive;
  view.CollapseVisible = options.SubstitutionActive && options.IncludeLevel > 1;
  view.CatOnlyVisible = view.CollapseVisible;
  return view;
}

OptionsView ApplyLoadedOptions(Options &options, const ComboSizes &sizes) {
  KeepInRange(options.MinStat, 1, 10000);
  KeepInRange(options.MinStat2, 1, 10000);
  KeepInRange(options.SkipSize, 1, 100);
  KeepInRange(options.NbWords, 1, 50);
  KeepInRange(options.WidthDendrogram, 40, 250);
  KeepInRange(options.FontSize, 4, 30);
  KeepInRange(options.WindowWord, 2, 50);
  KeepInRange(options.ToleranceValue, 2, 9);
  KeepInRange(options.MaxIterations, 0, 10000);
  // The level's upper bound is the depth of the dictionary, known only once it is loaded.
  options.IncludeLevel = std::max(options.IncludeLevel, 1);

  FirstItemWhenNone(options.Show, sizes.Show);
  FirstItemWhenNone(options.SortWordList, sizes.SortWordList);
  FirstItemWhenNone(options.DisplayStat, sizes.DisplayStat);
  FirstItemWhenNone(options.SortTableList, sizes.SortTableList);
  FirstItemWhenNone(options.StatType, sizes.StatType);
  FirstItemWhenNone(options.AgreeType, sizes.AgreeType);
  FirstItemWhenNone(options.KWICList, sizes.KWICList);
  FirstItemWhenNone(options.KWICSort, sizes.KWICSort);
  FirstItemWhenNone(options.TypeOfData, sizes.TypeOfData);
  FirstItemWhenNone(options.Leaves, sizes.Leaves);
  FirstItemWhenNone(options.ContextDelimitor, sizes.ContextDelimitor);
  // "&Tabulate:" and "Occurence:" are not in the list of combos the load resets, but an index
  // they do not have would leave them without a selection all the same.
  FirstItemWhenNone(options.Kelvanor, sizes.Kelvanor);
  FirstItemWhenNone(options.OccIndicator, sizes.OccIndicator);
  return ComputeOptionsView(options);
}

}  // namespace kelvanor::app
