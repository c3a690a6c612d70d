#include "app/usage.h"

#include "app/dictionary_conversion_batch.h"
#include "app/thesaurus_batch.h"
#include "kwic/kwic_batch.h"
#include "version.h"

namespace kelvanor::app {

const std::vector<BatchOption> &BatchOptions() {
  static const std::vector<BatchOption> options = {
      {"--report", "FILE",
       "write the report to FILE (relative to the folder the program was started in; \"-\" for "
       "standard output) instead of KELVANOR.OUT in the program folder"},
      {"--sections", "LIST",
       "write only these report sections (comma-separated: statistics, frequency, dendrogram, "
       "crosstab, kwic); by default every section the run produced"},
      {"--seed", "N",
       "fix the random generator with N (0 to 4294967295), so that a record sample is drawn "
       "again the same"},
      {"--coefficient", "N",
       "run the cluster analysis with similarity index N: 1 Jaccard, 2 Sorensen, 3 Ochiai, "
       "4 cosine, 5 inclusion"},
      {"--clusters", "K", "number of clusters (1 to the number of items; with --coefficient)"},
      {"--workdir", "DIR", "working folder of the cluster files, kept after the run"},
      {"--save-clusters", "FILE", "the clusters saved as a categorization dictionary"},
      {"--map", "D",
       "after the cluster analysis (Jaccard's coefficient without --coefficient), the concept "
       "map in D = 2 or 3 dimensions (may be given twice)"},
      {"--map-seed", "N", "the seed of a randomized map start (\"Randomized location\")"},
      {"--rsq", "", "run the RSQ optimiser once on each map (with --map)"},
      {"--correspondence", "",
       "the correspondence analysis of the crosstab (with --crosstab and a crosstab variable or "
       "\"<variables>\")"},
      {"--suggest", "FILE", "the proposals of Suggest > Basic written to FILE"},
      {"--define", "WORD", "the definitions of WORD in the report (may be repeated)"},
      {"--replace-all", "FIND",
       "the text editor's \"Replace all\" before the count: FIND replaced by the text of "
       "--replace-with in the text variable of --edit-field"},
      {"--replace-with", "TEXT", "the replacement text of --replace-all"},
      {"--match-case", "", "--replace-all finds only text of the same case"},
      {"--spell-list", "FILE", "the unknown words of every record written to FILE, a line each"},
      {"--edit-field", "NAME", "the text variable these work on (default the first)"},
      {"--filter", "EXPR",
       "apply the record filter with the xBase expression EXPR before the count (may be empty)"},
      {"--code1", "ITEM", "keep records containing ITEM (an included item, or a word)"},
      {"--code2", "ITEM", "a second item, combined with the first by --code-op"},
      {"--code-op", "OR|AND|NOT", "how code 2 combines with code 1 (default OR)"},
      {"--not-contains", "", "keep the records that do not match the codes"},
      {"--filter-ignore", "", "remove the filter (only deleted records are left out)"},
      {"--save-words", "FILE", "write the word count to a new data file FILE after the count"},
      {"--save-wc", "FILE",
       "export the Word count grid after the count (.TXT, .TAB, .CSV or .HTM by extension)"},
      {"--append-words", "",
       "add the word count to the data file as fields (\"Append to current file\"), replacing "
       "fields of the same names"},
      {"--save-kwic", "FILE",
       "write the KWIC list to a new data file FILE (the list of --kwic, else every included "
       "keyword)"},
      {"--save-ct", "FILE", "export the Crosstab grid (with --crosstab; format by extension)"},
      {"--save-kw", "FILE", "export the KWIC grid (with --kwic; format by extension)"},
      {"--crosstab", "WITH",
       "after the count, the Crosstab page's table against the \"With:\" item WITH as the list "
       "shows it (a crosstab variable, \"<other words>\", \"<cases number>\", \"<variables>\")"},
      {"--sort", "ITEM", "the crosstab's \"Sort by:\" item (with --crosstab)"},
      {"--statistic", "ITEM",
       "the crosstab's \"Statistic:\" item, such as Chi-square or Tau-b (a crosstab variable as "
       "WITH)"},
      {"--agreement", "ITEM",
       "the crosstab's \"Agreement:\" item, such as \"Cohen's Kappa\" (\"<variables>\" as "
       "WITH)"},
      {"--chart", "FILE",
       "chart rows of the crosstab as \"Chart selected rows\" does and save the chart to FILE "
       "(.KLX, .PNG, .BMP, .SVG or .PDF by extension; a crosstab variable or \"<variables>\" as "
       "the --crosstab item)"},
      {"--chart-items", "A,B,...", "the rows to chart, by item text (default the first ten rows)"},
      {"--line-chart", "", "the line form of the chart"},
      {"--exchange", "", "\"Exchange variables\" once before the chart is saved"},
  };
  // The keyword-in-context options are declared with their parser.
  static const std::vector<BatchOption> all = [] {
    std::vector<BatchOption> joined = options;
    for (const kwic::BatchOptionSpec &declared : kwic::KwicBatchOptions())
      joined.push_back({declared.Name, declared.Argument ? declared.Argument : "", declared.Help});
    return joined;
  }();
  return all;
}

namespace {

// Breaks `text` into lines of at most `width` characters, each after `indent` blanks.
std::string Wrap(const std::string &text, std::size_t indent, std::size_t width) {
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
  return out;
}

}  // namespace

std::string UsageSynopsis() {
  return "usage: kelvanor [DATA TEXTVAR... [/ CROSSVAR...]]\n"
         "       kelvanor --batch [OPTION...] DATA TEXTVAR... [/ CROSSVAR...]\n"
         "       kelvanor --convert-dictionary [--lenient] IN OUT\n"
         "       kelvanor --make-thesaurus OUT [--mythes DAT]\n"
         "       kelvanor --help | --version\n";
}

std::string UsageText() {
  std::string text = UsageSynopsis();
  text += "\n";
  text += Wrap(
      "Kelvanor counts the words in the text fields of an xBase (DBF) table, codes them with an "
      "inclusion dictionary, leaves out the words of an exclusion list, and tabulates the counts.",
      0, 79);
  text += "\n";
  text += Wrap(
      "DATA is the table; TEXTVAR are the character or memo fields whose text is analysed; the "
      "fields after \"/\" (CROSSVAR) are tabulated against the words.",
      0, 79);
  text += "\n";
  text += Wrap(
      "The first form opens the window. Without arguments, Kelvanor asks for a data file and then "
      "for its text and crosstab fields.",
      0, 79);
  text += "\n";
  text += Wrap(
      "The second form runs without a window: it reads the options as the window would, counts "
      "once, writes the data file's option file and the report with every section, and ends. "
      "Messages go to standard error.",
      0, 79);
  text += "\nBatch options:\n";
  for (const BatchOption &option : BatchOptions()) {
    text += "  " + std::string(option.Name);
    if (*option.Argument != '\0') text += " " + std::string(option.Argument);
    text += "\n" + Wrap(option.Help, 8, 79);
  }
  text += "  --\n" + Wrap("end the options (for a data file whose name begins with \"-\")", 8, 79);
  text += "\nBatch mode " + ExitStatusText();
  text += "\nThe third form converts a dictionary between formats:\n" + ConvertDictionaryUsage();
  text += "\nThe fourth form makes the English thesaurus file:\n" + MakeThesaurusUsage();
  text += "\nOther options:\n";
  text += "  -h, --help\n" + Wrap("print this text and end", 8, 79);
  text += "  --version\n" + Wrap("print the version and end", 8, 79);
  return text;
}

std::string ExitStatusText() {
  // What a script may rely on after a batch run.
  return "exit status:\n"
         "  0  the report is complete\n"
         "  1  an error was shown on standard error, which then also says whether a\n"
         "     report was still written, and where\n"
         "  2  the options or arguments are wrong\n"
         "  3  no word was counted (no report)\n";
}

std::string VersionText() {
  return std::string("kelvanor ") + ProgramVersion() + "\n";
}

ProgramRequest ClassifyCommandLine(const std::vector<std::string> &arguments,
                                   std::string *unknown) {
  if (arguments.empty()) return ProgramRequest::Window;
  if (arguments.front() == "--convert-dictionary") return ProgramRequest::ConvertDictionary;
  if (arguments.front() == "--make-thesaurus") return ProgramRequest::MakeThesaurus;
  const bool batch = arguments.front() == "--batch";
  // Options stand before the data file; a lone "--" ends them. The batch parser checks its own
  // options and their values; here only their separate values are stepped over.
  for (std::size_t i = batch ? 1 : 0; i < arguments.size(); ++i) {
    const std::string &a = arguments[i];
    if (a == "--" || a.size() < 2 || a[0] != '-') break;
    if (a == "--help" || a == "-h") return ProgramRequest::Help;
    if (a == "--version") return ProgramRequest::Version;
    if (batch && a.compare(0, 2, "--") == 0) {
      for (const BatchOption &option : BatchOptions())
        if (a == option.Name && *option.Argument != '\0') ++i;
      continue;
    }
    if (unknown) *unknown = a;
    return ProgramRequest::Usage;
  }
  return batch ? ProgramRequest::Batch : ProgramRequest::Window;
}

}  // namespace kelvanor::app
