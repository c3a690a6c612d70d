#include "kwic/kwic_report.h"

#include "core/text.h"

namespace kelvanor::kwic {

namespace {

constexpr std::size_t ShortContext = 230;

bool IsLineEnd(char c) {
  return c == '\0' || c == '\r' || c == '\n';
}

// A boundary character of the long-context form at position i of t.
bool IsReportBoundary(std::string_view t, std::size_t i, int delimiter) {
  const char c = t[i];
  switch (delimiter) {
    case DelimiterSentences: {
      if (IsLineEnd(c)) return true;
      if (c != '.' && c != '!' && c != '?') return false;
      // A mark that is not followed by a blank or a line break ends no sentence.
      if (i + 1 < t.size() && t[i + 1] != ' ' && !IsLineEnd(t[i + 1])) return false;
      // Nor does the period of an initial: a single letter preceded by a blank.
      if (c == '.' && i >= 1 && core::IsLetter(t[i - 1]) && (i < 2 || t[i - 2] == ' '))
        return false;
      return true;
    }
    case DelimiterUserDefined:
      return c == '\0' || c == '/';
    default:
      return IsLineEnd(c);
  }
}

// The cells themselves: the before text and a blank, the keyword set off, the after text (glued
// to the keyword when it begins with a punctuation mark).
void ShortForm(output::ReportDocument &document, const std::string &before,
               const std::string &keyword, const std::string &after) {
  if (!before.empty()) document.AppendText(before + ' ', 2);
  document.AppendText(keyword, 3);
  if (!after.empty()) {
    const bool glued = std::string_view(",.:;?").find(after.front()) != std::string_view::npos;
    document.AppendText(glued ? after : ' ' + after, 2);
  }
}

}  // namespace

std::string KwicRecordHeading(const KwicList &list, int row) {
  std::string heading = "[Record #" + std::to_string(list.RecordNumber(row));
  for (int column = 4; column < list.ColumnCount(); ++column)
    heading += "  " + list.Header(column) + " = " + list.Cell(row, column);
  heading += ']';
  return heading;
}

LongContext LongContextOf(const KwicList &list, int row) {
  const KwicRow &r = list.Row(row);
  const std::string_view t = list.TextOf(row).Text;
  const int delimiter = list.Settings.Delimiter;
  // The row knows where its words lie in the text the search read: no need to look for them.
  std::size_t left = r.Start;
  while (left > 0 && !IsReportBoundary(t, left - 1, delimiter)) --left;
  std::size_t right = r.End;
  while (right < t.size() && !IsReportBoundary(t, right, delimiter)) ++right;
  // The sentence mark that ends the right part is shown.
  if (delimiter == DelimiterSentences && right < t.size() && !IsLineEnd(t[right])) ++right;
  LongContext context;
  context.Left.assign(t.substr(left, r.Start - left));
  context.Right.assign(t.substr(r.End, right - r.End));
  return context;
}

int BuildKwicReport(const KwicList &list, output::ReportDocument &document,
                    const ReportProgress &progress) {
  const int n = list.Count();
  for (int row = 0; row < n; ++row) {
    if (row > 0 && row % 1000 == 0 && progress && !progress(row)) {
      document.AddText(300);
      document.AppendText("Report stopped after " + std::to_string(row) + " rows.", 1);
      return row;
    }
    document.AddText(100);
    document.AppendText(KwicRecordHeading(list, row), 1);
    document.AddText(300);
    const std::string keyword = list.Keyword(row);
    // Cells cut one character past the short form's limit tell whether the short form applies,
    // and are the whole cells when it does.
    const std::string before = list.Before(row, ShortContext + 1);
    const std::string after = list.After(row, ShortContext + 1);
    const bool window = list.Settings.Delimiter == DelimiterWindow;
    if (before.size() <= ShortContext && after.size() <= ShortContext) {
      ShortForm(document, before, keyword, after);
    } else if (window) {
      ShortForm(document, list.Before(row), keyword, list.After(row));
    } else {
      LongContext context = LongContextOf(list, row);
      if (!context.Left.empty() && context.Left.front() == ' ') context.Left.erase(0, 1);
      if (context.Left.size() > 1) document.AppendText(context.Left, 2);
      document.AppendText(keyword, 3);
      if (!context.Right.empty()) document.AppendText(context.Right, 2);
    }
    document.AddText(300);
  }
  return n;
}

}  // namespace kelvanor::kwic
