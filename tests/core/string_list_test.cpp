#include "core/string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/text.h"

namespace kelvanor::core {
namespace {

std::string OutPath(const std::string &name) {
  const char *dir = std::getenv("KELVANOR_TEST_OUT");
  return (std::filesystem::path(dir ? dir : "/tmp") / name).string();
}

std::vector<std::string> Texts(const TS_StringList &list) {
  return list.ToVector();
}

TEST(StringListTest, CaseVariantsAreDistinctAndLowerCaseComesFirst) {
  TS_StringList list(true);
  list.Add("The");
  list.Add("the");
  list.Add("apple");
  list.Add("The");  // ignored duplicate
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"apple", "the", "The"}));
  int index = -1;
  EXPECT_TRUE(list.Find("The", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.Find("bee", index));
  EXPECT_EQ(index, 1);  // insertion point
  EXPECT_EQ(list.IndexOf("THE"), -1);
}

TEST(StringListTest, DuplicateModes) {
  TS_StringList accept(true, Duplicates::Accept);
  for (const char *t : {"b", "a", "b", "c", "b"}) accept.Add(t);
  EXPECT_EQ(accept.Count(), 5);
  int index = -1;
  EXPECT_TRUE(accept.Find("b", index));
  EXPECT_EQ(index, 1);  // the first of the equal entries

  TS_StringList error(true, Duplicates::Error);
  error.Add("a");
  EXPECT_THROW(error.Add("a"), std::invalid_argument);
  EXPECT_EQ(error.Count(), 1);

  TS_StringList unsorted;  // an unsorted list keeps everything in order of addition
  unsorted.Add("b");
  unsorted.Add("a");
  unsorted.Add("b");
  EXPECT_EQ(Texts(unsorted), (std::vector<std::string>{"b", "a", "b"}));
  EXPECT_EQ(unsorted.IndexOf("b"), 0);
  EXPECT_FALSE(unsorted.Find("z", index));
  EXPECT_EQ(index, -1);
}

TEST(StringListTest, PositionalOperationsAndSortedRestrictions) {
  TS_StringList list;
  list.Add("one");
  list.Add("three");
  list.Insert(1, "two");
  list.Insert(0, "zero");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"zero", "one", "two", "three"}));
  list.Exchange(0, 3);
  list.Move(0, 2);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "two", "three", "zero"}));
  list.Delete(1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "three", "zero"}));
  EXPECT_THROW(list.Strings(3), std::out_of_range);
  EXPECT_THROW(list.Insert(5, "x"), std::out_of_range);

  list.SetSorted(true);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "three", "zero"}));
  EXPECT_THROW(list.Insert(0, "a"), std::logic_error);
  EXPECT_THROW(list.Exchange(0, 1), std::logic_error);
  EXPECT_THROW(list.SetString(0, "x"), std::logic_error);
}

TEST(StringListTest, AddCountRules) {
  TS_StringList list(true);
  list.AddCount("word", 5, 1);
  list.AddCount("word", 5, 2);  // same record: not a new occurrence
  list.AddCount("word", 6, 1);
  int w = list.IndexOf("word");
  EXPECT_EQ(list.GetValue(w, FrequencySlot), 4);
  EXPECT_EQ(list.GetValue(w, RecordOccurrenceSlot), 2);
  EXPECT_EQ(list.GetValue(w, LastRecordSlot), 6);

  // Record number 0 counts a new record every time.
  list.AddCount("zero", 0, 1);
  list.AddCount("zero", 0, 1);
  list.AddCount("zero", 0, 1);
  EXPECT_EQ(list.GetValue(list.IndexOf("zero"), RecordOccurrenceSlot), 3);

  // A new text goes to its sorted position; slot 4 holds the count after adding, not the index.
  list.AddCount("apple", 1, 1);
  EXPECT_EQ(list.Strings(0), "apple");
  EXPECT_EQ(list.GetValue(0, InsertionOrderSlot), 3);

  // AddCountAt has no rule for record 0.
  const int z = list.IndexOf("zero");
  list.AddCountAt(z, 0, 10);
  EXPECT_EQ(list.GetValue(z, FrequencySlot), 13);
  EXPECT_EQ(list.GetValue(z, RecordOccurrenceSlot), 3);
}

