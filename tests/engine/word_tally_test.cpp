#include "engine/word_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/string_list.h"
#include "core/text.h"

namespace kelvanor::engine {
namespace {

// Texts that share long beginnings, differ only in accents or case, end where another goes on,
// and hold punctuation, digits and bytes above 127: the cases where a shortcut in ordering them
// could part from the list's comparison.
std::vector<std::string> MixedTexts() {
  const std::string alphabet = "AaBbEe\xC9\xE9\xC8Zz09-'_ .\x80\xFF";
  std::mt19937 random(13);
  std::vector<std::string> texts = {
      "A",   "AB",  "ABC",       "ABCDEFGHIJ", "ABCDEFGHIK", "ABCDEFGHI",  "\xC9T\xC9",
      "ETE", "ete", "\xE9t\xE9", "-",          "",           "ZZZZZZZZZZZ"};
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  std::shuffle(texts.begin(), texts.end(), random);
  return texts;
}

// The tally's texts written into an empty sorted list (built at once) and into lists that take
// them one by one (a list already holding an entry; a list that compares without case, where
// texts tie) end in the order and with the counts that adding each text in turn gives.
TEST(WordTallyTest, WritingIntoAListGivesWhatAddingEachTextGives) {
  const std::vector<std::string> texts = MixedTexts();
  WordTally tally;
  tally.Clear(0);
  for (std::size_t i = 0; i < texts.size(); ++i)
    tally.AddCount(texts[i], static_cast<int32_t>(i % 7 + 1), static_cast<int32_t>(i + 1));
  for (const bool caseSensitive : {true, false}) {
    for (const bool startEmpty : {true, false}) {
      SCOPED_TRACE(testing::Message() << "case " << caseSensitive << ", empty " << startEmpty);
      core::TS_StringList written(true);
      core::TS_StringList expected(true);
      written.SetCaseSensitive(caseSensitive);
      expected.SetCaseSensitive(caseSensitive);
      if (!startEmpty) {
        written.Add("M");
        expected.Add("M");
      }
      tally.WriteTo(written);
      // In the order of the texts' comparison, each added and given its counts.
      std::vector<int> order(static_cast<std::size_t>(tally.Count()));
      for (int e = 0; e < tally.Count(); ++e) order[std::size_t(e)] = e;
      std::sort(order.begin(), order.end(),
                [&](int a, int b) { return core::CompareText(tally.Text(a), tally.Text(b)) < 0; });
      for (int e : order) expected.SetCounts(expected.Add(tally.Text(e)), tally.CountsAt(e));
      ASSERT_EQ(written.Count(), expected.Count());
      for (int i = 0; i < expected.Count(); ++i) {
        ASSERT_EQ(written[i], expected[i]) << "at " << i;
        for (int slot = 1; slot <= 5; ++slot)
          EXPECT_EQ(written.GetValue(i, slot), expected.GetValue(i, slot)) << written[i];
      }
      for (int i = 1; i < written.Count(); ++i)
        EXPECT_LT(written.CompareStrings(written[i - 1], written[i]), 0);
    }
  }
}

}  // namespace
}  // namespace kelvanor::engine
