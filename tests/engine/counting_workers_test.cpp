// The counting run gives the same lists, totals, rows, work table and work order with one worker
// as with several, on the fixture corpora with each dictionary, a sample, two text variables, a
// cross variable and both working spaces; a stop keeps what one worker keeps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "engine/counting_run.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::engine::testing {
namespace {

namespace fs = std::filesystem;

// One parameter set per test instance; CountWith copies each field into Options or Session, and
// Name becomes the suffix of the test's name.
struct Setting {
  const char *Name;
  const char *Corpus;     // folder/table under the test data
  const char *Exclusion;  // dictionary file names, "" for none
  // Inclusion is copied like Exclusion into ChangeL, and a non-empty name also turns
  // SubstitutionActive on.
  const char *Inclusion;
  // Level goes into IncludeLevel.
  int Level = 1;
  bool Overlap = false;
  bool OnDisk = false;
  // AddAll sets ForceInclude.
  bool AddAll = false;
  // TwoTexts lists TEXT a second time, so the same field is counted as two text variables.
  bool TwoTexts = false;
  const char *Cross = "";  // cross variable
  // A nonzero seed also sets SampleOnly with SkipSize 3 and fixes the engine's seed, so runs with
  // different worker counts draw the same sample.
  int SampleSeed = 0;      // 0: every record
  int Occurrence = 0;      // unit of the rows
};

// Each test gets a folder of its own, emptied first, for dictionary copies and files the run
// writes.
class CountingWorkersTest : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    // KELVANOR_TEST_OUT picks the root; without it the folder goes under /tmp.
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised names hold '/', e.g. suite "Corpora/CountingWorkersTest" and test
    // "SeveralWorkersGiveWhatOneGives/AustenWordNetOverlaps"; replacing it keeps each test to one
    // folder level.
    for (char &c : name)
      if (c == '/') c = '_';
    Folder = (fs::path(out ? out : "/tmp") / "engine" / name).string() + "/";
    // Leftovers of an earlier run are removed so nothing from it feeds this one.
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    Data = std::getenv("KELVANOR_TEST_DATA");
  }

  // Counts with `workers` workers on fresh copies of the dictionaries; returns the full dump.
  std::string CountWith(const Setting &s, int workers,
                        std::function<void(app::ScriptedUserInterface &)> onMessages = {}) {
    // Every call builds its own session, options and interface, so the compared runs share only
    // the folder and the data files.
    app::Session session;
    app::Options options;
    app::ScriptedUserInterface ui;
    // The hook runs when messages are pending; the stop test uses it to set StopRequested.
    ui.OnPendingMessages = std::move(onMessages);
    session.ProgramFolder = Folder;
    session.TempFolder = Folder;
    session.DataFile = (Data / s.Corpus).string();
    session.Table = xbase::Table::Open(session.DataFile, xbase::OpenMode::Shared, true);
    // The order is built on RECNO(), so the records come in record-number order whatever the
    // worker count.
    session.CurrentOrder = xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "");
    session.TextVariables = {"TEXT"};
    if (s.TwoTexts) session.TextVariables.push_back("TEXT");
    if (*s.Cross) {
      session.CrossVariables = {s.Cross};
      // One info entry per text variable plus one for the cross variable, the last; with one text
      // variable and CHAPTER that gives two entries, and Missing1 "0" marks CHAPTER 0 as missing.
      session.VariableInfoList.resize(session.TextVariables.size() + 1);
      session.VariableInfoList.back().Name = s.Cross;
      session.VariableInfoList.back().Missing1 = "0";
    }
    // An empty name yields an empty path, which leaves that dictionary out; otherwise the file is
    // copied into Folder, overwriting a copy from the previous call.
    const auto copy = [&](const char *name) {
      if (!*name) return std::string();
      fs::copy_file(Data / "dictionaries" / name, Folder + name,
                    fs::copy_options::overwrite_existing);
      return Folder + name;
    };
    options.ExclusionL = copy(s.Exclusion);
    options.ExclusionActive = *s.Exclusion != 0;
    options.ChangeL = copy(s.Inclusion);
    options.SubstitutionActive = *s.Inclusion != 0;
    options.IncludeLevel = s.Level;
    options.Overlap = s.Overlap;
    options.WorkOnDisk = s.OnDisk;
    options.ForceInclude = s.AddAll;
    // MinStat is the same for every setting.
    options.MinStat = 2;
    options.OccIndicator = s.Occurrence;
    if (s.SampleSeed) {
      options.SampleOnly = true;
      options.SkipSize = 3;
      session.Engine.FixedSeed = static_cast<uint32_t>(s.SampleSeed);
    }
    // The worker count is the only input that differs between the runs the tests compare.
    session.Engine.Workers = workers;
    const RunOutcome outcome = CountWords(session, options, ui);
    std::ostringstream dump;
    // The tests look for "outcome 0" in a completed run and "outcome 1" in a stopped one on this
    // first line.
    dump << "outcome " << static_cast<int>(outcome) << "\n";
    for (const std::string &error : ui.Errors()) dump << "error " << error << "\n";
    const EngineLists &e = session.Engine;
    // For each of the three lists the dump gives the count, then each entry with its slots 1 to 5,
    // so values as well as order are compared.
    for (const core::TS_StringList *list :
         {&e.CountedWords, &e.Dictionary.IncludedWords, &e.Dictionary.PatternMatches}) {
      dump << "list " << list->Count() << "\n";
      for (int i = 0; i < list->Count(); ++i) {
        dump << (*list)[i];
        for (int slot = 1; slot <= 5; ++slot) dump << ' ' << list->GetValue(i, slot);
        dump << "\n";
      }
    }
    const RunTotals &t = e.Totals;
    // The seven totals are written on one line in a fixed order.
    dump << "totals " << t.TotalWords << ' ' << t.ExcludedWords << ' ' << t.ChangedWords << ' '
         << t.RecordsProcessed << ' ' << t.AllTotal << ' ' << t.IncludedTotal << ' '
         << t.IncludedCount << "\n";
    // Each record row is written with its values 1, 3 and 4.
    for (int i = 0; i < e.RecordRows.Count(); ++i)
      dump << e.RecordRows[i] << ' ' << e.RecordRows.GetValue(i, 1) << ' '
           << e.RecordRows.GetValue(i, 3) << ' ' << e.RecordRows.GetValue(i, 4) << "\n";
    // Settings without a work table skip this; deleted records are marked '*' so deletions are
    // compared too.
    if (e.WorkTable)
      for (uint32_t r = 1; r <= e.WorkTable->RecordCount(); ++r) {
        e.WorkTable->GoTo(r);
        dump << (e.WorkTable->IsDeleted() ? '*' : ' ');
        for (int f = 0; f < static_cast<int>(e.WorkTable->Fields().size()); ++f)
          dump << e.WorkTable->FieldText(f) << '|';
        dump << "\n";
      }
    // Work-order positions run from 1 to Count().
    for (std::size_t i = 1; i <= e.WorkOrder.Count(); ++i) dump << e.WorkOrder.RecordAt(i) << ' ';
    dump << "\n";
    return dump.str();
  }

  std::string Folder;
  fs::path Data;
};

