// Dictionaries of other programs (".dic", YAML, CSV) converted to and from the ".CAT" outline:
// small hand-written files with their expected outlines, losses reported by line, and round trips
// of the fixture dictionaries.

#include "dict/dictionary_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "dict/dictionary_choice.h"
#include "dict/dictionary_files.h"
#include "dict/dictionary_model.h"
#include "dict/outline.h"
#include "dict_test_util.h"
#include "engine/counting_run.h"
#include "engine/scanner.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::dict {
namespace {

using testing::CrLf;
using testing::FreshFolder;
using testing::ReadAll;
using testing::TestDataPath;
using testing::WriteAll;

// A message is expected at a line, and says something about the problem.
struct Expected {
  // A line in the source named by the log; 0 stands for a message about the whole file, with no
  // line number after the name.
  int Line;
  // Only a fragment that must appear somewhere in the message, not its whole text.
  std::string Says;
};

void ExpectMessages(const ConversionLog &log, const std::vector<Expected> &expected) {
  ASSERT_EQ(log.Messages.size(), expected.size()) << ::testing::PrintToString(log.Messages);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int line = expected[i].Line;  // 0: a message about the whole file
    const std::string where =
        log.SourceName + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
    // rfind with a start position of 0 can only match at the very beginning, so this is a
    // starts-with test.
    EXPECT_EQ(log.Messages[i].rfind(where, 0), 0u) << log.Messages[i];
    EXPECT_NE(log.Messages[i].find(expected[i].Says), std::string::npos) << log.Messages[i];
  }
}

// Fails the current test if writing the .CAT text reports anything, so the read tests see only the
// messages that reading gave.
std::vector<std::string> CatText(const std::vector<OutlineLine> &lines) {
  ConversionLog log;
  std::vector<std::string> text = OutlineTextOf(lines, log);
  EXPECT_TRUE(log.Messages.empty());
  return text;
}

struct ReadCase {
  std::string File;  // under dictionaries/formats; the expected outline is FILE.CAT beside it
  std::vector<Expected> Messages;
  // The number of losses the log counts; a message need not be a loss, since FOOD.dic expects six
  // messages but five left out.
  int LeftOut;
};

// gtest prints parameters through PrintTo, so a failing case is named by its file.
void PrintTo(const ReadCase &c, std::ostream *out) {
  *out << c.File;
}

class ReadFormat : public ::testing::TestWithParam<ReadCase> {};

// Nesting, an entry in two categories, phrases, wildcards, weights, code page 1252 and UTF-8, and
// the lines that cannot be carried over.
TEST_P(ReadFormat, GivesTheExpectedOutlineAndReportsEveryLoss) {
  const ReadCase &c = GetParam();
  const std::string path = TestDataPath("dictionaries/formats/" + c.File);
  // The log is named after the file, so its messages carry the "FOOD.dic:..." prefixes that
  // ExpectMessages checks.
  ConversionLog log(c.File);
  const std::vector<OutlineLine> lines = ReadDictionary(path, log);
  // The expected outline is kept beside the input as FILE.CAT and compared line by line.
  EXPECT_EQ(CatText(lines), ReadTextLines(path + ".CAT"));
  ExpectMessages(log, c.Messages);
  EXPECT_EQ(log.LeftOut, c.LeftOut);
}

