/*
 * Builds the cells of the KWIC grid from each row's small record and the text it points into. The
 * before and after cells are cut on demand by BeforeCell and AfterCell, using the list's own
 * settings and scanner and the bracket and brace state saved with the row. KwicRowReferenceOf
 * packs a row for the text editor.
 */
#include "kwic/kwic_list.h"

namespace kelvanor::kwic {

// Only the rows and what they point to are dropped; the layout fields (names, settings, scanner)
// stay for the next search.
void KwicList::Clear() {
  Texts.clear();
  CrossCells.clear();
  Phrases.clear();
  Rows.clear();
  RowsAwaitingText = 0;
}

// With 2 crosstab variables and several text variables, columns 4 and 5 are the crosstab names, 6
// is "VARIABLE", and any other column is empty.
std::string KwicList::Header(int column) const {
  switch (column) {
    case 0:
      return "RECORDNO";
    case 2:
      return "KEYWORD";
    case 1:
    case 3:
      return {};
    default:
      break;
  }
  const int cross = column - 4;
  if (cross >= 0 && cross < CrossCount()) return CrossNames[static_cast<std::size_t>(cross)];
  if (cross == CrossCount() && SeveralTextVariables()) return "VARIABLE";
  return {};
}

std::string KwicList::Before(int row, std::size_t keep) const {
  const KwicRow &r = Row(row);
  const KwicText &t = Texts[r.Text];
  // The before cell ends where the matched words start, and the after cell below starts at their
  // end, so neither holds the keyword.
  return BeforeCell(t.Text, r.Start, Settings, t.Memo,
                    WindowScan{Scanner, r.InBracketSpan, r.InBraceSpan}, keep);
}

std::string KwicList::After(int row, std::size_t keep) const {
  const KwicRow &r = Row(row);
  const KwicText &t = Texts[r.Text];
  return AfterCell(t.Text, r.End, Settings, t.Memo,
                   WindowScan{Scanner, r.InBracketSpan, r.InBraceSpan}, keep);
}

std::string KwicList::Keyword(int row) const {
  const KwicRow &r = Row(row);
  // A phrase shows its words joined by single blanks; a one-word match is read from the text
  // itself.
  if (r.Phrase != KwicRow::NoPhrase) return Phrases[r.Phrase];
  return Texts[r.Text].Text.substr(r.Start, r.End - r.Start);
}

const std::string &KwicList::CrossCell(int row, int crossIndex) const {
  // Each text's cells sit together, starting at its Cross offset, so rows of one record share
  // them.
  return CrossCells[TextOf(row).Cross + static_cast<uint32_t>(crossIndex)];
}

const std::string &KwicList::VariableName(int row) const {
  return TextVariableNames[TextOf(row).Variable];
}

std::string KwicList::Cell(int row, int column) const {
  switch (column) {
    case 0:
      return std::to_string(RecordNumber(row));
    case 1:
      return Before(row);
    case 2:
      return Keyword(row);
    case 3:
      return After(row);
    default:
      break;
  }
  const int cross = column - 4;
  if (cross >= 0 && cross < CrossCount()) return CrossCell(row, cross);
  if (cross == CrossCount() && SeveralTextVariables()) return VariableName(row);
  return {};
}

// Counts reserved capacity, not size, for the row and text vectors and for every string.
std::size_t KwicList::MemoryBytes() const {
  std::size_t bytes = Rows.capacity() * sizeof(KwicRow) + Texts.capacity() * sizeof(KwicText);
  for (const KwicText &t : Texts) bytes += t.Text.capacity();
  for (const std::string &c : CrossCells) bytes += sizeof c + c.capacity();
  for (const std::string &p : Phrases) bytes += sizeof p + p.capacity();
  return bytes;
}

}  // namespace kelvanor::kwic

namespace kelvanor::kwic {

KwicRowReference KwicRowReferenceOf(const KwicList &list, int row) {
  KwicRowReference reference;
  reference.RecordNumber = list.RecordNumber(row);
  // Both cut to 254 characters; the after cell is asked with keep 254 rather than cut afterwards.
  reference.Keyword = list.Keyword(row).substr(0, 254);
  reference.After = list.After(row, 254);
  reference.TextVariable = list.VariableName(row);
  return reference;
}

}  // namespace kelvanor::kwic
