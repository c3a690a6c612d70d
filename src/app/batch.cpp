#include "app/batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/command_line.h"
#include "app/folders.h"
#include "app/scripted_user_interface.h"
#include "app/session.h"
#include "app/settings_store.h"
#include "app/startup.h"
#include "app/variable_info.h"
#include "dict/dictionary_choice.h"
#include "engine/counting_run.h"
#include "output/report_writer.h"

namespace kelvanor::app {

namespace {

constexpr const char *Usage =
    "usage: kelvanor --batch [--report FILE] [--seed N] DATA TEXTVAR... [/ CROSSVAR...]\n";

// What a script may rely on after a batch run; printed with the usage text.
constexpr const char *ExitCodes =
    "exit status:\n"
    "  0  the report is complete\n"
    "  1  an error was shown on standard error, which then also says whether a report was\n"
    "     still written, and where\n"
    "  2  the options or arguments are wrong\n"
    "  3  no word was counted (no report)\n";

// Questions get the answer that leaves the options as they are; everything shown is echoed to
// standard error.
class BatchUserInterface : public ScriptedUserInterface {
 public:
  BatchUserInterface() { EchoToStderr = true; }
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

// The first activation's dictionary step: the inclusion file into its viewer (a missing one
// unticks "&Inclusion:", a ".SUB" list is converted), as the Dictionaries page does.
void LoadDictionaries(Session &session, Options &options, UserInterface &ui) {
  engine::EngineLists &engine = session.Engine;
  engine.DictOptions = engine::DictionaryOptionsFrom(options);
  dict::DictionaryWorkspace workspace{
      engine.Outlines, engine.DictOptions, engine.Dictionary, engine.Scanner, ui, [&session] {
        MarkRecountNeeded(session);
      }};
  dict::OpenInclusionFile(workspace);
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
    if (name != "--report" && name != "--seed") {
      error = "unknown option " + name;
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= arguments.size()) {
        error = "option " + name + " needs a value";
        return false;
      }
      value = arguments[++i];
    }
    if (name == "--report") {
      if (value.empty()) {
        error = "option --report needs a file name";
        return false;
      }
      parsed.Report = value;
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
  parsed.Program.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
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
    std::cerr << "kelvanor: " << error << "\n" << Usage << ExitCodes;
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

  const engine::RunOutcome outcome = engine::CountWords(session, options, ui);
  int status = outcome == engine::RunOutcome::Completed ? BatchOk : BatchFailed;
  // On failure, standard error says what became of the report.
  std::string reportState = "no report was written";
  if (status == BatchOk) {
    // "Close": the option file, then the report when a word was counted.
    SaveOptionFileWarning(session, options);
    if (session.Engine.Totals.AllTotal < 1) {
      std::cerr << "kelvanor: no word was counted; no report written\n";
      status = BatchNothingCounted;
    } else {
      try {
        const output::ReportWriter writer;
        const std::vector<std::string> lines =
            writer.Build(output::ReportContext{session, options}, output::ReportSelection{});
        if (reportPath == "-") {
          reportState = "the report on standard output is incomplete";
          output::ReportWriter::WriteStream(std::cout, lines, "\n", "standard output");
          reportState = "the report was written all the same, to standard output";
        } else {
          output::ReportWriter::WriteFile(reportPath, lines);
          reportState = "the report was written all the same, to " + reportPath;
        }
      } catch (const std::exception &e) {
        ui.ShowError(e.what());
      }
    }
  }
  FormDestroy(session, ui, [](Session &s) { s.Engine.ReleaseCounts(); });
  if (status == BatchOk && !ui.Errors().empty()) status = BatchFailed;
  if (status == BatchFailed) std::cerr << "kelvanor: " << reportState << "\n";
  return status;
}

}  // namespace kelvanor::app
