#include "dict/thesaurus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dict/dict_test_util.h"
#include "dict/thesaurus_builder.h"
#include "dict/thesaurus_packing.h"

namespace kelvanor::dict {
namespace {

using testing::FreshFolder;
using testing::ReadAll;
using testing::Sha256;
using testing::TestDataPath;
using testing::WriteAll;
using Words = std::vector<std::string>;

TEST(ThesaurusBuilder, HandWrittenDataGivesTheReferenceFileByteForByte) {
  const ThesaurusBuildResult full = BuildEnglishThesaurus(TestDataPath("thesaurus/small.dat"));
  EXPECT_EQ(full.Headwords, 15u);
  EXPECT_EQ(full.EmptyRecords, 50u);
  EXPECT_EQ(full.Bytes, ReadAll(TestDataPath("thesaurus/small.ths")));

  const ThesaurusBuildResult tiny = BuildEnglishThesaurus(TestDataPath("thesaurus/small.dat"), 300);
  EXPECT_EQ(tiny.Headwords, 7u);
  EXPECT_LE(tiny.Bytes.size(), 300u * 6);
  EXPECT_EQ(tiny.Bytes, ReadAll(TestDataPath("thesaurus/small_300_blocks.ths")));
}

TEST(ThesaurusBuilder, PackingIsGreedyLongestGroupFirst) {
  // NATION: NATI (4) then ON; HAPPY: HA, PP, Y; GLAD: GL is no group.
  EXPECT_EQ(PackThesaurusText("NATION"), std::string("\x93\xE7"));
  EXPECT_EQ(PackThesaurusText("HAPPY"), std::string("HA\xCCY"));
  EXPECT_EQ(PackThesaurusText("GLAD"), "GLAD");
  for (const char *text : {"NATION", "COMPUTATIONS", "O'CLOCK", "X-RAY", "STRATIFIED"})
    EXPECT_EQ(UnpackThesaurusText(PackThesaurusText(text)), text);
}

TEST(ThesaurusBuilder, UnreadableDataIsReportedWithItsName) {
  const std::string folder = FreshFolder();
  try {
    BuildEnglishThesaurus(folder + "/none.dat");
    FAIL() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("none.dat"), std::string::npos);
  }
  WriteAll(folder + "/bad.dat", "UTF-8\nword|x\n");
  EXPECT_THROW(BuildEnglishThesaurus(folder + "/bad.dat"), std::runtime_error);
}

class SmallThesaurus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Ths.OpenThesaurus(TestDataPath("thesaurus/small.ths"))); }
  Thesaurus Ths;
};

TEST_F(SmallThesaurus, LookUpsFollowTheConversionRulesAndTheQueryCase) {
  const struct {
    const char *Word;
    Words Expected;
  } cases[] = {
      // plain and similar terms; related terms and antonyms left out
      {"happy", {"cheerful", "content", "felicitous", "glad", "well-chosen"}},
      {"HAPPY", {"CHEERFUL", "CONTENT", "FELICITOUS", "GLAD", "WELL-CHOSEN"}},
      {"Happy", {"Cheerful", "Content", "Felicitous", "Glad", "Well-chosen"}},
      {"hAppy", {"cHeerful", "cOntent", "fElicitous", "gLad", "wEll-chosen"}},
      // the first of two entries that differ only in case
      {"glad", {"beaming", "happy", "joyful"}},
      {"mass", {"bulk", "heap", "multitude", "people", "pile"}},
      // a second character that is not a letter
      {"x-ray", {"radiograph"}},
      {"o'clock", {"hour", "time"}},
      {"x", {"ten"}},
      // at most 10 related words, in file order before sorting
      {"good",
       {"decent", "fine", "nice", "proper", "right", "ripe", "solid", "sound", "superb", "well"}},
      // phrases and accented texts cannot be stored
      {"cafe", {"coffeehouse"}},
      {"café", {}},
      {"ice cream", {}},
      // only generic terms: no record with related words
      {"zebra", {}},
      // a related word only, and words past or before every record
      {"radiograph", {}},
      {"zzz", {}},
      {"aaa", {}},
      {"", {}},
      {"1st", {}},
  };
  for (const auto &c : cases) EXPECT_EQ(Ths.RelatedWords(c.Word), c.Expected) << c.Word;
}

// A file written by hand: header, magic, an index whose every entry points at block `first`,
// then the given records (text already packed, related block numbers).
struct CraftedRecord {
  std::string Packed;
  std::vector<unsigned> Related;
};

std::string CraftFile(const std::vector<CraftedRecord> &records, const char magic[2] = "\x09\xFE") {
  std::string bytes = "crafted\x1A";
  bytes += std::string(magic, 2);
  const std::size_t first = (bytes.size() + 1352 + 5) / 6;
  for (int e = 0; e < 676; ++e)
    bytes += std::string{static_cast<char>(first & 0xFF), static_cast<char>(first >> 8)};
  bytes.resize(first * 6, '\0');
  for (const CraftedRecord &r : records) {
    std::string rec(1, static_cast<char>(r.Packed.size()));
    rec += r.Packed;
    rec += static_cast<char>(r.Related.size());
    rec += '\0';
    for (unsigned b : r.Related)
      rec += std::string{static_cast<char>(b & 0xFF), static_cast<char>(b >> 8)};
    rec.resize((rec.size() / 6 + 1) * 6, '\0');
    bytes += rec;
  }
  return bytes;
}

