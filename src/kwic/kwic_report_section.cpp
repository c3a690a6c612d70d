#include "kwic/kwic_report_section.h"

#include <algorithm>

#include "core/text.h"
#include "kwic/kwic_search.h"

namespace kelvanor::kwic {

namespace {

constexpr int RecordWidth = 6;
constexpr int ContextWidth = 35;

// A cell on one line: CR LF as " \xB6 ", a lone CR or LF as a blank.
std::string OneLine(std::string_view cell) {
  if (cell.find_first_of("\r\n") == std::string_view::npos) return std::string(cell);
  std::string line;
  line.reserve(cell.size() + 8);
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') {
      line += " \xB6 ";
      ++i;
    } else {
      line += c == '\r' || c == '\n' ? ' ' : c;
    }
  }
  return line;
}

// Every column's text as the section writes it, before justification.
class SectionCells {
 public:
  SectionCells(const KwicList &list, bool caseSensitive)
      : List(list), CaseSensitive(caseSensitive) {}

  std::string Text(int row, int column) const {
    // Row -1 is the header row.
    if (row < 0) return column >= 4 ? output::TrimText(List.Header(column)) : List.Header(column);
    switch (column) {
      case 0:
        return std::to_string(List.RecordNumber(row));
      case 1: {
        // The last 35 characters are all the section keeps; as line breaks never shorten a
        // text, the last 36 of the cell (one more for a CR LF cut in two) are enough.
        const std::string before = OneLine(List.Before(row, ContextWidth + 1));
        return before.size() > ContextWidth ? before.substr(before.size() - ContextWidth) : before;
      }
      case 2: {
        const std::string keyword = OneLine(List.Keyword(row));
        return CaseSensitive ? keyword : core::UpperCase(keyword);
      }
      case 3:
        return OneLine(List.After(row, ContextWidth + 1));
      default:
        return output::TrimText(OneLine(List.Cell(row, column)));
    }
  }

  // The length of Text(row, column) for the measured columns (0, 2, 4 on), without building
  // it where the cell can be read in place: upper-casing keeps the length, and a cell without
  // line breaks only loses its outer blanks.
  std::size_t Length(int row, int column) const {
    if (column == 0) return std::to_string(List.RecordNumber(row)).size();
    const KwicRow &r = List.Row(row);
    if (column == 2 && r.Phrase == KwicRow::NoPhrase) {
      const std::string_view keyword =
          std::string_view(List.TextOf(row).Text).substr(r.Start, r.End - r.Start);
      if (keyword.find_first_of("\r\n") == std::string_view::npos) return keyword.size();
    }
    if (column >= 4 && column - 4 < List.CrossCount()) {
      const std::string_view cell = List.CrossCell(row, column - 4);
      if (cell.find_first_of("\r\n") == std::string_view::npos) {
        const std::size_t first = cell.find_first_not_of(' ');
        return first == std::string_view::npos ? 0 : cell.find_last_not_of(' ') - first + 1;
      }
    }
    return Text(row, column).size();
  }

 private:
  const KwicList &List;
  bool CaseSensitive;
};

}  // namespace

void WriteKwicSection(output::LineSink &sink, const KwicList &list, const std::string &title,
                      bool caseSensitive) {
  const SectionCells cells(list, caseSensitive);
  const int columns = list.ColumnCount();
  const int rows = list.Count();
  // Widths of the measured columns (0, 2 and 4 on; the contexts are always 35): the header row
  // and every row, so a long record number or the text of any column is never cut.
  std::vector<std::size_t> widths(static_cast<std::size_t>(columns), 0);
  for (int c = 2; c < columns; ++c)
    if (c != 3) widths[std::size_t(c)] = cells.Text(-1, c).size();
  widths[0] = RecordWidth;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (c != 1 && c != 3)
        widths[std::size_t(c)] = std::max(widths[std::size_t(c)], cells.Length(r, c));

  std::string line;
  auto writeRow = [&](int row) {
    // Row -2 is the empty row the grid shows for a list without rows.
    auto text = [&](int c) { return row == -2 ? std::string() : cells.Text(row, c); };
    line.assign(1, ' ');
    line += output::Centre(text(0), static_cast<int>(widths[0]));
    line += output::RightJustify(text(1), ContextWidth);
    line += output::Centre(text(2), static_cast<int>(widths[2]) + 2);
    line += output::LeftJustify(text(3), ContextWidth);
    for (int c = 4; c < columns; ++c) {
      line += ' ';
      line += output::Centre(text(c), static_cast<int>(widths[std::size_t(c)]));
    }
    sink.Line(line);
  };

  sink.Line({});
  sink.Line(title);
  sink.Line({});
  writeRow(-1);
  sink.Line({});
  if (rows == 0) writeRow(-2);
  for (int r = 0; r < rows; ++r) writeRow(r);
}

bool KwicSection::Available(const output::ReportContext &context) const {
  return context.Session.Kwic.KwicListBuilt;
}

void KwicSection::Stream(output::LineSink &sink, const output::ReportContext &context) const {
  WriteKwicSection(sink, context.Session.Kwic.List, KwicTitle(context.Session),
                   context.Options.CaseSensitive);
}

std::string KwicSection::Description(const app::Session &session) {
  const std::string title = KwicTitle(session);
  const std::string lead = "Key-Word-in-context for ";
  return title.substr(lead.size());
}

}  // namespace kelvanor::kwic
