#pragma once

// A small data table and dictionaries in a fresh folder, and a Session over them, for the
// counting run and word table tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "engine/counting_run.h"
#include "xbase/table.h"

namespace kelvanor::engine::testing {

struct FixtureRecord {
  FixtureRecord(std::string text, std::string note = "", std::string group = "",
                bool deleted = false)
      : Text(std::move(text)), Note(std::move(note)), Group(std::move(group)), Deleted(deleted) {}
  std::string Text;
  std::string Note;   // second text variable
  std::string Group;  // cross variable (N(3)); "" = blank
  bool Deleted = false;
};

class CountingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *out = std::getenv("KELVANOR_TEST_OUT");
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    Folder = (std::filesystem::path(out ? out : "/tmp") / "engine" /
              (std::string(info->test_suite_name()) + "." + info->name()))
                 .string() +
             "/";
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    Session.ProgramFolder = Folder;
    Session.TempFolder = Folder;
    Options.SubstitutionActive = false;  // until a test writes a dictionary
    Options.ExclusionActive = false;
    Options.MinStat = 1;
    Options.MinStat2 = 5;
    Options.ChangeL = Folder + "TEST.CAT";
    Options.ExclusionL = Folder + "TEST.EXC";
  }

  // Creates DATA.DBF with TEXT (memo), NOTE C(40), GROUP N(3) and opens it in record order.
  void MakeTable(const std::vector<FixtureRecord> &records) {
    using xbase::FieldType;
    const std::string path = Folder + "DATA.DBF";
    Session.Table.reset();  // a test may make its table again
    {
      auto table = xbase::Table::Create(path, {{"TEXT", FieldType::Memo, 10, 0},
                                               {"NOTE", FieldType::Character, 40, 0},
                                               {"GROUP", FieldType::Numeric, 3, 0}});
      for (const FixtureRecord &r : records) {
        table->Append();
        table->SetMemo(0, r.Text);
        table->SetFieldText(1, r.Note);
        table->SetFieldText(2, r.Group);
        if (r.Deleted) table->SetDeleted(true);
        table->Post();
      }
      table->Close();
    }
    Session.DataFile = path;
    Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive);
    Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
    Session.TextVariables = {"TEXT"};
  }

  // GROUP as the cross variable, with `missing` as its missing value 1.
  void UseGroup(const std::string &missing = "") {
    Session.CrossVariables = {"GROUP"};
    Session.VariableInfoList.assign(Session.TextVariables.size(), app::VariableInfo{});
    app::VariableInfo group;
    group.Name = "GROUP";
    group.Missing1 = missing;
    Session.VariableInfoList.push_back(group);
  }

  void WriteFile(const std::string &name, const std::vector<std::string> &lines) {
    std::ofstream out(Folder + name, std::ios::binary);
    for (const std::string &line : lines) out << line << "\r\n";
  }

  // The dictionary on; no exclusion list unless one is written.
  void UseDictionary(const std::vector<std::string> &lines) {
    WriteFile("TEST.CAT", lines);
    Options.SubstitutionActive = true;
  }
  void UseExclusion(const std::vector<std::string> &words) {
    WriteFile("TEST.EXC", words);
    Options.ExclusionActive = true;
  }

  RunOutcome Count() { return CountWords(Session, Options, Ui); }

  // Frequency and record occurrence of every entry of a list.
  static std::map<std::string, std::pair<int, int>> CountsOf(const core::TS_StringList &list) {
    std::map<std::string, std::pair<int, int>> counts;
    for (int i = 0; i < list.Count(); ++i)
      counts[list[i]] = {list.GetValue(i, core::FrequencySlot),
                         list.GetValue(i, core::RecordOccurrenceSlot)};
    return counts;
  }
  std::map<std::string, std::pair<int, int>> Counted() const {
    return CountsOf(Session.Engine.CountedWords);
  }
  std::map<std::string, std::pair<int, int>> Included() const {
    return CountsOf(Session.Engine.Dictionary.IncludedWords);
  }
  // The per-record rows as "key=frequency".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    const RecordRowList &list = Session.Engine.RecordRows;
    for (int i = 0; i < list.Count(); ++i)
      rows.push_back(list[i] + "=" + std::to_string(list.GetValue(i, core::FrequencySlot)));
    return rows;
  }

  std::string Folder;
  app::Session Session;
  app::Options Options;
  app::ScriptedUserInterface Ui;
};

}  // namespace kelvanor::engine::testing
