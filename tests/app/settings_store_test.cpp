#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/string_list.h"

namespace kelvanor::app {
namespace {

namespace fs = std::filesystem;

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = fs::path(std::getenv("KELVANOR_TEST_OUT")) /
             ("app_settings_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    Files.ProgramFile = (Folder / "KELVANOR.INI").string();
    Files.OptionFile = (Folder / "DATA.OPT").string();
  }

  void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path Folder;
  SettingsFiles Files;
};

// Every persisted option away from its default.
Options Changed() {
  Options o;
  o.Width = 900, o.Height = 700, o.Top = 20, o.Left = 30;
  o.SubstitutionActive = false, o.ChangeL = "/d/SENTIMENT.CAT", o.IncludeLevel = 3;
  o.ExclusionActive = false, o.ExclusionL = "/d/STOPWORDS.EXC", o.Collapse = true;
  o.CatOnly = false, o.Overlap = true, o.ExcludeCName = false, o.MinStat = 12;
  o.MinStatF = false, o.ForceInclude = true, o.MinStat2 = 7, o.MinStatF2 = true;
  o.ForceExclude = true;
  o.InBraces = true, o.InBracket = true, o.IgnoreBracket = true, o.ProcessNumeric = true;
  o.ValidChar2 = "_#", o.CaseSensitive = true, o.SampleOnly = true, o.SkipSize = 9;
  o.CrossInfo = true, o.WorkOnDisk = true, o.NoteFields = "NOTE", o.NoThesaurus = true;
  o.ShowRecord = true, o.RecordWindow = 321, o.CustomColors = true;
  o.SortWordList = 4, o.Kelvanor = 1, o.DisplayStat = 3, o.SortTableList = 2;
  o.TwoTails = true, o.RelFreq = false, o.KWICList = 2, o.KWICSort = 2;
  o.KwicUserWord = "LOVE*", o.ContextDelimitor = 4, o.NbWords = 9, o.WithinSentence = true;
  o.WidthDendrogram = 120, o.FontSize = 12, o.Leaves = 1, o.OccIndicator = 3;
  o.WindowWord = 8, o.ToleranceValue = 4, o.MaxIterations = 1000, o.Animation = true;
  o.Classic = false;
  o.SaveWord = false, o.AppendTo = true, o.TypeOfData = 2, o.UsePrefix = false;
  o.VarPrefix = "W", o.SaveKwic = false, o.AllWords = true;
  o.EnglishDict = false, o.BritishDict = true, o.FrenchDict = true, o.ItalianDict = true;
  o.SpanishDict = true, o.GermanDict = true, o.DutchDict = true, o.LegalDict = true;
  o.MedicalDict = true, o.UserDict = false, o.ConfirmAdd = false, o.IgnoreNumbers = false;
  o.IgnoreUppercase = false;
  return o;
}

LoadContext WithNote() {
  LoadContext context;
  context.NoteFieldItems = {"<none>", "TEXT", "NOTE"};
  return context;
}

TEST_F(SettingsStore, EveryOptionSurvivesARoundTrip) {
  const Options saved = Changed();
  SaveOptions(saved, Files.OptionFile);
  Options loaded;
  LoadOptions(loaded, false, Files, WithNote());
  EXPECT_TRUE(loaded == saved);
}

TEST_F(SettingsStore, KeysAreWrittenWithTheirOwnSpellingsAndEncodings) {
  Options o = Changed();
  SaveOptions(o, Files.OptionFile);
  const std::string text = ReadFile(Files.OptionFile);
  for (const char *line :
       {"[Kelvanor]", "Probability=2", "RelativeFreq=0", "Vertical lines=1", "Show words=1",
        "Categorize=0", "Category List=/d/SENTIMENT.CAT", "Minimum frequency=12", "MinFreq2=7",
        "MinStat2=1", "Nb Records to skip=9", "Note=NOTE", "KWIC delimitor=4", "MDS Metric=0",
        "Variable prefix=W", "[Spelling]", "American=0", "Ignore Words in Uppercase=0",
        "Width=900"})
    EXPECT_NE(text.find(std::string(line) + "\r\n"), std::string::npos) << line;
  EXPECT_EQ(text.find("NoteVisible"), std::string::npos);

  o.TwoTails = false;
  o.RelFreq = true;
  SaveOptions(o, Files.OptionFile);
  const std::string again = ReadFile(Files.OptionFile);
  EXPECT_NE(again.find("Probability=1\r\n"), std::string::npos);
  EXPECT_NE(again.find("RelativeFreq=1\r\n"), std::string::npos);
}

TEST_F(SettingsStore, ProbabilityAndRelativeFrequencyCodes) {
  struct Case {
    const char *value;
    bool twoTails;
    bool relFreq;
  };
  for (const Case &c : std::initializer_list<Case>{
           {"1", false, true}, {"2", true, false}, {"0", true, false}, {"7", true, false}}) {
    WriteFile(Files.OptionFile, std::string("[Kelvanor]\r\nProbability=") + c.value +
                                    "\r\nRelativeFreq=" + c.value + "\r\n");
    Options o;
    LoadOptions(o, false, Files);
    EXPECT_EQ(o.TwoTails, c.twoTails) << c.value;
    EXPECT_EQ(o.RelFreq, c.relFreq) << c.value;
  }
  // Without the keys: one tail, relative frequencies.
  WriteFile(Files.OptionFile, "[Kelvanor]\r\n");
  Options o;
  o.TwoTails = true;
  o.RelFreq = false;
  LoadOptions(o, false, Files);
  EXPECT_FALSE(o.TwoTails);
  EXPECT_TRUE(o.RelFreq);
}

TEST_F(SettingsStore, AMaximizedWindowKeepsTheLastNormalBounds) {
  Options o;
  o.Width = 700;
  SaveOptions(o, Files.OptionFile);
  o.Maximized = true;
  o.Width = 1920;
  SaveOptions(o, Files.OptionFile);
  const std::string text = ReadFile(Files.OptionFile);
  EXPECT_NE(text.find("Maximized=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("Width=700\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Width=1920"), std::string::npos);

  // A first save while maximized writes no bounds at all.
  fs::remove(Files.OptionFile);
  SaveOptions(o, Files.OptionFile);
  EXPECT_EQ(ReadFile(Files.OptionFile).find("Width="), std::string::npos);
}

TEST_F(SettingsStore, KeysWithoutValueTakeTheirDefaultsOrKeepTheControlsState) {
  WriteFile(Files.ProgramFile, "[Kelvanor]\r\n");
  Options o = Changed();
  LoadOptions(o, true, Files);
  // "Current": the control keeps its state.
  EXPECT_EQ(o.ChangeL, "/d/SENTIMENT.CAT");
  EXPECT_FALSE(o.ExclusionActive);
  EXPECT_TRUE(o.ForceInclude);
  EXPECT_EQ(o.SkipSize, 9);
  EXPECT_EQ(o.WidthDendrogram, 120);
  EXPECT_EQ(o.KWICSort, 2);
  EXPECT_EQ(o.Width, 900);
  // Fixed defaults.
  EXPECT_TRUE(o.SubstitutionActive);
  EXPECT_EQ(o.IncludeLevel, 1);
  EXPECT_EQ(o.MinStat, 1);  // 0, raised to the spin box's minimum
  EXPECT_EQ(o.MinStat2, 5);
  EXPECT_FALSE(o.MinStatF2);  // "record occurence" when the key is missing
  EXPECT_EQ(o.ValidChar2, "_-'");
  EXPECT_EQ(o.VarPrefix, "WORD");
  EXPECT_EQ(o.NbWords, 5);
  EXPECT_EQ(o.Leaves, 0);
  EXPECT_TRUE(o.Classic);
  EXPECT_TRUE(o.EnglishDict);
  EXPECT_FALSE(o.BritishDict);
}

TEST_F(SettingsStore, ReadOnlyAndNeverReadKeys) {
  WriteFile(Files.OptionFile,
            "[kelvanor]\r\nNoteVisible=0\r\nShow words=0\r\nVERTICAL LINES=1\r\n"
            "note=text\r\n");
  Options o;
  LoadOptions(o, false, Files, WithNote());
  EXPECT_FALSE(o.NoteVisible);
  EXPECT_EQ(o.Show, 1);  // always "Included"
  EXPECT_EQ(o.Leaves, 1);
  EXPECT_EQ(o.NoteFields, "TEXT");  // matched without regard to case, kept as the item reads

  WriteFile(Files.OptionFile, "[Kelvanor]\r\nNote=GONE\r\n");
  LoadOptions(o, false, Files, WithNote());
  EXPECT_EQ(o.NoteFields, "TEXT");  // not an item: the selection stays
}

TEST_F(SettingsStore, MissingOptionFileReadsTheProgramFileAgain) {
  WriteFile(Files.ProgramFile, "[Kelvanor]\r\nLevel=2\r\nProbability=2\r\n");
  SaveOptions(Changed(), Files.OptionFile);
  Options o;
  LoadOptions(o, false, Files);
  EXPECT_EQ(o.IncludeLevel, 3);  // the option file wins while it exists
  fs::remove(Files.OptionFile);
  Options fresh;
  LoadOptions(fresh, false, Files);
  EXPECT_EQ(fresh.IncludeLevel, 2);
  EXPECT_TRUE(fresh.TwoTails);
  // Neither file: built-in defaults.
  fs::remove(Files.ProgramFile);
  Options none;
  LoadOptions(none, false, Files);
  EXPECT_EQ(none.IncludeLevel, 1);
  EXPECT_FALSE(none.TwoTails);
}

TEST_F(SettingsStore, SavingKeepsTheFilesOtherSections) {
  WriteFile(Files.OptionFile, "[Kelvanor Filter]\r\nFilter1=AGE > 3\r\n[BColors]\r\nLOVE=255\r\n");
  SaveOptions(Options{}, Files.OptionFile);
  const std::string text = ReadFile(Files.OptionFile);
  EXPECT_NE(text.find("Filter1=AGE > 3"), std::string::npos);
  EXPECT_NE(text.find("LOVE=255"), std::string::npos);
}

TEST_F(SettingsStore, WindowBoundsAreCentredWithoutSettings) {
  Options o;
  o.Width = 800;
  o.Height = 600;
  ReadWindowBounds(Files.ProgramFile, o, 1280, 1024);
  EXPECT_EQ(o.Left, 240);
  EXPECT_EQ(o.Top, 212);
  WriteFile(Files.ProgramFile, "[Kelvanor]\r\nWidth=1000\r\nTop=5\r\n");
  ReadWindowBounds(Files.ProgramFile, o, 1280, 1024);
  EXPECT_EQ(o.Width, 1000);
  EXPECT_EQ(o.Top, 5);
  EXPECT_EQ(o.Left, 140);
}

TEST_F(SettingsStore, ItemColours) {
  WriteFile(Files.OptionFile, "[BColors]\r\nHATE=99\r\n[FColors]\r\nHATE=77\r\n");
  SaveItemColours(Files.OptionFile,
                  {{"LOVE", 0x00FF00, 0x0000FF}, {"HATE", NoBackground, 0}, {"JOY", 5, 0}});
  const std::string text = ReadFile(Files.OptionFile);
  EXPECT_EQ(text.find("HATE"), std::string::npos);  // -1 and 0 remove the keys

  std::vector<ItemColours> items = {{"LOVE", 1, 1}, {"HATE", 1, 1}, {"JOY", 1, 1}};
  LoadItemColours(Files.OptionFile, items);
  EXPECT_EQ(items[0].Background, 0x00FF00);
  EXPECT_EQ(items[0].Text, 0x0000FF);
  EXPECT_EQ(items[1].Background, WindowColour);
  EXPECT_EQ(items[1].Text, 0);
  EXPECT_EQ(items[2].Background, 5);
  EXPECT_EQ(items[2].Text, 0);
}

TEST_F(SettingsStore, ItemColoursLiveInTheIncludedItemsSlots) {
  core::TS_StringList included;
  included.SetSorted(true);
  included.AddCount("LOVE", 1, 1);
  included.AddCount("HATE", 1, 1);
  included.SetValue(included.IndexOf("LOVE"), core::LastRecordSlot, 0x123456);
  included.SetValue(included.IndexOf("LOVE"), core::InsertionOrderSlot, 0x654321);
  included.SetValue(included.IndexOf("HATE"), core::LastRecordSlot, NoBackground);
  included.SetValue(included.IndexOf("HATE"), core::InsertionOrderSlot, 0);
  SaveItemColours(Files.OptionFile, included);

  core::TS_StringList reloaded;
  reloaded.SetSorted(true);
  reloaded.AddCount("LOVE", 1, 1);
  reloaded.AddCount("HATE", 1, 1);
  LoadItemColours(Files.OptionFile, reloaded);
  EXPECT_EQ(reloaded.GetValue(reloaded.IndexOf("LOVE"), core::LastRecordSlot), 0x123456);
  EXPECT_EQ(reloaded.GetValue(reloaded.IndexOf("LOVE"), core::InsertionOrderSlot), 0x654321);
  EXPECT_EQ(reloaded.GetValue(reloaded.IndexOf("HATE"), core::LastRecordSlot), WindowColour);
  EXPECT_EQ(reloaded.GetValue(reloaded.IndexOf("HATE"), core::InsertionOrderSlot), 0);
}

}  // namespace
}  // namespace kelvanor::app
