// The text editor's record view, safe saving, "Data Editing", search and replace, highlighting
// and word commands, on small tables made here and on the fortune corpus.

#include "output/text_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "app/settings_store.h"
#include "core/missing_value.h"
#include "dict/dictionary_editor.h"
#include "engine/counting_fixture.h"
#include "output/text_editor_highlight.h"
#include "output/text_editor_search.h"
#include "output/text_editor_words.h"
#include "xbase/storage.h"

namespace kelvanor::output {
namespace {

using engine::testing::CountingFixture;
using xbase::FieldType;

// Builds editors on the counting fixture's session, options and UI, and reads stored texts back
// straight from the table.
class EditorTest : public CountingFixture {
 protected:
  // Clearing the fault hook here keeps an injected storage failure from reaching the next test
  // even when an assertion ends this one early.
  void TearDown() override { xbase::StorageFaults::Hook = nullptr; }

  TextEditor Editor() { return TextEditor(Session, Options, Ui); }
  // Moves the table's own cursor, so callers read the stored bytes rather than the editor's
  // unsaved text.
  std::string StoredText(uint32_t recno) {
    Session.Table->GoTo(recno);
    return Session.Table->FieldText(0);
  }
};

// ---- Record view -------------------------------------------------------------------------------

TEST_F(EditorTest, RecordViewFollowsTheCurrentOrder) {
  // Each row gives the text, the note and the group; record 3 has neither note nor group.
  MakeTable({{"one", "n1", "1"}, {"two", "n2", "2"}, {"three", "", ""}, {"four", "", "4"}});
  UseGroup();
  Session.VariableInfoList.back().ValueLabels = {"2 = 'second group'"};
  // The order keeps records 1, 2 and 4, so the panel counts three records and Next skips the
  // third.
  Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "F", "RECNO()", "RECNO() <> 3");
  Options.NoteFields = "NOTE";
  TextEditor editor = Editor();
  // The panel shows the position in the order over the number of records in it.
  EXPECT_EQ(editor.PanelText(), "1 / 3");
  EXPECT_EQ(editor.Text(), "one");
  EXPECT_EQ(editor.NoteText(), "n1");
  ASSERT_TRUE(editor.Next());
  // The caption shows the value label that record 2's group, 2, maps to.
  EXPECT_EQ(editor.Caption(), "Text Editor  GROUP: second group");
  ASSERT_TRUE(editor.Next());
  EXPECT_EQ(editor.RecNo(), 4u);  // record 3 is not in the order
  EXPECT_EQ(editor.PanelText(), "3 / 3");
  EXPECT_FALSE(editor.Next());
  // With a content filter the panel shows the physical record.
  Session.CodeFilterText = "TEXT $ 'o'";
  // Here the editor sits on record 4, the last of the order, so the panel reads 4 over the order's
  // 3 records.
  EXPECT_EQ(editor.PanelText(), "4 / 3");
  ASSERT_TRUE(editor.First());
  EXPECT_EQ(editor.RecNo(), 1u);

  // An order with no records gives an empty editor whose text is blank and where Next fails.
  Session.CurrentOrder = xbase::IndexOrder::Custom("EMPTY", "");
  TextEditor empty = Editor();
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.PanelText(), "0 / 0");
  EXPECT_EQ(empty.Text(), "");
  EXPECT_FALSE(empty.Next());
}

// SearchFirst puts the caret just after the first occurrence of the keyword that the After words
// follow, and at 0 when there is none.
TEST(SearchFirst, CaretGoesAfterTheOccurrenceTheAfterTextFollows) {
  const std::string text = "The cat sat. The cat, (it seems) ran away. The cat ran home.";
  struct Case {
    const char *Keyword, *After;
    std::size_t Caret;
  } cases[] = {
      {"cat", "sat", 7},
      {"cat", "it seems ran", 20},  // punctuation passed over on both sides
      {"cat", "ran home", 50},      // the third occurrence
      {"cat", "flew", 0},           // no occurrence matches: the start
      {"dog", "", 0},
      {"cat", "", 7},
      {"", "sat", 0},
  };
  // For example "cat" followed by "sat" ends at offset 7, the second "cat" at 17 ends at 20, and
  // the third ends at 50.
  for (const Case &c : cases)
    EXPECT_EQ(SearchFirst(text, c.Keyword, c.After), c.Caret) << c.Keyword << " / " << c.After;
}

