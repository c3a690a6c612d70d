#pragma once

// The settings store: the options in INI files. "KELVANOR.INI" in the Windows folder gives the
// program-wide defaults and is only read; the data file's option file (the data file's path with
// the extension ".OPT") is read at start and written at close. Sections: "Kelvanor" (general
// options), "Spelling" (speller), "BColors" / "FColors" (item colours, option file only) and
// "Kelvanor Filter" (the record filter's history, kept by the record filter). Section and key
// names compare without regard to case; integers are decimal text, booleans "1"/"0".
//
// A missing file or key gives the default of the read; some keys default to the control's
// present state, so a load over options already set keeps them.

#include <string>
#include <vector>

#include "app/options.h"

namespace kelvanor::core {
class TS_StringList;
}

namespace kelvanor::app {

inline constexpr const char *ProgramSettingsName = "KELVANOR.INI";

// "KELVANOR.INI" in the Windows folder (found without regard to case).
std::string ProgramSettingsFile(const std::string &windowsFolder);
// The data file's option file: its path with the extension ".OPT".
std::string OptionFileOf(const std::string &dataFile);

struct SettingsFiles {
  std::string ProgramFile;  // "KELVANOR.INI"
  std::string OptionFile;   // the data file's ".OPT"
};

// What a load needs to know of the controls: the item counts of the combos, and the items of
// "Note taking field:" (a stored "Note" selects the item it names, else the selection stays).
struct LoadContext {
  ComboSizes Sizes;
  std::vector<std::string> NoteFieldItems;
};

// Reads the program file when `programFile` is set or the option file does not exist, else the
// option file; then applies the rules that follow a load and returns the resulting view state.
OptionsView LoadOptions(Options &options, bool programFile, const SettingsFiles &files,
                        const LoadContext &context = {});

// Writes every option into `fileName`, keeping the file's other keys and sections; the window
// bounds only when the window is not maximized (the bounds of a maximized window are not the
// ones to restore). The file is replaced atomically. Throws std::runtime_error with a readable
// message when it cannot be written.
void SaveOptions(const Options &options, const std::string &fileName);

// The main window's bounds at start: from the program file, else the present size, centred on a
// screen of the given size.
void ReadWindowBounds(const std::string &programFile, Options &options, int screenWidth,
                      int screenHeight);

// The custom colours of one included item: background and text colour.
struct ItemColours {
  std::string Item;
  int Background = 0;
  int Text = 0;
};

// The background an item has when no colour is stored for it: the window colour (white).
inline constexpr int WindowColour = 0xFFFFFF;
// The background that means "none": its key is removed rather than written.
inline constexpr int NoBackground = -1;

// Writes "BColors" and "FColors" of the option file for every item; a background of -1 or a
// text colour of 0 removes that item's key instead. Throws std::runtime_error like SaveOptions.
void SaveItemColours(const std::string &optionFile, const std::vector<ItemColours> &items);
// Reads the colours of every item: a missing "FColors" key gives 0, a missing "BColors" key the
// window colour.
void LoadItemColours(const std::string &optionFile, std::vector<ItemColours> &items,
                     int windowColour = WindowColour);

// The same over the included items, whose colours live in their counter slots while loaded:
// slot 3 the background, slot 4 the text colour (the slots the crosstab statistics also use;
// the last writer wins).
void SaveItemColours(const std::string &optionFile, const core::TS_StringList &includedWords);
void LoadItemColours(const std::string &optionFile, core::TS_StringList &includedWords,
                     int windowColour = WindowColour);

}  // namespace kelvanor::app
