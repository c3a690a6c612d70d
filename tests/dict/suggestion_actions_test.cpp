#include "dict/suggestion_actions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/scripted_user_interface.h"
#include "core/file_io.h"
#include "dict/dictionary_choice.h"
#include "dict/dictionary_files.h"
#include "dict_test_util.h"

namespace kelvanor::dict {
namespace {

using core::ReadTextLines;
using testing::CrLf;
using testing::FreshFolder;
using testing::WriteAll;
using Lines = std::vector<std::string>;

class SuggestionActionsTest : public ::testing::Test {
 protected:
  void Open(const std::string &folder, const Lines &lines) {
    Options.ChangeL = folder + "/MY DICT.CAT";
    WriteAll(Options.ChangeL, CrLf(lines));
    ASSERT_TRUE(OpenInclusionFile(Ws));
    FileAtEachMark.clear();
  }
  Lines File() const { return ReadTextLines(Options.ChangeL); }

  DictionaryOptions Options;
  DictionaryOutlines Outlines;
  DictionaryModel Model;
  engine::TextScanner Scanner;
  app::ScriptedUserInterface Ui;
  // What the file held each time an addition marked the counts stale.
  std::vector<Lines> FileAtEachMark;
  DictionaryWorkspace Ws{Outlines, Options, Model,
                         Scanner,  Ui,      [this] { FileAtEachMark.push_back(File()); }};
  DictionaryEditor Editor{Ws};
};

TEST_F(SuggestionActionsTest, AddPutsTickedProposalsInTheirSortedPlacesAndWritesTheFileOnce) {
  const Lines before{"FOOD", "\tAVOCADO (1)", "\tZUCCHINI (1)", "\tFRUIT", "\t\tLIME (1)"};
  Open(FreshFolder(), before);
  const int added = AddProposals(Editor, {{"FOOD", "KIWI (2)"},
                                          {"FOOD", "APPLE (1)"},
                                          {"FOOD\\FRUIT", "MANGO"},
                                          {"<ROOT>", "SNACK (1)"},
                                          {"FOOD", "AVOCADO (1)"}});
  EXPECT_EQ(added, 4);
  EXPECT_EQ(Ui.Log, Lines{"error: Word : AVOCADO already exists"});
  ASSERT_EQ(FileAtEachMark.size(), 4u);
  for (const Lines &file : FileAtEachMark) EXPECT_EQ(file, before);
  EXPECT_EQ(File(), (Lines{"SNACK (1)", "FOOD", "\tAPPLE (1)", "\tAVOCADO (1)", "\tKIWI (1)",
                           "\tZUCCHINI (1)", "\tFRUIT", "\t\tLIME (1)", "\t\tMANGO (1)"}));
  EXPECT_FALSE(Editor.HoldSaves);
}

TEST_F(SuggestionActionsTest, AdvancedRunsTheProgramWithThePathAsOneArgumentAndReloads) {
  const std::string folder = FreshFolder() + "/program folder";
  std::filesystem::create_directories(folder);
  Open(folder, {"FOOD", "\tAPPLE (1)"});
  EXPECT_EQ(AdvancedProgram(folder), "");
  const std::string program = folder + "/Vocabrix";
  WriteAll(program, "#!/bin/sh\n[ $# -eq 1 ] || exit 3\nprintf 'DRINK\\r\\n' >> \"$1\"\n");
  EXPECT_EQ(AdvancedProgram(folder), "");  // not executable yet
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ASSERT_EQ(AdvancedProgram(folder), program);

  EXPECT_TRUE(RunAdvancedSuggestions(Ws, folder, SpawnAndWait));
  EXPECT_EQ(Outlines.ListBox.SaveLines(), (Lines{"FOOD", "\tAPPLE (1)", "DRINK"}));
  EXPECT_EQ(FileAtEachMark.size(), 1u);
  EXPECT_TRUE(Ui.Log.empty());

  // A failing program is reported with its status; the dictionary is reloaded all the same.
  WriteAll(program, "#!/bin/sh\nprintf 'TOYS\\r\\n' >> \"$1\"\nexit 4\n");
  EXPECT_FALSE(RunAdvancedSuggestions(Ws, folder, SpawnAndWait));
  EXPECT_EQ(Outlines.ListBox.Count(), 4);
  ASSERT_EQ(Ui.Log.size(), 1u);
  EXPECT_NE(Ui.Log[0].find("exit status 4"), std::string::npos);
}

}  // namespace
}  // namespace kelvanor::dict