// FOOD_LEVELS.csv gives its categories in level columns; a CSV that has both such columns and a
// category column is refused further below.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadFormat,
    ::testing::Values(ReadCase{"FOOD.dic",
                               {{4, "becomes SWEETS"},
                                {13, "\"?\" is an ordinary character"},
                                {14, "\"*\" inside a word"},
                                {15, "category 99 of the entry \"tea\" is not in the header"},
                                {18, "\"x\" is not a category number"},
                                {19, "names no category"}},
                               5},
                      ReadCase{"FOOD.yaml",
                               {{10, "becomes MOOD"},
                                {17, "a list inside a list"},
                                {19, "an alias"},
                                {21, "code page 1252 lacks"}},
                               3},
                      ReadCase{"FOOD.csv",
                               {{1, "\"Source\" is not read"},
                                {5, "becomes SWEETS"},
                                {6, "the weight \"x\" of \"TEA\" is not a number"},
                                {7, "empty category"},
                                {8, "without an entry"}},
                               3},
                      ReadCase{
                          "FOOD_LEVELS.csv", {{4, "a category level follows an empty one"}}, 1}),
    [](const auto &info) {
      // Parameterised test names may not hold ".", so "FOOD.dic" becomes "FOOD_dic".
      std::string name = info.param.File;
      for (char &ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

// Each file breaks its own format: a .dic without a "%" header or with one never closed, YAML
// whose top is a list or that does not parse, a CSV without an entry or a category column or with
// both a category and a level column, and an extension no reader takes.
TEST(ReadFormat, RefusesFilesThatAreNotOfTheirFormat) {
  const std::string folder = FreshFolder();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"NOHEADER.dic", "apple\t1\r\n"},
      {"OPEN.dic", "%\r\n1\tfood\r\napple\t1\r\n"},
      {"LIST.yaml", "- apple\n- pear\n"},
      {"BROKEN.yaml", "food: [apple\n"},
      {"NOENTRY.csv", "category,weight\nFOOD,1\n"},
      {"NOCATEGORY.csv", "entry\napple\n"},
      {"BOTH.csv", "category,level1,entry\nA,B,c\n"},
      {"WORDS.txt", "apple\n"},
  };
  for (const auto &[name, content] : cases) {
    WriteAll(folder + "/" + name, content);
    ConversionLog log;
    // A refused file must throw DictionaryError instead of coming back as an empty outline.
    EXPECT_THROW(ReadDictionary(folder + "/" + name, log), DictionaryError) << name;
  }
}

// Nesting deeper than an outline holds (ten levels) is left out, however deep it goes.
TEST(ReadFormat, LeavesOutWhatLiesDeeperThanAnOutline) {
  const std::string folder = FreshFolder();
  std::string dic = "%\n";
  // A chain of 2000 nested categories; "word" lies in category 9, whose entry is on the tenth
  // level, while "lost" in category 10 would be on the eleventh.
  for (int i = 1; i <= 2000; ++i)  // each category's parent is the one before it
    dic += std::to_string(i) + "\tC" + std::to_string(i) +
           (i > 1 ? "\t" + std::to_string(i - 1) : "") + "\n";
  dic += "%\nword\t9\nlost\t10\n";
  std::string yaml;
  // Twelve mappings, each indented two more than the one before; the list item at 24 blanks lies
  // under c11, and "other" with "kept" follows at the top.
  for (int i = 0; i < 12; ++i) yaml += std::string(2 * i, ' ') + "c" + std::to_string(i) + ":\n";
  yaml += std::string(24, ' ') + "- lost\nother:\n  - kept\n";
  std::string deep;
  // A category path of 100000 levels of "A", while the first CSV row stays within the levels.
  for (int i = 0; i < 100000; ++i) deep += "A\\";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DEEP.dic", dic},
      {"DEEP.yaml", yaml},
      {"DEEP.csv", "category,entry\nA\\B,kept\n" + deep + "A,lost\n"},
  };
  for (const auto &[name, content] : cases) {
    WriteAll(folder + "/" + name, content);
    ConversionLog log;
    const std::vector<OutlineLine> lines = ReadDictionary(folder + "/" + name, log);
    EXPECT_GT(log.LeftOut, 0) << name;
    ASSERT_FALSE(lines.empty()) << name;
    // Depth counts from 0, so every line kept must stay below MaxLevel.
    for (const OutlineLine &line : lines) EXPECT_LT(line.Depth, Outline::MaxLevel) << name;
    // What lies within the levels is kept.
    EXPECT_NE(WordNodeOf(lines.back().Text), std::nullopt) << name;
  }
}

// One outline with everything a format may lack, written in each format: what is left out is
// reported with its .CAT line, weights are counted, and reading the file back gives the outline
// that format can hold.
struct WriteCase {
  std::string Extension;
  std::vector<Expected> Messages;
  int LeftOut;
  // The .CAT lines expected when the written file is read back.
  std::vector<std::string> ReadBack;
};

void PrintTo(const WriteCase &c, std::ostream *out) {
  *out << c.Extension;
}

class WriteFormat : public ::testing::TestWithParam<WriteCase> {};

