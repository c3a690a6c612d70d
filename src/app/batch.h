#pragma once

// The batch mode: `kelvanor --batch [--report FILE] [--seed N] DATA TEXTVAR... [/ CROSSVAR...]`
// does what the program does from start-up to "Close" and "OK" in the Output Dialog, without
// any window: the same start-up and settings files, one counting run, the option file written,
// and the report with every section checked ("KELVANOR.OUT" in the program folder by default,
// FILE relative to the folder the program was started in, "-" for standard output). Questions
// are answered the way that changes nothing (Ignore, No, Cancel); errors and messages go to
// standard error. With --coefficient the cluster analysis runs after the counting run, as the
// dendrogram window's "&Dendrogram" page would, and the report gets its " Dendrogram" section and
// the batch-only " Cluster analysis" section. The keyword-in-context searches asked for
// (kwic/kwic_batch.h) run after the counting run.
//
// With --crosstab WITH the count is followed by what turning to the Crosstab page does, with
// "W&ith:" set to WITH (an item of that list as shown); --sort ITEM then chooses the "Sort &by:"
// item, --statistic ITEM the "&Statistic:" item (a crosstab variable only) and --agreement ITEM
// the "Agreement:" item ("<variables>" only). The report then holds the crosstabulation section
// as the page shows it. No Qt here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cluster/chart_batch.h"
#include "kwic/kwic_batch.h"

namespace kelvanor::app {

// True when the command line asks for the batch mode ("--batch" as the first argument).
bool IsBatchCommandLine(int argc, char **argv);

// Exit codes of the batch mode. A side file that cannot be saved after a complete report (the
// option file) is only a warning; after an error standard error also says whether a report was
// written, and where; a report that would replace a file of the run is a usage error.
inline constexpr int BatchOk = 0;
inline constexpr int BatchFailed = 1;          // an error was shown (start-up, run or report)
inline constexpr int BatchUsage = 2;           // the batch options or arguments are wrong
inline constexpr int BatchNothingCounted = 3;  // no word was counted: no report, as at Close

struct BatchArguments {
  std::string Report;            // empty: "KELVANOR.OUT" in the program folder
  std::optional<uint32_t> Seed;  // fixes the random sample
  // The text editor's "Replace all" and "Spell check all records", before the count.
  std::optional<std::string> ReplaceAll;  // --replace-all FIND
  std::string ReplaceWith;                // --replace-with TEXT
  bool MatchCase = false;                 // --match-case
  std::string EditField;                  // --edit-field NAME (default the first text variable)
  std::string SpellList;                  // --spell-list FILE
  std::vector<std::string> Program;       // DATA TEXTVAR... [/ CROSSVAR...]
  // The cluster analysis: the index code (1-5), the number of clusters, the working folder
  // (kept after the run) and the file the clusters are saved to as a dictionary.
  std::optional<int> Coefficient;
  std::optional<int> Clusters;
  std::string WorkDir;
  std::string SaveClusters;
  std::string Suggest;              // --suggest FILE: the proposals of "&Basic..."
  std::vector<std::string> Define;  // --define WORD: the " Definitions" section
  kwic::KwicBatchArguments Kwic;    // --kwic, --kwic-list, --kwic-all, --kwic-table, ...
  // The record filter, applied before the counting run: "&Apply" with Filter (and the codes), or
  // "&Ignore".
  std::optional<std::string> Filter;
  std::string Code1, Code2;
  std::string CodeOp = "OR";  // OR, AND or NOT
  bool NotContains = false;
  bool FilterIgnore = false;
  // Saves after the counting run: the word-count file and the Word count grid's export (the
  // format from the extension).
  std::string SaveWords;
  std::string SaveWC;
  // Fields added to the data file; the KWIC file; the Crosstab and KWIC grids' exports.
  bool AppendWords = false;
  std::string SaveKwic;
  std::string SaveCT;
  std::string SaveKW;
  // The crosstab after the count: the "W&ith:", "Sort &by:", "&Statistic:" and "Agreement:"
  // items.
  std::optional<std::string> Crosstab;
  std::optional<std::string> Sort;
  std::optional<std::string> Statistic;
  std::optional<std::string> Agreement;
  // The chart of crosstab rows: --chart, --chart-items, --line-chart, --exchange.
  cluster::ChartBatchArguments Chart;
  // --sections: the report sections written, by name (statistics, frequency, dendrogram,
  // crosstab, kwic); unset, every section the run produced.
  std::optional<std::vector<std::string>> Sections;
  // The concept maps after the cluster analysis (2 and/or 3), the seed text of a random start,
  // the RSQ optimiser on each map; the correspondence analysis of the crosstab.
  std::vector<int> Maps;
  std::optional<std::string> MapSeed;
  bool Rsq = false;
  bool Correspondence = false;
};

// Splits the arguments after "--batch". False with a message for an unknown option, a missing
// value, a seed that is not a number from 0 to 4294967295, or a crosstab choice (--sort,
// --statistic, --agreement) without --crosstab. "--" ends the options.
bool ParseBatchArguments(const std::vector<std::string> &arguments, BatchArguments &parsed,
                         std::string &error);

// Runs the batch mode: start-up, one counting run and the report, without any window.
// Returns the process exit code; errors go to standard error.
int RunBatch(int argc, char **argv);

}  // namespace kelvanor::app
