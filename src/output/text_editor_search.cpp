/*
 * Finds and replaces text in the editor's record and then in the following records of the
 * session's current order. FindText and ReplaceAllIn work on plain strings: case-blind search
 * upper-cases both sides and searches the copies, and positions found there are also positions in
 * the original text. ReplaceInRecords runs a "replace all" over stored records and queues each
 * changed text on a GroupedWriter. EditorSearch keeps the find and replace strings and a running
 * ReplaceCount, and drives the editor: FindNext tries the shown text from the caret, then reads
 * the following records' stored texts and opens only one that holds a match.
 */
#include "output/text_editor_search.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "app/session.h"
#include "app/startup.h"
#include "app/user_interface.h"
#include "core/text.h"
#include "output/text_editor.h"
#include "xbase/table.h"

namespace kelvanor::output {

namespace {

// Example: text "abcdef", from 4, find "xyz": 3 is more than the 2 bytes left, so npos comes back
// before any search. For needles of 4 bytes or more the Boyer-Moore-Horspool searcher builds a
// skip table; shorter needles use the plain find.
std::size_t FindExact(std::string_view text, std::string_view find, std::size_t from) {
  // This check also keeps `text.begin() + from` below inside the text.
  if (from >= text.size() || find.size() > text.size() - from) return std::string_view::npos;
  if (find.size() < 4) return text.find(find, from);
  const std::boyer_moore_horspool_searcher searcher(find.begin(), find.end());
  const auto it = std::search(text.begin() + std::ptrdiff_t(from), text.end(), searcher);
  return it == text.end() ? std::string_view::npos : std::size_t(it - text.begin());
}

// Upper-casing keeps every byte in its place, so positions in the upper-cased copy are positions
// in the text.
void UpperInto(std::string_view text, std::string &out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = core::UpperChar(text[i]);
}

}  // namespace

std::size_t FindText(std::string_view text, std::string_view find, std::size_t from,
                     bool matchCase) {
  if (find.empty()) return std::string_view::npos;
  if (matchCase) return FindExact(text, find, from);
  // The buffers are per thread and reused, so repeated searches do not allocate new copies each
  // time. They stay valid only until the next call on the same thread.
  thread_local std::string upperText, upperFind;
  UpperInto(text, upperText);
  UpperInto(find, upperFind);
  return FindExact(upperText, upperFind, from);
}

long ReplaceAllIn(std::string &text, std::string_view find, std::string_view replacement,
                  bool matchCase, std::size_t from) {
  if (find.empty()) return 0;
  std::string upperText, upperFind;
  if (!matchCase) {
    UpperInto(text, upperText);
    UpperInto(find, upperFind);
  }
  // Matches are looked for in the haystack, which may be the upper-cased copy, but the pieces
  // copied into `out` come from the original text, so the untouched parts keep their case.
  const std::string_view haystack = matchCase ? std::string_view(text) : upperText;
  const std::string_view needle = matchCase ? find : std::string_view(upperFind);
  std::string out;
  long count = 0;
  std::size_t copied = 0;
  // The next search starts after the whole match, not after the inserted replacement, so a
  // replacement that contains the searched text is never matched again. `find.size()` equals the
  // needle's size because upper-casing keeps the length.
  for (std::size_t at = FindExact(haystack, needle, from); at != std::string_view::npos;
       at = FindExact(haystack, needle, at + find.size())) {
    // The reserve happens only once a match exists, so a text without matches allocates nothing.
    // Both `text` and `replacement` are left unchanged when nothing was found.
    if (count == 0) out.reserve(text.size() + replacement.size());
    out.append(text, copied, at - copied);
    out.append(replacement);
    copied = at + find.size();
    ++count;
  }
  if (count == 0) return 0;
  out.append(text, copied, std::string::npos);
  text.swap(out);
  return count;
}

std::string SearchEndMessage(long replacements) {
  if (replacements == 0) return "Search string not found";
  return std::to_string(replacements) + " replacements";
}

ReplaceAllResult ReplaceInRecords(app::Session &session, int field, std::size_t fromPosition,
                                  std::string_view find, std::string_view replacement,
                                  bool matchCase) {
  ReplaceAllResult result;
  if (field < 0 || find.empty()) return result;
  try {
    if (session.Table->ReadOnly()) app::ReopenDataTableForWriting(session);
  } catch (const std::exception &error) {
    result.Error = error.what();
    return result;
  }
  xbase::Table &table = *session.Table;
  // A binary memo field is left alone; the result then reports no change and no error.
  if (table.Fields().at(std::size_t(field)).type == xbase::FieldType::BinaryMemo) return result;
  const xbase::IndexOrder &order = session.CurrentOrder;
  GroupedWriter writer(table, field);
  std::vector<long> counts;  // replacements of each queued record, in writing order
  try {
    // Positions are 1-based, so a `fromPosition` of 0 starts at the first record.
    for (std::size_t position = std::max<std::size_t>(fromPosition, 1); position <= order.Count();
         ++position) {
      const uint32_t recno = order.RecordAt(position);
      table.GoTo(recno);
      std::string text = table.FieldText(field);
      const long n = ReplaceAllIn(text, find, replacement, matchCase);
      // Records without a match are not queued, so `counts` lines up one to one with the writer's
      // queue.
      if (n == 0) continue;
      counts.push_back(n);
      writer.Add(recno, text);
    }
    writer.Finish();
  } catch (const std::exception &error) {
    // After a failure, the pending change is cancelled. The loop below counts only the records the
    // writer reports as written.
    table.Cancel();
    result.Error = error.what();
  }
  // Only the counts of records that really reached the table are summed. For example, if 5 records
  // were queued with 2, 1, 3, 1 and 4 matches but only 3 were written, Replacements is 6.
  for (std::size_t i = 0; i < writer.Written() && i < counts.size(); ++i)
    result.Replacements += counts[i];
  result.RecordsChanged = writer.Written();
  return result;
}

bool EditorSearch::FindNext() {
  Message.clear();
  if (FindString.empty() || Ed.Empty()) return false;
  // The caret is clamped to the text's length, because FindText returns npos for a start at or
  // past the end.
  const std::size_t at =
      FindText(Ed.Text(), FindString, std::min(Ed.Caret, Ed.Text().size()), MatchCase);
  if (at != std::string::npos) {
    Ed.Select(at, FindString.size());
    return true;
  }
  // The following records: read as stored, and only a record that holds a match is opened.
  app::Session &session = Ed.TheSession();
  const int field = Ed.TextField();
  // This loop moves only the table cursor and reads the stored text. The editor moves, and saves,
  // only through GoToPosition, once a record is known to match.
  for (std::size_t position = Ed.Position() + 1; field >= 0 && position <= Ed.Count(); ++position) {
    session.Table->GoTo(session.CurrentOrder.RecordAt(position));
    if (FindText(session.Table->FieldText(field), FindString, 0, MatchCase) == std::string::npos)
      continue;
    if (!Ed.GoToPosition(position)) return false;
    // The match is looked for again in the text the editor now shows. If it is not found there,
    // the caret goes to the start with nothing selected.
    const std::size_t first = FindText(Ed.Text(), FindString, 0, MatchCase);
    Ed.Select(first == std::string::npos ? 0 : first,
              first == std::string::npos ? 0 : FindString.size());
    return true;
  }
  // When nothing matched, the table cursor is put back on the editor's own record, since the loop
  // above moved it.
  if (Ed.Position() > 0) session.Table->GoTo(Ed.RecNo());
  Message = SearchEndMessage(ReplaceCount);
  Ed.Ui().ShowMessage(Message);
  return false;
}

bool EditorSearch::FindAgain() {
  ReplaceCount = 0;
  return FindNext();
}

bool EditorSearch::Replace() {
  if (Ed.ReadOnly()) return false;
  const std::string &text = Ed.Text();
  // The selection is replaced only if it is exactly the searched text under the current case rule.
  // A selection made by hand that differs is left alone, and the search just moves on.
  if (Ed.SelLength == FindString.size() && Ed.SelStart + Ed.SelLength <= text.size() &&
      FindText(text.substr(Ed.SelStart, Ed.SelLength), FindString, 0, MatchCase) == 0) {
    std::string changed = text;
    changed.replace(Ed.SelStart, Ed.SelLength, ReplaceString);
    // The caret is placed after the inserted text, so the FindNext below goes on after the
    // replacement. This is why "A" -> "AA" does not loop.
    const std::size_t after = Ed.SelStart + ReplaceString.size();
    Ed.SetText(std::move(changed));
    Ed.Select(after, 0);
    ++ReplaceCount;
  }
  return FindNext();
}

std::string EditorSearch::ReplaceAll() {
  Message.clear();
  // Message is still empty here, so an empty string returned means nothing was attempted.
  if (FindString.empty() || Ed.Empty() || Ed.ReadOnly()) return Message;
  // In the shown record, the whole text is replaced, not only the part after the caret.
  std::string text = Ed.Text();
  ReplaceCount += ReplaceAllIn(text, FindString, ReplaceString, MatchCase);
  Ed.SetText(std::move(text));
  // The shown record must be saved before the other records are written; if the save fails,
  // nothing further is changed and an empty Message is returned.
  if (!Ed.Save()) return Message;
  const ReplaceAllResult rest = ReplaceInRecords(Ed.TheSession(), Ed.TextField(), Ed.Position() + 1,
                                                 FindString, ReplaceString, MatchCase);
  ReplaceCount += rest.Replacements;
  // The editor reloads its text after the table was written, so it does not keep showing the old
  // text.
  Ed.Reload();
  if (!rest.Error.empty()) {
    Message = rest.Error +
              "\nThe replacement stopped there: " + std::to_string(rest.RecordsChanged) +
              " following records were changed, the others keep their text (" +
              std::to_string(ReplaceCount) + " replacements).";
    Ed.Ui().ShowError(Message);
    return Message;
  }
  Message = std::to_string(ReplaceCount) + " replacements";
  Ed.Ui().ShowMessage(Message);
  return Message;
}

}  // namespace kelvanor::output
