// The Crosstab page's combo items, fall-backs and visibility as the context changes.

#include "stats/crosstab_rules.h"

#include <gtest/gtest.h>

namespace kelvanor::stats {
namespace {

// Text variables A, B; cross variables X, Y: "W&ith:" is <other words>, <cases number>, X, Y,
// <variables>.
void TwoByTwo(app::Session &session) {
  session.TextVariables = {"A", "B"};
  session.CrossVariables = {"X", "Y"};
  // Index 0 is "<other words>", 1 "<cases number>", 2 and 3 the cross variables, and 4
  // "<variables>"; the tests below select these by index through CrossWith.
  session.CrossWithItems = {"<other words>", "<cases number>", "X", "Y", "<variables>"};
}

TEST(CrosstabRules, DisplayItemsAndTheirFallBack) {
  app::Session session;
  TwoByTwo(session);
  struct Case {
    int CrossWith, Kelvanor, Display;
    std::vector<std::string> Tail;  // items 4 and on
    int DisplayAfterDropDown;
  };
  // Tails of two items make six items, so display 5 survives the drop-down. Tails of one item make
  // five, so 5 is past the end and falls back to 0. "<cases number>" keeps 4 because item 4 still
  // exists.
  const Case cases[] = {
      {2, 1, 5, {"Percent of cases", "Category percent"}, 5},  // a variable, record occurrence
      {4, 1, 5, {"Percent of cases", "Category percent"}, 5},  // <variables>
      {2, 0, 5, {"Percent of total words"}, 0},                // word frequency
      {0, 1, 5, {"Percent of total words"}, 0},                // <other words>
      {1, 1, 4, {"Percent of total words"}, 4},                // <cases number> keeps item 4
  };
  for (const Case &c : cases) {
    app::Options options;
    options.CrossWith = c.CrossWith;
    options.Kelvanor = c.Kelvanor;
    options.DisplayStat = c.Display;
    const std::vector<std::string> items = DisplayStatItems(options, session);
    // Only the items from index 4 on are compared; the first four are taken to be the same for
    // every case.
    EXPECT_EQ(std::vector<std::string>(items.begin() + 4, items.end()), c.Tail) << c.CrossWith;
    // The drop-down runs after the items are built, so it checks the stored choice against the
    // list just produced.
    DisplayStatDropDown(options, session);
    EXPECT_EQ(options.DisplayStat, c.DisplayAfterDropDown) << c.CrossWith;
  }
  // Without cross variables "<variables>" offers five items.
  app::Session plain;
  TwoByTwo(plain);
  plain.CrossVariables.clear();
  // With no cross variables, index 2 is "<variables>" itself. It gets five items here, one fewer
  // than the six that "<variables>" offers with cross variables present.
  plain.CrossWithItems = {"<other words>", "<cases number>", "<variables>"};
  app::Options options;
  options.CrossWith = 2;
  options.Kelvanor = 1;
  EXPECT_EQ(DisplayStatItems(options, plain).size(), 5u);
}

TEST(CrosstabRules, ChangesOfTabulateAndWithResetTheDisplay) {
  app::Session session;
  TwoByTwo(session);
  app::Options options;
  options.DisplayStat = 4;
  // Switching to word frequency resets display 4 to 0 but leaves 3 alone. The reset depends on the
  // stored index, not on every change.
  KelvanorChange(options, 0);
  EXPECT_EQ(options.DisplayStat, 0);
  options.DisplayStat = 3;
  KelvanorChange(options, 0);
  EXPECT_EQ(options.DisplayStat, 3);
  options.DisplayStat = 5;
  CrossWithChange(options, session, 2);
  EXPECT_EQ(options.DisplayStat, 5);
  // Moving to "<cases number>" resets 5 to 0, while moving to X kept it. This matches the shorter
  // item list of "<cases number>" in the test above.
  CrossWithChange(options, session, 1);
  EXPECT_EQ(options.DisplayStat, 0);
}

TEST(CrosstabRules, VisibilityAndEnabling) {
  app::Session session;
  TwoByTwo(session);
  struct Case {
    int CrossWith, StatType, Kelvanor;
    bool Stat, Agree, Probability, Freq, Chart;
  };
  // StatType 3 is labelled Student's F and StatType 4 Tau-a. Only record occurrence (Kelvanor 1)
  // hides the frequency panel for a variable, and "<variables>" swaps the statistic control for
  // the agreement one.
  const Case cases[] = {
      {0, 4, 0, false, false, false, false, false},  // <other words>
      {1, 4, 0, false, false, false, false, false},  // <cases number>
      {2, 0, 0, true, false, false, false, true},    // X, "None"
      {2, 3, 0, true, false, false, true, true},     // Student's F: frequency panel only
      {2, 4, 0, true, false, true, true, true},      // Tau-a: tails and frequency panel
      {2, 4, 1, true, false, true, false, true},     // record occurrence: no frequency panel
      {4, 4, 0, false, true, false, false, true},    // <variables>: agreement replaces statistic
  };
  for (const Case &c : cases) {
    app::Options options;
    options.CrossWith = c.CrossWith;
    options.StatType = c.StatType;
    options.Kelvanor = c.Kelvanor;
    const CrosstabVisibility v = VisibilityFor(options, session);
    EXPECT_EQ(v.StatType, c.Stat) << c.CrossWith << " " << c.StatType;
    EXPECT_EQ(v.AgreeType, c.Agree) << c.CrossWith;
    EXPECT_EQ(v.Probability, c.Probability) << c.CrossWith << " " << c.StatType;
    EXPECT_EQ(v.FreqPanel, c.Freq) << c.CrossWith << " " << c.StatType << " " << c.Kelvanor;
    EXPECT_EQ(ChartEnabled(options, session), c.Chart) << c.CrossWith;
  }
}

TEST(CrosstabRules, SortItemsFollowTheStatistic) {
  app::Session session;
  TwoByTwo(session);
  const std::vector<std::string> four = {"Word", "Word frequency", "Record occurence",
                                         "Dictionary order"};
  app::Options options;
  options.CrossWith = 2;
  EXPECT_EQ(SortTableListItems(options, session), four);
  // A non-zero statistic with a variable adds two sort keys. Agreement on "<variables>" adds only
  // "Statistics".
  options.StatType = 1;
  std::vector<std::string> six = four;
  six.insert(six.end(), {"Statistics", "Probability"});
  EXPECT_EQ(SortTableListItems(options, session), six);
  options.CrossWith = 4;
  options.AgreeType = 2;
  std::vector<std::string> five = four;
  five.push_back("Statistics");
  EXPECT_EQ(SortTableListItems(options, session), five);
  options.SortTableList = 5;
  // Index 5 lies past the five items offered for "<variables>", so the drop-down falls back to 0.
  SortTableListDropDown(options, session);
  EXPECT_EQ(options.SortTableList, 0);
}

TEST(CrosstabRules, DescriptionNamesEveryChoice) {
  app::Session session;
  TwoByTwo(session);
  app::Options options;
  options.Kelvanor = 1;
  options.CrossWith = 3;
  options.SortTableList = 2;
  options.DisplayStat = 5;
  // Kelvanor 1 names "Record occurence", CrossWith 3 names Y, SortTableList 2 names the third sort
  // item, and DisplayStat 5 names "Category percent".
  EXPECT_EQ(CrosstabDescription(options, session),
            "Record occurence by Y sorted by Record occurence (Category percent)");
}

}  // namespace
}  // namespace kelvanor::stats
