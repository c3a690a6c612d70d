#include "app/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/command_line.h"
#include "app/folders.h"
#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "app/settings_store.h"
#include "app/startup.h"
#include "app/suggestion_batch.h"
#include "app/usage.h"
#include "app/variable_info.h"
#include "cluster/cluster_dictionary.h"
#include "cluster/cluster_run.h"
#include "cluster/map_batch.h"
#include "cluster/map_report.h"
#include "cluster/scaling.h"
#include "cluster/work_folder.h"
#include "core/file_io.h"
#include "dict/dictionary_choice.h"
#include "engine/counting_run.h"
#include "kwic/kwic_report_section.h"
#include "kwic/kwic_search.h"
#include "output/record_filter.h"
#include "output/report_writer.h"
#include "output/save_information.h"
#include "output/text_editor_batch.h"
#include "stats/crosstab.h"
#include "stats/crosstab_rules.h"

namespace kelvanor::app {

namespace {

// The options of the cluster analysis that take a value.
constexpr const char *ClusterOptions[] = {"--coefficient", "--clusters", "--workdir",
                                          "--save-clusters"};

bool IsClusterOption(const std::string &name) {
  return std::find(std::begin(ClusterOptions), std::end(ClusterOptions), name) !=
         std::end(ClusterOptions);
}

// A whole number from `low` to `high`.
std::optional<int> WholeNumber(const std::string &text, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
      value > high)
    return std::nullopt;
  return value;
}

bool ParseClusterOption(const std::string &name, const std::string &value, BatchArguments &parsed,
                        std::string &error) {
  if (name == "--coefficient") {
    parsed.Coefficient = WholeNumber(value, 1, 5);
    if (!parsed.Coefficient)
      error = "--coefficient needs a number from 1 to 5, not \"" + value + "\"";
  } else if (name == "--clusters") {
    parsed.Clusters = WholeNumber(value, 1, 1 << 30);
    if (!parsed.Clusters) error = "--clusters needs a number from 1 up, not \"" + value + "\"";
  } else if (value.empty()) {
    error = "option " + name + " needs a " + (name == "--workdir" ? "folder" : "file") + " name";
  } else if (name == "--workdir") {
    parsed.WorkDir = value;
  } else {
    parsed.SaveClusters = value;
  }
  return error.empty();
}

// A path given on the command line, taken from the folder the program was started in.
std::string FromStartFolder(const std::string &path, const Session &session) {
  if (path.empty() || path.front() == '/') return path;
  return (std::filesystem::path(session.StartFolder) / path).string();
}

// What the "&Dendrogram" page does when shown, then the number of clusters and the saved
// dictionary. False after an error (shown).
bool RunClusterAnalysis(const BatchArguments &arguments, Session &session, Options &options,
                        UserInterface &ui) {
  cluster::ClusterState &state = session.Cluster;
  options.Coefficient = *arguments.Coefficient - 1;
  try {
    if (!arguments.WorkDir.empty())
      cluster::UseGivenWorkFolder(state, FromStartFolder(arguments.WorkDir, session));
  } catch (const std::exception &e) {
    ui.ShowError(e.what());
    return false;
  }
  const cluster::ClusterPagePlan plan = cluster::PlanClusterPage(session, 1);
  const cluster::PageChangeResult result = cluster::CarryOutClusterPage(
      session, options, ui, plan,
      [&] { return engine::CountWords(session, options, ui) == engine::RunOutcome::Completed; });
  if (!result.Proceed) {
    if (result.Result == cluster::RunResult::NothingToDo)
      ui.ShowError("No item is included: there is nothing to cluster.");
    return false;
  }
  const int n = static_cast<int>(state.ItemTexts.size());
  if (arguments.Clusters && n >= 2) {
    if (*arguments.Clusters > n) {
      ui.ShowError("--clusters needs a number from 1 to " + std::to_string(n) +
                   ", the number of items");
      return false;
    }
    cluster::SetClusterCount(state, *arguments.Clusters);
  }
  if (!arguments.SaveClusters.empty()) {
    try {
      cluster::SaveClusterDictionary(FromStartFolder(arguments.SaveClusters, session),
                                     state.ItemTexts, state.Membership, state.ClusterCount,
                                     session.Engine.Dictionary.InclusionDict);
    } catch (const std::exception &e) {
      ui.ShowError(e.what());
      return false;
    }
  }
  return true;
}

// Questions get the answer that leaves the options as they are; everything shown is echoed to
// standard error.
class BatchUserInterface : public ScriptedUserInterface {
 public:
  BatchUserInterface() { EchoToStderr = true; }
  // Nothing shows progress in batch mode; keeping every status text of a long run would only
  // fill memory.
  void ShowStatus(const std::string &) override {}
  void ShowProgress(int) override {}
  Answer Ask(const std::string &text, MessageKind kind,
             const std::vector<Answer> &buttons) override {
    for (Answer preferred : {Answer::Ignore, Answer::No, Answer::Cancel, Answer::Ok})
      if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end()) {
        Answers.push_front(preferred);
        break;
      }
    return ScriptedUserInterface::Ask(text, kind, buttons);
  }
};

