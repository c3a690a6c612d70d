// The search against the counting run on the Austen novels, with the stop-word list and WordNet
// at level 2 with overlaps: every included item lists as many rows as the run counted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "app/options.h"
#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "engine/counting_run.h"
#include "kwic/kwic_search.h"

namespace kelvanor::kwic {
namespace {

namespace fs = std::filesystem;

fs::path TestData() {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  // Without KELVANOR_TEST_DATA, the data folder is taken relative to the working directory.
  return data ? fs::path(data) : fs::path("tests/data");
}

class KwicCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without KELVANOR_TEST_OUT, the folders go under /tmp.
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    // A folder of each test's own: ctest runs the tests of this fixture side by side.
    Folder = fs::path(out ? out : "/tmp") / "kwic" / "corpus" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    // The stop-word list and the substitution dictionary are copied into the test's folder, and
    // the options point at these copies.
    for (const char *name : {"STOPWORDS.EXC", "WORDNET.CAT"})
      fs::copy_file(TestData() / "dictionaries" / name, Folder / name);
    const std::string data = (TestData() / "austen/AUSTEN.DBF").string();
    // Both folders are the test's own, with a trailing slash, because file names are appended to
    // them as strings.
    Session.ProgramFolder = Session.TempFolder = Folder.string() + "/";
    Session.DataFile = data;
    Session.Table = xbase::Table::Open(data, xbase::OpenMode::Shared, true);
    // The order is built on RECNO(), so records are read in record-number order.
    Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
    Session.TextVariables = {"TEXT"};
    Options.ExclusionActive = true;
    Options.ExclusionL = (Folder / "STOPWORDS.EXC").string();
    Options.SubstitutionActive = true;
    Options.ChangeL = (Folder / "WORDNET.CAT").string();
    Options.IncludeLevel = 2;
    Options.Overlap = true;
    Options.MinStat = 1;
    Options.KWICList = ModeIncluded;
  }

  // Categories under which some word is entered twice: their frequency counts it twice.
  std::set<std::string> CategoriesWithRepeatedWords() const {
    // Each (word, category) pair in the inclusion dictionary is counted. A category is marked on
    // the second sighting of a pair, and later sightings change nothing.
    std::set<std::string> repeated;
    std::map<std::pair<std::string, std::string>, int> seen;
    const core::TS_StringList &dict = Session.Engine.Dictionary.InclusionDict;
    for (int k = 0; k < dict.Count(); ++k)
      if (const core::ItemTypeS *item = dict.Item(k))
        if (++seen[{dict.Strings(k), item->Category}] == 2) repeated.insert(item->Category);
    return repeated;
  }

  fs::path Folder;
  app::Session Session;
  app::Options Options;
  app::ScriptedUserInterface Ui;
};

TEST_F(KwicCorpusTest, EveryIncludedItemListsTheOccurrencesTheRunCounted) {
  ASSERT_EQ(engine::CountWords(Session, Options, Ui), engine::RunOutcome::Completed);
  std::unordered_map<std::string, std::vector<uint32_t>> byItem;
  // RecordsByItem gathers, for each item, the records the counting run counted it in. Each search
  // below is given its item's record list.
  ASSERT_TRUE(RecordsByItem(Session, byItem));
  const std::set<std::string> repeated = CategoriesWithRepeatedWords();
  const core::TS_StringList &included = Session.Engine.Dictionary.IncludedWords;
  int compared = 0;
  for (const std::string &item : KwicWordChoices(Session, ModeIncluded)) {
    // These categories are skipped because their frequency counts a repeated word twice, so it
    // would not match the number of rows.
    if (repeated.count(item)) continue;
    Session.Kwic.KWICWord = item;
    ASSERT_EQ(RunKwicSearch(Session, Options, Ui, false, &byItem[item]), KwicOutcome::Searched);
    EXPECT_EQ(Session.Kwic.List.Count(),
              included.GetValue(included.IndexOf(item), core::FrequencySlot))
        << item;
    ++compared;
  }
  // The comparison must have covered more than 20 items, so the test cannot pass by skipping
  // nearly every item.
  EXPECT_GT(compared, 20);
  // The records of the per-record rows are all a search needs.
  Session.Kwic.KWICWord = "PERSON";
  // This search is given no record list, and its row count must still match PERSON's frequency.
  RunKwicSearch(Session, Options, Ui, false);
  EXPECT_EQ(Session.Kwic.List.Count(),
            included.GetValue(included.IndexOf("PERSON"), core::FrequencySlot));
}

TEST_F(KwicCorpusTest, RandomSampleListsTheSameRecordsTwice) {
  // The count samples records with a skip size of 20 from a fixed seed.
  Options.SampleOnly = true;
  Options.SkipSize = 20;
  Session.Engine.FixedSeed = 12345;
  ASSERT_EQ(engine::CountWords(Session, Options, Ui), engine::RunOutcome::Completed);
  Options.KWICList = ModeUserDefined;
  Options.KwicUserWord = "ELIZABETH";
  RunKwicSearch(Session, Options, Ui, false);
  std::vector<uint32_t> first;
  for (int r = 0; r < Session.Kwic.List.Count(); ++r)
    first.push_back(Session.Kwic.List.RecordNumber(r));
  ASSERT_FALSE(first.empty());
  // The second search must list the same records in the same order as the first, so the search
  // replays the counting run's sample instead of drawing a new one.
  RunKwicSearch(Session, Options, Ui, false);
  std::vector<uint32_t> second;
  for (int r = 0; r < Session.Kwic.List.Count(); ++r)
    second.push_back(Session.Kwic.List.RecordNumber(r));
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace kelvanor::kwic
