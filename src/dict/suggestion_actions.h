#pragma once

// What the suggestions dialog does to the dictionary: "Add" puts the ticked proposals into their
// categories, "&Advanced..." hands the dictionary file to the dictionary-building program.

#include <functional>
#include <string>
#include <vector>

#include "dict/dictionary_editor.h"
#include "dict/dictionary_workspace.h"

namespace kelvanor::dict {

struct TickedProposal {
  std::string Category;  // the group's category path, or "<ROOT>" for the top level
  std::string Text;      // as shown: "WORD (n)" or "WORD"
};

// "Add": every ticked proposal (the count part dropped) through AddInclusionWord with its
// group's category, each refused word reported as AddInclusionWord does, then one
// SaveDictionaryOutline. Returns the number of words added.
int AddProposals(DictionaryEditor &editor, const std::vector<TickedProposal> &ticked);

// The dictionary-building program of "&Advanced...": "Vocabrix" or "Vocabrix.exe" in the program
// folder when it is an executable regular file; "" when there is none.
std::string AdvancedProgram(const std::string &programFolder);

// Starts `program` with the argument vector `arguments` in `folder` and waits for it; returns
// its exit status, or -1 when it could not be started or did not end normally.
using ProgramRunner =
    std::function<int(const std::string &program, const std::vector<std::string> &arguments,
                      const std::string &folder)>;

// The runner without a window: fork, change to `folder`, execv; waits for the end.
int SpawnAndWait(const std::string &program, const std::vector<std::string> &arguments,
                 const std::string &folder);

// "&Advanced...": runs the program with the inclusion file's path as its one argument (no shell,
// so a path with blanks stays one argument), then reloads `ListBox` from the file and marks the
// counts stale, also after a failure, which is shown with its exit status. Returns whether the
// program ended with status 0.
bool RunAdvancedSuggestions(DictionaryWorkspace &workspace, const std::string &programFolder,
                            const ProgramRunner &runner);

}  // namespace kelvanor::dict
