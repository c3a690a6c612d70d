// What the batch-mode tests (and the page tests on the sample data) share: a folder of their own
// for each test with the program's environment pointed into it, the batch entry run from a list
// of words, and the reading of the files a run leaves.

#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch.h"
#include "xbase/table.h"

namespace kelvanor::batch_test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of `content`, each ended by `end`; a last piece without one is left out.
inline std::vector<std::string> SplitLines(const std::string &content, const std::string &end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = content.find(end, start)) != std::string::npos;
       start = at + end.size())
    lines.push_back(content.substr(start, at - start));
  return lines;
}

// The tests' data folder (tests/data unless the test run names another).
inline fs::path TestData() {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  return fs::path(data ? data : "tests/data");
}

// The running test's own folder below the test output: `group`/<test name>.
inline fs::path TestFolder(const std::string &group) {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  return fs::path(out ? out : "/tmp") / group /
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The batch entry run as `kelvanor --batch` followed by `arguments`.
inline int RunBatchWith(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"kelvanor", "--batch"});
  std::vector<char *> argv;
  for (std::string &a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return app::RunBatch(static_cast<int>(arguments.size()), argv.data());
}

// The fortune table's files copied from the test data into `to`.
inline void CopyFortunes(const fs::path &to) {
  for (const char *name : {"FORTUNE.DBF", "FORTUNE.FPT", "FORTUNE.STR", "FORTUNE.VLB"})
    fs::copy_file(TestData() / "fortunes" / name, to / name);
}

// The sample data the program is shown with: demo/ of the source tree.
inline fs::path DemoFolder() {
  return (TestData() / ".." / ".." / "demo").lexically_normal();
}

// `root` made afresh with writable copies of demo/'s "fortunes" and "dictionaries"; the program
// folder is `root` itself and the settings go to root/settings.
inline void CopyDemo(const fs::path &root) {
  fs::remove_all(root);
  fs::create_directories(root / "settings");
  for (const char *folder : {"fortunes", "dictionaries"}) {
    fs::copy(DemoFolder() / folder, root / folder);
    for (const auto &entry : fs::directory_iterator(root / folder))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  }
  setenv("KELVANOR_HOME", root.c_str(), 1);
  setenv("KELVANOR_WINDIR", (root / "settings").c_str(), 1);
}

// The program's folders back to their defaults.
inline void ClearProgramFolders() {
  unsetenv("KELVANOR_HOME");
  unsetenv("KELVANOR_WINDIR");
}

// DATA.DBF in `folder` with TEXT (memo), NOTE (character) and GROUP (numeric), a record for each
// of `records` (its three fields' texts); DATA.STR selects every field and DATA.VLB holds
// `valueLabels` as it stands.
inline void WriteNoteTable(const fs::path &folder,
                           const std::vector<std::vector<std::string>> &records,
                           const std::string &valueLabels) {
  using xbase::FieldType;
  auto table =
      xbase::Table::Create((folder / "DATA.DBF").string(), {{"TEXT", FieldType::Memo, 10, 0},
                                                            {"NOTE", FieldType::Character, 40, 0},
                                                            {"GROUP", FieldType::Numeric, 3, 0}});
  for (const auto &r : records) {
    table->Append();
    table->SetMemo(0, r[0]);
    table->SetFieldText(1, r[1]);
    table->SetFieldText(2, r[2]);
    table->Post();
  }
  table->Close();
  std::ofstream str(folder / "DATA.STR", std::ios::binary);
  str << "1111111\r\n";
  for (const char *name : {"TEXT", "NOTE", "GROUP"})
    str << name << "\t1\t0\t3\t0\t\t1\t\t1\t\t-1\t0\t0\t" << name << "\r\n";
  std::ofstream(folder / "DATA.VLB", std::ios::binary) << valueLabels;
}

// A batch test in a folder of its own: Root holds "home" (the program folder), "win" (the
// settings folder), "data" and "start", the folder the test works in. TearDown goes back to the
// folder the test started in and clears the environment.
class BatchFolderTest : public ::testing::Test {
 protected:
  // Root made empty with its four folders, the environment set and "start" made current.
  void MakeFolders() {
    fs::remove_all(Root);
    for (const char *sub : {"home", "win", "data", "start"}) fs::create_directories(Root / sub);
    setenv("KELVANOR_HOME", (Root / "home").c_str(), 1);
    setenv("KELVANOR_WINDIR", (Root / "win").c_str(), 1);
    OldFolder = fs::current_path();
    fs::current_path(Root / "start");
  }
  void MakeFolders(const std::string &group) {
    Root = TestFolder(group);
    MakeFolders();
  }
  void TearDown() override {
    fs::current_path(OldFolder);
    ClearProgramFolders();
  }

  fs::path Root;
  fs::path OldFolder;
};

// A batch test on a copy of the sample data of demo/ in Root (see CopyDemo).
class DemoBatchTest : public ::testing::Test {
 protected:
  void MakeDemoFolder(const std::string &group) {
    Data = TestData();
    Root = TestFolder(group);
    CopyDemo(Root);
  }
  void TearDown() override { ClearProgramFolders(); }
  // A run of `options` on the fortunes' TEXT with TOPIC to cross by, its report in REPORT.OUT.
  int Batch(std::vector<std::string> options) {
    std::vector<std::string> arguments = {"--report", (Root / "REPORT.OUT").string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(),
                     {(Root / "fortunes" / "FORTUNE.DBF").string(), "TEXT", "/", "TOPIC"});
    return RunBatchWith(std::move(arguments));
  }

  fs::path Data;
  fs::path Root;
};

}  // namespace kelvanor::batch_test