// ---- Saving ----------------------------------------------------------------------------------

std::string Python() {
  // Prefers the system interpreter when it is executable, else leaves the lookup to PATH.
  return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The TEXT field of every record as dbfread reads it, escaped as read_table.py does.
std::vector<std::string> ReadWithDbfread(const std::string &path) {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  const std::string script = std::string(data ? data : "tests/data") + "/../xbase/read_table.py";
  // stderr goes into the same pipe, so a failing script shows up as extra lines and breaks the
  // comparison.
  const std::string command = Python() + " '" + script + "' dbfread '" + path + "' 2>&1";
  FILE *pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  if (pipe) ::pclose(pipe);
  std::vector<std::string> texts;
  std::size_t start = 0;
  // Only lines ended by a line break count; a last line without one is dropped.
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    // Drops the first character of each line and keeps the text up to the next tab, or to the end
    // of the line when there is no tab.
    texts.push_back(line.substr(1, line.find('\t', 1) - 1));
  }
  return texts;
}

// Runs each saving test once for each of the four table versions listed below.
class SaveFormats : public EditorTest, public ::testing::WithParamInterface<xbase::TableVersion> {};

TEST_P(SaveFormats, EditedMemosReadBackElsewhereAndUntouchedOnesStayAsTheyWere) {
  const std::string path = Folder + "EDIT.DBF";
  {
    auto table = xbase::Table::Create(path, {{"TEXT", FieldType::Memo, 10, 0}}, GetParam());
    // The first and third memos use CRLF, the second LF alone, so each record's line-break style
    // can be checked after saving.
    for (const char *text : {"alpha\r\nbeta", "gamma\ndelta", "kept\r\nas it is"}) {
      table->Append();
      table->SetMemo(0, text);
      table->Post();
    }
    table->Close();
  }
  Session.DataFile = path;
  Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive);
  Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
  Session.TextVariables = {"TEXT"};
  Session.Table->GoTo(3);
  // The raw field of record 3 is kept so that later it can be compared byte for byte.
  const std::string untouchedField(Session.Table->RawField(0));

  TextEditor editor = Editor();
  // The editor shows CRLF as LF.
  EXPECT_EQ(editor.Text(), "alpha\nbeta");
  editor.SetText("alpha\nBETA changed");
  ASSERT_TRUE(editor.Next());
  editor.SetText("gamma\nDELTA");
  ASSERT_TRUE(editor.Next());  // the LF-only memo keeps LF
  // Next saved the edit, so nothing is left pending.
  EXPECT_FALSE(editor.Modified());
  ASSERT_TRUE(editor.Close());
  Session.Table->GoTo(3);
  EXPECT_EQ(std::string(Session.Table->RawField(0)), untouchedField);
  // Closing the table first lets the outside reader see everything that was written.
  Session.Table.reset();

  EXPECT_EQ(
      ReadWithDbfread(path),
      (std::vector<std::string>{"alpha\\r\\nBETA changed", "gamma\\nDELTA", "kept\\r\\nas it is"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveFormats,
                         ::testing::Values(xbase::TableVersion::DBase3, xbase::TableVersion::DBase4,
                                           xbase::TableVersion::FoxPro2,
                                           xbase::TableVersion::VisualFoxPro));

// Rich text: a document of the editable subset is edited and written back; one holding more
// (a table) stays read-only, and neither is rewritten unless edited.
TEST_F(EditorTest, RichTextIsEditedWhenTheReaderTakesAllOfIt) {
  auto fixture = [](const char *name) {
    std::ifstream in(std::string(std::getenv("KELVANOR_TEST_DATA")) + "/xbase/rtf/" + name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string path = Folder + "RICH.DBF";
  // Four memos: an editable document, one holding a table, an empty memo and a second editable
  // copy that is only opened.
  const std::vector<std::string> memos = {fixture("editable.rtf"), fixture("table.rtf"), "",
                                          fixture("editable.rtf")};
  {
    auto table = xbase::Table::Create(path, {{"NOTES", FieldType::BinaryMemo, 10, 0}});
    for (const std::string &memo : memos) {
      table->Append();
      // The empty memo is never set, so record 3 starts with no memo.
      if (!memo.empty()) table->SetMemo(0, memo);
      table->Post();
    }
  }
  Session.DataFile = path;
  Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive);
  Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
  Session.TextVariables = {"NOTES"};
  auto memo = [&](uint32_t recno) {
    Session.Table->GoTo(recno);
    return Session.Table->MemoBytes(0);
  };

  TextEditor editor = Editor();
  ASSERT_TRUE(editor.RichEditable()) << editor.RichRefusal();
  // Even while the rich document can be edited, the plain-text commands stay off.
  EXPECT_TRUE(editor.ReadOnly()) << "plain-text commands stay off";
  xbase::RichDocument doc = *editor.RichDocument();
  doc.Paragraphs[0].Runs[0].Text = "Tea ";
  doc.Paragraphs[0].Runs[0].Bold = true;
  editor.SetRichDocument(doc);
  // The plain text follows the document: the first run's new text comes first.
  EXPECT_EQ(editor.Text().substr(0, 12), "Tea strong a");
  ASSERT_TRUE(editor.Next());
  EXPECT_FALSE(editor.RichEditable());
  // The refusal names the control word for the table row, which the reader does not take.
  EXPECT_NE(editor.RichRefusal().find("\\trowd"), std::string::npos) << editor.RichRefusal();
  editor.SetRichDocument(doc);  // ignored: the field is read-only
  EXPECT_FALSE(editor.Modified());
  ASSERT_TRUE(editor.Next());
  ASSERT_TRUE(editor.RichEditable()) << "an empty memo starts an empty document";
  xbase::RichDocument fresh;
  fresh.Paragraphs.resize(1);
  xbase::RichRun italic;
  italic.Italic = true;
  xbase::AppendRun(fresh.Paragraphs[0], italic, "New note");
  editor.SetRichDocument(fresh);
  ASSERT_TRUE(editor.Close());

  // Normalizing merges the neighbouring runs that now share bold, and the stored document is
  // expected to equal that merged form.
  xbase::Normalize(doc);  // "Tea " now runs into the bold "strong"
  ASSERT_EQ(doc.Paragraphs[0].Runs[0].Text, "Tea strong");
  EXPECT_EQ(*xbase::ReadRichText(memo(1)).Document, doc);
  EXPECT_EQ(memo(2), memos[1]);
  EXPECT_EQ(*xbase::ReadRichText(memo(3)).Document, fresh);
  EXPECT_EQ(memo(4), memos[3]) << "opened, not edited: never rewritten";
  Session.Table->GoTo(3);
  // Read as text, the new rich memo gives its paragraph followed by CRLF.
  EXPECT_EQ(Session.Table->FieldText(0), "New note\r\n");
}

TEST_F(EditorTest, UnstorableCharactersAreRefusedAndTheTextKept) {
  MakeTable({{"plain"}});
  TextEditor editor = Editor();
  editor.SetText("typed");
  // Text is stored in code page 1252; the snowman has no place there, so the whole text is
  // refused.
  EXPECT_FALSE(editor.SetTextUtf8("snow \xE2\x98\x83 and \xE2\x82\xAC"));  // U+2603, the euro
  ASSERT_EQ(Ui.Errors().size(), 1u);
  EXPECT_NE(Ui.Errors()[0].find("U+2603"), std::string::npos) << Ui.Errors()[0];
  EXPECT_NE(Ui.Errors()[0].find("U+2603"), std::string::npos);
  // Only characters that cannot be stored are named; the euro has a 1252 byte, so it is not.
  EXPECT_EQ(Ui.Errors()[0].find("U+20AC"), std::string::npos);  // the euro sign is in 1252
  // A refused text leaves the earlier edit in place.
  EXPECT_EQ(editor.Text(), "typed");
  EXPECT_TRUE(editor.SetTextUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
  // The accepted text is converted: é becomes byte 0xE9 and the euro becomes 0x80.
  EXPECT_EQ(editor.Text(), "caf\xE9 \x80");
}

TEST_F(EditorTest, DbaseThreeMemoRefusesTheEndOfFileByte) {
  const std::string path = Folder + "DB3.DBF";
  {
    auto table =
        xbase::Table::Create(path, {{"TEXT", FieldType::Memo, 10, 0}}, xbase::TableVersion::DBase3);
    table->Append();
    table->SetMemo(0, "old");
    table->Post();
  }
  Session.Table = xbase::Table::Open(path, xbase::OpenMode::Exclusive);
  Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
  Session.TextVariables = {"TEXT"};
  TextEditor editor = Editor();
  editor.SetText(
      "new\x1A"
      "text");
  // A dBase III memo cannot hold byte 0x1A, so the save fails, the edit stays in the editor and
  // the record keeps its old text.
  EXPECT_FALSE(editor.Save());
  EXPECT_EQ(editor.Text(),
            "new\x1A"
            "text");
  EXPECT_EQ(StoredText(1), "old");
}

// A failure of the storage layer at each step of a save: the record keeps its old text, the
// edited text stays in the editor, and the error names the record and the field.
TEST_F(EditorTest, FailedSavesLeaveTheOldTextAndKeepTheEdit) {
  struct Case {
    const char *Name;
    const char *File;
    const char *Operation;
  } cases[] = {
      {"memo flush fails", "DATA.FPT", "sync"},
      {"record write fails after the memo blocks", "DATA.DBF", "write"},
      {"memo blocks cannot be written", "DATA.FPT", "write"},
  };
  // Each case rebuilds the table, so a failure in one case leaves nothing behind for the next.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    MakeTable({{"first text"}, {"second"}});
    Ui.Log.clear();
    TextEditor editor = Editor();
    editor.SetText("edited text");
    // The hook throws only on the named file and operation, standing in for a full disk at that
    // one step of the save.
    xbase::StorageFaults::Hook = [&](const std::string &file, const char *operation) {
      if (file == c.File && std::string(operation) == c.Operation)
        throw std::runtime_error(std::string(c.File) + ": no space left on device");
    };
    // Next must save before moving; when the save fails it stays on record 1.
    EXPECT_FALSE(editor.Next());
    xbase::StorageFaults::Hook = nullptr;
    EXPECT_EQ(editor.RecNo(), 1u);
    EXPECT_EQ(editor.Text(), "edited text");
    ASSERT_EQ(Ui.Errors().size(), 1u);
    EXPECT_NE(Ui.Errors()[0].find("Record 1, field TEXT"), std::string::npos) << Ui.Errors()[0];
    EXPECT_EQ(StoredText(1), "first text");
    // Once the disk is back, the same edit goes through.
    ASSERT_TRUE(editor.Next());
    EXPECT_EQ(StoredText(1), "edited text");
    // The table is closed so that the next MakeTable can recreate its files.
    Session.Table.reset();
  }

  // A table open for reading only, whose file another program replaced meanwhile: it cannot be
  // opened for writing.
  MakeTable({{"first text"}});
  Session.Table.reset();
  Session.Table = xbase::Table::Open(Folder + "DATA.DBF", xbase::OpenMode::Shared, true);
  std::filesystem::copy_file(Folder + "DATA.DBF", Folder + "COPY.DBF");
  // Copying and renaming puts a different file at the same path while the table is still open.
  std::filesystem::rename(Folder + "COPY.DBF", Folder + "DATA.DBF");
  TextEditor editor = Editor();
  editor.SetText("edited");
  // Saving needs the table opened for writing, which fails here; the edit stays and the record
  // keeps its old text.
  EXPECT_FALSE(editor.Close());
  EXPECT_EQ(editor.Text(), "edited");
  EXPECT_EQ(StoredText(1), "first text");
}

TEST_F(EditorTest, CancelDiscardsAndClosingRebuildsAConditionalOrder) {
  MakeTable({{"keep"}, {"drop me"}, {"keep too"}});
  // The condition keeps records 1 and 3, the ones whose text holds "keep".
  Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "F", "RECNO()", "'keep' $ TEXT");
  {
    TextEditor editor = Editor();
    editor.SetText("changed");
    // Discard drops the edit, so closing writes nothing and reports no change.
    editor.Discard();
    EXPECT_TRUE(editor.Close());
    EXPECT_FALSE(editor.Changed());
  }
  EXPECT_EQ(StoredText(1), "keep");
  TextEditor editor = Editor();
  editor.SetText("gone");
  ASSERT_TRUE(editor.Close());
  // Record 1's new text no longer holds "keep", so rebuilding the order on close leaves only
  // record 3, and a recount is flagged.
  EXPECT_EQ(Session.CurrentOrder.Records(), (std::vector<uint32_t>{3}));
  EXPECT_TRUE(Session.RecountPending);
}

// ---- Data Editing ------------------------------------------------------------------------------

TEST_F(EditorTest, DataEditingStoresWhatEachFieldCanHold) {
  const std::string path = Folder + "EDIT.DBF";
  {
    auto table = xbase::Table::Create(path,
                                      {{"I", FieldType::Integer, 4, 0},
                                       {"N10", FieldType::Numeric, 10, 0},
                                       {"N5", FieldType::Numeric, 5, 0},
                                       {"N82", FieldType::Numeric, 8, 2},
                                       {"B", FieldType::Double, 8, 0},
                                       {"C5", FieldType::Character, 5, 0},
                                       {"D", FieldType::Date, 8, 0},
                                       {"L", FieldType::Logical, 1, 0}},
                                      xbase::TableVersion::VisualFoxPro);
    table->Append();
    // Fields 0 to 4 start at 7 and C5 holds "abc", so every case changes a known value.
    for (int f : {0, 1, 2, 3, 4}) table->SetFieldNumber(f, 7);
    table->SetFieldText(5, "abc");
    table->Post();
  }
  auto table = xbase::Table::Open(path, xbase::OpenMode::Exclusive);
  struct Case {
    int Field;
    const char *Input;
    bool Stored;
    const char *Raw;    // bytes of the field afterwards (nullptr: not checked)
    const char *Shown;  // the fields pane's text afterwards
  } cases[] = {
      {0, "", true, nullptr, ""},  // -214748364, shown empty
      {1, "", true, "-214748364", ""},
      {2, "", true, "     ", ""},  // too narrow for the code: blank
      {3, "", true, "        ", ""},
      {4, "", true, nullptr, ""},  // MissingValue
      {2, "123456", false, "     ", ""},
      {2, "12a", false, "     ", ""},
      {3, "3.14159", true, "    3.14", "3.14"},
      {5, "abcdef", false, "abc  ", "abc"},
      {5, "abcde", true, "abcde", "abcde"},
      {6, "13/45/20", false, nullptr, ""},
      {6, "12/24/26", true, "20261224", "12/24/26"},
      {7, "T", true, "T", "T"},
  };
  // The cases run in order on the same record, so a refused input leaves the value that the case
  // before it stored.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.Field) + " <- \"" + c.Input + "\"");
    table->GoTo(1);
    // An empty string means the value was stored; a refusal starts with the field's name and a
    // colon.
    const std::string refusal = StoreFieldValue(*table, c.Field, c.Input);
    EXPECT_EQ(refusal.empty(), c.Stored) << refusal;
    if (!c.Stored) {
      EXPECT_EQ(refusal.rfind(table->Fields()[std::size_t(c.Field)].name + ":", 0), 0u);
    }
    table->GoTo(1);
    if (c.Raw) {
      EXPECT_EQ(std::string(table->RawField(c.Field)), c.Raw);
    }
    EXPECT_EQ(ShownFieldValue(*table, c.Field), c.Shown);
  }
  table->GoTo(1);
  // The empty Integer input kept the value -214748364 even though the pane shows it as empty.
  EXPECT_EQ(table->FieldNumber(0), -214748364.0);
  EXPECT_EQ(table->FieldNumber(4), core::MissingValue);
}

// ---- Search and replace ----------------------------------------------------------------------

TEST_F(EditorTest, ReplaceAllFromTheSecondRecordCountsItsReplacements) {
  // Starting at record 2, ignoring case: record 2 has three matches and record 3 two, so five in
  // all, while record 1, before the start, stays as it was.
  MakeTable({{"a cat and a cat"}, {"cat cat, CAT"}, {"concatenate the cats"}});
  TextEditor editor = Editor();
  ASSERT_TRUE(editor.Next());
  EditorSearch search(editor);
  search.FindString = "cat";
  search.ReplaceString = "dog";
  EXPECT_EQ(search.ReplaceAll(), "5 replacements");
  EXPECT_EQ(StoredText(1), "a cat and a cat");
  EXPECT_EQ(StoredText(2), "dog dog, dog");
  EXPECT_EQ(StoredText(3), "condogenate the dogs");
  // The editor shows the current record's new text.
  EXPECT_EQ(editor.Text(), "dog dog, dog");
}

TEST_F(EditorTest, ReplacementsHoldingTheSearchTextNeverLoop) {
  MakeTable({{"A b A"}, {"aa"}});
  TextEditor editor = Editor();
  EditorSearch search(editor);
  search.FindString = "A";
  search.ReplaceString = "AA";
  search.MatchCase = true;
  // The search goes on after each inserted "AA", so record 1 gets two replacements and stops; the
  // lower-case "aa" does not match with case on.
  EXPECT_EQ(search.ReplaceAll(), "2 replacements");
  EXPECT_EQ(StoredText(1), "AA b AA");
  EXPECT_EQ(StoredText(2), "aa");
  // Replace one at a time: each found once, the search going on after the replacement.
  Session.Table.reset();
  MakeTable({{"A b A"}});
  TextEditor one = Editor();
  EditorSearch step(one);
  step.FindString = "a";
  step.ReplaceString = "AA";
  ASSERT_TRUE(step.FindNext());
  // Replace swaps the current match and finds the next; the second call returns false because no
  // match is left, and the message counts both.
  ASSERT_TRUE(step.Replace());
  EXPECT_FALSE(step.Replace());
  EXPECT_EQ(one.Text(), "AA b AA");
  EXPECT_EQ(step.Message, "2 replacements");
}

TEST_F(EditorTest, FindCrossesRecordsOfTheOrderAndSaysWhenNothingIsLeft) {
  MakeTable({{"start here"}, {"needle hidden"}, {"nothing"}, {"a Needle"}});
  Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "F", "RECNO()", "RECNO() <> 2");
  TextEditor editor = Editor();
  editor.SetText("start here, edited");
  EditorSearch search(editor);
  search.FindString = "needle";
  search.MatchCase = true;
  // Record 2 is outside the order and record 4 has "Needle" with a capital, so nothing is found
  // and the editor stays on record 1.
  EXPECT_FALSE(search.FindNext());  // record 2 is outside the order; "Needle" has a capital
  EXPECT_EQ(search.Message, "Search string not found");
  EXPECT_EQ(editor.RecNo(), 1u);
  search.MatchCase = false;
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(editor.RecNo(), 4u);
  // Record 4's "Needle" is selected: it starts at offset 2 and is 6 characters long.
  EXPECT_EQ(editor.SelStart, 2u);
  EXPECT_EQ(editor.SelLength, 6u);
  EXPECT_EQ(StoredText(1), "start here, edited");  // the record left was saved
}

