// The batch mode never damages the person's files: not with a closed standard stream, not with a
// report aimed at a file of the run, not on a full disk or a read-only folder; and its exit code
// says whether the report is complete.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/standard_streams.h"
#include "batch_test_support.h"
#include "xbase/table.h"

namespace kelvanor::output {
namespace {

namespace fs = std::filesystem;

using batch_test::ReadAll;

// Root's permission to ignore file modes is dropped, so that a read-only folder is read-only for
// the tests too when they run as root.
void DropFileModeOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return;
  const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
  data[0].effective &= ~mask;
  ::syscall(SYS_capset, &header, data);
}

class BatchSafetyTest : public batch_test::BatchFolderTest {
 protected:
  void SetUp() override {
    Root = batch_test::TestFolder("batch_safety");
    if (fs::exists(Root)) fs::permissions(Root / "data", fs::perms::owner_all);
    MakeFolders();
    {
      auto table = xbase::Table::Create(DataFile(), xbase::ParseFieldList("TEXT,M,10,0"));
      for (const char *text : {"The cat sat on the mat", "A dog and a cat", "Mat and rug"}) {
        table->Append();
        table->SetMemo(0, text);
        table->Post();
      }
    }
    std::ofstream(Root / "data" / "DATA.STR", std::ios::binary)
        << "header\r\nTEXT\t2\t0\t10\t0\t\t1\t\t1\t\t-1\t0\t0\tThe text\r\n";
    Original = ReadAll(DataFile());
  }

  fs::path DataFile() const { return Root / "data" / "DATA.DBF"; }

  static int Batch(std::vector<std::string> arguments) {
    return batch_test::RunBatchWith(std::move(arguments));
  }

  struct Outcome {
    int Status = -1;
    std::string Errors;  // what the run wrote to standard error
  };
  // The batch run in a child process, after `prepare` has set its descriptors up, so that a test
  // can close or redirect the standard streams of a whole run.
  Outcome InChild(const std::function<void()> &prepare, const std::vector<std::string> &arguments) {
    std::cout.flush();
    std::fflush(nullptr);
    const std::string errors = (Root / "stderr.txt").string();
    const pid_t child = ::fork();
    if (child == 0) {
      const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 2);
      ::close(fd);
      prepare();
      ::_exit(Batch(arguments));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadAll(errors)};
  }

  std::string Original;  // the data file's bytes before the run
};

TEST_F(BatchSafetyTest, AClosedStandardStreamNeverReachesTheDataFile) {
  const std::vector<std::string> report = {"--report", "-", DataFile().string(), "TEXT"};
  // Even without the start-up guard: the table is open for reading only, so the report sent to
  // descriptor 1 (the table) fails and says so.
  Outcome bare = InChild([] { ::close(1); }, report);
  EXPECT_EQ(bare.Status, app::BatchFailed);
  EXPECT_NE(bare.Errors.find("the report on standard output is incomplete"), std::string::npos)
      << bare.Errors;
  EXPECT_EQ(ReadAll(DataFile()), Original);

  // With the guard the closed streams are /dev/null: the run completes.
  Outcome guarded = InChild(
      [] {
        ::close(1);
        app::EnsureStandardDescriptors();
      },
      report);
  EXPECT_EQ(guarded.Status, app::BatchOk) << guarded.Errors;
  EXPECT_EQ(ReadAll(DataFile()), Original);

  // A message for a closed standard error (here: an unknown field) goes nowhere near the table.
  for (bool guard : {false, true}) {
    Outcome error = InChild(
        [guard] {
          ::close(2);
          if (guard) app::EnsureStandardDescriptors();
        },
        {DataFile().string(), "NOFIELD"});
    EXPECT_EQ(error.Status, app::BatchFailed);
    EXPECT_EQ(ReadAll(DataFile()), Original);
  }
}

TEST_F(BatchSafetyTest, EnsuringTheStandardDescriptorsOpensOnlyTheClosedOnes) {
  Outcome outcome = InChild(
      [] {
        ::close(0);
        ::close(1);
        const bool ok = app::EnsureStandardDescriptors();
        struct stat null {
        }, in{}, out{}, err{};
        ::stat("/dev/null", &null);
        const bool nullInAndOut = ::fstat(0, &in) == 0 && ::fstat(1, &out) == 0 &&
                                  in.st_rdev == null.st_rdev && out.st_rdev == null.st_rdev;
        const bool errKept = ::fstat(2, &err) == 0 && S_ISREG(err.st_mode);
        ::_exit(ok && nullInAndOut && errKept && ::fcntl(0, F_GETFL) != -1 ? 0 : 1);
      },
      {});
  EXPECT_EQ(outcome.Status, 0);
}

