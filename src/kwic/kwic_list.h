#pragma once

// KwicList: the rows of the last keyword-in-context search, with the cells of the KWIC grid:
// 0 "RECORDNO", 1 the text before the keyword, 2 "KEYWORD", 3 the text after it, then one
// column per crosstab variable and, with several text variables, "VARIABLE".
//
// A frequent keyword in long memos would hold thousands of context characters a row, so the
// list keeps each searched text that holds an occurrence once, as the search read it, and each
// row as a small record (text, start and end of the matched words, the bracket and brace state
// at the match). Cells 1 and 3 are computed when they are read, from the delimiter, window size
// and sentence flag kept with the list: changing the delimiter afterwards does not change the
// list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scanner.h"
#include "kwic/context_cuts.h"

namespace kelvanor::kwic {

// A text that holds at least one occurrence.
struct KwicText {
  std::string Text;
  uint32_t RecordNumber = 0;
  uint32_t Cross = 0;     // the record's first cell in KwicList::CrossCells
  uint16_t Variable = 0;  // 0-based text variable
  bool Memo = false;      // a memo field ("Paragraph" applies)
};

struct KwicRow {
  uint32_t Text = 0;   // index in KwicList::Texts
  uint32_t Start = 0;  // first character of the matched words
  uint32_t End = 0;    // one past the last matched word
  // The keyword cell of a phrase match (its words joined by single blanks) in
  // KwicList::Phrases; NoPhrase for a one-word match, whose cell is the text itself.
  uint32_t Phrase = 0;
  uint32_t SearchOrder = 0;  // 1-based number of the row in search order
  bool InBracketSpan = false;
  bool InBraceSpan = false;
  static constexpr uint32_t NoPhrase = UINT32_MAX;
};

class KwicList {
 public:
  // --- The layout, fixed at the start of a search ---------------------------------------------
  std::vector<std::string> CrossNames;
  std::vector<bool> CrossHasLabels;  // the crosstab variable's cells hold value labels
  std::vector<std::string> TextVariableNames;
  ContextSettings Settings;
  engine::TextScanner Scanner;  // the word rules of the window cuts and the sort keys

  // --- The rows ---------------------------------------------------------------------------------
  std::vector<KwicText> Texts;
  std::vector<std::string> CrossCells;  // per record with rows: one cell per crosstab variable
  std::vector<std::string> Phrases;
  std::vector<KwicRow> Rows;  // in the current (sorted) order
  // While a search runs: the last rows, whose text the search stores when it has read the whole
  // text. Only the rows before them can be read.
  std::size_t RowsAwaitingText = 0;

  void Clear();
  int Count() const { return static_cast<int>(Rows.size()); }
  bool SeveralTextVariables() const { return TextVariableNames.size() > 1; }
  int CrossCount() const { return static_cast<int>(CrossNames.size()); }
  // 4 + crosstab variables (+ 1 with several text variables).
  int ColumnCount() const { return 4 + CrossCount() + (SeveralTextVariables() ? 1 : 0); }
  // "RECORDNO", "", "KEYWORD", "", the crosstab variables' names, "VARIABLE".
  std::string Header(int column) const;

  // The cells of a row (row in the current order). `keep` shortens the context cells for keys
  // that need only their start (after) or end (before).
  std::string Cell(int row, int column) const;
  std::string Before(int row, std::size_t keep = ContextCellLimit) const;
  std::string After(int row, std::size_t keep = ContextCellLimit) const;
  std::string Keyword(int row) const;
  uint32_t RecordNumber(int row) const { return TextOf(row).RecordNumber; }
  const std::string &CrossCell(int row, int crossIndex) const;
  const std::string &VariableName(int row) const;
  const KwicText &TextOf(int row) const { return Texts[Rows[static_cast<std::size_t>(row)].Text]; }
  const KwicRow &Row(int row) const { return Rows[static_cast<std::size_t>(row)]; }

  // The memory the list holds (texts, rows, cells), for the benchmark.
  std::size_t MemoryBytes() const;
};

}  // namespace kelvanor::kwic

namespace kelvanor::kwic {

// What the text editor needs to open the record of a row: the record, the keyword and after text
// cut to 254 characters (to find the occurrence), and the text variable.
struct KwicRowReference {
  uint32_t RecordNumber = 0;
  std::string Keyword;
  std::string After;
  std::string TextVariable;
};
KwicRowReference KwicRowReferenceOf(const KwicList &list, int row);

}  // namespace kelvanor::kwic
