#pragma once

// The record filter: the expression edit's token insertion, applying a filter (an index order
// built over the data table, in force for every later run), the content test of the "Codes:"
// group, the index file that keeps the filter for the next start, and the expression history in
// the data file's option file.
//
// An application never leaves a half-applied filter: the new order is built completely before
// the session changes; a stop or an error leaves the previous order, filter texts and panel as
// they were.

#include <cstddef>
#include <string>
#include <vector>

#include "output/record_filter_state.h"

namespace kelvanor::app {
struct Session;
struct Options;
class UserInterface;
}  // namespace kelvanor::app

namespace kelvanor::xbase {
class Table;
}

namespace kelvanor::output {

// --- Token insertion ------------------------------------------------------------------------
// The expression text with its selection (0-based start, length), before and after an insertion.
struct ExpressionEdit {
  std::string Text;
  std::size_t SelStart = 0;
  std::size_t SelLength = 0;
  bool operator==(const ExpressionEdit &) const = default;
};

// Inserts a button's or list item's token (" =", " ( )", " ''", " SUBSTR(string,start,length)",
// ...) at the selection: a bracket or quote token wraps a selection; a leading space is dropped at
// the start of the text or after a space; afterwards a function's arguments or the inside of the
// quotes are selected, otherwise the caret follows the token.
ExpressionEdit InsertToken(const ExpressionEdit &edit, std::string token);
// A digit-pad button ("0".."9", or "." for the decimal point): the selection is removed; the
// character follows a digit or "." directly and anything else after a space. The "3" button
// inserts its digit as a plain token instead ("3" replaces the selection, no space added).
ExpressionEdit InsertDigit(const ExpressionEdit &edit, char digit);

// The token of an operator button caption ("=", ".AND.", "(   )", "'   '", ...): " =", " AND",
// " ( )", " ''". A field or function list item gives " " + its text.
std::string TokenForButton(const std::string &caption);

// The captions of the operator buttons with their hints, in dialog order.
struct FilterButton {
  const char *Caption;
  const char *Hint;
};
const std::vector<FilterButton> &OperatorButtons();
// The function list's items.
const std::vector<std::string> &FilterFunctions();

// Field names of the table for the "ListType" choice (0 "<all>", 1 "Numeric", 2 "String",
// 3 "Date", 4 "Boolean"), in table order or sorted.
std::vector<std::string> FilterFieldNames(const xbase::Table &table, int listType, bool sorted);

// --- History ---------------------------------------------------------------------------------
inline constexpr const char *FilterSection = "Kelvanor Filter";
inline constexpr std::size_t FilterHistoryMax = 20;

// The history of the option file (keys "Filter1" .. "Filter21", non-empty values in that order).
// A missing file gives an empty history; an unreadable one throws std::runtime_error.
std::vector<std::string> ReadFilterHistory(const std::string &optionFile);
// Puts entry on top (an equal older entry removed, at most 20 kept).
void AddToFilterHistory(std::vector<std::string> &history, const std::string &entry);
// Rewrites the section whole. Throws std::runtime_error naming the file on failure.
void WriteFilterHistory(const std::string &optionFile, const std::vector<std::string> &history);

// --- Applying ---------------------------------------------------------------------------------
struct FilterRequest {
  std::string Expression{};  // trimmed before use
  std::string Code1{};       // "" for none
  std::string Code2{};
  CodeOperator CodeBoolean = CodeOperator::Or;
  bool DoNotContains = false;
  bool Ignore = false;  // "&Ignore" rather than "&Apply"
};

enum class FilterStatus {
  Applied,  // the new order is in force
  Invalid,  // "Invalid expression": nothing changed; ErrorPosition gives the caret
  Failed,   // an error or a stop while building: nothing changed; the message has been shown
};

struct FilterResult {
  FilterStatus Status = FilterStatus::Applied;
  std::size_t ErrorPosition = 0;
  // The order could not be written to the index file (the filter is in force all the same).
  bool IndexFileKept = true;
};

// The items the "Codes:" lists offer: "" followed by IncludedWords, sorted. Builds the dictionary
// model first when the results are stale, so that the codes and the pattern lists the content test
// uses are those of the dictionary as it is now.
std::vector<std::string> PrepareFilterCodes(app::Session &session, app::Options &options,
                                            app::UserInterface &ui);

// "&Apply" or "&Ignore" (see the header comment). On success the order becomes current, the
// filter texts, the codes, the history (Apply with an expression), the recount flag and the
// record-count panel follow, and the order is written to the index file.
FilterResult ApplyRecordFilter(app::Session &session, app::Options &options, app::UserInterface &ui,
                               const FilterRequest &request);

// The content condition as the panel shows it: code 1 [" OR "/" AND "/" NOT " code 2], wrapped as
// "NOT(...)" with "Do not contains"; "" without code 1.
std::string CodeFilterTextFor(const RecordFilterState &state);

// After records were edited: a conditional order is built again from its condition (records may
// have come in or gone out); a content order is kept as it is. Throws on an evaluation error, the
// order in force then being unchanged.
void RefreshFilterOrder(app::Session &session);

}  // namespace kelvanor::output
