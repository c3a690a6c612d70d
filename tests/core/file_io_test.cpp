#include "core/file_io.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvanor::core {
namespace {

namespace fs = std::filesystem;

// A folder of the running test's own.
fs::path TestFolder() {
  const char *dir = std::getenv("KELVANOR_TEST_OUT");
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path folder = fs::path(dir ? dir : "/tmp") / "file_io" / info->name();
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string Read(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RewriteTest, ALinkIsWrittenThroughAndStaysALink) {
  const fs::path folder = TestFolder();
  fs::create_directories(folder / "real");
  std::ofstream(folder / "real" / "report.txt") << "old";
  fs::create_symlink("real/report.txt", folder / "link.txt");
  fs::create_symlink("real/missing.txt", folder / "dangling.txt");

  WriteFileReplacing((folder / "link.txt").string(), "new");
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_EQ(Read(folder / "real" / "report.txt"), "new");

  WriteFileReplacing((folder / "dangling.txt").string(), "made");
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.txt"));
  EXPECT_EQ(Read(folder / "real" / "missing.txt"), "made");

  fs::create_symlink("loop.txt", folder / "loop.txt");
  EXPECT_THROW(WriteFileReplacing((folder / "loop.txt").string(), "x"), std::runtime_error);
}

TEST(RewriteTest, ADeviceIsWrittenInPlaceNeverReplaced) {
  WriteFileReplacing("/dev/null", "nothing");
  EXPECT_FALSE(fs::is_regular_file("/dev/null"));
  try {
    WriteFileReplacing("/dev/full", "lost");
    ADD_FAILURE() << "a write to a full device succeeded";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::is_regular_file("/dev/full"));
}

// The process id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(RewriteTest, TemporaryFilesOfKilledRewritesAreRemoved) {
  const fs::path folder = TestFolder();
  const std::string gone = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getppid());
  const std::vector<std::string> stale = {"KELVANOR.OPT.~" + gone + "-3",
                                          ".WORDS.CAT.~" + gone + "-a1B2c3"};
  const std::vector<std::string> kept = {"KELVANOR.OPT.~" + alive + "-3",  // still running
                                         "NOTES.~" + gone,                 // not such a name
                                         "NOTES.~" + gone + "-", "KELVANOR.OPT"};
  for (const auto &names : {stale, kept})
    for (const std::string &name : names) std::ofstream(folder / name) << "x";

  WriteFileReplacing((folder / "KELVANOR.OPT").string(), "written");
  for (const std::string &name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string &name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_EQ(Read(folder / "KELVANOR.OPT"), "written");
  int files = 0;
  for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 4);  // no temporary file of this rewrite is left
}

}  // namespace
}  // namespace kelvanor::core
