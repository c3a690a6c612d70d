#pragma once

// Search and replace across records in the text editor: from the caret downwards, record after
// record in the current order, with or without matching case (code page 1252 upper-casing), never
// by whole words. Every occurrence is found once: the search goes on after an inserted
// replacement, so a replacement holding the searched text ("A" -> "AA") never loops.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvanor::app {
struct Session;
}

namespace kelvanor::output {

class TextEditor;

// The first occurrence of `find` in `text` at or after `from`; npos when none (or `find` empty).
std::size_t FindText(std::string_view text, std::string_view find, std::size_t from,
                     bool matchCase);
// Replaces every occurrence from `from` on; returns the number replaced.
long ReplaceAllIn(std::string &text, std::string_view find, std::string_view replacement,
                  bool matchCase, std::size_t from = 0);

// The message at the end of a search: "Search string not found" when nothing was replaced,
// else the count followed by " replacements".
std::string SearchEndMessage(long replacements);

struct ReplaceAllResult {
  long Replacements = 0;
  std::size_t RecordsChanged = 0;
  std::string Error;  // empty unless a failure stopped the run (records after it keep old texts)
};

// "Replace all" in the text field `field` of the records of the current order from position
// `fromPosition` (1-based) to the end, with grouped writes (GroupedWriter). A rich-text field is
// not changed.
ReplaceAllResult ReplaceInRecords(app::Session &session, int field, std::size_t fromPosition,
                                  std::string_view find, std::string_view replacement,
                                  bool matchCase);

class EditorSearch {
 public:
  explicit EditorSearch(TextEditor &editor) : Ed(editor) {}

  std::string FindString;
  std::string ReplaceString;
  bool MatchCase = false;
  long ReplaceCount = 0;
  // The message of the last search that reached the end ("" while matches are found).
  std::string Message;

  // Find: from the caret of the shown text; a match is selected. Not found: the following
  // records are searched, the editor moving (and saving) only to the record that holds a match.
  // False at the end, with Message set (and shown).
  bool FindNext();
  // F3: the count starts again, then FindNext.
  bool FindAgain();
  // Replace: the selection (when it is the searched text) is replaced and counted; then FindNext.
  bool Replace();
  // Replace all: every occurrence in the current record, then in each following record; the
  // count (or the failure, with the records changed) is shown and returned.
  std::string ReplaceAll();

 private:
  TextEditor &Ed;
};

}  // namespace kelvanor::output