// The comments give the .CAT line numbers the expected messages refer to; the static vector is
// built once and also serves as the .CAT case's expected result.
const std::vector<std::string> &Everything() {
  static const std::vector<std::string> lines = {
      "FOOD",             // 1
      "\tFRUIT",          // 2
      "\t\tAPPLE* (1)",   // 3
      "\t\tORANGE (2)",   // 4
      "\t\tP?AR (1)",     // 5
      "\t\tF*G (1)",      // 6
      "\tICE_CREAM (3)",  // 7
      "\tEMPTY",          // 8
      "TOPWORD (1)",      // 9
      "DRINK",            // 10
      "\tTEA (x)",        // 11
      "\tKIND*_OF (1)",   // 12
      "\tBAD_ (1)",       // 13
      "\t\tUNDER (1)",    // 14: under a word entry
      "SLASH\\ED",        // 15
      "\tSLASHED (1)",    // 16
  };
  return lines;
}

TEST_P(WriteFormat, ReportsWhatItCannotHoldAndReadsBackTheRest) {
  const WriteCase &c = GetParam();
  const std::string folder = FreshFolder();
  // Written with CR LF after each line, as the program writes .CAT files.
  WriteAll(folder + "/IN.CAT", CrLf(Everything()));
  const std::string out = folder + "/OUT" + c.Extension;
  // The log is named IN.CAT, so the messages point at the .CAT lines listed in Everything.
  ConversionLog log("IN.CAT");
  WriteDictionary(out, ReadOutlineFile(folder + "/IN.CAT"), log);
  ExpectMessages(log, c.Messages);
  EXPECT_EQ(log.LeftOut, c.LeftOut);

  ConversionLog back;
  EXPECT_EQ(CatText(ReadDictionary(out, back)), c.ReadBack);
  // Reading back must lose nothing more: every loss happens on writing and is reported there.
  EXPECT_EQ(back.LeftOut, 0) << ::testing::PrintToString(back.Messages);
}

// .dic cannot hold a literal "?", an inner "*" or weights, so ORANGE (2) reads back as 1, and one
// whole-file message covers ORANGE (2) and ICE_CREAM (3); YAML keeps the patterns but also drops
// weights and puts FOOD's words before its sub-categories; CSV keeps weights but cannot hold an
// empty category or a "\" inside a name; .CAT keeps everything.
INSTANTIATE_TEST_SUITE_P(
    Formats, WriteFormat,
    ::testing::Values(
        WriteCase{".dic",
                  {{5, "\"?\" is an ordinary character"},
                   {6, "\"*\" inside a word"},
                   {9, "has no category"},
                   {11, "is not a number"},
                   {13, "cannot be written as a pattern"},
                   {14, "under a word entry"},
                   {0, "2 entries lose their weight"}},
                  6,
                  {"FOOD", "\tFRUIT", "\t\tAPPLE* (1)", "\t\tORANGE (1)", "\tEMPTY",
                   "\tICE_CREAM (1)", "DRINK", "\tKIND*_OF (1)", "SLASH\\ED", "\tSLASHED (1)"}},
        WriteCase{".yaml",
                  {{9, "has no category"},
                   {11, "is not a number"},
                   {13, "cannot be written as a pattern"},
                   {14, "under a word entry"},
                   {1, "holds words and sub-categories"},
                   {0, "2 entries lose their weight"}},
                  4,
                  // A category with words and sub-categories lists its words first.
                  {"FOOD", "\tICE_CREAM (1)", "\tFRUIT", "\t\tAPPLE* (1)", "\t\tORANGE (1)",
                   "\t\tP?AR (1)", "\t\tF*G (1)", "\tEMPTY", "DRINK", "\tKIND*_OF (1)", "SLASH\\ED",
                   "\tSLASHED (1)"}},
        WriteCase{".csv",
                  {{9, "has no category"},
                   {11, "is not a number"},
                   {13, "cannot be written as a pattern"},
                   {14, "under a word entry"},
                   {15, "separates the levels"},
                   {8, "EMPTY holds no entry"}},
                  6,
                  {"FOOD", "\tFRUIT", "\t\tAPPLE* (1)", "\t\tORANGE (2)", "\t\tP?AR (1)",
                   "\t\tF*G (1)", "\tICE_CREAM (3)", "DRINK", "\tKIND*_OF (1)"}},
        WriteCase{".CAT", {}, 0, Everything()}),
    [](const auto &info) { return info.param.Extension.substr(1); });