// The first activation's dictionary step as the Dictionaries page does it (a missing inclusion
// file unticks "&Inclusion:", a ".SUB" list is converted), but without loading the viewer: no
// viewer is shown, so the counting run builds its model straight from the files.
void LoadDictionaries(Session &session, Options &options, UserInterface &ui) {
  engine::EngineLists &engine = session.Engine;
  engine.DictOptions = engine::DictionaryOptionsFrom(options);
  dict::DictionaryWorkspace workspace{
      engine.Outlines, engine.DictOptions, engine.Dictionary, engine.Scanner, ui, [&session] {
        MarkRecountNeeded(session);
      }};
  if (dict::PrepareInclusionFile(workspace)) workspace.MarkStale();
  engine.ModelFromFiles = true;
  engine::CopyBackDictionaryOptions(engine.DictOptions, options);
}

// The files the run reads or keeps (the table with its memo and index files, the host's side
// files, the option files and the dictionaries), by name, for the check that the report is none
// of them.
std::vector<std::string> FilesOfTheRun(const Session &session, const Options &options) {
  std::vector<std::string> files = {session.DataFile,
                                    ChangeFileExt(session.DataFile, ".CDX"),
                                    session.IndexFile,
                                    HostStructureFile(session.DataFile),
                                    ChangeFileExt(HostStructureFile(session.DataFile), ".VLB"),
                                    OptionFileOf(session.DataFile),
                                    ProgramSettingsFile(session.WindowsFolder),
                                    session.WindowsFolder + "Dorav32.ini",
                                    options.ChangeL,
                                    options.ExclusionL};
  if (session.Table) files.push_back(session.Table->MemoPath());
  return files;
}

// The file of the run that `report` names, compared by device and inode so that no other
// spelling, case or link to it escapes; "" when it names none (or does not exist yet).
std::string RunFileNamedBy(const std::string &report, const std::vector<std::string> &files) {
  struct stat target {};
  if (::stat(report.c_str(), &target) != 0) return {};
  for (const std::string &name : files) {
    struct stat file {};
    if (name.empty() || ::stat(ResolveFileName(name).c_str(), &file) != 0) continue;
    if (file.st_dev == target.st_dev && file.st_ino == target.st_ino) return ResolveFileName(name);
  }
  return {};
}

// "Close" writes the option file; in batch mode a failure there (a read-only data folder) does
// not spoil a complete report, so it is a warning.
void SaveOptionFileWarning(const Session &session, const Options &options) {
  try {
    SaveOptions(options, OptionFileOf(session.DataFile));
  } catch (const std::exception &error) {
    std::cerr << "kelvanor: warning: the option file was not saved: " << error.what() << "\n";
  }
}

std::string ReportPath(const BatchArguments &arguments, const Session &session) {
  if (arguments.Report.empty()) return session.ProgramFolder + HostReportName;
  if (arguments.Report == "-" || arguments.Report.front() == '/') return arguments.Report;
  return (std::filesystem::path(session.StartFolder) / arguments.Report).string();
}

// The record filter options: "&Apply" with the expression and codes, or "&Ignore". An invalid
// expression or an unknown item is an error: nothing is counted.
bool ApplyBatchFilter(const BatchArguments &parsed, Session &session, Options &options,
                      UserInterface &ui) {
  const bool codes = !parsed.Code1.empty() || !parsed.Code2.empty();
  if (!parsed.Filter && !parsed.FilterIgnore && !codes && !parsed.NotContains) return true;
  output::FilterRequest request;
  request.Ignore = parsed.FilterIgnore;
  request.Expression = parsed.Filter.value_or(session.HostFilterText);
  request.Code1 = parsed.Code1;
  request.Code2 = parsed.Code2;
  request.CodeBoolean = parsed.CodeOp == "AND"   ? output::CodeOperator::And
                        : parsed.CodeOp == "NOT" ? output::CodeOperator::Not
                                                 : output::CodeOperator::Or;
  request.DoNotContains = parsed.NotContains;
  if (codes && !request.Ignore) {
    if (parsed.Code1.empty()) {
      ui.ShowError("--code2 needs --code1");
      return false;
    }
    try {
      const std::vector<std::string> items = output::PrepareFilterCodes(session, options, ui);
      for (std::string *code : {&request.Code1, &request.Code2}) {
        if (code->empty()) continue;
        if (!options.SubstitutionActive) {
          *code = session.Engine.Scanner.PrepareText(*code);
        } else if (std::find(items.begin(), items.end(), *code) == items.end()) {
          std::string list;
          for (std::size_t i = 1; i < items.size(); ++i) list += "\n  " + items[i];
          ui.ShowError("Unknown item \"" + *code + "\"; the items are:" + list);
          return false;
        }
      }
    } catch (const std::exception &error) {
      ui.ShowError(error.what());
      return false;
    }
  }
  return output::ApplyRecordFilter(session, options, ui, request).Status ==
         output::FilterStatus::Applied;
}

