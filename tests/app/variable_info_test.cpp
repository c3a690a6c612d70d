/*
 * Tests ReadVariableInfo, which finds a variable's row in the ".STR" file named after a data file
 * and its value labels in the matching ".VLB" file, together with IsMissingValue, ValueLabel and
 * HostStructureFile. The data file itself need not exist: LIMIT.DBF and sample.dbf are never
 * written, yet their structure and label files are read. An unknown variable or a missing file
 * leaves the defaults, and a bad number is reported through the optional user interface while its
 * field keeps its default.
 */
#include "app/variable_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/scripted_user_interface.h"

namespace kelvanor::app {
namespace {

// The sample files lie below KELVANOR_TEST_DATA and are joined to it with "/".
std::string DataPath(const std::string &name) {
  return std::string(std::getenv("KELVANOR_TEST_DATA")) + "/" + name;
}

// Read when a test runs: the test list is also taken without the test environment.
std::string SamplePath() {
  return DataPath("app/SAMPLE.DBF");
}

// For AGE the second code 0 is a single value, not a lower range, while the third, 120, starts an
// upper range (MissingValues shows 121 counted as missing); -1 in LabelSetLine means the labels
// are the variable's own.
TEST(VariableInfo, ReadsTheVariablesLineOfTheStrFile) {
  VariableInfo age = ReadVariableInfo(SamplePath(), "AGE");
  EXPECT_EQ(age.Name, "AGE");
  EXPECT_EQ(age.Missing1, "99");
  EXPECT_FALSE(age.Missing2IsRangeLow);
  EXPECT_EQ(age.Missing2, "0");
  EXPECT_TRUE(age.Missing3IsRangeHigh);
  EXPECT_EQ(age.Missing3, "120");
  EXPECT_EQ(age.LabelSetLine, -1);
  EXPECT_TRUE(age.Description.empty());

  VariableInfo book = ReadVariableInfo(SamplePath(), "BOOK");
  EXPECT_EQ(book.TypeCode, 7);
  EXPECT_EQ(book.Flag12, 3);
  // The description is the rest of the line, TABs included.
  EXPECT_EQ(book.Description, "Novel\twith a TAB");
  // Both lines for the value 2 are kept, in file order; ValueLabels shows the later one winning.
  EXPECT_EQ(book.ValueLabels, (std::vector<std::string>{"1 = 'Sense and Sensibility'", "2 = 'Emma'",
                                                        "2 = 'Emma, again'"}));
}

// A LabelSetLine of 1 takes another variable's labels: value 1 gives the same "Sense and
// Sensibility" that BOOK's labels give.
TEST(VariableInfo, ValueLabelsMayBelongToAnotherVariable) {
  VariableInfo region = ReadVariableInfo(SamplePath(), "REGION");
  EXPECT_EQ(region.LabelSetLine, 1);
  EXPECT_EQ(region.ValueLabels.size(), 3u);
  EXPECT_EQ(ValueLabel(region, "1"), "Sense and Sensibility");
}

// An empty label-line field gives -1, so the labels are found under the name SCORE.
TEST(VariableInfo, EmptyLabelLineFieldLooksLabelsUpUnderTheVariablesOwnName) {
  VariableInfo score = ReadVariableInfo(SamplePath(), "SCORE");
  EXPECT_EQ(score.LabelSetLine, -1);
  EXPECT_EQ(score.ValueLabels, (std::vector<std::string>{"1.5 = 'half'", "-1 = 'negative'"}));
}

TEST(VariableInfo, UnknownVariableOrMissingFilesKeepTheDefaults) {
  for (const std::string &data : {SamplePath(), DataPath("app/NOSUCH.DBF")}) {
    // Name keeps the asked name even when nothing is found, and both range flags default to true.
    VariableInfo info = ReadVariableInfo(data, "NOTTHERE");
    EXPECT_EQ(info.Name, "NOTTHERE");
    EXPECT_TRUE(info.Missing2IsRangeLow);
    EXPECT_TRUE(info.Missing3IsRangeHigh);
    EXPECT_EQ(info.LabelSetLine, -1);
    EXPECT_TRUE(info.ValueLabels.empty());
  }
}

TEST(VariableInfo, ALabelLineAtTheTopOfTheNumberRangeLiesPastTheEnd) {
  // A damaged ".STR" names line 2147483647 (or 2147483646): counting the lines to read must not
  // wrap around; the line lies past the end, so the labels are the variable's own.
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  const std::filesystem::path folder = std::filesystem::path(out) / "variable_info_limit";
  std::filesystem::create_directories(folder);
  // The eleventh tab-separated field of the TOPIC row names the label line. The ".VLB" begins with
  // a nameless set, whose label must not be picked, and then TOPIC's own set.
  for (const char *line : {"2147483647", "2147483646"}) {
    SCOPED_TRACE(line);
    std::ofstream(folder / "LIMIT.STR", std::ios::binary)
        << "header\r\nTOPIC\t1\t0\t2\t0\t\t1\t\t1\t\t" << line << "\t0\t0\tTopic\r\n";
    std::ofstream(folder / "LIMIT.VLB", std::ios::binary)
        << "\t1\r\n0 = 'nameless'\r\nTOPIC\t1\r\n1 = 'own'\r\n";
    VariableInfo topic = ReadVariableInfo((folder / "LIMIT.DBF").string(), "TOPIC");
    EXPECT_EQ(topic.ValueLabels, (std::vector<std::string>{"1 = 'own'"}));
  }
}

// The name is cut to ten characters ("LONGNAMEXYZ" gives "LONGNAMEXY"), and the first missing code
// is twenty characters long.
TEST(VariableInfo, LongTextsAreCut) {
  VariableInfo info = ReadVariableInfo(SamplePath(), "LONGNAMEXYZ");
  EXPECT_EQ(info.Name, "LONGNAMEXY");
  EXPECT_EQ(info.Missing1, "12345678901234567890");
}

// The bad type code of ODD leaves TypeCode at 0 while later fields, such as Missing1, are still
// read; exactly one error is reported, and it names both the file and the bad text.
TEST(VariableInfo, ABadNumberIsReportedAndKeepsItsDefault) {
  ScriptedUserInterface ui;
  VariableInfo odd = ReadVariableInfo(SamplePath(), "ODD", &ui);
  EXPECT_EQ(odd.TypeCode, 0);
  EXPECT_EQ(odd.Missing1, "-9");
  ASSERT_EQ(ui.Errors().size(), 1u);
  EXPECT_NE(ui.Errors()[0].find("SAMPLE.STR"), std::string::npos);
  EXPECT_NE(ui.Errors()[0].find("seven"), std::string::npos);
}

// The name is cut at its first ".DBF" in any case, and ".STR" in upper case is put in its place
// ("/d/A.DBF.OLD" gives "/d/A.STR"); a name without ".DBF" simply gets ".STR" added.
TEST(VariableInfo, StructureFileIsTheDataFileUpToDbf) {
  EXPECT_EQ(HostStructureFile("/d/AUSTEN.DBF"), "/d/AUSTEN.STR");
  EXPECT_EQ(HostStructureFile("/d/A.DBF.OLD"), "/d/A.STR");
  EXPECT_EQ(HostStructureFile("/d/austen.dbf"), "/d/austen.STR");
  EXPECT_EQ(HostStructureFile("/d/TABLE"), "/d/TABLE.STR");
}

// The files are copied as "sample.str" and "Sample.Vlb" and asked for through "sample.dbf", so the
// lookup must ignore the case of the names.
TEST(VariableInfo, FindsHostFilesWrittenInAnotherCase) {
  const std::filesystem::path out =
      std::filesystem::path(std::getenv("KELVANOR_TEST_OUT")) / "app_case";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  std::filesystem::copy_file(DataPath("app/SAMPLE.STR"), out / "sample.str",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(DataPath("app/SAMPLE.VLB"), out / "Sample.Vlb",
                             std::filesystem::copy_options::overwrite_existing);
  VariableInfo book = ReadVariableInfo((out / "sample.dbf").string(), "BOOK");
  EXPECT_EQ(book.TypeCode, 7);
  EXPECT_EQ(book.ValueLabels.size(), 3u);
}

TEST(VariableInfo, MissingValues) {
  VariableInfo age = ReadVariableInfo(SamplePath(), "AGE");
  struct Case {
    double x;
    bool missing;
  };
  // 99 and 0 are single codes, and 120 and 121 lie in the upper range; -5 is not missing because
  // the second code is no lower range. MissingValue and -214748364 are missing for every variable.
  for (const Case &c : std::initializer_list<Case>{{99, true},
                                                   {0, true},
                                                   {120, true},
                                                   {121, true},
                                                   {MissingValue, true},
                                                   {-214748364, true},
                                                   {-5, false},  // no lower range
                                                   {50, false},
                                                   {119.5, false}})
    EXPECT_EQ(IsMissingValue(age, c.x), c.missing) << c.x;

  // With no codes, -1e300 is still a value but -1.7e307 counts as missing, so the fixed lower
  // range starts between the two.
  VariableInfo plain;  // empty codes: only the host's absent values and the extreme ranges
  EXPECT_FALSE(IsMissingValue(plain, 0));
  EXPECT_FALSE(IsMissingValue(plain, -1e300));
  EXPECT_TRUE(IsMissingValue(plain, -1.7e307));
  EXPECT_TRUE(IsMissingValue(plain, MissingValue));
  EXPECT_TRUE(IsMissingValue(plain, -214748364));
}

// Values are compared as numbers, so " 1.0" matches 1 and "1,5" matches 1.5. A value with no label
// is returned as it stands, and an empty value gives an empty text.
TEST(VariableInfo, ValueLabels) {
  VariableInfo book = ReadVariableInfo(SamplePath(), "BOOK");
  EXPECT_EQ(ValueLabel(book, "1"), "Sense and Sensibility");
  EXPECT_EQ(ValueLabel(book, " 1.0"), "Sense and Sensibility");
  EXPECT_EQ(ValueLabel(book, "2"), "Emma, again");  // a later matching line wins
  EXPECT_EQ(ValueLabel(book, "3"), "3");
  EXPECT_EQ(ValueLabel(book, ""), "");  // a blank value has no label

  VariableInfo score = ReadVariableInfo(SamplePath(), "SCORE");
  EXPECT_EQ(ValueLabel(score, "1.5"), "half");
  EXPECT_EQ(ValueLabel(score, "1,5"), "half");
  EXPECT_EQ(ValueLabel(score, "-1"), "negative");

  // TEXT has no labels, so any value, numeric or not, comes back unchanged.
  VariableInfo text = ReadVariableInfo(SamplePath(), "TEXT");
  EXPECT_EQ(ValueLabel(text, "any text"), "any text");  // no labels: the text itself
}

// A variable with labels throws ValueLabelError for text that is no number; the message quotes the
// value and names the variable.
TEST(VariableInfo, ValueThatIsNotANumberGivesAClearMessage) {
  VariableInfo book = ReadVariableInfo(SamplePath(), "BOOK");
  try {
    ValueLabel(book, "abc");
    FAIL() << "no error";
  } catch (const ValueLabelError &error) {
    EXPECT_NE(std::string(error.what()).find("\"abc\" is not a valid number"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("BOOK"), std::string::npos);
  }
}

// Checks the real Austen and fortune tables: CHAPTER treats 0 as missing but not 12, BOOK labels
// 6, and TOPIC has 43 labels.
TEST(VariableInfo, RealCorpusDescriptions) {
  VariableInfo chapter = ReadVariableInfo(DataPath("austen/AUSTEN.DBF"), "CHAPTER");
  EXPECT_TRUE(IsMissingValue(chapter, 0));
  EXPECT_FALSE(IsMissingValue(chapter, 12));
  VariableInfo book = ReadVariableInfo(DataPath("austen/AUSTEN.DBF"), "BOOK");
  EXPECT_EQ(ValueLabel(book, "6"), "Persuasion");
  VariableInfo topic = ReadVariableInfo(DataPath("fortunes/FORTUNE.DBF"), "TOPIC");
  EXPECT_EQ(topic.ValueLabels.size(), 43u);
  EXPECT_EQ(ValueLabel(topic, "3"), "computers");
}

}  // namespace
}  // namespace kelvanor::app
