#include "app/command_line.h"

#include <gtest/gtest.h>

namespace kelvanor::app {
namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  Args arguments;
  Args text;
  Args cross;
};

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, SplitsTextAndCrossVariables) {
  const SplitCase &c = GetParam();
  CommandLineResult result = ParseCommandLine(c.arguments);
  ASSERT_TRUE(result.Valid);
  EXPECT_EQ(result.Line.DataFile, c.arguments[0]);
  EXPECT_EQ(result.Line.TextVariables, c.text);
  EXPECT_EQ(result.Line.CrossVariables, c.cross);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    ::testing::Values(SplitCase{{"data.dbf", "A", "B", "/", "X", "Y"}, {"A", "B"}, {"X", "Y"}},
                      SplitCase{{"data.dbf", "A"}, {"A"}, {}},
                      SplitCase{{"data.dbf", "A", "B", "C"}, {"A", "B", "C"}, {}},
                      // Argument 2 is always a text variable, even when it is "/".
                      SplitCase{{"data.dbf", "/", "X"}, {"/", "X"}, {}},
                      SplitCase{{"data.dbf", "/", "/", "X"}, {"/"}, {"X"}},
                      // The last "/" separates; earlier ones are text variables.
                      SplitCase{{"data.dbf", "A", "/", "B", "/", "X"}, {"A", "/", "B"}, {"X"}},
                      // A "/" at the end leaves no cross variable.
                      SplitCase{{"data.dbf", "A", "/"}, {"A"}, {}},
                      // Only an argument that is exactly "/" separates.
                      SplitCase{{"data.dbf", "A", "//", "/x"}, {"A", "//", "/x"}, {}}));

TEST(CommandLine, RefusesMissingArgumentsWithTheHostsMessages) {
  CommandLineResult none = ParseCommandLine({});
  EXPECT_FALSE(none.Valid);
  EXPECT_EQ(none.Error, "Kelvanor should be run from within DORAVEL for Windows (#0)");

  CommandLineResult dataOnly = ParseCommandLine({"data.dbf"});
  EXPECT_FALSE(dataOnly.Valid);
  EXPECT_EQ(dataOnly.Error, "No variable selected");
}

}  // namespace
}  // namespace kelvanor::app