// The saves, in their order; each file written adds a "Saved" line.
void RunBatchSaves(const BatchArguments &parsed, Session &session, Options &options,
                   UserInterface &ui, std::vector<std::string> &saved) {
  const auto path = [&](const std::string &name) {
    return name.front() == '/' ? name
                               : (std::filesystem::path(session.StartFolder) / name).string();
  };
  output::SaveSummary summary;
  if (!parsed.SaveWords.empty() &&
      output::SaveWordCountFile(session, options, ui, path(parsed.SaveWords), summary))
    saved.push_back(output::SavedLine("WORDCOUNT", summary));
  if (parsed.AppendWords &&
      output::AppendWordCountToDataFile(session, options, ui, /*ask=*/false, summary))
    saved.push_back(output::SavedLine("APPEND", summary));
  if (!parsed.SaveKwic.empty()) {
    // "Current KWIC list" when the batch searches left rows, unless "KWIC all" is set.
    const bool current =
        output::KwicGridRows(session.Kwic.List) > 2 &&
        (!options.AllWords || session.Engine.Dictionary.IncludedWords.Count() == 0);
    if (output::SaveKwicFile(session, options, ui, path(parsed.SaveKwic), !current, summary))
      saved.push_back(output::SavedLine("KWIC", summary));
  }
  const auto exportGrid = [&](const std::string &file, const output::GridText &grid,
                              const char *title, const char *kind) {
    if (file.empty()) return;
    try {
      const std::string written =
          output::WriteGridText(grid, output::GridFormatFor(file), path(file), title);
      summary = {written, static_cast<long>(grid.size()) - 1,
                 grid.empty() ? 0 : static_cast<long>(grid.front().size())};
      saved.push_back(output::SavedLine(kind, summary));
    } catch (const std::exception &error) {
      ui.ShowError(error.what());
    }
  };
  exportGrid(parsed.SaveWC, output::WordCountGrid(session), "Save Word count table", "WC");
  if (!parsed.SaveCT.empty() && !session.Crosstab.TableBuilt)
    ui.ShowError("--save-ct: no crosstab has been built (give --crosstab)");
  else if (!parsed.SaveCT.empty())
    exportGrid(parsed.SaveCT, output::CrosstabGridText(session, options),
               "Save Crosstabulation table", "CT");
  if (!parsed.SaveKW.empty() && output::KwicGridRows(session.Kwic.List) <= 2)
    ui.ShowError("--save-kw: the KWIC list has fewer than two rows (give --kwic)");
  else if (!parsed.SaveKW.empty())
    exportGrid(parsed.SaveKW, output::KwicGridText(session.Kwic.List), "Save KWIC list", "KW");
}

// The batch-only sections after the report: the filter in force and the files saved.
void AppendFilterSections(const Session &session, const std::vector<std::string> &saved,
                          std::vector<std::string> &lines) {
  lines.push_back("");
  lines.push_back(" Record filter");
  lines.push_back("Filter\t" + (session.HasHostFilter ? session.HostFilterText : std::string()));
  lines.push_back("Codes\t" + session.CodeFilterText);
  lines.push_back("Records\t" + std::to_string(session.CurrentOrder.Count()) + "\t" +
                  std::to_string(session.Table ? session.Table->RecordCount() : 0));
  lines.push_back("Panel\t" + session.RecordCountText);
  if (saved.empty()) return;
  lines.push_back("");
  lines.push_back(" Saved files");
  lines.insert(lines.end(), saved.begin(), saved.end());
}

// The report sections --sections names, with the Output Dialog caption each stands for (none for
// the word count statistics, which belong to the header).
struct SectionName {
  const char *Name;
  const char *Caption;
};
constexpr SectionName SectionNames[] = {
    {"statistics", ""},
    {"frequency", "Current frequency matrix:"},
    {"dendrogram", "Word dendrogram"},
    {"crosstab", "Current crosstabulation matrix:"},
    {"kwic", "Current keyword-in-context matrix:"},
};

bool ParseSections(const std::string &value, BatchArguments &parsed, std::string &error) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(',', start);
    if (end == std::string::npos) end = value.size();
    const std::string name = value.substr(start, end - start);
    if (std::none_of(std::begin(SectionNames), std::end(SectionNames),
                     [&](const SectionName &known) { return name == known.Name; })) {
      error = "--sections: \"" + name +
              "\" is not a section; the sections are statistics, frequency, dendrogram, "
              "crosstab and kwic";
      return false;
    }
    names.push_back(name);
    start = end + 1;
  }
  parsed.Sections = std::move(names);
  return true;
}