// Counts on the fortune texts, against Python's str.count (tests/data/editor/replace_counts.py).
TEST_F(EditorTest, ReplaceCountsOnTheFortunesMatchAnIndependentCount) {
  const char *data = std::getenv("KELVANOR_TEST_DATA");
  const std::string root = std::string(data ? data : "tests/data");
  for (const char *name : {"FORTUNE.DBF", "FORTUNE.FPT"})
    std::filesystem::copy_file(root + "/fortunes/" + name, Folder + name);
  std::ifstream expected(root + "/editor/replace_counts.txt");
  std::string find, matchCase;
  long count = 0;
  int cases = 0;
  // Each line of the expected file gives the search text, "case" or another word for the case
  // setting, and the count.
  while (expected >> find >> matchCase >> count) {
    Session.Table.reset();
    // Each case reopens the copied table and rebuilds the order before replacing from record 1.
    Session.Table = xbase::Table::Open(Folder + "FORTUNE.DBF", xbase::OpenMode::Exclusive);
    Session.CurrentOrder = xbase::IndexOrder::Build(*Session.Table, "MAIN", "RECNO()", "");
    const int field = Session.Table->FieldIndex("TEXT");
    const ReplaceAllResult result =
        ReplaceInRecords(Session, field, 1, find, find + "#", matchCase == "case");
    EXPECT_EQ(result.Replacements, count) << find << " " << matchCase;
    EXPECT_TRUE(result.Error.empty());
    ++cases;
  }
  // Requiring at least four cases catches an expected file that is missing or cannot be read,
  // which would otherwise pass with no checks.
  EXPECT_GE(cases, 4);
}

