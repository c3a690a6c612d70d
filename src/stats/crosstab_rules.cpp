#include "stats/crosstab_rules.h"

namespace kelvanor::stats {

const std::vector<std::string> StatTypeItems = {
    "None",  "Chi-square",     "Likelihood ratio", "Student's F", "Tau-a",
    "Tau-b", "Tau-c",          "Somers' D",        "Somers' Dxy", "Somers' Dyx",
    "Gamma", "Spearman's Rho", "Pearson's R"};
const std::vector<std::string> AgreeTypeItems = {
    "None",           "Pct Agreement",    "Cohen's Kappa",        "Scott's Pi",
    "Free (nominal)", "Krippendorff's R", "Krippendorff's r-bar", "Free (ordinal)",
    "Intraclass r"};

namespace {

const std::string &ItemOr(const std::vector<std::string> &items, int index,
                          const std::string &fallback) {
  return index >= 0 && index < static_cast<int>(items.size()) ? items[std::size_t(index)]
                                                              : fallback;
}

}  // namespace

WithKind KindOf(const app::Session &session, int crossWith) {
  const int crossCount = static_cast<int>(session.CrossVariables.size());
  if (crossWith == 1) return WithKind::CasesNumber;
  if (crossWith >= 2 && crossWith < 2 + crossCount) return WithKind::Variable;
  if (crossWith == 2 + crossCount && session.TextVariables.size() > 1) return WithKind::Variables;
  return WithKind::OtherWords;
}

int VariableOf(const app::Session &session, int crossWith) {
  return KindOf(session, crossWith) == WithKind::Variable ? crossWith - 2 : -1;
}

std::string CrossWithText(const app::Session &session, int crossWith) {
  static const std::string none;
  return ItemOr(session.CrossWithItems, crossWith, none);
}

bool CasesContext(const app::Options &options, const app::Session &session) {
  const WithKind kind = KindOf(session, options.CrossWith);
  return !session.CrossVariables.empty() &&
         (kind == WithKind::Variable || kind == WithKind::Variables) &&
         options.Kelvanor == TabulateOccurrence;
}

std::vector<std::string> DisplayStatItems(const app::Options &options,
                                          const app::Session &session) {
  std::vector<std::string> items(app::DisplayStatItems.begin(), app::DisplayStatItems.begin() + 4);
  if (CasesContext(options, session)) {
    items.push_back(PercentOfCases);
    items.push_back(CategoryPercent);
  } else {
    items.push_back(PercentOfTotalWords);
  }
  return items;
}

void DisplayStatDropDown(app::Options &options, const app::Session &session) {
  if (!CasesContext(options, session) && options.DisplayStat > DisplayWords)
    options.DisplayStat = DisplayCount;
  if (options.DisplayStat < 0) options.DisplayStat = DisplayCount;
}

std::string DisplayStatText(const app::Options &options, const app::Session &session) {
  static const std::string count = "Count";
  return ItemOr(DisplayStatItems(options, session), options.DisplayStat, count);
}

CrosstabVisibility VisibilityFor(const app::Options &options, const app::Session &session) {
  CrosstabVisibility v;
  const WithKind kind = KindOf(session, options.CrossWith);
  v.StatType = kind == WithKind::Variable || kind == WithKind::Variables;
  v.AgreeType = session.TextVariables.size() > 1 && kind == WithKind::Variables;
  if (v.AgreeType) v.StatType = false;
  v.Probability = v.StatType && options.StatType > 3;
  v.FreqPanel = v.StatType && options.StatType >= 3 && options.Kelvanor == TabulateFrequency;
  return v;
}

bool ChartEnabled(const app::Options &options, const app::Session &session) {
  const WithKind kind = KindOf(session, options.CrossWith);
  return kind == WithKind::Variable || kind == WithKind::Variables;
}

std::vector<std::string> SortTableListItems(const app::Options &options,
                                            const app::Session &session) {
  std::vector<std::string> items = app::SortTableListItems;
  const CrosstabVisibility v = VisibilityFor(options, session);
  if (v.StatType && options.StatType > 0 &&
      KindOf(session, options.CrossWith) != WithKind::OtherWords) {
    items.push_back(StatisticsItem);
    items.push_back(ProbabilityItem);
  } else if (v.AgreeType && options.AgreeType > 0) {
    items.push_back(StatisticsItem);
  }
  return items;
}

void SortTableListDropDown(app::Options &options, const app::Session &session) {
  const int count = static_cast<int>(SortTableListItems(options, session).size());
  if (options.SortTableList >= count || options.SortTableList < 0) options.SortTableList = SortWord;
}

void KelvanorChange(app::Options &options, int kelvanor) {
  options.Kelvanor = kelvanor;
  if (kelvanor == TabulateFrequency && options.DisplayStat > DisplayTotalPercent)
    options.DisplayStat = DisplayCount;
}

void CrossWithChange(app::Options &options, const app::Session &session, int crossWith) {
  options.CrossWith = crossWith;
  const WithKind kind = KindOf(session, crossWith);
  if ((kind == WithKind::OtherWords || kind == WithKind::CasesNumber) &&
      options.DisplayStat > DisplayTotalPercent)
    options.DisplayStat = DisplayCount;
}

std::string CrosstabDescription(const app::Options &options, const app::Session &session) {
  static const std::string none;
  return ItemOr(app::KelvanorItems, options.Kelvanor, none) + " by " +
         CrossWithText(session, options.CrossWith) + " sorted by " +
         ItemOr(SortTableListItems(options, session), options.SortTableList, none) + " (" +
         DisplayStatText(options, session) + ")";
}

}  // namespace kelvanor::stats
