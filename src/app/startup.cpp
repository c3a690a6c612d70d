#include "app/startup.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/field_choice.h"
#include "app/settings_store.h"
#include "app/user_interface.h"
#include "cluster/work_folder.h"
#include "core/ini_file.h"
#include "core/text.h"

namespace kelvanor::app {

namespace {

std::string AbsolutePath(const std::string &path, const std::string &base) {
  std::error_code error;
  std::filesystem::path absolute = base.empty() || std::filesystem::path(path).is_absolute()
                                       ? std::filesystem::absolute(path, error)
                                       : std::filesystem::path(base) / path;
  return error ? path : absolute.lexically_normal().string();
}

bool ContainsNoCase(const std::string &text, const std::string &part) {
  return core::UpperCase(text).find(core::UpperCase(part)) != std::string::npos;
}

std::string ReplaceAll(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A settings file that exists but cannot be read is reported; the reading goes on with the
// defaults, as for a missing file.
template <typename Read>
void ReadSettingsReporting(UserInterface &ui, Read read) {
  try {
    read();
  } catch (const std::exception &error) {
    ui.ShowError(error.what());
  }
}

}  // namespace

std::string ReadHostIndexName(const std::string &windowsFolder) {
  const std::string file = ResolveFileName(windowsFolder + "Dorav32.ini");
  if (!FileExists(file)) return {};
  return core::IniFile(file).ReadString("Kelvanor", "IndexName", "");
}

void OpenDataTable(Session &session, bool shared) {
  if (!FileExists(session.DataFile)) {
    std::error_code error;
    if (std::filesystem::exists(session.DataFile, error))
      throw std::runtime_error("The data file " + session.DataFile + " is not a regular file.");
    throw std::runtime_error("The data file " + session.DataFile + " does not exist.");
  }
  // Read-only until an operation writes the table: a descriptor that is never open for writing
  // cannot be written by mistake, and a table on a read-only medium can still be analysed.
  session.Table = xbase::Table::Open(
      session.DataFile, shared ? xbase::OpenMode::Shared : xbase::OpenMode::Exclusive, true);
  session.Table->SetHideDeleted(true);
}

void ReopenDataTableForWriting(Session &session) {
  if (!session.Table) throw std::runtime_error("No data table is open");
  session.Table->ReopenForWriting();
}

HostFilter HostFilterFromCondition(const std::string &condition) {
  HostFilter filter;
  // xBase keywords are written in any case; the host writes them in upper case.
  if (core::CompareTextNoCase(condition, "!DELETED()") == 0 || condition.size() <= 15)
    return filter;
  filter.Present = true;
  const size_t length = condition.size();
  if (ContainsNoCase(condition, ".AND. !DELETED()"))
    filter.Text = condition.substr(0, length - 17);
  else if (length > 17)
    filter.Text = condition.substr(1, length - 17);
  return filter;
}

void ChooseIndex(Session &session, const std::string &hostIndexName) {
  const std::string named = ChangeFileExt(hostIndexName, ".IDX");
  const std::string own = ChangeFileExt(session.DataFile, ".IDX");
  if (hostIndexName.empty() || named == ".IDX") {
    session.IndexFile = ResolveFileName(own);
  } else {
    session.IndexFile = ResolveFileName(FolderOf(session.DataFile) + named);
    if (!FileExists(session.IndexFile)) session.IndexFile = ResolveFileName(own);
  }
  // The host's filter lives in the condition of its index; without one, every record that is
  // not deleted is visited in physical order.
  if (FileExists(session.IndexFile))
    session.CurrentOrder = xbase::IndexOrder::FromIndexFile(*session.Table, session.IndexFile);
  else
    session.CurrentOrder =
        xbase::IndexOrder::Build(*session.Table, "MAIN", "RECNO()", "!DELETED()");
  HostFilter filter = HostFilterFromCondition(session.CurrentOrder.Condition());
  session.HasHostFilter = filter.Present;
  session.HostFilterText = filter.Text;
  UpdateRecordCountPanel(session);
}

void UpdateRecordCountPanel(Session &session) {
  const size_t shown = session.CurrentOrder.Count();
  const size_t total = session.Table ? session.Table->RecordCount() : 0;
  std::string text = std::to_string(shown) + "/" + std::to_string(total) + " records";
  if (session.HasHostFilter) {
    std::string filter = session.HostFilterText;
    if (!filter.empty() && !session.CodeFilterText.empty())
      filter += " && " + session.CodeFilterText;
    else if (filter.empty())
      filter = session.CodeFilterText;
    text += " (" + filter + ")";
  }
  session.RecordCountText = text;
  session.RecordCountHint = " " + ReplaceAll(text, "&&", "&") + " ";
}

std::vector<std::string> ListNoteFields(const xbase::Table &table) {
  std::vector<std::string> items = {"<none>"};
  for (const xbase::Field &field : table.Fields())
    if (field.type == xbase::FieldType::Character || field.IsMemo()) items.push_back(field.name);
  return items;
}

bool PrepareProcess(Session &session, UserInterface &ui, const std::string &executablePath) {
  std::error_code error;
  session.StartFolder = std::filesystem::current_path(error).string();
  try {
    Folders folders = LocateFolders(executablePath);
    session.WindowsFolder = folders.WindowsFolder;
    session.ProgramFolder = folders.ProgramFolder;
    session.TempFolder = folders.TempFolder;
    // The run folders of processes that ended without removing them.
    cluster::RemoveStaleWorkFolders(session.TempFolder);
  } catch (const std::exception &failure) {
    ui.ShowError(failure.what());
    return false;
  }
  std::filesystem::current_path(session.ProgramFolder, error);
  if (error) {
    ui.ShowError("Cannot work in the folder " + session.ProgramFolder + ": " + error.message());
    return false;
  }
  return true;
}

StartStatus CreateMainWindow(Session &session, const std::vector<std::string> &arguments,
                             UserInterface &ui) {
  CommandLineResult parsed = ParseCommandLine(arguments);
  if (!parsed.Valid) {
    ui.ShowError(parsed.Error);
    return StartStatus::NoArguments;
  }
  session.DataFile = ResolveFileName(AbsolutePath(parsed.Line.DataFile, session.StartFolder));
  session.TextVariables = parsed.Line.TextVariables;
  session.CrossVariables = parsed.Line.CrossVariables;
  std::string hostIndexName;
  ReadSettingsReporting(ui, [&] { hostIndexName = ReadHostIndexName(session.WindowsFolder); });
  DeleteFileIfPresent(session.ProgramFolder + HostReportName);
  try {
    OpenDataTable(session, !hostIndexName.empty());
    ChooseIndex(session, hostIndexName);
  } catch (const std::exception &error) {
    session.CurrentOrder = {};
    session.Table.reset();
    ui.ShowError(error.what());
    return StartStatus::CannotOpen;
  }
  // A variable the table lacks would only fail at the first count, with no way to mend it.
  const std::string problem =
      CheckVariables(*session.Table, std::filesystem::path(session.DataFile).filename().string(),
                     session.TextVariables, session.CrossVariables);
  if (!problem.empty()) {
    session.CurrentOrder = {};
    session.Table.reset();
    ui.ShowError(problem);
    return StartStatus::BadVariable;
  }
  session.NoteFieldItems = ListNoteFields(*session.Table);
  return StartStatus::Ready;
}

std::vector<std::string> CrossWithItemsFor(const Session &session) {
  std::vector<std::string> items = {"<other words>", "<cases number>"};
  items.insert(items.end(), session.CrossVariables.begin(), session.CrossVariables.end());
  if (session.TextVariables.size() > 1) items.push_back("<variables>");
  return items;
}

std::vector<std::string> KWICSortItemsFor(const Session &session) {
  std::vector<std::string> items = KWICSortFixedItems;
  const bool several = session.TextVariables.size() > 1;
  for (const std::string &name : session.CrossVariables) items.push_back("Keyword & " + name);
  if (several) items.push_back("Keyword & VARIABLE");
  for (const std::string &name : session.CrossVariables) items.push_back(name + " & Keyword");
  if (several) items.push_back("VARIABLE & Keyword");
  return items;
}

void FirstActivation(Session &session, Options &options, UserInterface &ui,
                     const ScreenSize &screen, const ActivationHooks &hooks) {
  if (session.Activated || !session.Table) return;
  session.Activated = true;
  session.VariableInfoList.clear();
  DeleteFileIfPresent(session.ProgramFolder + HostReportName);
  DeleteFileIfPresent(session.TempFolder + DendrogramFile1);
  DeleteFileIfPresent(session.TempFolder + DendrogramFile2);

  SettingsFiles files{ProgramSettingsFile(session.WindowsFolder), OptionFileOf(session.DataFile)};
  ReadSettingsReporting(
      ui, [&] { ReadWindowBounds(files.ProgramFile, options, screen.Width, screen.Height); });

  // The combos start on their first items, the word list on "Included".
  options.Kelvanor = options.DisplayStat = options.SortWordList = options.SortTableList = 0;
  options.KWICList = options.KWICSort = 0;
  options.Show = 1;

  // The KWIC sort items come from the command line alone, so they are there before the options
  // are read and a stored sort by a variable is kept.
  session.CrossWithItems = CrossWithItemsFor(session);
  session.KWICSortItems = KWICSortItemsFor(session);
  LoadContext context;
  context.Sizes.KWICSort = static_cast<int>(session.KWICSortItems.size());
  context.NoteFieldItems = session.NoteFieldItems;

  ReadSettingsReporting(ui, [&] { LoadOptions(options, true, files, context); });
  options.IgnoreBracket = false;
  options.InBracket = false;
  options.InBraces = true;
  ReadSettingsReporting(ui, [&] { LoadOptions(options, false, files, context); });
  // The rules that follow a load hold even when a file could not be read.
  session.View = ApplyLoadedOptions(options, context.Sizes);

  session.Caption += session.DataFile;

  for (const std::string &name : session.TextVariables)
    session.VariableInfoList.push_back(ReadVariableInfo(session.DataFile, name, &ui));
  for (const std::string &name : session.CrossVariables)
    session.VariableInfoList.push_back(ReadVariableInfo(session.DataFile, name, &ui));

  // "W&ith:" starts on the first cross variable, or "<other words>" without one; charts and
  // maps need a variable.
  options.CrossWith = session.CrossVariables.empty() ? 0 : 2;
  session.ChartRowEnabled = !session.CrossVariables.empty();

  if (hooks.CreateEngineLists) hooks.CreateEngineLists(session, options, ui);
  if (hooks.LoadDictionaries) hooks.LoadDictionaries(session, options, ui);

  MarkRecountNeeded(session);
  session.ThresholdEnabled = true;
  session.View.ForceIncludeGrayed = !options.SubstitutionActive;
}

bool SaveOptionFileOnClose(const Session &session, const Options &options, UserInterface &ui) {
  try {
    SaveOptions(options, OptionFileOf(session.DataFile));
    return true;
  } catch (const std::exception &error) {
    ui.ShowError(error.what());
    return false;
  }
}

bool FormDestroy(Session &session, UserInterface &ui,
                 const std::function<void(Session &)> &releaseEngineLists) {
  try {
    DeleteFileIfPresent(session.TempFolder + UnsortedListName);
    ui.ShowStatus("Tempvalue clearall");
    if (releaseEngineLists) releaseEngineLists(session);
    ui.ShowStatus("Exclusionlist.free");
    ui.ShowStatus("Nvar free");
    session.VariableInfoList.clear();
    ui.ShowStatus("Closeallindexes");
    session.CurrentOrder = {};
    ui.ShowStatus("Active := False");
    if (session.Table) session.Table->Close();
    session.Table.reset();
    return true;
  } catch (const std::exception &) {
    ui.ShowError("Runtime Error #124");
    return false;
  }
}

}  // namespace kelvanor::app