TEST_F(BatchSafetyTest, AReportAimedAtAFileOfTheRunIsRefused) {
  std::ofstream(Root / "data" / "DATA.OPT") << "[Kelvanor]\r\n";
  fs::create_symlink(DataFile(), Root / "start" / "alias.dbf");
  const fs::path targets[] = {
      DataFile(),
      Root / "data" / ".." / "data" / "DATA.DBF",  // another spelling
      Root / "start" / "alias.dbf",                // a link to it
      Root / "data" / "DATA.FPT",                  // the memo file
      Root / "data" / "DATA.STR",
      Root / "data" / "DATA.OPT",
  };
  for (const fs::path &target : targets) {
    SCOPED_TRACE(target.string());
    const std::string before = ReadAll(target);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Batch({"--report", target.string(), DataFile().string(), "TEXT"}), app::BatchUsage);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("a file of this run"), std::string::npos) << errors;
    EXPECT_EQ(ReadAll(target), before);
  }
  EXPECT_EQ(ReadAll(DataFile()), Original);
  EXPECT_TRUE(fs::is_symlink(Root / "start" / "alias.dbf"));
}

TEST_F(BatchSafetyTest, AReportThroughALinkWritesItsTargetAndKeepsTheLink) {
  fs::create_directories(Root / "reports");
  std::ofstream(Root / "reports" / "latest.out") << "old";
  fs::create_symlink(Root / "reports" / "latest.out", Root / "start" / "report.out");
  ASSERT_EQ(Batch({"--report", "report.out", DataFile().string(), "TEXT"}), app::BatchOk);
  EXPECT_TRUE(fs::is_symlink(Root / "start" / "report.out"));
  EXPECT_EQ(ReadAll(Root / "reports" / "latest.out").rfind("WORD FREQUENCY ANALYSIS: TEXT", 0), 0u);
}

TEST_F(BatchSafetyTest, AReportThatCannotBeWrittenEndsWithAnError) {
  // A full disk behind standard output, and a report file on a full device.
  Outcome toStdout = InChild(
      [] {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, 1);
        ::close(full);
      },
      {"--report", "-", DataFile().string(), "TEXT"});
  EXPECT_EQ(toStdout.Status, app::BatchFailed);
  EXPECT_NE(toStdout.Errors.find("Cannot write the report to standard output: No space left"),
            std::string::npos)
      << toStdout.Errors;
  EXPECT_NE(toStdout.Errors.find("the report on standard output is incomplete"), std::string::npos);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Batch({"--report", "/dev/full", DataFile().string(), "TEXT"}), app::BatchFailed);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("/dev/full"), std::string::npos) << errors;
  EXPECT_NE(errors.find("no report was written"), std::string::npos) << errors;
  EXPECT_FALSE(fs::is_regular_file("/dev/full"));
}

TEST_F(BatchSafetyTest, ATableInAReadOnlyFolderIsCountedWithAWarning) {
  for (const auto &entry : fs::directory_iterator(Root / "data"))
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(Root / "data", fs::perms::owner_read | fs::perms::owner_exec);
  Outcome outcome = InChild(DropFileModeOverride, {DataFile().string(), "TEXT"});
  fs::permissions(Root / "data", fs::perms::owner_all);
  EXPECT_EQ(outcome.Status, app::BatchOk) << outcome.Errors;
  EXPECT_NE(outcome.Errors.find("warning: the option file was not saved"), std::string::npos)
      << outcome.Errors;
  EXPECT_TRUE(fs::exists(Root / "home" / "KELVANOR.OUT"));
  EXPECT_FALSE(fs::exists(Root / "data" / "DATA.OPT"));
  EXPECT_EQ(ReadAll(DataFile()), Original);
}

TEST_F(BatchSafetyTest, TheUsageTextStatesTheExitCodes) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Batch({"--colour"}), app::BatchUsage);
  const std::string usage = ::testing::internal::GetCapturedStderr();
  for (const char *line : {"  0  the report is complete", "  1  an error was shown",
                           "  2  the options or arguments are wrong", "  3  no word was counted"})
    EXPECT_NE(usage.find(line), std::string::npos) << line << "\n" << usage;
}

}  // namespace
}  // namespace kelvanor::output
