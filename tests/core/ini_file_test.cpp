#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/file_io.h"

namespace kelvanor::core {
namespace {

std::string OutPath(const std::string &name) {
  const char *dir = std::getenv("KELVANOR_TEST_OUT");
  return (std::filesystem::path(dir ? dir : "/tmp") / name).string();
}

void WriteRaw(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(IniFileTest, ReadsWithoutCaseAndAnyLineEnd) {
  const std::string path = OutPath("read.ini");
  WriteRaw(path,
           "; options\n[Kelvanor]\r\nLevel = 3\nName=\"  spaced  \"\nFlag=1\nOff=0\nBad=x1\n"
           "\n[Spelling]\nLanguage=en\n[kelvanor]\nLate=7\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("KELVANOR", "level", 0), 3);
  EXPECT_EQ(ini.ReadString("Kelvanor", "NAME", ""), "  spaced  ");
  EXPECT_TRUE(ini.ReadBool("kelvanor", "flag", false));
  EXPECT_FALSE(ini.ReadBool("Kelvanor", "Off", true));
  EXPECT_EQ(ini.ReadInteger("Kelvanor", "Bad", -1), -1);  // not a number: the default
  EXPECT_TRUE(ini.ReadBool("Kelvanor", "Bad", true));
  EXPECT_EQ(ini.ReadInteger("Kelvanor", "Late", 0), 7);  // a repeated section joins the first
  EXPECT_EQ(ini.ReadString("Spelling", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Kelvanor", "Spelling"}));
  EXPECT_FALSE(ini.SectionExists("Nope"));
  EXPECT_TRUE(ini.ValueExists("SPELLING", "LANGUAGE"));
}

TEST(IniFileTest, WritesCrLfAndKeepsComments) {
  const std::string path = OutPath("write.ini");
  WriteRaw(path, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  {
    IniFile ini(path);
    ini.WriteInteger("a", "X", -5);  // updates the existing key, whatever its case
    ini.WriteBool("A", "New", true);
    ini.WriteString("C", "Path", "/tmp/x y");
    ini.DeleteKey("B", "y");
    ini.UpdateFile();
  }
  EXPECT_EQ(ReadFileBytes(path),
            "; keep me\r\n[A]\r\nx=-5\r\nNew=1\r\n\r\n[B]\r\n\r\n[C]\r\nPath=/tmp/x y\r\n");
  IniFile again(path);
  EXPECT_EQ(again.ReadInteger("A", "x", 0), -5);
  EXPECT_TRUE(again.ReadBool("A", "new", false));
  EXPECT_EQ(again.ReadString("c", "path", ""), "/tmp/x y");
  EXPECT_TRUE(again.ReadSection("B").empty());
}

TEST(IniFileTest, FailedWriteLeavesOldFileAndSaysWhy) {
  const std::string dir = OutPath("ini_target_is_dir");
  std::filesystem::create_directories(dir + "/sub");
  IniFile ini(dir);  // a folder, not a file: nothing to read, and it cannot be replaced
  ini.WriteString("S", "k", "v");
  try {
    ini.UpdateFile();
    FAIL() << "writing over a folder must fail";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find(dir), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/sub"));
  // No temporary file is left behind.
  for (const auto &entry : std::filesystem::directory_iterator(OutPath(""))) {
    EXPECT_EQ(entry.path().filename().string().find("ini_target_is_dir.~"), std::string::npos);
  }
  IniFile missingFolder(OutPath("no_such_folder/x.ini"));
  missingFolder.WriteInteger("S", "k", 1);
  EXPECT_THROW(missingFolder.UpdateFile(), std::runtime_error);
}

}  // namespace
}  // namespace kelvanor::core
