#include "engine/work_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_lists.h"
#include "xbase/index_order.h"
#include "xbase/table.h"
#include "xbase/xbase_error.h"

namespace kelvanor::engine::testing {
namespace {

using xbase::FieldType;

std::string TestFolder() {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder = std::filesystem::path(out ? out : "/tmp") / "engine" /
                                       (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string() + "/";
}

std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes of every record of a table (its header, which holds the date, left out).
std::string Records(xbase::Table &table) {
  std::string bytes;
  for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
    table.GoTo(r);
    bytes.append(table.RecordData(), table.RecordLength());
  }
  return bytes;
}

struct Row {
  std::string Item;
  int32_t Id;
  uint32_t Record;
  int32_t Frequency;
  int32_t Unit;
  int Variable;
};

// A data table whose cross values change from record to record, in every kind of field.
std::unique_ptr<xbase::Table> CrossData(const std::string &folder) {
  auto data = xbase::Table::Create(folder + "CROSS.DBF", {{"SCORE", FieldType::Numeric, 6, 2},
                                                          {"NAME", FieldType::Character, 5, 0},
                                                          {"BORN", FieldType::Date, 8, 0},
                                                          {"OK", FieldType::Logical, 1, 0},
                                                          {"COUNT", FieldType::Numeric, 4, 0}});
  const char *names[] = {"ANN", "", "BOB", "CY"};
  for (int k = 0; k < 4; ++k) {
    data->Append();
    if (k != 1) data->SetFieldNumber(0, 1.25 * k - 2);
    data->SetFieldText(1, names[k]);
    if (k != 2) data->SetFieldDate(2, 2451545 + 400 * k);
    if (k != 3) data->SetFieldLogical(3, k % 2 == 0);
    data->SetFieldText(4, std::to_string(k * 7));
    data->Post();
  }
  return data;
}

// Rows as a run leaves them: each record's marker, then its items. Among the items: one longer
// than the first width (the table is widened), one longer than a field can hold, two whose keys
// are equal in an order (the same first 240 characters; a trailing blank), and bytes that sort
// below and above a blank.
std::vector<Row> SampleRows() {
  const std::string marker = MarkerItem;
  const std::string prefix(240, 'Q');
  std::vector<Row> rows;
  const std::vector<std::pair<std::string, int32_t>> items = {
      {"CAT", 0},          {"APPLE", 1},         {"A B", 2},
      {"ZED", 3},          {"ZED ", 4},          {"AB\x01", 5},
      {"AB", 6},           {"\xC9T\xC9", 7},     {std::string(45, 'L'), 8},
      {prefix + "ONE", 9}, {prefix + "TWO", 10}, {std::string(300, 'M'), 11}};
  uint32_t record = 1;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k % 3 == 0) {
      record = static_cast<uint32_t>(k / 3 + 1);
      rows.push_back({marker, -1, record, 7, 0, 1});
    }
    rows.push_back({items[k].first, items[k].second, record, int32_t(k) - 4, int32_t(k), 1});
    // The same item again in a later record, with another text variable.
    rows.push_back({items[(k * 5) % items.size()].first, items[(k * 5) % items.size()].second,
                    record, 2147483647, 3, 2});
  }
  return rows;
}

// Writes `rows` with the writer, the data table at each row's record as the run leaves it.
void WriteRows(WorkTableWriter &writer, xbase::Table &data, const std::vector<Row> &rows) {
  for (const Row &row : rows) {
    data.GoTo(row.Record);
    writer.Append(row.Item, row.Id, row.Record, row.Frequency, row.Unit, data, row.Variable);
  }
}

