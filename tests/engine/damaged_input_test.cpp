// Tables whose field definitions are unusual or unknown: the counting run either copes soundly or
// refuses with a message, never counts garbage or stops half-way.

#include <gtest/gtest.h>

#include "counting_fixture.h"
#include "engine/work_table.h"
#include "xbase/xbase_test_util.h"

namespace kelvanor::engine {
namespace {

class DamagedInputTest : public testing::CountingFixture {};

TEST_F(DamagedInputTest, DiskRunCopiesANumericFieldWithMoreDecimalsThanWidth) {
  // SCORE N(1,5): read fine as a number, but its definition cannot be written as it stands.
  using xbase::FieldType;
  const std::string path = Folder + "DATA.DBF";
  {
    auto table = xbase::Table::Create(
        path, {{"TEXT", FieldType::Character, 40, 0}, {"SCORE", FieldType::Numeric, 1, 0}});
    for (const auto &[text, score] : {std::pair{"alpha beta", "5"}, std::pair{"beta gamma", "7"}}) {
      table->Append();
      table->SetFieldText(0, text);
      table->SetFieldText(1, score);
      table->Post();
    }
  }
  std::string bytes = xbase::test::ReadBytes(path);
  bytes[32 + 32 + 17] = 5;  // SCORE's decimals
  xbase::test::WriteBytes(path, bytes);
  Session.DataFile = path;
  Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive, true);
  Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
  Session.TextVariables = {"TEXT"};
  Session.CrossVariables = {"SCORE"};
  Session.VariableInfoList.assign(2, app::VariableInfo{});
  Options.WorkOnDisk = true;

  ASSERT_EQ(Count(), RunOutcome::Completed) << ::testing::PrintToString(Ui.Errors());
  xbase::Table &work = *Session.Engine.WorkTable;
  const xbase::Field &score = work.Fields().at(std::size_t(work.FieldIndex("SCORE")));
  EXPECT_GE(score.length, score.decimals + 2);
  std::vector<std::string> values;
  for (uint32_t r = 1; r <= work.RecordCount(); ++r) {
    work.GoTo(r);
    if (!work.IsDeleted() && work.FieldText("WORDS") == "BETA")
      values.push_back(work.FieldText("SCORE"));
  }
  EXPECT_EQ(values, (std::vector<std::string>{"5", "7"}));
}

TEST_F(DamagedInputTest, AFieldOfUnknownTypeIsNoTextVariable) {
  MakeTable({{"one two", "note one"}});
  // NOTE (the second field) gets a type code this program does not know.
  Session.Table.reset();
  std::string bytes = xbase::test::ReadBytes(Session.DataFile);
  bytes[32 + 32 + 11] = 'Q';
  xbase::test::WriteBytes(Session.DataFile, bytes);
  Session.Table = xbase::Table::Open(Session.DataFile, xbase::OpenMode::Exclusive, true);
  Session.Table->GoTo(1);
  EXPECT_EQ(Session.Table->FieldText("NOTE"), "note one");  // its raw bytes stay readable

  Session.TextVariables = {"NOTE"};
  EXPECT_EQ(Count(), RunOutcome::SetupFailed);
  ASSERT_EQ(Ui.Errors().size(), 1u);
  EXPECT_EQ(Ui.Errors()[0], "The field NOTE cannot be analysed as text: its type Q is not known");
  EXPECT_TRUE(Counted().empty());
}

}  // namespace
}  // namespace kelvanor::engine
