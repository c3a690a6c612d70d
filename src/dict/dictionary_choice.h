#pragma once

// Choosing the dictionary files on the Dictionaries page: opening the inclusion file (with the
// conversion of ".SUB" lists), the browse buttons, and the checks when a typed path is left,
// with the creation of new files.

#include <string>

#include "dict/dictionary_workspace.h"

namespace kelvanor::dict {

// Loads the file named in ChangeL into the inclusion viewer and sets IncludeLevelMax to one more
// than its deepest indentation. A missing file unticks SubstitutionActive and changes nothing
// else. A file whose extension is exactly ".SUB" is converted first: the ".CAT" file beside it is
// written (replacing any such file), ChangeL names it and it is loaded. A file that cannot be read
// or is malformed is reported with ShowError and leaves the viewer as it was.
// Returns true when a file was loaded.
bool OpenInclusionFile(DictionaryWorkspace &ws);

// What OpenInclusionFile does short of loading the viewer, for batch mode, where the counting
// run reads the file itself: a missing file unticks SubstitutionActive; a ".SUB" file is converted
// and ChangeL names the ".CAT" file. Returns true when ChangeL names a file to read.
bool PrepareInclusionFile(DictionaryWorkspace &ws);

// The outcome of leaving a path box: whether the focus goes back to the box.
enum class PathExit { Accepted, KeepFocus };

// "Exclusion:" left after typing (only call it when the text was modified). Appends ".EXC" to a
// name without extension; refuses any other extension ("Invalid Extension - (.EXC)"); loads an
// existing file; offers to create a missing one.
PathExit ExclusionLExit(DictionaryWorkspace &ws);

// "Inclusion:" left after a change. Appends ".CAT" to a name without extension; refuses
// extensions other than ".CAT" and ".SUB" ("Invalid Extension - (.CAT)"); opens an existing file;
// offers to create a missing one.
PathExit ChangeLExit(DictionaryWorkspace &ws);

// The browse buttons: a file dialog through UserInterface::ChooseFile; the chosen path goes
// upper-cased into the box (matched case-insensitively on disk) and is loaded. The inclusion
// button also offers the dictionaries of other programs (".dic", YAML, CSV), which are converted
// to a ".CAT" file beside them that is then opened. Return false when the person cancelled.
bool SpeedButton1Click(DictionaryWorkspace &ws);  // exclusion list
bool SpeedButton2Click(DictionaryWorkspace &ws);  // inclusion dictionary

}  // namespace kelvanor::dict
