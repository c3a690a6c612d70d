#pragma once

// Saved results: the word count as a new data file (one record per analysed record, one numeric
// field per included item) or as fields added to the data file, the host's variable-description
// file (".STR") beside them, and result grids exported as text, tab- or comma-delimited or HTML.
//
// Nothing here replaces a file with a half-written one: new files are written under a temporary
// name in the target folder and renamed when complete; the data file is never a target.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "output/report_writer.h"

namespace kelvanor::kwic {
class KwicList;
}

namespace kelvanor::app {
struct Session;
struct Options;
class UserInterface;
}  // namespace kelvanor::app

namespace kelvanor::output {

// "Data to save:".
enum class TypeOfData { WordFrequency = 0, RecordOccurrence = 1, PercentOfAllWords = 2 };

inline constexpr int MaxSavedItems = 2000;   // more gives "Too many included words"
inline constexpr int MaxTableFields = 2000;  // 2 001 fields or more give "Too many variables"

// What a save wrote, for the batch mode's "Saved" lines.
struct SaveSummary {
  std::string Path;
  long Records = 0;
  long Fields = 0;
  // A KWIC file of every keyword: bytes of text the keyword searches read, summed.
  uint64_t TextBytesRead = 0;
};
// "Saved TAB kind TAB path TAB records TAB fields".
std::string SavedLine(const std::string &kind, const SaveSummary &summary);

// The field names of the items (in order). "Word" names: the item's first 10 characters, every
// character after the first that is not a digit or A-Z made "_"; a name that does not start with
// A-Z takes the prefix name (prefix + 1-based position). Names are compared without case with
// `used` (the fields already in the file being made, or nothing more in append mode) and with
// the earlier items. A used "Word" name gets "1".."9" as tenth character (appended when shorter)
// in a new file, or takes the prefix name when appending; a used prefix name, or all nine
// variants used, gives the first free "K" + number.
std::vector<std::string> ItemFieldNames(const std::vector<std::string> &items, bool useWord,
                                        const std::string &prefix, bool append,
                                        const std::vector<std::string> &used);

// The ".STR" line of an item (without line end): name, the type's pattern, the label;
// appending adds four TABs.
std::string ItemStructureLine(const std::string &name, const std::string &item, TypeOfData type,
                              bool append);
// An existing line rewritten for a replaced variable: its first thirteen fields kept, then the
// new label and four TABs.
std::string ReplacedStructureLine(const std::string &existing, const std::string &item,
                                  TypeOfData type);

// "Create a new data file": writes the word count of the last counting run to `path` (see the
// header comment) with its ".STR". The type of data and the names come from the options. False,
// with a message, when nothing was written (no rows kept, a refused target, too many items, a
// write error).
bool SaveWordCountFile(app::Session &session, app::Options &options, app::UserInterface &ui,
                       const std::string &path, SaveSummary &summary);

// "Append to current file": the word count of the last counting run as fields of the data file
// itself (item names as in append mode; fields of those names are replaced in their place, the
// others added). Records with a marker row get their values, the other records of the current
// order 0, records outside it (filtered out, deleted) blanks. Every check comes before the
// question "Add n and replace m variables?" (asked when `ask`) and before any file is touched;
// the table is then rewritten beside itself and replaces it only when complete and checked (see
// xbase/table_restructure.h), reopened with the same order, and its ".STR" rewritten. False,
// with a message naming the step, when the data file was not changed.
// Tests only: called with the temporary table's path before it is read back and checked.
extern std::function<void(const std::string &tempPath)> AppendBeforeCheckForTests;
bool AppendWordCountToDataFile(app::Session &session, app::Options &options, app::UserInterface &ui,
                               bool ask, SaveSummary &summary);

// --- The KWIC file ------------------------------------------------------------------------------
// "Save KWIC list in a new data file": one record per row (RECORDNO, CATEGORY, VARIABLE, BEFORE,
// KEYWORD, AFTER, then a copy of every crosstab variable read from the row's record) and its
// ".STR". `allKeywords`: every included item of the keyword list is searched in turn and its rows
// saved ("All included keywords"); else the rows of the current KWIC list. With `narrow`, each
// keyword's search reads only the records whose per-record rows hold it (the rows written are the
// same as without). The KWIC list shown is left as it was. A Stop between keywords keeps the
// keywords saved so far. False, with a message, when no file was written.
bool SaveKwicFile(app::Session &session, const app::Options &options, app::UserInterface &ui,
                  const std::string &path, bool allKeywords, SaveSummary &summary,
                  bool narrow = true);
// Rows of the KWIC grid as shown, the header included (a list without rows shows one empty row).
int KwicGridRows(const kwic::KwicList &list);

// --- Grid exports ------------------------------------------------------------------------------
enum class GridFormat { Text = 1, Tab = 2, Csv = 3, Html = 4 };
// The format an extension asks for (".TXT" 1, ".TAB" 2, ".CSV" 3, ".HTM" 4, without case); any
// other extension gives Text.
GridFormat GridFormatFor(const std::string &path);
// The path with the format's extension (".TXT", ".TAB", ".CSV", ".HTM") in place of its own.
std::string PathForFormat(const std::string &path, GridFormat format);
// The file's bytes (code page 1252, CR LF): see WriteGridText.
std::string GridFileText(const GridText &grid, GridFormat format, const std::string &title);
// Writes the grid (header row first, in its shown order) to PathForFormat(path, format) through a
// temporary file; returns the path written. Throws std::runtime_error naming the file.
std::string WriteGridText(const GridText &grid, GridFormat format, const std::string &path,
                          const std::string &title);
// "Save tables to disk" for one grid: when `run`, asks for a file name with the table dialog
// (`title` as its caption; ".TXT", ".TAB", ".CSV", ".HTM") and writes the grid in the format the
// name's extension asks for. Returns the path written; "" when not run, cancelled or failed (the
// failure has been shown).
std::string SaveTableToDisk(bool run, const std::string &title, const GridText &grid,
                            app::UserInterface &ui);
// The Word count page's grid as shown (headers, then the rows).
GridText WordCountGrid(const app::Session &session);
// The Crosstab page's grid as shown (row 0 the headers); empty when no table is built.
GridText CrosstabGridText(const app::Session &session, const app::Options &options);
// The KWIC page's grid (header, then every row in its current order).
GridText KwicGridText(const kwic::KwicList &list);

}  // namespace kelvanor::output
