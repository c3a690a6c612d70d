/*
 * Provides word-level editing commands and two spell checks for the text editor. A word is made of
 * bytes that are letters or characters the engine's TextScanner can start a token with; this same
 * test bounds the caret word and decides which characters hyphen joining keeps. SpellCheck is an
 * interactive walk: each Next call resumes at the offset `From` in the shown text and returns the
 * next unknown word selected. The dialog's Ignore, Change or Add calls act on that current word
 * before Next is called again, and "all records" mode moves the editor from record to record.
 * SpellCheckRecords lists unknown words from the stored field texts without moving the editor.
 */
#include "output/text_editor_words.h"

#include <set>

#include "app/session.h"
#include "app/user_interface.h"
#include "core/text.h"
#include "dict/speller.h"
#include "engine/scanner.h"
#include "output/text_editor.h"
#include "xbase/table.h"

namespace kelvanor::output {

namespace {

// The limit counts characters to the right of the caret only; growth to the left has no limit.
constexpr std::size_t MaxWordRight = 100;

bool IsWordPart(char c, const engine::TextScanner &scanner) {
  return core::IsLetter(c) || scanner.CanStart(c);
}

}  // namespace

std::pair<std::size_t, std::size_t> WordAtCaret(std::string_view text, std::size_t caret,
                                                std::size_t selStart, std::size_t selLength,
                                                const engine::TextScanner &scanner) {
  // A one-character selection is not kept and is treated like a bare caret. For example, in "hello
  // world" with the caret at 3 and nothing selected, the word grows left to 0 and right to 5,
  // giving {0, 5}.
  if (selLength > 1 && selStart + selLength <= text.size()) return {selStart, selLength};
  caret = std::min(caret, text.size());
  std::size_t start = caret;
  while (start > 0 && IsWordPart(text[start - 1], scanner)) --start;
  std::size_t end = caret;
  while (end < text.size() && end - caret < MaxWordRight && IsWordPart(text[end], scanner)) ++end;
  return {start, end - start};
}

std::string SelectWordAtCaret(TextEditor &editor, const engine::TextScanner &scanner) {
  const auto [start, length] =
      WordAtCaret(editor.Text(), editor.Caret, editor.SelStart, editor.SelLength, scanner);
  editor.Select(start, length);
  return editor.Text().substr(start, length);
}

void PutWithinBraces(TextEditor &editor) {
  if (editor.ReadOnly()) return;
  std::string text = editor.Text();
  // Both the start and the length are clamped, so a selection past the end of the text shrinks to
  // fit.
  const std::size_t start = std::min(editor.SelStart, text.size());
  const std::size_t length = std::min(editor.SelLength, text.size() - start);
  // The closing brace goes in first so that `start` still marks the same place for the opening
  // brace. Example: "ab cd" with {3, 2} selected becomes "ab {cd}" with {3, 4} selected, braces
  // included.
  text.insert(start + length, "}");
  text.insert(start, "{");
  editor.SetText(std::move(text));
  editor.Select(start, length + 2);
}

bool JoinWithHyphens(TextEditor &editor, const engine::TextScanner &scanner) {
  if (editor.SelLength > MaxHyphenJoin || editor.ReadOnly()) return false;
  std::string text = editor.Text();
  const std::size_t start = std::min(editor.SelStart, text.size());
  const std::size_t end = std::min(start + editor.SelLength, text.size());
  for (std::size_t i = start; i < end; ++i)
    if (!IsWordPart(text[i], scanner)) text[i] = '-';
  editor.SetText(std::move(text));
  return true;
}

// ---- SpellCheck --------------------------------------------------------------------------------

SpellCheck::SpellCheck(TextEditor &editor, dict::Speller &speller, bool allRecords)
    : Ed(editor), Sp(speller), All(allRecords) {}

bool SpellCheck::OnLastRecord() const {
  return Ed.Position() >= Ed.Count();
}

std::optional<UnknownWord> SpellCheck::Next() {
  // The current word is cleared first, so IgnoreAll, Change, ChangeAll and Add do nothing after a
  // Next that returned nullopt.
  Current.reset();
  if (Cancelled || Ed.Empty()) return std::nullopt;
  if (!Started) {
    Started = true;
    From = 0;
    // In all-records mode, the first call moves the editor to the first record; otherwise the
    // check starts at offset 0 of the shown record.
    if (All && !Ed.First()) return std::nullopt;
  }
  for (;;) {
    std::string_view text = Ed.Text();
    for (dict::SpellWord w = dict::NextSpellWord(text, From); w.Length > 0;
         w = dict::NextSpellWord(text, From)) {
      // `From` moves past the word before any test, so a skipped or ignored word is not returned
      // again. This is why Ignore has nothing to do.
      From = w.Offset + w.Length;
      const std::string word(text.substr(w.Offset, w.Length));
      if (Sp.Skips(word) || Ed.IgnoredWords.count(word) || Sp.IsCorrect(word)) continue;
      if (const auto change = ChangeAllWords.find(word); change != ChangeAllWords.end()) {
        Ed.Select(w.Offset, w.Length);
        Replace(change->second);
        // Replace gave the editor a new text, so the view is taken again; `From` now points after
        // the replacement.
        text = Ed.Text();
        continue;
      }
      Ed.Select(w.Offset, w.Length);
      Current = UnknownWord{Ed.RecNo(), w.Offset, word, Sp.Suggest(word)};
      return Current;
    }
    // Once the last record's text is checked, or in single-record mode, the check ends.
    if (!All || OnLastRecord()) return std::nullopt;
    if (!Ed.Next()) return std::nullopt;  // the text could not be saved (shown)
    From = 0;
  }
}

void SpellCheck::Replace(const std::string &to) {
  if (Ed.ReadOnly()) return;
  std::string text = Ed.Text();
  text.replace(Ed.SelStart, Ed.SelLength, to);
  // `From` is set after the inserted text, so the next Next does not check the replacement itself.
  From = Ed.SelStart + to.size();
  Ed.SetText(std::move(text));
  Ed.Select(From, 0);
}

void SpellCheck::Ignore() {}

void SpellCheck::IgnoreAll() {
  if (Current) Ed.IgnoredWords.insert(Current->Word);
}

void SpellCheck::Change(const std::string &to) {
  if (Current) Replace(to);
}

void SpellCheck::ChangeAll(const std::string &to) {
  if (!Current) return;
  ChangeAllWords[Current->Word] = to;
  Replace(to);
}

bool SpellCheck::Add(app::UserInterface &ui) {
  return Current && Sp.AddToUserDictionary(Current->Word, ui);
}

SpellListResult SpellCheckRecords(app::Session &session, int field, dict::Speller &speller,
                                  app::UserInterface &ui) {
  SpellListResult result;
  std::set<std::string> distinct;
  xbase::Table &table = *session.Table;
  const xbase::IndexOrder &order = session.CurrentOrder;
  for (std::size_t position = 1; position <= order.Count(); ++position) {
    // Progress is reported every 100 records. For example, position 300 of 1200 shows 25.
    if (position % 100 == 0) {
      ui.ShowProgress(int(100 * position / order.Count()));
      ui.ProcessPendingMessages();
    }
    const uint32_t recno = order.RecordAt(position);
    table.GoTo(recno);
    const std::string text = table.FieldText(field);
    ++result.RecordsChecked;
    // Each search resumes just past the previous word. Unknown words are listed every time they
    // occur, and the set counts each spelling once.
    for (dict::SpellWord w = dict::NextSpellWord(text, 0); w.Length > 0;
         w = dict::NextSpellWord(text, w.Offset + w.Length)) {
      const std::string_view word = std::string_view(text).substr(w.Offset, w.Length);
      if (speller.Skips(word) || speller.IsCorrect(word)) continue;
      result.Entries.push_back({recno, std::string(word), w.Offset});
      distinct.insert(std::string(word));
    }
  }
  ui.HideProgress();
  result.DistinctWords = distinct.size();
  return result;
}

}  // namespace kelvanor::output