TEST(StringListTest, ValuesAndRecords) {
  TS_StringList list;
  list.Add("bare");
  EXPECT_EQ(list.GetValue(-1, FrequencySlot), 0);
  EXPECT_EQ(list.GetValue(0, FrequencySlot), 0);  // no record
  EXPECT_FALSE(list.HasRecord(0));
  EXPECT_THROW(list.GetValue(1, 1), std::out_of_range);
  list.SetValue(0, DictionaryOrderSlot, -7);
  ASSERT_NE(list.Counts(0), nullptr);
  EXPECT_EQ(list.Counts(0)->DictionaryOrder, -7);
  EXPECT_EQ(list.GetValue(0, FrequencySlot), 0);

  list.Add("coded");
  list.SetData(1, "Animals");
  list.SetData(1, "Plants");  // an existing record stays
  EXPECT_EQ(list.GetData(1), "Animals");
  EXPECT_EQ(list.GetData(-1), "");
  list.SetValue(1, 1, 3);  // slot 1 of a dictionary entry is its weight
  EXPECT_EQ(list.Item(1)->Weight, 3);
  EXPECT_EQ(list.GetValue(1, 1), 3);
  list.SetData(0, "Ignored");  // entry 0 already has counters
  EXPECT_EQ(list.GetData(0), "");
  EXPECT_EQ(list.IndexOfData("Animals"), 1);
  EXPECT_EQ(list.IndexOfData("animals"), -1);  // byte comparison
}

TEST(StringListTest, CopiesOwnTheirRecords) {
  TS_StringList a(true);
  a.AddCount("x", 1, 5);
  a.Add("y");
  a.SetData(a.IndexOf("y"), "Cat");
  TS_StringList b(a);
  TS_StringList c;
  c.AddFrom(a, a.IndexOf("y"));
  c.AddStrings(a);
  b.SetValue(b.IndexOf("x"), FrequencySlot, 99);
  c.Item(0)->Category = "Changed";
  EXPECT_EQ(a.GetValue(a.IndexOf("x"), FrequencySlot), 5);
  EXPECT_EQ(a.GetData(a.IndexOf("y")), "Cat");
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(c.GetValue(1, FrequencySlot), 5);
  a.Delete(0);  // frees; the copies are unaffected
  a = b;
  EXPECT_EQ(a.GetValue(a.IndexOf("x"), FrequencySlot), 99);
}

TEST(StringListTest, SortByValue) {
  TS_StringList list(true);
  const std::pair<const char *, int32_t> values[] = {
      {"cat", 3}, {"dog", 7}, {"ant", 3}, {"eel", 123456}, {"bee", 0}};
  for (const auto &[text, value] : values) list.SetValue(list.Add(text), FrequencySlot, value);
  list.Add("fox");  // no record: value 0

  list.SortByValue(FrequencySlot, false);
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"eel", "dog", "ant", "cat", "bee", "fox"}));
  list.SortByValue(FrequencySlot, true);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"bee", "fox", "ant", "cat", "dog", "eel"}));

  TS_StringList extremes;
  extremes.SetValue(extremes.Add("max"), 1, INT32_MAX);
  extremes.SetValue(extremes.Add("min"), 1, INT32_MIN);
  extremes.SetValue(extremes.Add("zero"), 1, 0);
  extremes.SortByValue(1, true);
  EXPECT_EQ(Texts(extremes), (std::vector<std::string>{"min", "zero", "max"}));

  // Ties by word ending.
  TS_StringList endings;
  for (const char *t : {"ab", "ba", "ca", "cb"}) endings.SetValue(endings.Add(t), 1, 1);
  endings.SortByValueOfReversed(1, true);
  EXPECT_EQ(Texts(endings), (std::vector<std::string>{"ba", "ca", "ab", "cb"}));
}