// The keyword-in-context sections of the batch: one per search, in the order searched, each
// written when its search ends into a working file, since the next search replaces the list.
class BatchKwicSections : public output::ReportSection {
 public:
  explicit BatchKwicSections(std::string spool) : Spool(std::move(spool)) {}
  ~BatchKwicSections() override {
    Out.close();
    if (!Spool.empty()) std::remove(Spool.c_str());
  }
  int Order() const override { return 40; }
  std::string Caption() const override { return "Current keyword-in-context matrix:"; }
  bool Available(const output::ReportContext &) const override { return Searches > 0; }
  // Writes the section of the search just made.
  void Add(const Session &session, const Options &options) {
    if (!Out.is_open()) Out.open(Spool, std::ios::binary | std::ios::trunc);
    SpoolLines sink(Out);
    kwic::WriteKwicSection(sink, session.Kwic.List, kwic::KwicTitle(session),
                           options.CaseSensitive);
    if (!Out) throw std::runtime_error("Cannot write " + Spool);
    ++Searches;
  }
  void Stream(output::LineSink &sink, const output::ReportContext &) const override {
    Out.flush();
    std::ifstream in(Spool, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) sink.Line(line);
    if (in.bad()) throw std::runtime_error("Cannot read " + Spool);
  }

 private:
  class SpoolLines : public output::LineSink {
   public:
    explicit SpoolLines(std::ofstream &out) : Out(out) {}
    void Line(std::string_view line) override { Out << line << '\n'; }

   private:
    std::ofstream &Out;
  };
  std::string Spool;
  mutable std::ofstream Out;
  int Searches = 0;
};

// What the Output Dialog would offer after the batch's work, all checked, narrowed to the sections
// --sections names. A named section that the run did not produce is reported and left out.
output::ReportSelection BatchSelection(const BatchArguments &parsed,
                                       const output::ReportWriter &writer,
                                       const output::ReportContext &context, bool &missing) {
  output::ReportSelection selection;
  if (!parsed.Sections) return selection;
  const std::vector<std::string> &named = *parsed.Sections;
  auto isNamed = [&](const char *name) {
    return std::find(named.begin(), named.end(), name) != named.end();
  };
  selection.WordCountStatistics = isNamed("statistics");
  for (const SectionName &section : SectionNames) {
    if (section.Caption[0] == '\0') continue;
    if (!isNamed(section.Name)) {
      selection.Unchecked.push_back(section.Caption);
      continue;
    }
    const bool produced = std::any_of(
        writer.Sections().begin(), writer.Sections().end(),
        [&](const auto &s) { return s->Caption() == section.Caption && s->Available(context); });
    if (!produced) {
      std::cerr << "kelvanor: the run produced no " << section.Name
                << " section; it is left out of the report\n";
      missing = true;
    }
  }
  return selection;
}

// The items of a list, quoted, for a usage message.
std::string ItemList(const std::vector<std::string> &items) {
  std::string text;
  for (const std::string &item : items) text += (text.empty() ? "\"" : ", \"") + item + "\"";
  return text;
}

int IndexOfItem(const std::vector<std::string> &items, const std::string &item) {
  const auto at = std::find(items.begin(), items.end(), item);
  return at == items.end() ? -1 : static_cast<int>(at - items.begin());
}

// What turning to the Crosstab page does after the count. False when an error was shown or the
// table was refused.
bool BatchCrosstab(Session &session, Options &options, UserInterface &ui,
                   const BatchArguments &arguments) {
  if (options.CrossInfo) {
    ui.ShowError("Crosstabulation disabled");
    return false;
  }
  options.CrossWith = IndexOfItem(session.CrossWithItems, *arguments.Crosstab);
  if (arguments.Statistic)
    options.StatType = IndexOfItem(stats::StatTypeItems, *arguments.Statistic);
  if (arguments.Agreement)
    options.AgreeType = IndexOfItem(stats::AgreeTypeItems, *arguments.Agreement);
  // The display list is opened once: a stored choice the context does not offer falls back.
  stats::DisplayStatDropDown(options, session);
  const stats::BuildOutcome outcome = stats::EnterCrosstabPage(session, options, ui, {});
  if (outcome != stats::BuildOutcome::Built) {
    if (outcome == stats::BuildOutcome::TooLarge) std::cerr << "kelvanor: no crosstab written\n";
    return false;
  }
  if (arguments.Sort)
    stats::SortTableListChange(
        session, options,
        IndexOfItem(stats::SortTableListItems(options, session), *arguments.Sort));
  return true;
}

}  // namespace

bool IsBatchCommandLine(int argc, char **argv) {
  return argc > 1 && std::strcmp(argv[1], "--batch") == 0;
}

