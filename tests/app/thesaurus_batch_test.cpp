// `kelvanor --make-thesaurus OUT [--mythes DAT]`: the file written, and the messages of missing
// data and wrong arguments.

#include "app/thesaurus_batch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch_test_support.h"

namespace kelvanor::app {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;
using batch_test::TestData;

// Result of one run: the exit status of RunMakeThesaurus and everything it wrote to standard
// error.
struct Outcome {
  int Status;
  std::string Errors;
};

// Prepends the program name and the subcommand, so {"a", "b"} reaches RunMakeThesaurus as argc 4.
// argv points into the strings of the local copy, which stay alive until the call returns; the
// trailing nullptr keeps the usual argv[argc] == nullptr rule and is not counted in argc.
Outcome RunCommand(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"kelvanor", "--make-thesaurus"});
  std::vector<char *> argv;
  for (std::string &a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::testing::internal::CaptureStderr();
  const int status = RunMakeThesaurus(static_cast<int>(arguments.size()), argv.data());
  return {status, ::testing::internal::GetCapturedStderr()};
}

TEST(MakeThesaurusCommand, WritesTheFileOrSaysWhatIsMissing) {
  const char *root = std::getenv("KELVANOR_TEST_OUT");
  // Cleared and remade so an earlier run's files cannot satisfy the comparison or the absence
  // check below.
  const fs::path folder = fs::path(root ? root : "/tmp") / "app" / "make_thesaurus";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path out = folder / "ENGLISH.THS";

  const Outcome made =
      RunCommand({out.string(), "--mythes", (TestData() / "thesaurus/small.dat").string()});
  EXPECT_EQ(made.Status, 0) << made.Errors;
  // Byte-for-byte comparison with the expected thesaurus file.
  EXPECT_EQ(ReadAll(out), ReadAll(TestData() / "thesaurus/small.ths"));

  const Outcome missing =
      RunCommand({(folder / "B.THS").string(), "--mythes", "/nonexistent/x.dat"});
  // An unreadable input gives status 1 and a message naming the path, and no output file is left
  // behind.
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Errors.find("/nonexistent/x.dat"), std::string::npos) << missing.Errors;
  EXPECT_FALSE(fs::exists(folder / "B.THS"));

  // Wrong usage gives status 2: no output name, an extra positional argument, or an unknown
  // option.
  EXPECT_EQ(RunCommand({}).Status, 2);
  EXPECT_EQ(RunCommand({"a", "b"}).Status, 2);
  EXPECT_EQ(RunCommand({"a", "--bogus"}).Status, 2);
}

}  // namespace
}  // namespace kelvanor::app