TEST_F(EditorTest, ReplaceAllStoppedByAFailureLeavesEveryRecordOldOrNew) {
  std::vector<engine::testing::FixtureRecord> records;
  // Record r holds "word " followed by r - 1.
  for (int i = 0; i < 2500; ++i) records.push_back({"word " + std::to_string(i)});
  MakeTable(records);
  int recordWrites = 0;
  xbase::StorageFaults::Hook = [&](const std::string &file, const char *operation) {
    // The 1500th record write fails, so records 1 to 1499 are already written when the run stops.
    if (file == "DATA.DBF" && std::string(operation) == "write" && ++recordWrites == 1500)
      throw std::runtime_error("DATA.DBF: input/output error");
  };
  const ReplaceAllResult result = ReplaceInRecords(Session, 0, 1, "word", "term", false);
  xbase::StorageFaults::Hook = nullptr;
  EXPECT_FALSE(result.Error.empty());
  EXPECT_EQ(result.RecordsChanged, 1499u);
  EXPECT_EQ(result.Replacements, 1499);
  // No record is left half changed: each one holds either its whole new text or its old one.
  for (uint32_t r = 1; r <= 2500; ++r) {
    const std::string expected = (r <= 1499 ? "term " : "word ") + std::to_string(r - 1);
    ASSERT_EQ(StoredText(r), expected) << r;
  }
}