bool ParseBatchArguments(const std::vector<std::string> &arguments, BatchArguments &parsed,
                         std::string &error) {
  parsed = {};
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::string &a = arguments[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) break;
    std::string name = a, value;
    const std::size_t equals = a.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      name = a.substr(0, equals);
      value = a.substr(equals + 1);
    }
    static const std::vector<std::string> flags = {"--not-contains", "--filter-ignore",
                                                   "--append-words", "--rsq", "--correspondence"};
    if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
      if (inlineValue) {
        error = "option " + name + " takes no value";
        return false;
      }
      if (name == "--not-contains") parsed.NotContains = true;
      if (name == "--filter-ignore") parsed.FilterIgnore = true;
      if (name == "--append-words") parsed.AppendWords = true;
      if (name == "--rsq") parsed.Rsq = true;
      if (name == "--correspondence") parsed.Correspondence = true;
      continue;
    }
    if (name == "--match-case" && !inlineValue) {
      parsed.MatchCase = true;
      continue;
    }
    if (cluster::IsChartBatchOption(name) && !cluster::ChartBatchOptionTakesValue(name)) {
      if (inlineValue) {
        error = "option " + name + " takes no value";
        return false;
      }
      cluster::TakeChartBatchOption(name, value, parsed.Chart, error);
      continue;
    }
    const kwic::BatchOptionSpec *kwicOption = kwic::FindKwicBatchOption(name);
    if (std::none_of(BatchOptions().begin(), BatchOptions().end(),
                     [&](const BatchOption &option) { return name == option.Name; })) {
      error = "unknown option " + name;
      return false;
    }
    if (kwicOption && !kwicOption->Argument) {
      if (inlineValue) {
        error = "option " + name + " takes no value";
        return false;
      }
      kwic::TakeKwicBatchOption(name, value, parsed.Kwic, error);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= arguments.size()) {
        error = "option " + name + " needs a value";
        return false;
      }
      value = arguments[++i];
    }
    if (IsClusterOption(name)) {
      if (!ParseClusterOption(name, value, parsed, error)) return false;
    } else if (name == "--suggest" || name == "--define") {
      if (value.empty()) {
        error = "option " + name + " needs a value";
        return false;
      }
      if (name == "--suggest")
        parsed.Suggest = value;
      else
        parsed.Define.push_back(value);
    } else if (kwicOption) {
      if (!kwic::TakeKwicBatchOption(name, value, parsed.Kwic, error)) return false;
    } else if (name == "--filter") {
      parsed.Filter = value;
    } else if (name == "--code1") {
      parsed.Code1 = value;
    } else if (name == "--code2") {
      parsed.Code2 = value;
    } else if (name == "--code-op") {
      if (value != "OR" && value != "AND" && value != "NOT") {
        error = "--code-op needs OR, AND or NOT, not \"" + value + "\"";
        return false;
      }
      parsed.CodeOp = value;
    } else if (name == "--save-words" || name == "--save-wc" || name == "--save-kwic" ||
               name == "--save-ct" || name == "--save-kw") {
      if (value.empty()) {
        error = "option " + name + " needs a file name";
        return false;
      }
      (name == "--save-words"  ? parsed.SaveWords
       : name == "--save-wc"   ? parsed.SaveWC
       : name == "--save-kwic" ? parsed.SaveKwic
       : name == "--save-ct"   ? parsed.SaveCT
                               : parsed.SaveKW) = value;
    } else if (cluster::IsChartBatchOption(name)) {
      if (!cluster::TakeChartBatchOption(name, value, parsed.Chart, error)) return false;
    } else if (name == "--map") {
      if (value != "2" && value != "3") {
        error = "--map needs 2 or 3, not \"" + value + "\"";
        return false;
      }
      if (std::find(parsed.Maps.begin(), parsed.Maps.end(), value[0] - '0') == parsed.Maps.end())
        parsed.Maps.push_back(value[0] - '0');
    } else if (name == "--map-seed") {
      uint32_t seed = 0;
      if (!cluster::ParseRandomSeed(value, seed)) {
        error = "--map-seed needs a whole number, not \"" + value + "\"";
        return false;
      }
      parsed.MapSeed = value;
    } else if (name == "--crosstab") {
      parsed.Crosstab = value;
    } else if (name == "--sort") {
      parsed.Sort = value;
    } else if (name == "--statistic") {
      parsed.Statistic = value;
    } else if (name == "--agreement") {
      parsed.Agreement = value;
    } else if (name == "--sections") {
      if (!ParseSections(value, parsed, error)) return false;
    } else if (name == "--report") {
      if (value.empty()) {
        error = "option --report needs a file name";
        return false;
      }
      parsed.Report = value;
    } else if (name == "--replace-all") {
      parsed.ReplaceAll = value;
    } else if (name == "--replace-with") {
      parsed.ReplaceWith = value;
    } else if (name == "--edit-field") {
      parsed.EditField = value;
    } else if (name == "--spell-list") {
      parsed.SpellList = value;
    } else {
      uint32_t seed = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
        error = "--seed needs a number from 0 to 4294967295, not \"" + value + "\"";
        return false;
      }
      parsed.Seed = seed;
    }
  }
  if (parsed.ReplaceAll && parsed.ReplaceAll->empty()) {
    error = "--replace-all needs a text to find";
    return false;
  }
  if ((parsed.Sort || parsed.Statistic || parsed.Agreement) && !parsed.Crosstab) {
    error = std::string(parsed.Sort        ? "--sort"
                        : parsed.Statistic ? "--statistic"
                                           : "--agreement") +
            " chooses an item of the crosstab: it needs --crosstab";
    return false;
  }
  if (const std::string problem =
          cluster::ChartBatchUsageProblem(parsed.Chart, parsed.Crosstab.has_value());
      !problem.empty()) {
    error = problem;
    return false;
  }
  parsed.Program.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  if ((parsed.Rsq || parsed.MapSeed) && parsed.Maps.empty()) {
    error = std::string(parsed.Rsq ? "--rsq" : "--map-seed") + " works on a map: it needs --map";
    return false;
  }
  if (parsed.Correspondence && !parsed.Crosstab) {
    error = "--correspondence analyses the crosstab: it needs --crosstab";
    return false;
  }
  // The maps follow the clustering, whose window starts on its first index.
  if (!parsed.Maps.empty() && !parsed.Coefficient) parsed.Coefficient = 1;
  if (!parsed.Coefficient &&
      (parsed.Clusters || !parsed.WorkDir.empty() || !parsed.SaveClusters.empty())) {
    error = "--clusters, --workdir and --save-clusters need --coefficient";
    return false;
  }
  const CommandLineResult line = ParseCommandLine(parsed.Program);
  if (!line.Valid) {
    error = line.Error.empty() ? "a data file and a text variable are needed" : line.Error;
    return false;
  }
  return true;
}