TEST_P(CountingWorkersTest, SeveralWorkersGiveWhatOneGives) {
  const Setting &s = GetParam();
  const std::string one = CountWith(s, 1);
  // On failure the first 500 characters of the dump are shown.
  ASSERT_NE(one.find("outcome 0"), std::string::npos) << one.substr(0, 500);
  EXPECT_GT(one.size(), 10000u);  // a real result, not an empty one
  // More workers than cores too: the merge order alone decides.
  for (const int workers : {2, 5}) {
    // The whole dump is compared as one string, so any difference in outcome, errors, lists,
    // totals, rows, work table or order fails.
    const std::string several = CountWith(s, workers);
    EXPECT_TRUE(several == one) << workers << " workers differ from one";
  }
}

TEST_P(CountingWorkersTest, AStopKeepsWhatOneWorkerKeeps) {
  const Setting &s = GetParam();
  // Stop at the 30th time the messages run (some records in, in the middle of a chunk).
  const auto stopLater = [] {
    // The counter lives in the closure and stopLater makes a new one for each run, so both runs
    // stop at their own 30th call.
    return [calls = 0](app::ScriptedUserInterface &ui) mutable {
      if (++calls == 30) ui.StopRequested = true;
    };
  };
  const std::string one = CountWith(s, 1, stopLater());
  ASSERT_NE(one.find("outcome 1"), std::string::npos) << one.substr(0, 500);
  // Three workers stopped at the same point must leave exactly what one worker left.
  EXPECT_EQ(CountWith(s, 3, stopLater()), one);
}

// The Austen paragraphs carry BOOK and CHAPTER (0 before the first chapter: missing); the fortunes
// TOPIC.
INSTANTIATE_TEST_SUITE_P(Corpora, CountingWorkersTest,
                         ::testing::Values(Setting{.Name = "AustenWordNetOverlaps",
                                                   .Corpus = "austen/AUSTEN.DBF",
                                                   .Exclusion = "STOPWORDS.EXC",
                                                   .Inclusion = "WORDNET.CAT",
                                                   .Level = 2,
                                                   .Overlap = true},
                                           Setting{.Name = "FortunesSentimentOnDiskWithCross",
                                                   .Corpus = "fortunes/FORTUNE.DBF",
                                                   .Exclusion = "STOPWORDS.EXC",
                                                   .Inclusion = "SENTIMENT.CAT",
                                                   .Overlap = true,
                                                   .OnDisk = true,
                                                   .Cross = "TOPIC"},
                                           Setting{.Name = "AustenNoDictionarySampleTwoTexts",
                                                   .Corpus = "austen/AUSTEN.DBF",
                                                   .Exclusion = "",
                                                   .Inclusion = "",
                                                   .TwoTexts = true,
                                                   .Cross = "CHAPTER",
                                                   .SampleSeed = 777,
                                                   .Occurrence = 2},
                                           Setting{.Name = "FortunesWordNetAddAllOnDiskSample",
                                                   .Corpus = "fortunes/FORTUNE.DBF",
                                                   .Exclusion = "STOPWORDS.EXC",
                                                   .Inclusion = "WORDNET.CAT",
                                                   .Level = 3,
                                                   .Overlap = true,
                                                   .OnDisk = true,
                                                   .AddAll = true,
                                                   .SampleSeed = 4242}),
                         [](const ::testing::TestParamInfo<Setting> &info) {
                           // The names become test-name suffixes, so each must be unique and
                           // usable in a test name.
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace kelvanor::engine::testing
