#pragma once

// From process start to the first activation of the main window, and shutdown: everything of
// these steps that is not drawing. The window calls these and shows what they leave in the
// Session and Options.

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/folders.h"
#include "app/options.h"
#include "app/session.h"

namespace kelvanor::app {

class UserInterface;

// Working files that never outlive a run of the program.
inline constexpr const char *HostReportName = "KELVANOR.OUT";
inline constexpr const char *DendrogramFile1 = "KELVANOR.CL1";
inline constexpr const char *DendrogramFile2 = "KELVANOR.CL2";
inline constexpr const char *UnsortedListName = "UNSORTED.LST";

// The host's settings file "Dorav32.ini" in the Windows folder, key "IndexName" of section
// "Kelvanor": the index file the host keeps on the data file ("" when none).
std::string ReadHostIndexName(const std::string &windowsFolder);

// Process start: records the folders in the session (and the folder the program was started
// in), then makes ProgramFolder the working folder. Returns false, after telling the person,
// when no private temporary folder can be made or the program's folder cannot be entered.
bool PrepareProcess(Session &session, UserInterface &ui, const std::string &executablePath = {});

enum class StartStatus {
  Ready,        // table open, index chosen, note fields listed
  NoArguments,  // the command line was refused; the message has been shown
  CannotOpen,   // the data file is missing, locked or unreadable; the message has been shown
  BadVariable,  // a variable is not a field of the table, or a text variable holds no text
};

// Main window creation: takes the command line (the data file is made absolute against the
// folder the program was started in, so that a relative name keeps its meaning after the program
// changes to its own folder), deletes the old host report, opens the data table (exclusively, or
// shared when the host names an index), chooses the index, checks that every variable is a field
// of the table (text variables: character or memo fields) and lists the note fields. Every refusal
// is shown through `ui`; the caller ends the process with a failure code unless Ready.
StartStatus CreateMainWindow(Session &session, const std::vector<std::string> &arguments,
                             UserInterface &ui);

// Opens the data table of session.DataFile for reading. Throws xbase::XbaseError (LockedError
// when another program holds it) or std::runtime_error when the file does not exist or is not a
// regular file.
void OpenDataTable(Session &session, bool shared);

// Operations that write the data table (saving fields into it, editing a memo) call this first:
// the table stays open for reading only until then. Keeps the table's lock; throws
// xbase::XbaseError when the table cannot be written.
void ReopenDataTableForWriting(Session &session);

// The index choice: the host's index file when it exists beside the data file, else the data
// file's own ".IDX", else the order "MAIN" (RECNO(), !DELETED()) built over the table. The chosen
// order becomes current; the host filter is taken from its condition; the panel is updated.
void ChooseIndex(Session &session, const std::string &hostIndexName);

// The host's filter as display text from an index condition: none for "!DELETED()" or a
// condition of 15 characters or fewer; otherwise the condition without its " .AND. !DELETED()"
// tail, or without its first character and last 16 characters.
struct HostFilter {
  bool Present = false;
  std::string Text;
};
HostFilter HostFilterFromCondition(const std::string &condition);

// The record-count panel: records in the current order "/" records in the table " records", and
// the filter text in brackets while a filter is in force; the hint is the same text with "&&"
// shown as "&", framed by spaces.
void UpdateRecordCountPanel(Session &session);

// "<none>" followed by the names of the character and memo fields, in field order.
std::vector<std::string> ListNoteFields(const xbase::Table &table);

// The items of "W&ith:" and of the KWIC sort list for the command-line variables.
std::vector<std::string> CrossWithItemsFor(const Session &session);
std::vector<std::string> KWICSortItemsFor(const Session &session);

// Steps of the first activation that other subsystems provide: creating the engine lists and
// loading both dictionaries into their viewers. Empty hooks are skipped.
struct ActivationHooks {
  std::function<void(Session &, Options &, UserInterface &)> CreateEngineLists;
  std::function<void(Session &, Options &, UserInterface &)> LoadDictionaries;
};

struct ScreenSize {
  int Width = 1280;
  int Height = 1024;
};

// The first activation (runs once, and only after a Ready start): deletes the working files of
// the last run, reads the window bounds, loads the options twice (program file, then the data
// file's option file, with the bracket options reset between), reads a VariableInfo per
// command-line variable, builds the "W&ith:" and KWIC sort items, selects the column dimension,
// runs the hooks and marks the results stale. Later calls do nothing.
void FirstActivation(Session &session, Options &options, UserInterface &ui,
                     const ScreenSize &screen = {}, const ActivationHooks &hooks = {});

// Closing the window in any way but "Cancel": writes the option file. A failure is shown and the
// window closes all the same. Returns false when the file could not be written.
bool SaveOptionFileOnClose(const Session &session, const Options &options, UserInterface &ui);

// Shutdown: deletes "UNSORTED.LST", frees the engine lists (with their status texts), the
// variable descriptions, the index orders and the table. A failing step skips the rest and
// shows "Runtime Error #124"; returns false then. The window closes in any case.
// `releaseEngineLists` frees what the other subsystems created (may be empty).
bool FormDestroy(Session &session, UserInterface &ui,
                 const std::function<void(Session &)> &releaseEngineLists = {});

}  // namespace kelvanor::app