// ---- Highlighting ----------------------------------------------------------------------------

std::map<std::string, std::pair<int, int>> Marked(const KeywordList &list,
                                                  const std::string &text) {
  std::map<std::string, std::pair<int, int>> marked;
  for (const HighlightSpan &s : list.Spans(text))
    marked[text.substr(s.Start, s.Length)] = {s.TextColour, s.Background};
  return marked;
}

TEST_F(EditorTest, HighlightingColoursWordsPatternsAndPhrases) {
  MakeTable({{"The computer and the compass; New\r\nYork is big. Apples, apple pie."}});
  // Category A has COMP*, NEW_YORK and APPLE and category B has COMPUT*, APPLE and PIE; APPLE has
  // no asterisk, so "Apples" is never marked.
  UseDictionary({"A", "\tCOMP* (1)", "\tNEW_YORK (1)", "\tAPPLE (1)", "B", "\tCOMPUT* (1)",
                 "\tAPPLE (1)", "\tPIE (1)"});
  Options.Overlap = true;
  // Highlighting is built from the counted results, so the count runs first.
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  // The editor's text has LF where the stored record has CRLF.
  const std::string text = "The computer and the compass; New\nYork is big. Apples, apple pie.";

  // One category: its words blue, every other keyword black, on the window colour.
  const KeywordList a = HighlightWords(Session, "A", Folder + "DATA.OPT");
  const std::pair<int, int> blue{HighlightBlue, HighlightWindow},
      black{HighlightBlack, HighlightWindow};
  EXPECT_EQ(Marked(a, text), (std::map<std::string, std::pair<int, int>>{
                                 {"computer", black},  // counted under B: COMPUT* comes first
                                 {"compass", blue},
                                 {"New\nYork", blue},  // a phrase across a line break
                                 {"apple", blue},
                                 {"pie", black}}));

  // All categories: the colours of the option file; B's background yellow.
  app::SaveItemColours(Folder + "DATA.OPT", std::vector<app::ItemColours>{{"A", 0xFFFFFF, 0x0000FF},
                                                                          {"B", 0x00FFFF, 0}});
  const KeywordList all = HighlightWords(Session, "", Folder + "DATA.OPT");
  const std::pair<int, int> red{0x0000FF, 0xFFFFFF}, yellow{0, 0x00FFFF};
  EXPECT_EQ(Marked(all, text), (std::map<std::string, std::pair<int, int>>{
                                   {"computer", yellow},
                                   {"compass", red},
                                   {"New\nYork", red},
                                   {"apple", red},  // under A and B: the first entry's
                                   {"pie", yellow}}));
  // Building the highlight also stores B's background in the dictionary's IncludedWords at column
  // 3.
  EXPECT_EQ(Session.Engine.Dictionary.IncludedWords.GetValue(
                Session.Engine.Dictionary.IncludedWords.IndexOf("B"), 3),
            0x00FFFF);
}

