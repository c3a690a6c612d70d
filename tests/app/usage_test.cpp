/*
 * Tests the command-line layer: ClassifyCommandLine sorting arguments into a program request and
 * naming an unknown option, UsageText and VersionText checked against the BatchOptions table, the
 * manual page, README and user's manual kept in step with that same table, ParseBatchArguments,
 * and OfferFields with CommandLineFor turning a table's fields into the text and cross choices and
 * back into arguments. The documentation is read from the source tree found above
 * KELVANOR_TEST_DATA, while the field-choice table is written under KELVANOR_TEST_OUT.
 */
#include "app/usage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/batch.h"
#include "app/field_choice.h"
#include "xbase/table.h"

namespace kelvanor::app {
namespace {

namespace fs = std::filesystem;

// Returns the whole file as bytes; a file that cannot be opened yields an empty string, which the
// callers catch with ASSERT_FALSE(...empty()).
std::string ReadSourceFile(const std::string &relative) {
  // The test data live in tests/data of the source tree.
  const fs::path root = fs::path(std::getenv("KELVANOR_TEST_DATA")).parent_path().parent_path();
  std::ifstream in(root / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommandLine, HelpVersionAndUnknownOptionsAreSeenBeforeAnythingOpens) {
  // One command line and its expected outcome; `unknown` is the option ClassifyCommandLine should
  // report, empty when none is expected.
  struct Case {
    std::vector<std::string> arguments;
    ProgramRequest request;
    const char *unknown;
  };
  // The cases show that --help and --version win even after --batch or --seed, while
  // --convert-dictionary is itself the request even with --help after it.
  for (const Case &c : std::initializer_list<Case>{
           {{}, ProgramRequest::Window, ""},
           {{"DATA.DBF", "TEXT", "/", "TOPIC"}, ProgramRequest::Window, ""},
           {{"--help"}, ProgramRequest::Help, ""},
           {{"-h"}, ProgramRequest::Help, ""},
           {{"--version"}, ProgramRequest::Version, ""},
           {{"--batch", "--help"}, ProgramRequest::Help, ""},
           {{"--batch", "--seed", "7", "--version"}, ProgramRequest::Version, ""},
           {{"--batch", "--report", "R.TXT", "DATA.DBF", "TEXT"}, ProgramRequest::Batch, ""},
           // The value of --report is no option of its own, whatever it looks like.
           {{"--batch", "--report", "-h", "DATA.DBF", "TEXT"}, ProgramRequest::Batch, ""},
           {{"--convert-dictionary", "--help"}, ProgramRequest::ConvertDictionary, ""},
           {{"--bogus", "DATA.DBF"}, ProgramRequest::Usage, "--bogus"},
           {{"-x"}, ProgramRequest::Usage, "-x"},
           // After the data file (or "--") nothing is an option.
           {{"DATA.DBF", "--help"}, ProgramRequest::Window, ""},
           {{"--", "-DATA.DBF", "TEXT"}, ProgramRequest::Window, ""}}) {
    // Declared inside the loop so each case starts from an empty string.
    std::string unknown;
    EXPECT_EQ(ClassifyCommandLine(c.arguments, &unknown), c.request)
        << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(unknown, c.unknown);
  }
}

TEST(CommandLine, HelpShowsBothFormsAndEveryBatchOption) {
  const std::string help = UsageText();
  // rfind(prefix, 0) == 0 holds only when the help text begins with the synopsis.
  EXPECT_EQ(help.rfind(UsageSynopsis(), 0), 0u);
  EXPECT_NE(help.find("usage: kelvanor [DATA TEXTVAR... [/ CROSSVAR...]]"), std::string::npos);
  EXPECT_NE(help.find("kelvanor --batch [OPTION...] DATA TEXTVAR..."), std::string::npos);
  // Each option must have its own line: two spaces, its name, a space and its argument only when
  // Argument is not an empty C string, then a newline.
  for (const BatchOption &option : BatchOptions())
    EXPECT_NE(help.find(std::string("  ") + option.Name +
                        (*option.Argument ? std::string(" ") + option.Argument : "") + "\n"),
              std::string::npos)
        << option.Name;
  for (const char *own : {"--help", "--version"}) EXPECT_NE(help.find(own), std::string::npos);
  // No line is wider than a terminal.
  std::size_t start = 0;
  // end - start is a line's length without its newline; a last piece with no newline after it is
  // not checked.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  // The version text must begin with the program name and a space.
  EXPECT_EQ(VersionText().rfind("kelvanor ", 0), 0u);
}

// The manual page and the README describe the same options as --help.
TEST(CommandLine, ManualPageAndReadmeKeepInStepWithHelp) {
  const std::string manual = ReadSourceFile("docs/kelvanor.1");
  const std::string readme = ReadSourceFile("README.md");
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(readme.empty());
  // Puts a backslash before every hyphen; after an insert the hyphen has moved to at + 1, so the
  // search goes on from at + 2. Trace for "--help": at 0 gives "\--help", the search from 2 finds
  // the next hyphen and gives "\-\-help", and the search from 4 finds none.
  auto roff = [](std::string text) {  // "-" is written "\-" in a manual page
    for (std::size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 2))
      text.insert(at, "\\");
    return text;
  };
  for (const BatchOption &option : BatchOptions()) {
    EXPECT_NE(manual.find(roff(option.Name)), std::string::npos) << option.Name;
    EXPECT_NE(readme.find(option.Name), std::string::npos) << option.Name;
  }
  // These options are checked by name alone because they are not in the BatchOptions table.
  for (const char *own : {"--help", "--version", "--batch", "--convert-dictionary", "--lenient"}) {
    EXPECT_NE(manual.find(roff(own)), std::string::npos) << own;
    EXPECT_NE(readme.find(own), std::string::npos) << own;
  }
}

// The user's manual describes every batch option --help prints, every exit status, and the
// environment the manual page names.
TEST(CommandLine, UsersManualKeepsInStepWithHelp) {
  const std::string batch = ReadSourceFile("docs/manual/batch-mode.md");
  const std::string files = ReadSourceFile("docs/manual/working-files.md");
  const std::string manual = ReadSourceFile("docs/kelvanor.1");
  ASSERT_FALSE(batch.empty());
  for (const BatchOption &option : BatchOptions()) {
    // Each option must appear as a Markdown table cell, such as "| `NAME ARG` |", or "| `NAME` |"
    // when it takes no argument.
    const std::string row = std::string("| `") + option.Name +
                            (*option.Argument ? std::string(" ") + option.Argument : "") + "` |";
    EXPECT_NE(batch.find(row), std::string::npos) << option.Name;
  }
  // Exit statuses 0 to 3 must each be a row of the batch manual's table.
  for (const char *status : {"| 0 |", "| 1 |", "| 2 |", "| 3 |"})
    EXPECT_NE(batch.find(status), std::string::npos) << status;
  for (const char *variable :
       {"KELVANOR_HOME", "KELVANOR_WINDIR", "KELVANOR_WORKERS", "KELVANOR_MANUAL", "TMPDIR"}) {
    EXPECT_NE(files.find(variable), std::string::npos) << variable;
    // In the manual page each variable must be set in bold with the ".B" request.
    EXPECT_NE(manual.find(std::string(".B ") + variable), std::string::npos) << variable;
  }
}

TEST(CommandLine, BatchOptionsAreTheDeclaredOnes) {
  BatchArguments parsed;
  std::string error;
  // Both the "--name=value" and the "--name value" forms are accepted, and "-" is taken as a
  // value, not as an option.
  EXPECT_TRUE(ParseBatchArguments({"--report=-", "--seed", "9", "D.DBF", "T"}, parsed, error));
  EXPECT_EQ(parsed.Report, "-");
  // An unknown option makes parsing fail with this exact message.
  EXPECT_FALSE(ParseBatchArguments({"--colour", "red", "D.DBF", "T"}, parsed, error));
  EXPECT_EQ(error, "unknown option --colour");
}

TEST(FieldChoice, TextFieldsAndTheRestInFieldOrder) {
  const fs::path root = fs::path(std::getenv("KELVANOR_TEST_OUT")) / "app_field_choice";
  fs::remove_all(root);
  fs::create_directories(root);
  const std::string path = (root / "T.DBF").string();
  // The field list is "NAME,TYPE,LENGTH,DECIMALS" entries joined by ";"; the table is closed
  // before it is opened again.
  xbase::Table::Create(
      path, xbase::ParseFieldList("ID,N,5,0;TITLE,C,20,0;BODY,M,10,0;WHEN,D,8,0;OK,L,1,0"))
      ->Close();
  const FieldOffers offers = OfferFields(*xbase::Table::Open(path, xbase::OpenMode::Shared, true));
  // Character and memo fields are the text choices, in field order; every other field (numeric,
  // date, logical) is a cross choice, also in field order.
  ASSERT_EQ(offers.Text.size(), 2u);
  EXPECT_EQ(offers.Text[0].Name, "TITLE");
  EXPECT_EQ(offers.Text[0].Kind, "character");
  EXPECT_EQ(offers.Text[1].Name, "BODY");
  EXPECT_EQ(offers.Text[1].Kind, "memo");
  ASSERT_EQ(offers.Cross.size(), 3u);
  EXPECT_EQ(offers.Cross[0].Name, "ID");
  EXPECT_EQ(offers.Cross[1].Kind, "date");
  EXPECT_EQ(offers.Cross[2].Kind, "logical");

  // "/" and the cross fields follow only when cross fields are given; both lists keep the order
  // they were passed in, so OK comes before ID.
  EXPECT_EQ(CommandLineFor("T.DBF", {"BODY"}, {}), (std::vector<std::string>{"T.DBF", "BODY"}));
  EXPECT_EQ(CommandLineFor("T.DBF", {"BODY", "TITLE"}, {"OK", "ID"}),
            (std::vector<std::string>{"T.DBF", "BODY", "TITLE", "/", "OK", "ID"}));
}

}  // namespace
}  // namespace kelvanor::app
