#pragma once

// The text editor's word commands and spell checks.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanor::app {
struct Session;
class UserInterface;
}  // namespace kelvanor::app
namespace kelvanor::dict {
class Speller;
}
namespace kelvanor::engine {
class TextScanner;
}

namespace kelvanor::output {

class TextEditor;

// The longest selection "&Join with hyphens" changes.
inline constexpr std::size_t MaxHyphenJoin = 255;

// The word at the caret: the selection grows left and right from the caret over letters and the
// scanner's word-start characters, at most 100 characters to the right. An existing selection of
// more than one character is kept. Returns {start, length}.
std::pair<std::size_t, std::size_t> WordAtCaret(std::string_view text, std::size_t caret,
                                                std::size_t selStart, std::size_t selLength,
                                                const engine::TextScanner &scanner);
// Selects the word at the caret in the editor and returns it.
std::string SelectWordAtCaret(TextEditor &editor, const engine::TextScanner &scanner);
// "Put within &Braces...": the selection becomes "{" + selection + "}".
void PutWithinBraces(TextEditor &editor);
// "&Join with hyphens": every character of the selection that is neither a letter nor a
// word-start character becomes "-". False (nothing changed; the caller beeps) for a selection
// longer than 255 characters.
bool JoinWithHyphens(TextEditor &editor, const engine::TextScanner &scanner);

// ---- Spell checks ----------------------------------------------------------------------------

struct UnknownWord {
  uint32_t Record = 0;
  std::size_t Offset = 0;  // in the shown text
  std::string Word;
  std::vector<std::string> Suggestions;
};

// A spell check of the current record, or of every record from the first ("Spell check all
// records", moving on record after record, each record saved as it is left). The speller's
// options must be set.
class SpellCheck {
 public:
  SpellCheck(TextEditor &editor, dict::Speller &speller, bool allRecords);

  // The next unknown word (selected in the editor); nullopt at the end or after Cancel. Words
  // "Ignore All" set aside are passed over; words "Change All" named are changed on the way.
  std::optional<UnknownWord> Next();
  void Ignore();
  void IgnoreAll();
  void Change(const std::string &to);
  void ChangeAll(const std::string &to);
  // "Add" to the user dictionary; false when the user said No (the word stays current).
  bool Add(app::UserInterface &ui);
  void Cancel() { Cancelled = true; }

  bool AllRecords() const { return All; }
  // Whether the editor is on the check's last record.
  bool OnLastRecord() const;

 private:
  void Replace(const std::string &to);
  TextEditor &Ed;
  dict::Speller &Sp;
  bool All;
  bool Cancelled = false;
  bool Started = false;
  std::size_t From = 0;
  std::optional<UnknownWord> Current;
  std::map<std::string, std::string> ChangeAllWords;
};

// "Spell check all records" without a dialog, over the stored texts of a field: every unknown
// occurrence in record order then text order, with its offset in the stored text.
struct SpellListEntry {
  uint32_t Record = 0;
  std::string Word;
  std::size_t Offset = 0;
};
struct SpellListResult {
  std::vector<SpellListEntry> Entries;
  std::size_t DistinctWords = 0;
  std::size_t RecordsChecked = 0;
};
SpellListResult SpellCheckRecords(app::Session &session, int field, dict::Speller &speller,
                                  app::UserInterface &ui);

}  // namespace kelvanor::output