TEST(KeywordListTest, LongestKeywordWinsAndOnlyBlanksJoinPhraseWords) {
  KeywordList list;
  list.Add("NEW", 1, 0);
  list.Add("NEW_YORK", 2, 0);
  list.Add("NEW YORK CITY", 3, 0);
  // Adding a keyword a second time keeps its first colours.
  list.Add("NEW", 9, 9);  // the first colours stay
  struct Case {
    const char *Text;
    std::vector<HighlightSpan> Spans;
  } cases[] = {
      {"new york city", {{0, 13, 3, 0}}},
      {"New  York, city", {{0, 9, 2, 0}}},
      {"new, york", {{0, 3, 1, 0}}},
      {"\"new\"", {{1, 3, 1, 0}}},
      {"renew newyork", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(list.Spans(c.Text), c.Spans) << c.Text;
  // A list built with false matches case exactly.
  KeywordList exact(false);
  exact.Add("Rome", 5, 0);
  EXPECT_TRUE(exact.Spans("ROME").empty());
  EXPECT_EQ(exact.Spans("Rome").size(), 1u);
}

// ---- Word commands -----------------------------------------------------------------------------

TEST_F(EditorTest, WordCommandsSelectBraceAndHyphenate) {
  MakeTable({{"see the word-break here"}});
  TextEditor editor = Editor();
  engine::TextScanner scanner;
  editor.Caret = 10;
  // The caret at offset 10 is inside "word", and the hyphen ends the word.
  EXPECT_EQ(SelectWordAtCaret(editor, scanner), "word");
  PutWithinBraces(editor);
  EXPECT_EQ(editor.Text(), "see the {word}-break here");
  editor.Select(4, 11);  // "the {word}-"
  // Braces and the blanks or hyphens next to them become double hyphens.
  ASSERT_TRUE(JoinWithHyphens(editor, scanner));
  EXPECT_EQ(editor.Text(), "see the--word--break here");

  editor.SetText(std::string(300, 'x') + " y");
  editor.Select(0, 255);
  // A selection of 255 characters can be joined.
  EXPECT_TRUE(JoinWithHyphens(editor, scanner));
  editor.SetText(std::string(255, 'x') + " " + std::string(10, 'y'));
  editor.Select(0, 256);
  // A selection of 256 characters is refused and the text is left alone, with the blank still at
  // offset 255.
  EXPECT_FALSE(JoinWithHyphens(editor, scanner));
  EXPECT_EQ(editor.Text()[255], ' ');
  editor.Select(0, 255);
  EXPECT_TRUE(JoinWithHyphens(editor, scanner));
  // At most 100 characters to the right of the caret.
  editor.SetText(std::string(150, 'z'));
  editor.Select(10, 0);
  // With the caret at 10 in one long run of 'z', the word is the 10 characters to the left plus at
  // most 100 to the right.
  EXPECT_EQ(SelectWordAtCaret(editor, scanner).size(), 110u);
}

// Words sent to the exclusion list stay there after the next count, which writes the exclusion
// viewer back into its file.
TEST_F(EditorTest, ExclusionWordsSurviveTheNextCount) {
  MakeTable({{"alpha beta gamma"}});
  // BETA is excluded before the first count, so adding "ALPHA BETA" later also tests a duplicate
  // word.
  UseExclusion({"BETA"});
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  engine::EngineLists &engine = Session.Engine;
  dict::DictionaryWorkspace ws{
      engine.Outlines, engine.DictOptions, engine.Dictionary, engine.Scanner, Ui, [this] {
        app::MarkRecountNeeded(Session);
      }};
  dict::DictionaryEditor dictionaryEditor(ws);
  dictionaryEditor.AddExclusionWords("ALPHA BETA");
  ASSERT_EQ(Count(), engine::RunOutcome::Completed);
  std::ifstream in(Folder + "TEST.EXC");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Lines may end in CRLF; the '\r' is stripped so the words compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // The order of words in the file is not checked, only that each word appears once.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"ALPHA", "BETA"}));
  // ALPHA was excluded before the second count, so that count leaves it out.
  EXPECT_EQ(Counted().count("ALPHA"), 0u);
}

}  // namespace
}  // namespace kelvanor::output
