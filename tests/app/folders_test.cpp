#include "app/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kelvanor::app {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const std::string &value) : Name(name) {
    if (const char *old = std::getenv(name)) Old = old, HadOld = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (HadOld)
      setenv(Name, Old.c_str(), 1);
    else
      unsetenv(Name);
  }

 private:
  const char *Name;
  std::string Old;
  bool HadOld = false;
};

fs::path FreshFolder(const std::string &name) {
  fs::path folder = fs::path(std::getenv("KELVANOR_TEST_OUT")) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void Touch(const fs::path &file) {
  std::ofstream(file) << "x";
}

TEST(Folders, WindowsFolderFollowsTheEnvironment) {
  {
    ScopedEnv windir("KELVANOR_WINDIR", "/some/where");
    EXPECT_EQ(WindowsFolder(), "/some/where/");
  }
  ScopedEnv none("KELVANOR_WINDIR", "");
  ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(WindowsFolder(), "/cfg/kelvanor/");
}

TEST(Folders, ProgramFolderFromTheEnvironmentOrTheExecutable) {
  {
    ScopedEnv home("KELVANOR_HOME", "/opt/kv");
    EXPECT_EQ(ProgramFolder(), "/opt/kv/");
  }
  ScopedEnv none("KELVANOR_HOME", "");
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(access(folder.c_str(), W_OK), 0);
}

TEST(Folders, TempFolderIsPrivateToTheUser) {
  fs::path root = FreshFolder("app_tmp");
  ScopedEnv tmp("TMPDIR", root.string());
  std::string folder = PrivateTempFolder();
  EXPECT_EQ(folder, (root / ("kelvanor-" + std::to_string(geteuid()))).string() + "/");
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A second start finds the same folder.
  EXPECT_EQ(PrivateTempFolder(), folder);
  // Permissions opened up since are taken back.
  chmod(folder.c_str(), 0777);
  EXPECT_EQ(PrivateTempFolder(), folder);
  lstat(folder.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Folders, TempFolderRefusesALinkPlantedUnderItsName) {
  fs::path root = FreshFolder("app_tmp_link");
  fs::create_directories(root / "elsewhere");
  fs::create_directory_symlink(root / "elsewhere",
                               root / ("kelvanor-" + std::to_string(geteuid())));
  ScopedEnv tmp("TMPDIR", root.string());
  std::string folder = PrivateTempFolder();
  EXPECT_EQ(folder.find((root / "elsewhere").string()), std::string::npos);
  struct stat info {};
  ASSERT_EQ(lstat(folder.substr(0, folder.size() - 1).c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Folders, FileNamesResolveWithoutRegardToCase) {
  fs::path folder = FreshFolder("app_resolve");
  Touch(folder / "Austen.Dbf");
  const std::string base = folder.string() + "/";
  EXPECT_EQ(ResolveFileName(base + "Austen.Dbf"), base + "Austen.Dbf");
  EXPECT_EQ(ResolveFileName(base + "AUSTEN.DBF"), base + "Austen.Dbf");
  EXPECT_EQ(ResolveFileName(base + "austen.dbf"), base + "Austen.Dbf");
  EXPECT_EQ(ResolveFileName(base + "OTHER.DBF"), base + "OTHER.DBF");
  // Only files count, not folders of the same name.
  fs::create_directories(folder / "sub.opt");
  EXPECT_EQ(ResolveFileName(base + "SUB.OPT"), base + "SUB.OPT");
}

TEST(Folders, PathHelpers) {
  EXPECT_EQ(ChangeFileExt("/d/AUSTEN.DBF", ".OPT"), "/d/AUSTEN.OPT");
  EXPECT_EQ(ChangeFileExt("/d.x/AUSTEN", ".IDX"), "/d.x/AUSTEN.IDX");
  EXPECT_EQ(ChangeFileExt("FILTER", ".IDX"), "FILTER.IDX");
  EXPECT_EQ(ChangeFileExt("", ".IDX"), ".IDX");
  EXPECT_EQ(ChangeFileExt("a.b.c", ".IDX"), "a.b.IDX");
  EXPECT_EQ(FolderOf("/d/AUSTEN.DBF"), "/d/");
  EXPECT_EQ(FolderOf("AUSTEN.DBF"), "");
}

TEST(Folders, DeletingAMissingFileIsNotAnError) {
  fs::path folder = FreshFolder("app_delete");
  Touch(folder / "KELVANOR.OUT");
  EXPECT_TRUE(DeleteFileIfPresent((folder / "KELVANOR.OUT").string()));
  EXPECT_FALSE(fs::exists(folder / "KELVANOR.OUT"));
  EXPECT_TRUE(DeleteFileIfPresent((folder / "KELVANOR.OUT").string()));
}

}  // namespace
}  // namespace kelvanor::app
