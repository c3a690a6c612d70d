/*
 * Carries out the two actions of the suggestions dialog on the dictionary. AddProposals passes the
 * ticked words to the editor with saving held back, then saves once. RunAdvancedSuggestions finds
 * the external program with AdvancedProgram and runs it through the given ProgramRunner, such as
 * SpawnAndWait. It then reloads the outline from the file the program received and marks the
 * workspace stale.
 */
#include "dict/suggestion_actions.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "dict/suggestions.h"

namespace kelvanor::dict {

int AddProposals(DictionaryEditor &editor, const std::vector<TickedProposal> &ticked) {
  int added = 0;
  // HoldSaves stays set for the whole loop, which ends in the single SaveDictionaryOutline below.
  // On an exception the hold is lifted and the exception passes on without a save.
  editor.HoldSaves = true;
  try {
    for (const TickedProposal &p : ticked) {
      // "WORD (3)" gives "WORD"; a text without " (" is taken whole.
      const std::string word = p.Text.substr(0, p.Text.find(" ("));
      // Root-level proposals are added with an empty category.
      const std::string category = p.Category == RootGroupName ? std::string() : p.Category;
      if (editor.AddInclusionWord(word, category)) ++added;
    }
  } catch (...) {
    editor.HoldSaves = false;
    throw;
  }
  editor.HoldSaves = false;
  editor.SaveDictionaryOutline();
  return added;
}

std::string AdvancedProgram(const std::string &programFolder) {
  // Trailing slashes are removed, but a lone "/" is kept, so "/opt/app/" gives
  // "/opt/app/Vocabrix".
  std::string folder = programFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The name without an extension is tried first.
  for (const char *name : {"Vocabrix", "Vocabrix.exe"}) {
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(path.c_str(), X_OK) == 0)
      return path;
  }
  return {};
}

int SpawnAndWait(const std::string &program, const std::vector<std::string> &arguments,
                 const std::string &folder) {
  std::vector<char *> argv;
  // execv wants non-const char pointers, hence the cast. The strings belong to `arguments`, which
  // outlives the call, and the vector ends with the null that execv requires.
  for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The child exits with 127 when chdir or execv fails. _exit skips the exit handlers and stdio
    // buffers the child inherited from the parent.
    if (::chdir(folder.c_str()) == 0) ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  // waitpid is retried whenever a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child that was ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunAdvancedSuggestions(DictionaryWorkspace &workspace, const std::string &programFolder,
                            const ProgramRunner &runner) {
  const std::string program = AdvancedProgram(programFolder);
  if (program.empty()) {
    workspace.Ui.ShowError("The dictionary-building program Vocabrix was not found in " +
                           programFolder);
    return false;
  }
  const std::string file = workspace.Options.ChangeL;
  workspace.Ui.BeginBusy();
  // The program receives its own path as argv[0] and the file as its only argument.
  const int status = runner(program, {program, file}, programFolder);
  workspace.Ui.EndBusy();
  // The program may have changed the dictionary whatever its outcome.
  workspace.Outlines.ListBox.Clear();
  try {
    workspace.Outlines.ListBox.LoadFromFile(file);
  } catch (const std::exception &e) {
    workspace.Ui.ShowError(e.what());
  }
  workspace.MarkStale();
  if (status != 0) {
    workspace.Ui.ShowError(status < 0
                               ? program + " could not be started or did not end normally"
                               : program + " ended with exit status " + std::to_string(status));
    return false;
  }
  return true;
}

}  // namespace kelvanor::dict