int RunBatch(int argc, char **argv) {
  std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
  BatchArguments parsed;
  std::string error;
  if (!ParseBatchArguments(arguments, parsed, error)) {
    std::cerr << "kelvanor: " << error << "\n" << UsageSynopsis() << ExitStatusText();
    return BatchUsage;
  }

  BatchUserInterface ui;
  Session session;
  Options options;
  const auto failedBeforeTheRun = [] {
    std::cerr << "kelvanor: no report was written\n";
    return BatchFailed;
  };
  if (!PrepareProcess(session, ui, argc > 0 ? argv[0] : "")) return failedBeforeTheRun();
  const std::string reportPath = ReportPath(parsed, session);
  if (CreateMainWindow(session, parsed.Program, ui) != StartStatus::Ready)
    return failedBeforeTheRun();
  ActivationHooks hooks;
  hooks.LoadDictionaries = LoadDictionaries;
  FirstActivation(session, options, ui, {}, hooks);
  session.Engine.FixedSeed = parsed.Seed;
  if (reportPath != "-") {
    const std::string clash = RunFileNamedBy(reportPath, FilesOfTheRun(session, options));
    if (!clash.empty()) {
      std::cerr << "kelvanor: the report " << reportPath << " would replace " << clash
                << ", a file of this run; choose another report file\n";
      FormDestroy(session, ui);
      return BatchUsage;
    }
  }

  if (!parsed.SaveClusters.empty()) {
    const std::string clash = RunFileNamedBy(FromStartFolder(parsed.SaveClusters, session),
                                             FilesOfTheRun(session, options));
    if (!clash.empty()) {
      std::cerr << "kelvanor: the cluster dictionary " << parsed.SaveClusters << " would replace "
                << clash << ", a file of this run; choose another file\n";
      FormDestroy(session, ui);
      return BatchUsage;
    }
  }
  if (parsed.Crosstab) {
    // The lists are known once the command line is read: a wrong item is a usage error.
    if (IndexOfItem(session.CrossWithItems, *parsed.Crosstab) < 0) {
      std::cerr << "kelvanor: --crosstab \"" << *parsed.Crosstab
                << "\" is not a \"With:\" item; the items are " << ItemList(session.CrossWithItems)
                << "\n"
                << UsageSynopsis() << ExitStatusText();
      FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
      return BatchUsage;
    }
    Options chosen = options;
    chosen.CrossWith = IndexOfItem(session.CrossWithItems, *parsed.Crosstab);
    if (parsed.Correspondence &&
        stats::KindOf(session, chosen.CrossWith) != stats::WithKind::Variable &&
        stats::KindOf(session, chosen.CrossWith) != stats::WithKind::Variables) {
      std::cerr << "kelvanor: --correspondence needs a crosstab variable or \"<variables>\" as the "
                   "--crosstab item\n"
                << UsageSynopsis() << ExitStatusText();
      FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
      return BatchUsage;
    }
    if (parsed.Statistic) {
      const std::vector<std::string> items(stats::StatTypeItems.begin() + 1,
                                           stats::StatTypeItems.end());
      std::string problem;
      if (stats::KindOf(session, chosen.CrossWith) != stats::WithKind::Variable)
        problem = "a statistic needs a crosstab variable as the --crosstab item";
      else if (IndexOfItem(items, *parsed.Statistic) < 0)
        problem = "--statistic \"" + *parsed.Statistic +
                  "\" is not a \"Statistic:\" item; the items are " + ItemList(items);
      if (!problem.empty()) {
        std::cerr << "kelvanor: " << problem << "\n" << UsageSynopsis() << ExitStatusText();
        FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
        return BatchUsage;
      }
      chosen.StatType = IndexOfItem(stats::StatTypeItems, *parsed.Statistic);
    }
    if (parsed.Agreement) {
      const std::vector<std::string> items(stats::AgreeTypeItems.begin() + 1,
                                           stats::AgreeTypeItems.end());
      std::string problem;
      if (stats::KindOf(session, chosen.CrossWith) != stats::WithKind::Variables)
        problem =
            "an agreement needs \"<variables>\" (several text variables) as the --crosstab "
            "item";
      else if (IndexOfItem(items, *parsed.Agreement) < 0)
        problem = "--agreement \"" + *parsed.Agreement +
                  "\" is not an \"Agreement:\" item; the items are " + ItemList(items);
      if (!problem.empty()) {
        std::cerr << "kelvanor: " << problem << "\n" << UsageSynopsis() << ExitStatusText();
        FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
        return BatchUsage;
      }
      chosen.AgreeType = IndexOfItem(stats::AgreeTypeItems, *parsed.Agreement);
    }
    if (const std::string problem = cluster::ChartBatchWithProblem(session, chosen);
        !parsed.Chart.File.empty() && !problem.empty()) {
      std::cerr << "kelvanor: " << problem << "\n" << UsageSynopsis() << ExitStatusText();
      FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
      return BatchUsage;
    }
    const std::vector<std::string> sortItems = stats::SortTableListItems(chosen, session);
    if (parsed.Sort && IndexOfItem(sortItems, *parsed.Sort) < 0) {
      std::cerr << "kelvanor: --sort \"" << *parsed.Sort
                << "\" is not a \"Sort by\" item; the items are " << ItemList(sortItems) << "\n"
                << UsageSynopsis() << ExitStatusText();
      FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
      return BatchUsage;
    }
  }
  // "&Basic..." and the definitions look-ups come before the count, as a user builds the
  // dictionary and then counts.
  dict::Speller speller;  // read only when --suggest or a "*" of --define needs its words
  if (!parsed.Suggest.empty()) {
    const std::string clash =
        RunFileNamedBy(FromStartFolder(parsed.Suggest, session), FilesOfTheRun(session, options));
    if (!clash.empty()) {
      std::cerr << "kelvanor: the suggestion file " << parsed.Suggest << " would replace " << clash
                << ", a file of this run; choose another file\n";
      FormDestroy(session, ui);
      return BatchUsage;
    }
    dict::SuggestionPages pages;
    if (RunBasicSuggestions(session, options, ui,
                            SpellerWords(speller, options, session.ProgramFolder, ui), pages)) {
      try {
        core::WriteFileReplacing(FromStartFolder(parsed.Suggest, session),
                                 SuggestionFileText(pages));
      } catch (const std::exception &e) {
        ui.ShowError(e.what());
      }
    }
  }
  std::vector<std::string> definitionLines;
  if (!parsed.Define.empty())
    definitionLines = DefinitionLines(
        parsed.Define, session.ProgramFolder,
        std::any_of(parsed.Define.begin(), parsed.Define.end(),
                    [](const std::string &w) { return w.find('*') != std::string::npos; })
            ? SpellerWords(speller, options, session.ProgramFolder, ui)
            : dict::WordsWithPrefixFunction{});

  // The text editor's work comes before the count, as a user edits and then counts.
  output::EditorBatchRequest editing;
  editing.Field = parsed.EditField;
  editing.Replace = parsed.ReplaceAll.has_value();
  editing.Find = parsed.ReplaceAll.value_or("");
  editing.ReplaceWith = parsed.ReplaceWith;
  editing.MatchCase = parsed.MatchCase;
  if (!parsed.SpellList.empty()) editing.SpellList = FromStartFolder(parsed.SpellList, session);
  output::EditorBatchOutcome edited;
  if (!output::RunEditorBatch(session, options, ui, editing, edited)) {
    FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
    return BatchFailed;
  }

  if (!ApplyBatchFilter(parsed, session, options, ui)) {
    FormDestroy(session, ui);
    return failedBeforeTheRun();
  }

  engine::CountingHooks countingHooks;
  countingHooks.ResetComputedResults = [&] {
    stats::ResetComputedResults(session.Crosstab, options);
  };
  const engine::RunOutcome outcome = engine::CountWords(session, options, ui, countingHooks);
  int status = outcome == engine::RunOutcome::Completed ? BatchOk : BatchFailed;
  // A crosstab that fails leaves the report without its section, and the exit code says so.
  const bool crosstabFailed = status == BatchOk && parsed.Crosstab &&
                              session.Engine.Totals.AllTotal >= 1 &&
                              !BatchCrosstab(session, options, ui, parsed);
  // The chart of crosstab rows; an item that is not a row is a usage error, found only now.
  if (status == BatchOk && !crosstabFailed && !parsed.Chart.File.empty() &&
      session.Engine.Totals.AllTotal >= 1) {
    std::string problem;
    switch (cluster::RunChartBatch(session, options, parsed.Chart,
                                   FromStartFolder(parsed.Chart.File, session), problem)) {
      case cluster::ChartBatchOutcome::Saved:
        break;
      case cluster::ChartBatchOutcome::Usage:
        std::cerr << "kelvanor: " << problem << "\n" << UsageSynopsis();
        status = BatchUsage;
        break;
      case cluster::ChartBatchOutcome::Failed:
        ui.ShowError(problem);
        break;
    }
  }
  // A section named by --sections that the run did not produce.
  bool sectionsMissing = false;
  // On failure, standard error says what became of the report.
  std::string reportState = "no report was written";
  if (status == BatchOk && parsed.Coefficient && !RunClusterAnalysis(parsed, session, options, ui))
    status = BatchFailed;
  if (status == BatchOk && !parsed.Maps.empty() &&
      !cluster::RunBatchMaps(session, options, ui, parsed.Maps, parsed.MapSeed.value_or(""),
                             parsed.Rsq))
    status = BatchFailed;
  // A refused analysis still has its section; its message makes the exit code 1.
  std::vector<std::string> correspondence;
  if (status == BatchOk && parsed.Correspondence && !crosstabFailed && session.Crosstab.HasTable())
    correspondence = cluster::RunBatchCorrespondence(session, ui);
  // The keyword-in-context searches come after the run; a skipped keyword fails the batch but
  // the report is still written.
  int kwicStatus = kwic::KwicBatchOk;
  // The temporary folder is the user's, shared by every run: the file is this process's own, so
  // that two batch runs at once do not write into each other's sections.
  auto kwicSections = std::make_unique<BatchKwicSections>(
      session.TempFolder + "KWICREPORT-" + std::to_string(getpid()) + ".TXT");
  if (status == BatchOk && parsed.Kwic.Any())
    kwicStatus = kwic::RunKwicBatch(session, options, ui, parsed.Kwic, std::cout, std::cerr,
                                    [&](const Session &searched) {
                                      // A section that cannot be kept is reported; the searches and
                                      // the report go on.
                                      try {
                                        kwicSections->Add(searched, options);
                                      } catch (const std::exception &e) {
                                        ui.ShowError(e.what());
                                      }
                                    });
  if (kwicStatus == kwic::KwicBatchUsage) {
    std::cerr << UsageSynopsis();
    status = BatchUsage;
  }
  if (status == BatchOk) {
    // "Close": the option file, then the report when a word was counted.
    SaveOptionFileWarning(session, options);
    if (session.Engine.Totals.AllTotal < 1) {
      std::cerr << "kelvanor: no word was counted; no report written\n";
      status = BatchNothingCounted;
    } else {
      try {
        output::ReportWriter writer;
        if (parsed.Coefficient) {
          // The dendrogram's box is checked: current clustering results exist.
          writer.AddSection(std::make_unique<cluster::DendrogramSection>(
              [&] { cluster::RunClusterAnalysis(session, options, ui); }));
          writer.AddSection(std::make_unique<cluster::ClusterAnalysisSection>());
        }
        for (const int d : parsed.Maps)
          writer.AddSection(std::make_unique<cluster::ConceptMapSection>(d));
        if (!correspondence.empty())
          writer.AddSection(std::make_unique<cluster::CorrespondenceSection>(correspondence));
        if (!parsed.Define.empty())
          writer.AddSection(std::make_unique<DefinitionsSection>(definitionLines));
        writer.AddSection(std::make_unique<output::TextEditorSection>(edited));
        writer.AddSection(std::move(kwicSections));
        std::vector<std::string> saved;
        RunBatchSaves(parsed, session, options, ui, saved);
        const output::ReportContext context{session, options};
        const output::ReportSelection selection =
            BatchSelection(parsed, writer, context, sectionsMissing);
        std::vector<std::string> lines;
        AppendFilterSections(session, saved, lines);
        auto write = [&](output::LineSink &sink) {
          writer.Write(sink, context, selection);
          for (const std::string &line : lines) sink.Line(line);
        };
        if (reportPath == "-") {
          reportState = "the report on standard output is incomplete";
          output::StreamLines out(std::cout, "\n", "standard output");
          write(out);
          out.Finish();
          reportState = "the report was written all the same, to standard output";
        } else {
          output::ReportFile file(reportPath);
          write(file);
          file.Commit();
          reportState = "the report was written all the same, to " + reportPath;
        }
      } catch (const std::exception &e) {
        ui.ShowError(e.what());
      }
    }
  }
  FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
  if (status == BatchOk && (crosstabFailed || !ui.Errors().empty())) status = BatchFailed;
  if (status == BatchOk && kwicStatus != kwic::KwicBatchOk) status = BatchFailed;
  if (status == BatchOk && sectionsMissing) status = BatchFailed;
  if (status == BatchFailed) std::cerr << "kelvanor: " << reportState << "\n";
  return status;
}

}  // namespace kelvanor::app