TEST(ThesaurusReader, BracketTextsAreLeftOutAndAtMost90RelatedRecordsAreRead) {
  const std::string folder = FreshFolder();
  // Record 0 "A" with 100 related records; blocks are worked out from the layout: header 8 + 2
  // bytes, index 1352 -> first block 227; "A" takes (1 + 200 + 3) / 6 + 1 = 35 blocks.
  const unsigned first = 227, start = first + 35;
  std::vector<CraftedRecord> records{{"A", {}}};
  std::vector<std::string> texts;
  for (int i = 0; i < 100; ++i) {
    texts.push_back("B" + std::to_string(100 + i));  // 4 bytes: (4 + 3) / 6 + 1 = 2 blocks
    records[0].Related.push_back(start + 2 * i);
  }
  texts[0] = std::string("[TO BE");  // packed "[TO " group + "BE"
  texts[1] = "{XYZ";
  for (const std::string &t : texts)
    records.push_back({t == "[TO BE" ? std::string("\x8F") + "BE" : t, {}});
  WriteAll(folder + "/crafted.ths", CraftFile(records));
  Thesaurus ths;
  ASSERT_TRUE(ths.OpenThesaurus(folder + "/crafted.ths"));
  const Words words = ths.RelatedWords("A");
  ASSERT_EQ(words.size(), 88u);  // 90 read, two of them bracketed
  EXPECT_EQ(words.front(), "B102");
  EXPECT_EQ(words.back(), "B189");
}

TEST(ThesaurusReader, DamagedFilesAreRefusedOrGiveNothingWithoutReadingOutside) {
  const std::string folder = FreshFolder();
  const std::string good = CraftFile({{"CAR", {229}}, {"AUTO", {}}});  // CAR: 2 blocks
  const struct {
    const char *Name;
    std::string Bytes;
    bool Opens;
  } cases[] = {
      {"wrong magic", CraftFile({{"CAR", {229}}, {"AUTO", {}}}, "\x09\xFF"), false},
      {"no 0x1A", std::string(2000, 'x'), false},
      {"cut inside the index", good.substr(0, 500), false},
      {"index past the end", good.substr(0, 227 * 6), false},
      {"length past the end", good.substr(0, 227 * 6 + 2), true},
      {"related block past the end", CraftFile({{"CAR", {60000}}}), true},
      {"related count past the end", good.substr(0, 227 * 6 + 6), true},
  };
  for (const auto &c : cases) {
    const std::string path = folder + "/damaged.ths";
    WriteAll(path, c.Bytes);
    Thesaurus ths;
    EXPECT_EQ(ths.OpenThesaurus(path), c.Opens) << c.Name;
    EXPECT_TRUE(ths.RelatedWords("car").empty()) << c.Name;
  }
  WriteAll(folder + "/good.ths", good);
  Thesaurus ths;
  ASSERT_TRUE(ths.OpenThesaurus(folder + "/good.ths"));
  EXPECT_EQ(ths.RelatedWords("car"), Words{"auto"});
  EXPECT_FALSE(ths.OpenThesaurus(folder + "/missing.ths"));
}

// Debian's mythes-en-us data, when installed, converts to the file the reference script makes.
TEST(ThesaurusBuilder, DebianDataGivesTheReferenceChecksum) {
  const std::string dat = "/usr/share/mythes/th_en_US_v2.dat";
  const std::string sums = ReadAll(TestDataPath("thesaurus/debian_en_US_v2.sha256"));
  if (!std::filesystem::exists(dat) || Sha256(dat) != sums.substr(sums.find('\n') + 1, 64))
    GTEST_SKIP() << "mythes-en-us's th_en_US_v2.dat is not installed in the expected version";
  const std::string out = FreshFolder() + "/ENGLISH.THS";
  const ThesaurusBuildResult result = WriteEnglishThesaurus(dat, out);
  EXPECT_EQ(result.Headwords, 11808u);
  EXPECT_EQ(result.EmptyRecords, 12343u);
  EXPECT_EQ(result.Bytes.size(), 393216u);
  EXPECT_EQ(Sha256(out), sums.substr(sums.rfind('\n', sums.size() - 2) + 1, 64));
  Thesaurus ths;
  ASSERT_TRUE(ths.OpenThesaurus(out));
  EXPECT_FALSE(ths.RelatedWords("happy").empty());
  EXPECT_FALSE(ths.RelatedWords("car").empty());
  EXPECT_TRUE(ths.RelatedWords("computer").empty());
}

}  // namespace
}  // namespace kelvanor::dict