TEST(StringListTest, FilesWriteCrLfAndReadAnyLineEnd) {
  TS_StringList list;
  list.Add("first");
  list.Add("");
  list.Add("last");
  const std::string path = OutPath("string_list_save.txt");
  list.SaveToFile(path);
  EXPECT_EQ(ReadFileBytes(path), "first\r\n\r\nlast\r\n");

  std::ofstream(path, std::ios::binary) << "b\na\r\nc";
  TS_StringList sorted(true);
  sorted.LoadLines(path);
  EXPECT_EQ(Texts(sorted), (std::vector<std::string>{"a", "b", "c"}));
  sorted.LoadLines(OutPath("no_such_file.txt"));
  EXPECT_EQ(sorted.Count(), 0);
  EXPECT_THROW(sorted.LoadFromFile(OutPath("no_such_file.txt")), std::runtime_error);
  EXPECT_THROW(list.SaveToFile(OutPath("no_such_dir/x.txt")), std::runtime_error);
}

// The tree behind the list must agree with a plain sorted vector through a long random mix of
// additions, deletions and lookups (enough entries for several levels of nodes).
TEST(StringListTest, AgreesWithPlainVectorUnderRandomEdits) {
  std::mt19937 rng(7);
  std::vector<std::string> pool;  // the model holds views into this pool: cheap to shift
  for (int i = 0; i < 3000; ++i) {
    pool.push_back("w" + std::to_string(i) + "a");
    pool.push_back("w" + std::to_string(i) + "A");
  }
  TS_StringList list(true, Duplicates::Accept);
  std::vector<std::string_view> model;
  auto less = [](std::string_view a, std::string_view b) { return CompareText(a, b) < 0; };
  auto modelTexts = [&model] { return std::vector<std::string>(model.begin(), model.end()); };
  for (int step = 0; step < 20000; ++step) {
    const std::string_view word = pool[rng() % pool.size()];
    const unsigned op = rng() % 10;
    if (op < 6 || model.empty()) {
      const int at = list.Add(word);
      const auto pos = std::lower_bound(model.begin(), model.end(), word, less);
      ASSERT_EQ(at, pos - model.begin());
      model.insert(pos, word);
    } else if (op < 8) {
      const int at = static_cast<int>(rng() % model.size());
      list.Delete(at);
      model.erase(model.begin() + at);
    } else {
      int index = -1;
      const bool found = list.Find(word, index);
      const auto pos = std::lower_bound(model.begin(), model.end(), word, less);
      ASSERT_EQ(index, pos - model.begin());
      ASSERT_EQ(found, pos != model.end() && *pos == word);
    }
  }
  ASSERT_EQ(Texts(list), modelTexts());
  for (int i = 0; i < list.Count(); i += 97) ASSERT_EQ(list[i], model[static_cast<size_t>(i)]);
  // Thinning the list out entry by entry keeps it consistent.
  while (list.Count() > 10) {
    const int at = static_cast<int>(rng() % static_cast<unsigned>(list.Count()));
    list.Delete(at);
    model.erase(model.begin() + at);
  }
  EXPECT_EQ(Texts(list), modelTexts());
}

TEST(StringListTest, UnsortedRandomInsertsAgreeWithVector) {
  std::mt19937 rng(11);
  TS_StringList list;
  std::vector<int> model;  // numbers stand for their texts: cheap to shift
  for (int step = 0; step < 8000; ++step) {
    const int at = static_cast<int>(rng() % (model.size() + 1));
    list.Insert(at, std::to_string(step));
    model.insert(model.begin() + at, step);
  }
  std::vector<std::string> expected;
  for (int n : model) expected.push_back(std::to_string(n));
  EXPECT_EQ(Texts(list), expected);
  list.SetSorted(true);
  std::stable_sort(
      expected.begin(), expected.end(),
      [](const std::string &a, const std::string &b) { return CompareText(a, b) < 0; });
  EXPECT_EQ(Texts(list), expected);
  int index = -1;
  EXPECT_TRUE(list.Find("4321", index));
  EXPECT_EQ(list[index], "4321");
}

TEST(StringListTest, CaseInsensitiveOnRequest) {
  TS_StringList list(true);
  list.SetCaseSensitive(false);
  list.Add("Apple");
  EXPECT_EQ(list.Add("apple"), 0);  // equal without case: ignored
  list.Add("banana");
  EXPECT_EQ(list.IndexOf("APPLE"), 0);
  EXPECT_EQ(list.Count(), 2);
}

}  // namespace
}  // namespace kelvanor::core