// Rows written whole from the row before hold exactly what the field-by-field writing of the
// same rows holds, cross values of every kind included.
TEST(WorkTableWriter, RowsHoldWhatTheFieldsWrittenOneByOneHold) {
  const std::string folder = TestFolder();
  auto data = CrossData(folder);
  const std::vector<int> cross = {0, 1, 2, 3, 4};
  const std::vector<Row> rows = SampleRows();
  WorkTableWriter writer(folder, *data, cross, 30, 2);
  WriteRows(writer, *data, rows);
  EXPECT_EQ(writer.WordsWidth(), MaxWordsWidth);
  auto work = writer.Release();

  auto expected = xbase::Table::Create(folder + "EXPECTED.DBF", [&] {
    std::vector<xbase::FieldDef> defs;
    for (const xbase::Field &f : work->Fields())
      defs.push_back({f.name, f.type, f.length, f.decimals});
    return defs;
  }());
  for (const Row &row : rows) {
    data->GoTo(row.Record);
    expected->Append();
    expected->SetFieldNumber(0, row.Record);
    expected->SetFieldText(1, row.Item);
    expected->SetFieldNumber(2, row.Frequency);
    for (int k = 0; k < 5; ++k) CopyFieldValue(*data, cross[std::size_t(k)], *expected, k + 3);
    expected->SetFieldNumber(8, row.Unit);
    expected->SetFieldNumber(9, row.Variable);
    expected->Post();
  }
  ASSERT_EQ(work->RecordCount(), rows.size());
  EXPECT_EQ(Records(*work), Records(*expected));
  work->Close();
  expected->Close();
  // The header (date aside) and every byte after it.
  const std::string a = ReadBytes(folder + "WORDREC.DBF"), b = ReadBytes(folder + "EXPECTED.DBF");
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a.substr(0, 1), b.substr(0, 1));
  EXPECT_EQ(a.substr(4), b.substr(4));
}

// A number a field cannot hold stops the writing with the table's message, on any row, and
// leaves no part of that row in the table.
TEST(WorkTableWriter, ANumberThatDoesNotFitFailsAsTheFieldWouldFail) {
  const std::string folder = TestFolder();
  auto data = CrossData(folder);
  WorkTableWriter writer(folder, *data, {}, 30);
  data->GoTo(1);
  writer.Append("CAT", 0, 1, 1, 1, *data);
  try {
    writer.Append("DOG", 1, 1, 1, -2147483647 - 1, *data);
    FAIL() << "a unit of 11 characters was written into WORDNO N(10)";
  } catch (const xbase::XbaseError &error) {
    EXPECT_NE(std::string(error.what()).find("WORDNO"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("does not fit"), std::string::npos) << error.what();
  }
  writer.Append("DOG", 1, 1, 1, 2, *data);
  EXPECT_EQ(writer.Table().RecordCount(), 2u);
}

// The order on WORDS built from the items in memory is the order built by reading the table:
// the same records (equal keys in table order, deleted rows left out, or kept when the table
// shows them) and the same keys, which an index file written from it holds.
TEST(WorkTableWriter, TheOrderFromMemoryIsTheOrderReadFromTheTable) {
  const std::string folder = TestFolder();
  auto data = CrossData(folder);
  const std::vector<Row> rows = SampleRows();
  WorkTableWriter writer(folder, *data, {1}, 30);
  WriteRows(writer, *data, rows);
  WorkRowItems items = writer.ReleaseRows();
  auto work = writer.Release();
  ASSERT_EQ(items.Count(), rows.size());

  const auto compare = [&](const std::string &name) {
    SCOPED_TRACE(name);
    const xbase::IndexOrder read = xbase::IndexOrder::Build(*work, WorkOrderTag, "WORDS", "");
    const xbase::IndexOrder built = items.Order(*work, WorkOrderTag);
    EXPECT_EQ(built.Tag(), read.Tag());
    EXPECT_EQ(built.Key(), read.Key());
    EXPECT_EQ(built.Records(), read.Records());
    xbase::IndexOrder::WriteCdx(folder + name + "-read.CDX", {&read});
    xbase::IndexOrder::WriteCdx(folder + name + "-built.CDX", {&built});
    EXPECT_EQ(ReadBytes(folder + name + "-built.CDX"), ReadBytes(folder + name + "-read.CDX"));
    read.WriteIdx(folder + name + "-read.IDX");
    built.WriteIdx(folder + name + "-built.IDX");
    EXPECT_EQ(ReadBytes(folder + name + "-built.IDX"), ReadBytes(folder + name + "-read.IDX"));
  };
  compare("all");
  for (uint32_t r : {2u, 5u, 6u, 11u, uint32_t(rows.size())}) {
    work->GoTo(r);
    work->SetDeleted(true);
    work->Post();
    items.Drop(r);
  }
  compare("dropped");
  work->SetHideDeleted(false);
  compare("shown");
  work->SetHideDeleted(true);
  for (uint32_t r = 1; r <= work->RecordCount(); ++r) {
    work->GoTo(r);
    work->SetDeleted(true);
    work->Post();
    items.Drop(r);
  }
  compare("none");
  // Rows the items do not describe: the order is read from the table.
  work->Append();
  work->SetFieldText(1, "AARDVARK");
  work->Post();
  compare("more");
}

}  // namespace
}  // namespace kelvanor::engine::testing
