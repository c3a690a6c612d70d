/*
 * Handles the record filter of the data table. Helpers for the expression box insert tokens and
 * list fields and functions, and a history of expressions is kept in the option file.
 * ApplyRecordFilter checks the expression and builds a complete new index order before it changes
 * the session. With no code chosen the engine builds the order from the condition; with a code,
 * ContentTest scans each record's text fields. ContentTest shares the engine's dictionary model
 * and scanner, so PhraseLength and OverlapHits are reset around each lookup. RefreshFilterOrder
 * rebuilds only condition orders.
 */
#include "output/record_filter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/folders.h"
#include "app/options.h"
#include "app/session.h"
#include "app/settings_store.h"
#include "app/startup.h"
#include "app/user_interface.h"
#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/text.h"
#include "dict/lookup.h"
#include "engine/counting_run.h"
#include "engine/word_cache.h"
#include "xbase/expression.h"
#include "xbase/index_order.h"
#include "xbase/table.h"

namespace kelvanor::output {

namespace {

// Strips spaces only; a text of nothing but spaces gives "".
std::string Trimmed(const std::string &text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigitOrPoint(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

}  // namespace

// --- Token insertion ------------------------------------------------------------------------

ExpressionEdit InsertToken(const ExpressionEdit &edit, std::string token) {
  // Clamps the selection to the text, so a selection past the end inserts at the end and replaces
  // nothing.
  const std::size_t start = std::min(edit.SelStart, edit.Text.size());
  const std::size_t length = std::min(edit.SelLength, edit.Text.size() - start);
  const std::string selection = edit.Text.substr(start, length);
  if (!selection.empty()) {
    // The bracket and quote buttons wrap a selection, e.g. selected abc with the bracket button
    // gives " (abc)".
    if (token == " ( )") token = " (" + selection + ")";
    if (token == " ''") token = " '" + selection + "'";
  }
  // Whether the token carries an argument list or quotes is read from the token as the button
  // gives it (its first character being the separating space), before that space may go.
  const bool arguments = token.find('(', 1) != std::string::npos;
  const bool quotes = token.find('\'', 1) != std::string::npos;
  // Drops the token's leading space at the start of the text or after a space, so no double space
  // appears.
  if (!token.empty() && token.front() == ' ' && (start == 0 || edit.Text[start - 1] == ' '))
    token.erase(0, 1);
  ExpressionEdit result;
  result.Text = edit.Text.substr(0, start) + token + edit.Text.substr(start + length);
  if (arguments) {
    const std::size_t open = token.find('(');
    const std::size_t close = token.find(')', open);
    const std::size_t end = close == std::string::npos ? token.size() : close;
    // Selects the argument list for the user to overwrite, e.g. "LEFT(string,length)" inserted at
    // 0 gives open 4, close 18, SelStart 5 and SelLength 13, which selects "string,length".
    result.SelStart = start + open + 1;
    result.SelLength = end - open - 1;
  } else if (!quotes) {
    // A plain token leaves the caret just after itself.
    result.SelStart = start + token.size();
  } else {
    const std::size_t quote = token.find('\'');
    // Selects what lies between the quotes, e.g. " 'abc'" gives the 3 characters abc; an empty "
    // ''" puts the caret between the quotes.
    result.SelStart = start + quote + 1;
    result.SelLength = token.size() - 1 - (quote + 1);
  }
  return result;
}

ExpressionEdit InsertDigit(const ExpressionEdit &edit, char digit) {
  if (digit == '3') return InsertToken(edit, "3");
  const std::size_t start = std::min(edit.SelStart, edit.Text.size());
  ExpressionEdit removed{edit.Text, start, 0};
  // The selection is removed first, so the character before the caret is judged on the text that
  // remains.
  removed.Text.erase(start, std::min(edit.SelLength, edit.Text.size() - start));
  const bool direct = start > 0 && IsDigitOrPoint(removed.Text[start - 1]);
  // A digit after a digit or a point joins the number, e.g. "12" then 5 gives "125", while after x
  // it gives "x 5".
  return InsertToken(removed, (direct ? "" : " ") + std::string(1, digit));
}

// Dotted logical captions lose their dots, and the bracket and quote captions become the templates
// InsertToken recognises for wrapping a selection; every token starts with a separating space.
std::string TokenForButton(const std::string &caption) {
  if (caption == ".AND.") return " AND";
  if (caption == ".OR.") return " OR";
  if (caption == ".NOT.") return " NOT";
  if (caption == "(   )") return " ( )";
  if (caption == "'   '") return " ''";
  return " " + caption;
}

const std::vector<FilterButton> &OperatorButtons() {
  // Each entry holds the button caption and its description; the bracket and quote buttons have
  // none.
  static const std::vector<FilterButton> buttons = {
      {"=", "equal to"},
      {"==", "exactly equal to"},
      {"<>", "not equal to"},
      {">", "greater than"},
      {"<", "less than"},
      {"<=", "less than or equal to"},
      {">=", "greater than or equal to"},
      {"$", "is contained in"},
      {"(   )", ""},
      {"'   '", ""},
      {".AND.", "both expressions are true"},
      {".OR.", "either expression is true"},
      {".NOT.", "either expression is false"},
      {"+", "plus"},
      {"-", "minus"},
      {"*", "multiply by"},
      {"/", "divided by"},
  };
  return buttons;
}

const std::vector<std::string> &FilterFunctions() {
  // Inserted through InsertToken, these templates get their argument list selected.
  static const std::vector<std::string> functions = {
      "ALLTRIM(string)",
      "AT(searchstring,targetstring)",
      "CHR(integer)",
      "CTOD(string)",
      "DATE()",
      "DAY(datefield)",
      "DELETED()",
      "DESCEND(string)",
      "DTOC(datefield)",
      "DTOS(datefield)",
      "EMPTY(field)",
      "IF(logical,trueresult,falseresult)",
      "LEFT(string,length)",
      "LEN(expression)",
      "LOWER(string)",
      "MONTH(datefield)",
      "ORDER()",
      "PADC(string,length,character)",
      "PADL(string,length,character)",
      "RAT(searchstring,targetstring)",
      "RECNO()",
      "RIGHT(string,length)",
      "SPACE(length)",
      "STOD(string)",
      "STR(number,length,decimals)",
      "STRZERO(number,length,decimals)",
      "SUBSTR(string,start,length)",
      "TIME()",
      "TRANSFORM(expression,picture)",
      "TRIM(string)",
      "UPPER(string)",
      "VAL(string)",
      "YEAR(date)",
  };
  return functions;
}

std::vector<std::string> FilterFieldNames(const xbase::Table &table, int listType, bool sorted) {
  using xbase::FieldType;
  // List type 1 keeps numeric fields, 2 character, 3 date and date-time, 4 logical, and any other
  // value keeps every field.
  const auto wanted = [listType](const xbase::Field &f) {
    switch (listType) {
      case 1:
        return f.IsNumeric();
      case 2:
        return f.type == FieldType::Character;
      case 3:
        return f.type == FieldType::Date || f.type == FieldType::DateTime;
      case 4:
        return f.type == FieldType::Logical;
      default:
        return true;
    }
  };
  std::vector<std::string> names;
  for (const xbase::Field &f : table.Fields())
    if (!f.hidden && wanted(f)) names.push_back(f.name);
  if (sorted) std::sort(names.begin(), names.end());
  return names;
}

// --- History ---------------------------------------------------------------------------------

std::vector<std::string> ReadFilterHistory(const std::string &optionFile) {
  const core::IniFile ini(optionFile);
  std::vector<std::string> history;
  // Reads keys Filter1 to Filter21 and skips empty values, so gaps close up; at most
  // FilterHistoryMax entries are kept.
  for (int i = 1; i <= 21; ++i) {
    std::string value = ini.ReadString(FilterSection, "Filter" + std::to_string(i), "");
    if (!value.empty() && history.size() < FilterHistoryMax) history.push_back(value);
  }
  return history;
}

void AddToFilterHistory(std::vector<std::string> &history, const std::string &entry) {
  if (entry.empty()) return;
  // The newest entry goes first and an older duplicate is dropped, e.g. [a, b, c] with b added
  // gives [b, a, c].
  history.erase(std::remove(history.begin(), history.end(), entry), history.end());
  history.insert(history.begin(), entry);
  if (history.size() > FilterHistoryMax) history.resize(FilterHistoryMax);
}

void WriteFilterHistory(const std::string &optionFile, const std::vector<std::string> &history) {
  core::IniFile ini(optionFile);
  // Erasing the section first stops keys past the new length from keeping old entries.
  ini.EraseSection(FilterSection);
  for (std::size_t i = 0; i < history.size() && i < FilterHistoryMax; ++i) {
    std::string value = history[i];
    // Reading strips one pair of enclosing quotes; an entry that is itself quoted at both ends
    // gets one more pair so that it reads back as written.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = '"' + value + '"';
    ini.WriteString(FilterSection, "Filter" + std::to_string(i + 1), value);
  }
  ini.UpdateFile();
}

// --- The content test ---------------------------------------------------------------------------

namespace {

// Tests the current record's text fields for the chosen codes, learning each distinct word once. S
// and Codes are references, so the session and the filter state must outlive the test.
struct ContentTest {
  app::Session &S;
  const RecordFilterState &Codes;
  std::vector<int> TextFields;

  // Per inclusion entry: bit 1 its category is code 1, bit 2 it is code 2 (EntryBits); the same
  // for the entry or any equal entry after it (RunBits). Built before the first record.
  std::vector<uint8_t> EntryBits;
  // RunBits lets a lookup that returns one entry count the codes of the equal entries that follow
  // it.
  std::vector<uint8_t> RunBits;

  void PrepareEntryBits() {
    const core::TS_StringList &list = S.Engine.Dictionary.InclusionDict;
    const int count = list.Count();
    EntryBits.assign(static_cast<std::size_t>(count), 0);
    RunBits.assign(static_cast<std::size_t>(count), 0);
    // Runs backwards so the entry after is already done; equal neighbours pass their bits back,
    // e.g. equal entries 4 to 6 with 4 coded 1 and 6 coded 2 give RunBits[4] = 3.
    for (int i = count - 1; i >= 0; --i) {
      const core::ItemTypeS *item = list.Item(i);
      uint8_t bits = 0;
      if (item != nullptr && item->Category == Codes.Code1) bits |= 1;
      if (item != nullptr && !Codes.Code2.empty() && item->Category == Codes.Code2) bits |= 2;
      const auto k = static_cast<std::size_t>(i);
      EntryBits[k] = bits;
      RunBits[k] = bits;
      if (i + 1 < count && list.Strings(i + 1) == list.Strings(i)) RunBits[k] |= RunBits[k + 1];
    }
  }

  // Which codes (bit 1: code 1, bit 2: code 2) the inclusion entry at index gives: its own
  // category, an entry equal to it, or an overlap hit.
  uint8_t EntryCodes(int index) const {
    uint8_t bits = RunBits[static_cast<std::size_t>(index)];
    // Adds the codes of the other entries that the last lookup also matched.
    for (int i : S.Engine.Dictionary.OverlapHits) bits |= EntryBits[static_cast<std::size_t>(i)];
    return bits;
  }

  // Says when further words cannot change the outcome, so scanning may stop: with Not, a code 2
  // word fixes the record as failing.
  bool Known(bool f1, bool f2) const {
    if (Codes.Code2.empty()) return f1;
    switch (Codes.CodeBoolean) {
      case CodeOperator::Or:
        return f1 || f2;
      case CodeOperator::And:
        return f1 && f2;
      case CodeOperator::Not:
        return f2;
    }
    return false;
  }

  bool Result(bool f1, bool f2) const {
    bool result = f1;
    if (!Codes.Code2.empty()) {
      if (Codes.CodeBoolean == CodeOperator::Or) result = f1 || f2;
      if (Codes.CodeBoolean == CodeOperator::And) result = f1 && f2;
      if (Codes.CodeBoolean == CodeOperator::Not) result = f1 && !f2;
    }
    // DoNotContains inverts the result after the operator is applied.
    return Codes.DoNotContains ? !result : result;
  }

  // What is known of a distinct word whose lookups depend on the word alone (it begins no phrase
  // of a list in use): whether it is excluded, and whether it gives code 1 or code 2.
  struct WordFacts {
    bool Learnt = false;
    // Learnt means Learn has run; Known means the facts may be reused. Known stays false for a
    // word that may begin a phrase, so that word is looked up with its context every time.
    bool Known = false;
    bool Excluded = false;
    bool Hit1 = false;
    bool Hit2 = false;
  };
  // Numbers each distinct word; Facts is extended whenever a word is added, so these numbers index
  // it.
  engine::WordCache Cache;
  std::vector<WordFacts> Facts;
  std::string Text;

  // Before the first record: the lists are indexed, so that what is learnt of a word stays valid.
  void Prepare() {
    dict::DictionaryModel &m = S.Engine.Dictionary;
    // The lists are indexed again only when their counts differ from those last prepared.
    if (m.InclusionIndex.PreparedCount != m.InclusionDict.Count() ||
        m.ExclusionIndex.PreparedCount != m.ExclusionWords.Count())
      dict::PreparePatternLists(m);
    // Learnt facts are dropped on each build, since the codes and the dictionary may have changed.
    Cache.Clear();
    Facts.clear();
    PrepareEntryBits();
  }

  bool MayBeginPhrase(bool active, bool hasPhrases, const dict::ExactIndex &index,
                      const dict::PatternList &patterns, std::string_view w) const {
    if (!active || !hasPhrases) return false;
    // Phrases beginning with a wildcard are found through the next word (Passes); only those
    // whose second element has a wildcard too make every word read ahead.
    if (!patterns.PhraseWildBoth.empty()) return true;
    const dict::WordIndex::Entry *entry = index.Words.Find(w);
    // Otherwise only a word with an exact index entry that has a phrase group may begin a phrase.
    return entry != nullptr && entry->PhraseGroup >= 0;
  }

  void Learn(WordFacts &f, std::string_view w) {
    f.Learnt = true;
    engine::EngineLists &L = S.Engine;
    dict::DictionaryModel &m = L.Dictionary;
    engine::TextScanner &scanner = L.Scanner;
    const bool exclusion = L.DictOptions.ExclusionActive;
    const bool inclusion = L.DictOptions.SubstitutionActive;
    if (MayBeginPhrase(exclusion, m.HasExclusionPhrases, m.ExclusionIndex, m.ExclusionPatterns, w))
      return;
    // Lookup uses and changes PhraseLength and OverlapHits in the shared model, so they are reset
    // before and after.
    m.PhraseLength = 1;
    m.OverlapHits.clear();
    f.Excluded = exclusion &&
                 dict::Lookup(m, dict::DictionaryList::Exclusion, w, scanner, nullptr, false) >= 0;
    m.OverlapHits.clear();
    m.PhraseLength = 1;
    if (f.Excluded) {
      f.Known = true;
      return;
    }
    if (MayBeginPhrase(inclusion, m.HasInclusionPhrases, m.InclusionIndex, m.InclusionPatterns, w))
      return;
    // The word itself counts as a code even when no inclusion entry matches it.
    f.Hit1 = w == Codes.Code1;
    f.Hit2 = !Codes.Code2.empty() && w == Codes.Code2;
    if (inclusion) {
      const int coded = dict::Lookup(m, dict::DictionaryList::Inclusion, w, scanner, nullptr, true);
      if (coded >= 0) {
        // A lookup result of 0 or more is the index of the matched inclusion entry.
        const uint8_t bits = EntryCodes(coded);
        f.Hit1 = f.Hit1 || (bits & 1) != 0;
        f.Hit2 = f.Hit2 || (bits & 2) != 0;
      }
      m.OverlapHits.clear();
      m.PhraseLength = 1;
    }
    f.Known = true;
  }

  // The table's current record. A word met before is answered from what was learnt of it; a
  // word that may begin a phrase, or whose next word may continue a phrase beginning with a
  // wildcard, is looked up with the text after it.
  bool Passes() {
    engine::EngineLists &L = S.Engine;
    dict::DictionaryModel &m = L.Dictionary;
    engine::TextScanner &scanner = L.Scanner;
    const bool exclusion = L.DictOptions.ExclusionActive;
    const bool inclusion = L.DictOptions.SubstitutionActive;
    // When a list in use has phrases starting with a wildcard, the word after each word must be
    // checked.
    const bool wildFirst = (exclusion && !m.ExclusionPatterns.WildFirstLists.empty()) ||
                           (inclusion && !m.InclusionPatterns.WildFirstLists.empty());
    bool f1 = false, f2 = false;
    // Scanner state is reset per record, so nothing carries over from the previous record.
    scanner.ResetState();
    for (int field : TextFields) {
      Text = S.Table->FieldText(field);
      scanner.PrepareInPlace(Text);
      engine::TextBuffer buffer(Text);
      // Stops reading a field once Known fixes the outcome, and skips later fields for the same
      // reason.
      while (!buffer.Empty() && !Known(f1, f2)) {
        const std::string_view w = scanner.NextWord(buffer);
        if (w.empty()) continue;
        bool added = false;
        const uint32_t number = Cache.FindOrAdd(w, added);
        if (added) Facts.emplace_back();
        if (!Facts[number].Learnt) Learn(Facts[number], w);
        bool wildNext = false;
        if (wildFirst) {
          // The look-ahead peeks at the next word without consuming it.
          engine::LookAhead next = scanner.StartLookAhead(buffer);
          const std::string_view second = scanner.PeekNonEmptyWord(next);
          wildNext = !second.empty() &&
                     ((exclusion && m.ExclusionPatterns.WildFirstBySecond.Find(second)) ||
                      (inclusion && m.InclusionPatterns.WildFirstBySecond.Find(second)));
        }
        const WordFacts &facts = Facts[number];
        // Cached facts are used only when no wild-first phrase could continue through the next
        // word.
        if (facts.Known && !wildNext) {
          if (facts.Excluded) continue;
          f1 = f1 || facts.Hit1;
          f2 = f2 || facts.Hit2;
          continue;
        }
        engine::LookAhead ahead = scanner.StartLookAhead(buffer);
        m.PhraseLength = 1;
        m.OverlapHits.clear();
        if (exclusion &&
            dict::Lookup(m, dict::DictionaryList::Exclusion, w, scanner, &ahead, false) >= 0) {
          // A matched exclusion phrase skips its remaining words, e.g. a three-word phrase skips
          // two more.
          Skip(buffer, m.PhraseLength - 1);
          continue;
        }
        if (w == Codes.Code1) f1 = true;
        if (!Codes.Code2.empty() && w == Codes.Code2) f2 = true;
        if (!inclusion) continue;
        const int coded =
            dict::Lookup(m, dict::DictionaryList::Inclusion, w, scanner, &ahead, true);
        if (coded < 0) continue;
        const uint8_t bits = EntryCodes(coded);
        f1 = f1 || (bits & 1) != 0;
        f2 = f2 || (bits & 2) != 0;
        // A matched inclusion phrase likewise consumes its remaining words, so they are not tested
        // on their own.
        Skip(buffer, m.PhraseLength - 1);
      }
    }
    // Leaves OverlapHits empty for the next record and for other users of the model.
    m.OverlapHits.clear();
    return Result(f1, f2);
  }

  void Skip(engine::TextBuffer &buffer, int count) {
    // Counts only non-empty words, the same way Passes reads them.
    for (int skipped = 0; skipped < count && !buffer.Empty();)
      if (!S.Engine.Scanner.NextWord(buffer).empty()) ++skipped;
  }
};

std::string FileStem(const std::string &path) {
  // The file name without folder or extension, e.g. "data/survey.dbf" gives "survey".
  return std::filesystem::path(path).stem().string();
}

// Builds the custom order: every record whose condition holds and that passes the content test.
// Returns false when stopped.
bool BuildContentOrder(app::Session &session, app::UserInterface &ui, ContentTest &test,
                       xbase::IndexOrder &order) {
  xbase::Table &table = *session.Table;
  // The condition is parsed once and evaluated per record.
  const xbase::Expression condition = xbase::Expression::Parse(order.Condition(), &table);
  const uint32_t count = table.RecordCount();
  const xbase::EvalContext context{order.Tag(), 0};
  test.Prepare();
  for (uint32_t recno = 1; recno <= count; ++recno) {
    // Every 10 records the progress is shown and a stop request is honoured; a stop returns false
    // with the order incomplete.
    if (recno % 10 == 0) {
      ui.ShowProgress(static_cast<int>(100.0 * recno / count));
      ui.ProcessPendingMessages();
      if (ui.StopRequested) return false;
    }
    table.GoTo(recno);
    // When the table hides deleted records they are skipped before the condition is evaluated.
    if (table.HideDeleted() && table.IsDeleted()) continue;
    bool holds = false;
    try {
      holds = condition.IsTrue(table, context);
    } catch (const std::exception &error) {
      // The record number is added to the error, which ApplyRecordFilter reports.
      throw std::runtime_error("record " + std::to_string(recno) + ": " + error.what());
    }
    // The condition is tested first, so the content scan runs only on records that meet it.
    if (holds && test.Passes()) order.AddKey(recno);
  }
  return true;
}

// The message of an evaluation error met while the engine built an order: the first record whose
// condition fails to evaluate is named. Only the error path pays for this second pass.
std::string NameFailingRecord(xbase::Table &table, const std::string &condition,
                              const std::string &tag, const std::string &message) {
  // If the condition cannot even be parsed, the engine's own message is returned.
  try {
    const xbase::Expression parsed = xbase::Expression::Parse(condition, &table);
    const xbase::EvalContext context{tag, 0};
    for (uint32_t recno = 1; recno <= table.RecordCount(); ++recno) {
      try {
        table.GoTo(recno);
        if (table.HideDeleted() && table.IsDeleted()) continue;
        (void)parsed.IsTrue(table, context);
      } catch (const std::exception &error) {
        return "record " + std::to_string(recno) + ": " + error.what();
      }
    }
  } catch (const std::exception &) {
  }
  return message;
}

// Writes the order to the index file through a temporary file renamed over it. Returns the
// reason on failure, "" on success.
std::string KeepInIndexFile(const xbase::IndexOrder &order, const std::string &indexFile) {
  if (indexFile.empty()) return "no index file is named for the data file";
  const std::string folder = app::FolderOf(indexFile);
  // The temporary file sits in the index file's folder, so the rename replaces the index file
  // within that folder.
  const std::string temp = core::RewriteTempName(
      folder, "", std::filesystem::path(indexFile).filename().string(), "idx");
  try {
    order.WriteIdx(temp);
    std::error_code error;
    std::filesystem::rename(temp, indexFile, error);
    if (error) throw std::runtime_error(error.message());
    return {};
  } catch (const std::exception &error) {
    std::error_code ignored;
    // On failure the temporary file is removed; an error while removing it is ignored.
    std::filesystem::remove(temp, ignored);
    return error.what();
  }
}

}  // namespace

// Gives the filter's text, e.g. Code1 "fear", And, Code2 "anger" and DoNotContains give "NOT(fear
// AND anger)".
std::string CodeFilterTextFor(const RecordFilterState &state) {
  // Without code 1 there is no code filter, whatever code 2 holds.
  if (state.Code1.empty()) return {};
  std::string text = state.Code1;
  if (!state.Code2.empty()) {
    static const char *const names[] = {" OR ", " AND ", " NOT "};
    // The names are indexed by the operator's value, in the order Or, And, Not.
    text += names[static_cast<int>(state.CodeBoolean)] + state.Code2;
  }
  return state.DoNotContains ? "NOT(" + text + ")" : text;
}

std::vector<std::string> PrepareFilterCodes(app::Session &session, app::Options &options,
                                            app::UserInterface &ui) {
  engine::EngineLists &L = session.Engine;
  // The dictionary model is rebuilt only when a recount is pending, so the word list matches the
  // current options.
  if (session.RecountPending) {
    L.DictOptions = engine::DictionaryOptionsFrom(options);
    dict::BuildDictionaryModel(L.Dictionary, L.Outlines, L.DictOptions, L.Scanner, ui);
    engine::CopyBackDictionaryOptions(L.DictOptions, options);
  }
  // The leading empty item stands for no code; only the words after it are sorted.
  std::vector<std::string> items = {""};
  const core::TS_StringList &included = L.Dictionary.IncludedWords;
  for (int i = 0; i < included.Count(); ++i) items.push_back(included.Strings(i));
  std::sort(items.begin() + 1, items.end());
  return items;
}

FilterResult ApplyRecordFilter(app::Session &session, app::Options &options, app::UserInterface &ui,
                               const FilterRequest &request) {
  FilterResult result;
  if (!session.Table) throw std::logic_error("ApplyRecordFilter: no data table");
  xbase::Table &table = *session.Table;
  // With Ignore set, any typed expression is disregarded.
  const std::string expression = request.Ignore ? std::string() : Trimmed(request.Expression);
  if (!expression.empty()) {
    const xbase::ExpressionTest test = xbase::TestExpression(expression, &table);
    if (!test.valid || test.type != xbase::ValueType::Logical) {
      ui.ShowError("Invalid expression");
      result.Status = FilterStatus::Invalid;
      // A valid expression that is not logical puts the error position at its end.
      result.ErrorPosition = test.valid ? expression.size() : test.position;
      return result;
    }
  }

  RecordFilterState codes;
  if (!request.Ignore) {
    codes.Code1 = request.Code1;
    // Code 2 counts only together with code 1.
    codes.Code2 = request.Code1.empty() ? std::string() : request.Code2;
    codes.CodeBoolean = request.CodeBoolean;
    codes.DoNotContains = request.DoNotContains;
  }
  const bool hasFilter = !request.Ignore;
  // A filter's order takes its tag from the data file's stem; without a filter the order is tagged
  // MAIN.
  const std::string tag = hasFilter ? FileStem(session.DataFile) : "MAIN";
  // Deleted records are always left out. The expression is bracketed so that its own OR does not
  // bind to the AND, e.g. "A OR B" gives "(A OR B) AND !DELETED()".
  const std::string condition =
      hasFilter && !expression.empty() ? "(" + expression + ") AND !DELETED()" : "!DELETED()";

  // The new order is complete before anything of the session changes.
  xbase::IndexOrder order;
  try {
    if (codes.Code1.empty()) {
      try {
        // With no code the engine builds the order alone, keyed by RECNO() so records keep table
        // order.
        order = xbase::IndexOrder::Build(table, tag, "RECNO()", condition, {tag, 0});
      } catch (const std::exception &error) {
        throw std::runtime_error(NameFailingRecord(table, condition, tag, error.what()));
      }
    } else {
      ContentTest test{session, codes, {}, {}, {}, {}, {}, {}};
      for (const std::string &name : session.TextVariables) {
        const int field = table.FieldIndex(name);
        // Every text variable must name a field; otherwise the filter fails before any record is
        // scanned.
        if (field < 0) throw std::runtime_error("the text variable " + name + " is not a field");
        test.TextFields.push_back(field);
      }
      order = xbase::IndexOrder::Custom(tag, condition);
      app::BusyScope busy(ui);
      app::StoppableScope stoppable(ui);
      const bool complete = BuildContentOrder(session, ui, test, order);
      ui.HideProgress();
      // A stopped scan leaves the session as it was.
      if (!complete) {
        ui.ShowError("The filter was not applied: stopped by the user");
        result.Status = FilterStatus::Failed;
        return result;
      }
    }
  } catch (const std::exception &error) {
    ui.HideProgress();
    ui.ShowError(std::string("The filter was not applied: ") + error.what());
    result.Status = FilterStatus::Failed;
    return result;
  }

  // Only from here on does the session change.
  session.CurrentOrder = std::move(order);
  // With Ignore set, the previous expression text stays, but HasHostFilter marks it as off.
  if (hasFilter) session.HostFilterText = expression;
  session.HasHostFilter = hasFilter;
  // Marks a content order, which RefreshFilterOrder must not rebuild from the condition alone.
  codes.ContentOrder = !codes.Code1.empty();
  session.Filter = codes;
  session.CodeFilterText = CodeFilterTextFor(codes);
  // Only a non-empty expression goes into the history; a failure to write it is reported without
  // undoing the filter.
  if (hasFilter && !expression.empty()) {
    const std::string optionFile = app::OptionFileOf(session.DataFile);
    try {
      std::vector<std::string> history = ReadFilterHistory(optionFile);
      AddToFilterHistory(history, expression);
      WriteFilterHistory(optionFile, history);
    } catch (const std::exception &error) {
      ui.ShowError(error.what());
    }
  }
  app::MarkRecountNeeded(session);
  app::UpdateRecordCountPanel(session);

  // Failing to write the index file leaves the filter in force for this run and clears
  // IndexFileKept.
  const std::string why = KeepInIndexFile(session.CurrentOrder, session.IndexFile);
  if (!why.empty()) {
    result.IndexFileKept = false;
    ui.ShowMessage("The filter is in force until the program ends, but it could not be kept in " +
                   (session.IndexFile.empty() ? std::string("the index file") : session.IndexFile) +
                   ": " + why);
  }
  (void)options;
  return result;
}

void RefreshFilterOrder(app::Session &session) {
  // A content order is skipped, since its code test is not part of the condition.
  if (!session.Table || session.Filter.ContentOrder) return;
  const xbase::IndexOrder &current = session.CurrentOrder;
  // Rebuilt with the same tag, key and condition, so records changed since the last build are
  // judged again.
  xbase::IndexOrder rebuilt = xbase::IndexOrder::Build(*session.Table, current.Tag(), current.Key(),
                                                       current.Condition(), {current.Tag(), 0});
  session.CurrentOrder = std::move(rebuilt);
  app::UpdateRecordCountPanel(session);
}

}  // namespace kelvanor::output
