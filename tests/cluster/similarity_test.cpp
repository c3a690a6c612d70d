// The similarity stage: which items take part, the pair counts by unit and the five
// coefficients, against counts and coefficients worked out by hand.

#include "cluster/similarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/numbers.h"
#include "engine/record_rows.h"
#include "xbase/table.h"

namespace kelvanor::cluster {
namespace {

using engine::RecordRowList;

// Builds per-record rows: each record is a list of (item, unit, frequency, text variable).
struct Row {
  std::string Item;
  int Unit = 1;
  int Frequency = 1;
  int Variable = 1;
};
void AddRecord(RecordRowList &rows, uint32_t record, const std::vector<Row> &items,
               int textVariables = 1) {
  static const std::vector<std::string> Names = {"A", "B", "C", "I", "J", "X"};
  rows.BeginRecord(record, "", textVariables);
  rows.Append(RecordRowList::MarkerId, 1, 0, 5, 0);
  for (const Row &row : items) {
    const auto id =
        static_cast<int32_t>(std::find(Names.begin(), Names.end(), row.Item) - Names.begin());
    rows.SetItem(id, row.Item);
    rows.Append(id, row.Variable, row.Unit, row.Frequency, 0);
  }
}

PairCounter Count(const RecordRowList &rows, const std::vector<std::string> &items,
                  SimilarityCoefficient code, int window = 0) {
  PairCounter counter(static_cast<int>(items.size()), code, window);
  EXPECT_TRUE(CountPairs(rows, items, counter, {}));
  return counter;
}

// Records: {A,B} {A,B,C} {A} {C} {B,C}: A, B and C occur in 3 records each; A and B share 2,
// A and C share 1, B and C share 2.
RecordRowList HandFixture() {
  RecordRowList rows;
  AddRecord(rows, 1, {{"A", 1, 2}, {"B", 1, 1}});
  AddRecord(rows, 2, {{"A", 1, 1}, {"B", 1, 1}, {"C", 1, 2}});
  AddRecord(rows, 3, {{"A", 1, 1}});
  AddRecord(rows, 4, {{"C", 1, 1}});
  AddRecord(rows, 5, {{"B", 1, 3}, {"C", 1, 1}});
  return rows;
}

TEST(Similarity, CoefficientsOfTheHandWorkedRecords) {
  const std::vector<std::string> items = {"A", "B", "C"};
  // a, b, c of (A,B) = 2, 1, 1 and of (A,C) = 1, 2, 2.
  struct Case {
    SimilarityCoefficient Code;
    double AB, AC;
  } cases[] = {
      {SimilarityCoefficient::Jaccard, 2.0 / 4, 1.0 / 5},
      {SimilarityCoefficient::Sorensen, 4.0 / 6, 2.0 / 6},
      {SimilarityCoefficient::Ochiai, 2.0 / 3, 1.0 / 3},
      {SimilarityCoefficient::Inclusion, 2.0 / 3, 1.0 / 3},
      // Frequency vectors over the five records: A (2,1,1,0,0), B (1,1,0,0,3), C (0,2,0,1,1).
      // cos(A,B) = 3/sqrt(6*11), cos(A,C) = 2/sqrt(6*6); the distance is sqrt(2 - 2 cos).
      {SimilarityCoefficient::CosineFrequency, std::sqrt(2 - 2 * 3 / std::sqrt(66.0)),
       std::sqrt(2 - 2 * 2 / 6.0)},
  };
  const RecordRowList rows = HandFixture();
  for (const Case &c : cases) {
    PairCounter counter = Count(rows, items, c.Code);
    EXPECT_EQ(counter.Count(1, 1), 3u);
    EXPECT_EQ(counter.Count(1, 2), 2u);
    EXPECT_EQ(counter.Count(3, 1), 1u);
    const std::vector<double> values = Coefficients(counter, c.Code);
    EXPECT_NEAR(values[0 * 3 + 1], c.AB, 1e-15) << int(c.Code);
    EXPECT_NEAR(values[1 * 3 + 0], c.AB, 1e-15) << int(c.Code);
    EXPECT_NEAR(values[0 * 3 + 2], c.AC, 1e-15) << int(c.Code);
    // The diagonal carries each item's own count, for the cosine index too.
    EXPECT_EQ(values[4], 3.0);
  }
}

TEST(Similarity, CosineDistanceOfItemsThatNeverMeetIsTheLargest) {
  RecordRowList rows;
  AddRecord(rows, 1, {{"A", 1, 2}, {"B", 1, 4}});
  AddRecord(rows, 2, {{"C", 1, 1}});
  const std::vector<std::string> items = {"A", "B", "C"};
  PairCounter counter = Count(rows, items, SimilarityCoefficient::CosineFrequency);
  const std::vector<double> values = Coefficients(counter, SimilarityCoefficient::CosineFrequency);
  EXPECT_NEAR(values[1], 0.0, 1e-7);            // identical profiles
  EXPECT_DOUBLE_EQ(values[2], std::sqrt(2.0));  // never in one record
  // "DATA.MAP" holds the distance itself under the cosine index, 1 - coefficient otherwise.
  const std::string map = MapFileText(items, values, SimilarityCoefficient::CosineFrequency);
  EXPECT_NE(map.find("\r\n1.4142135623731\r\n"), std::string::npos) << map;
}

TEST(Similarity, WordWindowCountsPairsOfOccurrencesAndCoefficientsStayWithinOne) {
  const std::vector<std::string> items = {"I", "J"};
  // "I I" with a window of two words: each occurrence, plus the ordered pair of the two.
  RecordRowList twice;
  AddRecord(twice, 1, {{"I", 1}, {"I", 2}, {"J", 4}});
  EXPECT_EQ(Count(twice, items, SimilarityCoefficient::Jaccard, 1).Count(1, 1), 4u);
  EXPECT_EQ(Count(twice, items, SimilarityCoefficient::Jaccard, 1).Count(1, 2), 0u);

  // "i j i j i j": five adjacent pairs, three occurrences each. The pair count stays 5 in
  // "CROSS.DAT"; the coefficient uses a = min(5, 3, 3), so it is 1, not 5.
  RecordRowList alternating;
  AddRecord(alternating, 1, {{"I", 1}, {"J", 2}, {"I", 3}, {"J", 4}, {"I", 5}, {"J", 6}});
  for (const auto code : {SimilarityCoefficient::Jaccard, SimilarityCoefficient::Sorensen,
                          SimilarityCoefficient::Ochiai, SimilarityCoefficient::Inclusion}) {
    PairCounter counter = Count(alternating, items, code, 1);
    EXPECT_EQ(counter.Count(1, 2), 5u);
    EXPECT_EQ(counter.Count(1, 1), 3u);
    const std::vector<double> values = Coefficients(counter, code);
    EXPECT_DOUBLE_EQ(values[1], 1.0) << int(code);
    const std::string cross = CrossFileText(items, counter, values);
    EXPECT_EQ(cross, "2\r\nI\r\nJ\r\n3\t1\r\n5\t1\r\n5\t1\r\n3\t1\r\n");
  }
}

TEST(Similarity, RowsAreGroupedByTheirOwnRecordWhateverTheirOrder) {
  const std::vector<std::string> items = {"A", "B", "C"};
  // Record 1 left out by a filter; record 2's rows split in two runs (as a reordering of the
  // shared list leaves them); two text variables holding A in the same unit.
  RecordRowList rows;
  AddRecord(rows, 2, {{"A", 1, 1, 1}}, 2);
  AddRecord(rows, 3, {{"B", 1, 1, 1}, {"C", 1, 1, 1}}, 2);
  AddRecord(rows, 2, {{"A", 1, 2, 2}, {"B", 1, 1, 2}}, 2);
  PairCounter counter = Count(rows, items, SimilarityCoefficient::Jaccard);
  EXPECT_EQ(counter.Count(1, 1), 1u);  // one unit entry: the two variables' rows merged
  EXPECT_EQ(counter.Count(1, 2), 1u);  // A and B share record 2
  EXPECT_EQ(counter.Count(2, 3), 1u);
  EXPECT_EQ(counter.Count(1, 3), 0u);
  PairCounter cosine = Count(rows, items, SimilarityCoefficient::CosineFrequency);
  EXPECT_DOUBLE_EQ(cosine.NormSquared(1), 9.0);  // (1 + 2)^2: one entry, not 1^2 + 2^2
}

TEST(Similarity, ItemsInReversedTextOrderWithoutItemsOfValueZero) {
  core::TS_StringList included(true);
  for (const char *text : {"cat", "bat", "dog", "cow"}) included.Add(text);
  for (int i = 0; i < included.Count(); ++i) {
    included.SetValue(i, 1, 3);
    included.SetValue(i, 2, included.Strings(i) == "cow" ? 0 : 1);
  }
  // Read backwards: "tac", "tab", "god": dog, bat, cat. "cow" occurs in no record.
  EXPECT_EQ(BuildItemList(included, SimilarityCoefficient::Jaccard),
            (std::vector<std::string>{"dog", "bat", "cat"}));
  EXPECT_EQ(BuildItemList(included, SimilarityCoefficient::CosineFrequency).size(), 4u);
}

TEST(Similarity, StoppingTheRowPassAndItemsWithoutRows) {
  RecordRowList rows;
  for (uint32_t r = 1; r <= 40; ++r) AddRecord(rows, r, {{"A"}, {"B"}});
  PairCounter counter(3, SimilarityCoefficient::Jaccard, 0);
  EXPECT_FALSE(
      CountPairs(rows, {"A", "B", "C"}, counter, [](std::size_t, std::size_t) { return false; }));
  PairCounter full(3, SimilarityCoefficient::Jaccard, 0);
  ASSERT_TRUE(CountPairs(rows, {"A", "B", "C"}, full, {}));
  EXPECT_EQ(FirstItemWithoutRows(full), 3);
}

TEST(Similarity, NumberTextMatchesTheGeneralFormat) {
  std::vector<double> values = {0,
                                1,
                                -1,
                                0.5,
                                1.0 / 3,
                                2.0 / 3,
                                1e-4,
                                9.99e-5,
                                1e-5,
                                1.5e-7,
                                123456789012345.0,
                                1e15,
                                2e20,
                                std::sqrt(2.0),
                                0.1 + 0.2};
  uint64_t seed = 7;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double unit = double(seed >> 11) / double(1ULL << 53);
    values.push_back(std::ldexp(unit, int(seed % 80) - 40) * ((seed & 1) ? -1 : 1));
  }
  for (const double v : values) {
    std::string text;
    AppendGeneral(text, v);
    EXPECT_EQ(text, core::FormatGeneral(v)) << v;
  }
}

TEST(Similarity, DiskRowsCountAsTheRowsInMemory) {
  const char *out = std::getenv("KELVANOR_TEST_OUT");
  const std::filesystem::path folder =
      std::filesystem::path(out ? out : "/tmp/kelvanor-tests") / "cluster-disk";
  std::filesystem::create_directories(folder);
  auto table = xbase::Table::Create((folder / "WORDREC.DBF").string(),
                                    {{"RECORDNO", xbase::FieldType::Numeric, 6, 0},
                                     {"WORDS", xbase::FieldType::Character, 30, 0},
                                     {"FREQ", xbase::FieldType::Numeric, 6, 0},
                                     {"WORDNO", xbase::FieldType::Numeric, 6, 0}});
  const RecordRowList memory = HandFixture();
  for (int i = 0; i < memory.Count(); ++i) {
    table->Append();
    table->SetFieldNumber(0, memory.RecordNumber(i));
    table->SetFieldText(1, memory.Item(i));
    table->SetFieldNumber(2, memory.GetValue(i, 1));
    table->SetFieldNumber(3, memory.Unit(i));
    table->Post();
  }
  const std::vector<std::string> items = {"A", "B", "C"};
  for (const auto code : {SimilarityCoefficient::Jaccard, SimilarityCoefficient::CosineFrequency}) {
    PairCounter fromMemory = Count(memory, items, code);
    PairCounter fromDisk(3, code, 0);
    ASSERT_TRUE(CountPairs(*table, items, fromDisk, {}));
    EXPECT_EQ(fromDisk.CountData(), fromMemory.CountData());
    EXPECT_EQ(Coefficients(fromDisk, code), Coefficients(fromMemory, code));
  }
}

}  // namespace
}  // namespace kelvanor::cluster