// Everything the fixture dictionaries hold, each format can hold: the round trip gives the same
// outline line for line, with nothing reported.
TEST(RoundTrip, FixtureDictionariesComeBackUnchangedFromEveryFormat) {
  // Each fixture dictionary goes out to every format and back, and both the write and the read log
  // must stay empty.
  const std::string folder = FreshFolder();
  for (const char *name : {"SENTIMENT.CAT", "WORDNET.CAT"}) {
    const std::string original = TestDataPath(std::string("dictionaries/") + name);
    const std::vector<std::string> expected = ReadTextLines(original);
    const std::vector<OutlineLine> lines = ReadOutlineFile(original);
    for (const char *extension : {".dic", ".yaml", ".csv"}) {
      const std::string converted = folder + "/" + name + extension;
      ConversionLog out(name);
      // The outline is read once and written to all three formats.
      WriteDictionary(converted, lines, out);
      EXPECT_TRUE(out.Messages.empty()) << name << extension;
      ConversionLog in(converted);
      EXPECT_EQ(CatText(ReadDictionary(converted, in)), expected) << name << extension;
      EXPECT_TRUE(in.Messages.empty()) << name << extension;
    }
  }
}

// Checks the exact bytes written; the code page 1252 byte 0xC8 must come out as the UTF-8 pair C3
// 88.
TEST(RoundTrip, WrittenFilesFollowTheirFormats) {
  const std::string folder = FreshFolder();
  WriteAll(folder + "/IN.CAT",
           CrLf({"FOOD", "\tFRUIT", "\t\tAPPLE* (1)", "\t\tNO (2)", "\tICE_CREAM (1)",
                 "\tCR\xC8ME (1)", "MOOD", "\tICE_CREAM (1)"}));
  const std::vector<OutlineLine> lines = ReadOutlineFile(folder + "/IN.CAT");
  ConversionLog log;
  // One log is shared by all three writes; only the files are checked.
  WriteDictionary(folder + "/OUT.dic", lines, log);
  WriteDictionary(folder + "/OUT.yaml", lines, log);
  WriteDictionary(folder + "/OUT.csv", lines, log);
  // Sorted entries, one line each with all their categories; UTF-8.
  EXPECT_EQ(ReadAll(folder + "/OUT.dic"),
            CrLf({"%", "1\tFOOD", "\t2\tFRUIT", "3\tMOOD", "%", "APPLE*\t2", "CR\xC3\x88ME\t1",
                  "ICE CREAM\t1\t3", "NO\t2"}));
  // "NO" would be read as a truth value by YAML 1.1 readers.
  EXPECT_EQ(ReadAll(folder + "/OUT.yaml"),
            CrLf({"FOOD:", "  - ICE CREAM", "  - CR\xC3\x88ME", "  - FRUIT:", "      - APPLE*",
                  "      - \"NO\"", "MOOD:", "  - ICE CREAM"}));
  // One row per entry and category, the levels of a path joined with "\", with the weight kept.
  EXPECT_EQ(ReadAll(folder + "/OUT.csv"),
            CrLf({"category,entry,weight", "FOOD\\FRUIT,APPLE*,1", "FOOD\\FRUIT,NO,2",
                  "FOOD,ICE CREAM,1", "FOOD,CR\xC3\x88ME,1", "MOOD,ICE CREAM,1"}));
}

// The operations of the Dictionaries page, headless.
class PageConversion : public ::testing::Test {
 protected:
  // Each test works on its own copy of FOOD.dic, so an import writes FOOD.CAT beside the copy and
  // not among the test data.
  void SetUp() override {
    Folder = FreshFolder() + "/";
    std::filesystem::copy_file(TestDataPath("dictionaries/formats/FOOD.dic"), Folder + "FOOD.dic");
    Options.SubstitutionActive = true;
  }
  // The workspace refers to the fixture's members, so what a page operation changes shows in
  // Options, Outlines and Ui; the callback counts its calls in Stale.
  DictionaryWorkspace Workspace() {
    return DictionaryWorkspace{Outlines, Options, Model, Scanner, Ui, [this] { ++Stale; }};
  }

