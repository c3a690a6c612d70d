/*
 * Turns the keyword-in-context batch options into a KwicBatchArguments, then runs one search per
 * keyword after the counting run. RunKwicBatch gathers keywords in order from the --kwic words,
 * the list file's lines and, with --kwic-all, the whole choice list. In the two list modes it
 * skips any keyword missing from the choice list. Each search leaves its rows in
 * session.Kwic.List, which the table writer and the HTML report read before the next search
 * replaces them. The table header is written once, from the first search's list.
 */
#include "kwic/kwic_batch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <unordered_map>

#include "core/file_io.h"
#include "core/text.h"
#include "kwic/kwic_report.h"
#include "kwic/kwic_search.h"
#include "output/report_document.h"

namespace kelvanor::kwic {

namespace {

// "-", an empty name and a name starting with '/' come back unchanged; any other name is joined to
// the start folder, so "out.tsv" under "/data" gives "/data/out.tsv".
std::string FromStart(const app::Session &session, const std::string &name) {
  if (name == "-" || name.empty() || name.front() == '/') return name;
  return (std::filesystem::path(session.StartFolder) / name).string();
}

// Any mode other than ModeIncluded reads "Not included"; the caller only asks for the two list
// modes.
const char *ModeListName(int mode) {
  return mode == ModeIncluded ? "Included" : "Not included";
}

// Writes TAB-separated lines whose fields are escaped, so a field never splits a line or a column.
class TableWriter {
 public:
  TableWriter(std::ostream &out, const char *lineEnd) : Out(out), LineEnd(lineEnd) {}

  // After SEARCH and ROW come the names of the list's cell columns in Cell's order (RECORDNO,
  // before, KEYWORD, after, crosstab variables, VARIABLE), so header and rows line up.
  void Header(const KwicList &list) {
    std::vector<std::string> fields = {"SEARCH", "ROW", "RECORDNO", "BEFORE", "KEYWORD", "AFTER"};
    for (const std::string &name : list.CrossNames) fields.push_back(name);
    if (list.SeveralTextVariables()) fields.push_back("VARIABLE");
    Line(fields);
  }

  // Each row starts with the search's title word and its 1-based search order, which keeps the
  // order the search found the rows in even after the list is sorted.
  void Rows(const KwicState &state) {
    const KwicList &list = state.List;
    std::vector<std::string> fields;
    for (int row = 0; row < list.Count(); ++row) {
      fields.clear();
      fields.push_back(state.KwicTitleWord);
      fields.push_back(std::to_string(list.Row(row).SearchOrder));
      for (int column = 0; column < list.ColumnCount(); ++column)
        fields.push_back(list.Cell(row, column));
      Line(fields);
    }
  }

 private:
  void Line(const std::vector<std::string> &fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) Out << '\t';
      Out << EscapeTableField(fields[i]);
    }
    Out << LineEnd;
  }
  std::ostream &Out;
  const char *LineEnd;
};

}  // namespace

// The backslash is doubled as well, so the escapes can be undone: a TAB becomes backslash and "t",
// while a real backslash followed by "t" becomes three characters.
std::string EscapeTableField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

const std::vector<BatchOptionSpec> &KwicBatchOptions() {
  // Built once, on the first call; the returned reference stays valid for the rest of the program.
  static const std::vector<BatchOptionSpec> options = {
      {"--kwic", "WORD", "search WORD in context after the counting run (repeatable)"},
      {"--kwic-list", "FILE", "search every keyword of FILE, one a line (code page 1252)"},
      {"--kwic-all", nullptr, "search every item of the keyword list of the saved mode"},
      {"--kwic-table", "FILE",
       "write the rows of every search to FILE (TAB-separated, \"-\": "
       "standard output)"},
      {"--kwic-report", "FILE", "write the report of every search to FILE as HTML"},
  };
  return options;
}

// Exact name match; nullptr for a name that is not declared.
const BatchOptionSpec *FindKwicBatchOption(const std::string &name) {
  for (const BatchOptionSpec &declared : KwicBatchOptions())
    if (name == declared.Name) return &declared;
  return nullptr;
}

// --kwic-all ignores `value`. Every other name must have a non-empty value, checked before the
// name is known, so an unknown option with no value reports "needs a value". Repeated --kwic
// options add up; the other options keep the last value given.
bool TakeKwicBatchOption(const std::string &name, const std::string &value,
                         KwicBatchArguments &arguments, std::string &error) {
  if (name == "--kwic-all") {
    arguments.All = true;
    return true;
  }
  if (value.empty()) {
    error = "option " + name + " needs a value";
    return false;
  }
  if (name == "--kwic")
    arguments.Words.push_back(value);
  else if (name == "--kwic-list")
    arguments.ListFile = value;
  else if (name == "--kwic-table")
    arguments.TableFile = value;
  else if (name == "--kwic-report")
    arguments.ReportFile = value;
  else {
    error = "unknown option " + name;
    return false;
  }
  return true;
}

