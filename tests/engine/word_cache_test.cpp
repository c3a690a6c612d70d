#include "engine/word_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvanor::engine::testing {
namespace {

// Every text keeps the number it was given, and texts that differ anywhere get different
// numbers: texts compared in the slot alone (up to 8 bytes), texts sharing their first 8 bytes
// (compared in the pool), texts past the longest length the slot records, and many texts that
// make the table grow several times, each keeping its value.
TEST(WordCacheTest, EachDistinctTextKeepsOneNumberAndItsValue) {
  std::vector<std::string> texts = {"",
                                    "A",
                                    "B",
                                    "AB",
                                    "BA",
                                    "ABC",
                                    "ACB",
                                    "CBA",
                                    "ABCD",
                                    "ABDC",
                                    "ABCDE",
                                    "ABCDEFGH",
                                    "ABCDEFGI",
                                    "BBCDEFGH",
                                    "ABCDEFGHI",
                                    "ABCDEFGHJ",
                                    "ABCDEFGHIJKLMNOP",
                                    "ABCDEFGHIJKLMNOQ",
                                    "ABCDEFGHIJKLMNOPQ",
                                    "ABCDEFGHIJKLMNOPR",
                                    std::string("A\0", 2),
                                    std::string("\0A", 2)};
  const std::string longText(300, 'X');
  for (std::size_t n : {254, 255, 256, 257, 300}) texts.push_back(longText.substr(0, n));
  texts.push_back(longText.substr(0, 256) + "Y");
  texts.push_back(longText.substr(0, 255) + "Y");
  for (int i = 0; i < 5000; ++i) texts.push_back("W" + std::to_string(i * 7919));

  BasicWordCache<int> cache;
  cache.Clear();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    bool added = false;
    ASSERT_EQ(cache.FindOrAdd(texts[i], added), i) << texts[i];
    EXPECT_TRUE(added);
    cache[static_cast<uint32_t>(i)] = static_cast<int>(i) * 3;
  }
  ASSERT_EQ(cache.Size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    bool added = true;
    uint64_t hash = 0;
    const std::string copy = texts[i];  // another buffer: found by content
    EXPECT_EQ(cache.FindOrAdd(copy, added, hash), i) << texts[i];
    EXPECT_FALSE(added);
    EXPECT_EQ(hash, BasicWordCache<int>::HashOf(texts[i]));
    EXPECT_EQ(cache[static_cast<uint32_t>(i)], static_cast<int>(i) * 3);
  }
}

}  // namespace
}  // namespace kelvanor::engine::testing