  std::string Folder;
  DictionaryOutlines Outlines;
  DictionaryOptions Options;
  DictionaryModel Model;
  engine::TextScanner Scanner;
  app::ScriptedUserInterface Ui;
  int Stale = 0;
};

TEST_F(PageConversion, ImportingMakesTheCatBesideItAndOpensIt) {
  DictionaryWorkspace ws = Workspace();
  // Ui.Answers are the scripted replies, used in order, one for each question asked.
  Ui.Answers = {app::Answer::Yes};  // go on despite the losses
  ASSERT_TRUE(ImportInclusionDictionary(ws, Folder + "FOOD.dic"));
  // The new .CAT file becomes the inclusion dictionary in use.
  EXPECT_EQ(Options.ChangeL, Folder + "FOOD.CAT");
  EXPECT_EQ(ReadAll(Folder + "FOOD.CAT"),
            ReadAll(TestDataPath("dictionaries/formats/FOOD.dic.CAT")));
  EXPECT_EQ(Outlines.ListBox.TopNodes().size(), 2u);
  EXPECT_EQ(Options.IncludeLevelMax, 3);
  ASSERT_EQ(Ui.Log.size(), 1u);
  // The log names each loss by source line, indented after "\r", and ends with the total of
  // losses.
  EXPECT_NE(Ui.Log[0].find("\r   FOOD.dic:13: "), std::string::npos);
  EXPECT_NE(Ui.Log[0].find("5 entries or categories are left out"), std::string::npos);

  // A second import asks before replacing the .CAT file; No leaves everything as it was.
  WriteAll(Folder + "FOOD.CAT", "KEEP\r\n");
  Ui.Log.clear();
  // The first Yes accepts the losses again; the No refuses to replace the existing .CAT file.
  Ui.Answers = {app::Answer::Yes, app::Answer::No};
  EXPECT_FALSE(ImportInclusionDictionary(ws, Folder + "FOOD.dic"));
  ASSERT_EQ(Ui.Log.size(), 2u);
  EXPECT_NE(Ui.Log[1].find("already exists"), std::string::npos);
  EXPECT_EQ(ReadAll(Folder + "FOOD.CAT"), "KEEP\r\n");

  // Refusing the losses writes nothing either.
  std::filesystem::remove(Folder + "FOOD.CAT");
  // A single No is enough, because the question about losses comes before anything is written.
  Ui.Answers = {app::Answer::No};
  EXPECT_FALSE(ImportInclusionDictionary(ws, Folder + "FOOD.dic"));
  EXPECT_FALSE(std::filesystem::exists(Folder + "FOOD.CAT"));
}

TEST_F(PageConversion, TheInclusionBrowseButtonImportsOtherFormats) {
  DictionaryWorkspace ws = Workspace();
  const std::string yaml = Folder + "MOOD.yaml";
  // The flow list under "happy" gives two words one level below HAPPY, each with weight 1.
  WriteAll(yaml, "mood:\n  happy: [glad, joy*]\n");
  Ui.Files = {yaml};
  ASSERT_TRUE(SpeedButton2Click(ws));
  EXPECT_EQ(Options.ChangeL, Folder + "MOOD.CAT");
  EXPECT_EQ(ReadAll(Folder + "MOOD.CAT"),
            CrLf({"MOOD", "\tHAPPY", "\t\tGLAD (1)", "\t\tJOY* (1)"}));
  // Nothing is lost, so no question is asked and the log holds only the line starting "file: ".
  EXPECT_TRUE(Ui.Log.size() == 1u && Ui.Log[0].rfind("file: ", 0) == 0);  // no question
}