int RunKwicBatch(app::Session &session, const app::Options &startOptions, app::UserInterface &ui,
                 const KwicBatchArguments &arguments, std::ostream &out, std::ostream &err,
                 const std::function<void(const app::Session &)> &searched) {
  // Without any keyword source nothing runs, so --kwic-table or --kwic-report alone does nothing
  // and the session is not touched.
  if (!arguments.Any()) return KwicBatchOk;
  // A copy, so KwicUserWord can be set for each keyword without changing the caller's options.
  app::Options options = startOptions;
  // A saved mode outside 0 to 2 is treated as the nearest one, e.g. 5 as 2.
  const int mode = std::clamp(options.KWICList, 0, 2);
  if (arguments.All && mode == ModeUserDefined) {
    err << "kelvanor: --kwic-all needs the \"Included\" or \"Not included\" keyword list\n";
    return KwicBatchUsage;
  }
  int status = KwicBatchOk;
  KwicState &state = session.Kwic;
  state.KwicWindowSize = options.NbWords;
  state.KwicWithinSentence = options.WithinSentence;
  const engine::TextScanner &scanner = session.Engine.Scanner;

  // The keywords, in order: every --kwic, every line of the list file, the whole choice list.
  std::vector<std::string> keywords;
  // Keywords are prepared by the scanner so they compare equal to the prepared choice-list items.
  for (const std::string &word : arguments.Words) keywords.push_back(scanner.PrepareText(word));
  if (!arguments.ListFile.empty()) {
    try {
      // Lines holding only blanks and TABs are skipped; a read error stops the run before any
      // search.
      for (const std::string &line : core::ReadTextLines(FromStart(session, arguments.ListFile)))
        if (line.find_first_not_of(" \t") != std::string::npos)
          keywords.push_back(scanner.PrepareText(line));
    } catch (const std::exception &e) {
      err << "kelvanor: " << e.what() << "\n";
      return KwicBatchFailed;
    }
  }
  // Fetched in every list mode because the membership check below searches it; the binary search
  // needs it ordered by core::CompareText.
  const std::vector<std::string> choices = KwicWordChoices(session, mode);
  if (arguments.All) keywords.insert(keywords.end(), choices.begin(), choices.end());

  std::ofstream tableFile;
  std::ostream *table = nullptr;
  if (!arguments.TableFile.empty()) {
    if (arguments.TableFile == "-") {
      table = &out;
    } else {
      const std::string path = FromStart(session, arguments.TableFile);
      // Binary, so the explicit "\r\n" line ends are written as they are.
      tableFile.open(path, std::ios::binary | std::ios::trunc);
      if (!tableFile) {
        err << "kelvanor: cannot write " << path << "\n";
        return KwicBatchFailed;
      }
      table = &tableFile;
    }
  }
  // Standard output gets "\n" line ends and a file gets "\r\n". When there is no table the writer
  // is aimed at `out` but never used.
  TableWriter writer(table ? *table : out, arguments.TableFile == "-" ? "\n" : "\r\n");
  std::optional<output::HtmlReportDocument> report;
  if (!arguments.ReportFile.empty()) report.emplace();

  // Each mode-0 search reads only the records whose per-record rows hold its item.
  std::unordered_map<std::string, std::vector<uint32_t>> byItem;
  // Only the "Included" mode narrows. When RecordsByItem returns false, `records` stays nullptr
  // for every search.
  const bool narrowed = mode == ModeIncluded && RecordsByItem(session, byItem);
  // A keyword the map does not hold gets this empty list rather than nullptr, so its search reads
  // no records instead of all of them.
  const std::vector<uint32_t> none;

  bool headerWritten = false;
  for (const std::string &keyword : keywords) {
    if (mode != ModeUserDefined &&
        !std::binary_search(choices.begin(), choices.end(), keyword,
                            [](const std::string &a, const std::string &b) {
                              return core::CompareText(a, b) < 0;
                            })) {
      // A missing keyword fails the run but not the others: the loop goes on with the next
      // keyword.
      err << "kelvanor: " << keyword << " is not in the " << ModeListName(mode) << " list\n";
      status = KwicBatchFailed;
      continue;
    }
    // In the user-defined mode the word goes to the search through the options; in the list modes
    // it goes through the session state.
    if (mode == ModeUserDefined)
      options.KwicUserWord = keyword;
    else
      state.KWICWord = keyword;
    const std::vector<uint32_t> *records = nullptr;
    if (narrowed) {
      const auto found = byItem.find(keyword);
      records = found == byItem.end() ? &none : &found->second;
    }
    const KwicOutcome outcome = RunKwicSearch(session, options, ui, false, records);
    // A search that did not complete still marks the run as failed, yet its count line, rows and
    // report are still written from whatever the list then holds.
    if (outcome != KwicOutcome::Searched) status = KwicBatchFailed;
    if (outcome == KwicOutcome::Searched && searched) searched(session);
    err << state.KwicTitleWord << ": Number of items: " << state.List.Count() << "\n";
    if (table) {
      // Later searches are assumed to share the first one's columns, since the header is never
      // written again.
      if (!headerWritten) writer.Header(state.List);
      headerWritten = true;
      writer.Rows(state);
    }
    if (report) {
      report->AddText(300);
      report->AppendText(KwicTitle(session), 1);
      BuildKwicReport(state.List, *report);
    }
  }
  // With every keyword skipped the table still gets its header, built from the session's
  // variables.
  if (table && !headerWritten) {
    // No search ran: the header alone, from the command line's variables.
    KwicList layout;
    layout.CrossNames = session.CrossVariables;
    layout.TextVariableNames = session.TextVariables;
    writer.Header(layout);
  }
  if (table) {
    // Flushing and then testing the stream catches a write error from any earlier row, not only
    // the last. The message names the file as it was given.
    table->flush();
    if (!*table) {
      err << "kelvanor: cannot write " << arguments.TableFile << "\n";
      status = KwicBatchFailed;
    }
  }
  if (report) {
    const std::string path = FromStart(session, arguments.ReportFile);
    try {
      // The report is written only once all searches are done, replacing any existing file.
      core::WriteFileReplacing(path, report->Html("Key-Word-in-context"));
    } catch (const std::exception &e) {
      err << "kelvanor: " << e.what() << "\n";
      status = KwicBatchFailed;
    }
  }
  return status;
}

}  // namespace kelvanor::kwic