TEST_F(PageConversion, SaveAsWritesTheViewerInTheChosenFormat) {
  DictionaryWorkspace ws = Workspace();
  Options.ChangeL = Folder + "TEST.CAT";
  // The viewer's lines are what gets written; TEST.CAT itself is never written to disk.
  Outlines.ListBox.LoadLines({"FOOD", "\tAPPLE (2)", "\tPEAR (1)"}, "TEST.CAT");
  Ui.Files = {Folder + "OUT.csv"};
  // CSV keeps APPLE's weight 2, so nothing is lost and no question is asked.
  ASSERT_TRUE(SaveDictionaryAs(ws));
  EXPECT_EQ(ReadAll(Folder + "OUT.csv"),
            CrLf({"category,entry,weight", "FOOD,APPLE,2", "FOOD,PEAR,1"}));
  EXPECT_EQ(Options.ChangeL, Folder + "TEST.CAT");  // the dictionary in use stays

  // A weight lost on the way is told first; No writes nothing.
  Ui.Files = {Folder + "OUT.dic"};
  Ui.Answers = {app::Answer::No};
  EXPECT_FALSE(SaveDictionaryAs(ws));
  EXPECT_FALSE(std::filesystem::exists(Folder + "OUT.dic"));
  EXPECT_NE(Ui.Log.back().find("1 entry loses its weight"), std::string::npos);

  Ui.Files = {Folder + "OUT.txt"};
  // .txt has no writer: the call fails with one error, and no answer is needed.
  EXPECT_FALSE(SaveDictionaryAs(ws));
  EXPECT_EQ(Ui.Errors().size(), 1u);
}

// The counts of the fortune corpus at level 1 with an inclusion dictionary: every counted item
// and every category with its frequency and record count.
std::map<std::string, std::pair<int, int>> FortuneCounts(const std::string &dictionary,
                                                         const std::string &folder) {
  // A whole counting run over FORTUNE.DBF in record-number order, with the program and temporary
  // folders in the test's folder.
  app::Session session;
  session.ProgramFolder = folder + "/";
  session.TempFolder = folder + "/";
  session.DataFile = TestDataPath("fortunes/FORTUNE.DBF");
  session.Table = xbase::Table::Open(session.DataFile, xbase::OpenMode::Shared, true);
  session.CurrentOrder = xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "");
  session.TextVariables = {"TEXT"};
  app::Options options;
  options.ExclusionActive = false;
  options.SubstitutionActive = true;
  options.ChangeL = dictionary;
  options.Overlap = true;  // three words are both positive and negative
  options.MinStat = 1;
  app::ScriptedUserInterface ui;
  // The run must complete, or the counts compared below would mean nothing.
  EXPECT_EQ(engine::CountWords(session, options, ui), engine::RunOutcome::Completed);
  std::map<std::string, std::pair<int, int>> counts;
  // Counted words and included dictionary words go into one map; a text in both lists keeps the
  // values of the included words, which come second.
  for (const core::TS_StringList *list :
       {&session.Engine.CountedWords, &session.Engine.Dictionary.IncludedWords})
    for (int i = 0; i < list->Count(); ++i)
      counts[(*list)[i]] = {list->GetValue(i, core::FrequencySlot),
                            list->GetValue(i, core::RecordOccurrenceSlot)};
  return counts;
}

// SENTIMENT.dic is SENTIMENT.CAT written as a ".dic" file by a script of its own (lower case,
// words in another order): imported, it counts the fortunes exactly as the original does.
TEST(ImportedDictionary, CountsTheFortunesLikeItsCatOriginal) {
  const std::string folder = FreshFolder();
  const std::string dic = folder + "/SENTIMENT.dic";
  std::filesystem::copy_file(TestDataPath("dictionaries/SENTIMENT.dic"), dic);
  // The imported file must be written and its log must report nothing.
  const ConversionOutcome imported = ConvertDictionaryFile(dic, folder + "/IMPORTED.CAT", false);
  ASSERT_TRUE(imported.Written);
  EXPECT_TRUE(imported.Log.Messages.empty());

  std::filesystem::copy_file(TestDataPath("dictionaries/SENTIMENT.CAT"), folder + "/SENTIMENT.CAT");
  const auto original = FortuneCounts(folder + "/SENTIMENT.CAT", folder);
  const auto converted = FortuneCounts(folder + "/IMPORTED.CAT", folder);
  // Guards against a comparison that is empty on both sides and so passes without counting
  // anything.
  ASSERT_TRUE(original.count("POSITIVE") && original.count("NEGATIVE"));
  EXPECT_GT(original.at("POSITIVE").first, 1000);
  // Map equality compares every item together with its frequency and record count.
  EXPECT_EQ(converted, original);
}

}  // namespace
}  // namespace kelvanor::dict
