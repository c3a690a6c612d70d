/*
 * Handles choosing the exclusion and inclusion files of the Dictionaries page, whether a path is
 * typed into its box or picked with a browse button. Each path is checked, loaded into its viewer,
 * and the workspace is marked stale. OpenInclusionFile runs PrepareInclusionFile first, which may
 * switch ChangeL to a converted ".CAT" file. It then loads the viewer, clears the inclusion
 * dictionary's data and resets IncludeLevelMax. An exclusion file feeds both EListBox and the
 * model's exclusion words through LoadExclusion. Read and write failures arrive as DictionaryError
 * and are shown with ShowError rather than passed on.
 */
#include "dict/dictionary_choice.h"

#include "dict/dictionary_conversion.h"
#include "dict/dictionary_files.h"
#include "dict/dictionary_formats.h"

namespace kelvanor::dict {

namespace {

void SetLevelRange(DictionaryWorkspace &ws) {
  // The value is one more than ListBox.MaxDepth(); for example, a MaxDepth of 2 gives 3.
  ws.Options.IncludeLevelMax = 1 + ws.Outlines.ListBox.MaxDepth();
}

// Loads the exclusion file into the viewer and the engine's list; reports a failure.
bool LoadExclusion(DictionaryWorkspace &ws) {
  try {
    // The viewer and the model read the same file in turn, so if the viewer's load throws, the
    // model's word list is not reloaded.
    ws.Outlines.EListBox.LoadFromFile(ws.Options.ExclusionL);
    LoadExclusionWords(ws.Model, ws.Options.ExclusionL, ws.Scanner);
    return true;
  } catch (const DictionaryError &e) {
    ws.Ui.ShowError(e.what());
    return false;
  }
}

}  // namespace

bool PrepareInclusionFile(DictionaryWorkspace &ws) {
  DictionaryOptions &options = ws.Options;
  // A missing file turns substitution off and returns false, so OpenInclusionFile stops before
  // touching the viewer.
  if (!FileExists(options.ChangeL)) {
    options.SubstitutionActive = false;
    return false;
  }
  try {
    const std::string &path = options.ChangeL;
    // Only a ".SUB" extension is converted. The ".CAT" file beside it is written, replacing any
    // file of that name, and ChangeL is switched to it so that later loads read the outline.
    if (ExtensionOf(path) == ".SUB") {
      const std::vector<std::string> converted = ConvertSubstitutionLines(ReadTextLines(path));
      const std::string catPath = ChangeExtension(path, ".CAT");
      WriteTextLinesAtomic(catPath, converted);
      options.ChangeL = catPath;
    }
  } catch (const DictionaryError &e) {
    ws.Ui.ShowError(e.what());
    return false;
  }
  return true;
}

bool OpenInclusionFile(DictionaryWorkspace &ws) {
  if (!PrepareInclusionFile(ws)) return false;
  try {
    ws.Outlines.ListBox.LoadFromFile(ws.Options.ChangeL);
  } catch (const DictionaryError &e) {
    ws.Ui.ShowError(e.what());
    return false;
  }
  // The engine's inclusion data is cleared only after a successful load, so a failed load leaves
  // both the viewer and that data as they were.
  ws.Model.InclusionDict.ClearAllData();
  SetLevelRange(ws);
  ws.MarkStale();
  return true;
}

PathExit ExclusionLExit(DictionaryWorkspace &ws) {
  DictionaryOptions &options = ws.Options;
  // A name without an extension gets ".EXC"; for example, "words" becomes "words.EXC" and passes
  // the check below.
  if (ExtensionOf(options.ExclusionL).empty()) options.ExclusionL += ".EXC";
  if (ExtensionOf(options.ExclusionL) != ".EXC") {
    ws.Ui.ShowError("Invalid Extension - (.EXC)");
    return PathExit::KeepFocus;
  }
  if (FileExists(options.ExclusionL)) {
    // The result is not checked: a load error has already been shown, and the path is still
    // accepted.
    LoadExclusion(ws);
  } else {
    if (!ws.Ui.Confirm("Do you want to create a new exclusion file?")) return PathExit::KeepFocus;
    // Declining clears both the viewer and the model's word list, so the new file is written
    // empty.
    if (!ws.Ui.Confirm("Do you want to keep the current excluded words?")) {
      ws.Outlines.EListBox.Clear();
      ws.Model.ExclusionWords.ClearAll();
    }
    try {
      // The new file is written from the model's current exclusion words and then loaded back, so
      // that the viewer and the model match the file.
      WriteTextLinesAtomic(options.ExclusionL, ws.Model.ExclusionWords.ToVector());
    } catch (const DictionaryError &e) {
      ws.Ui.ShowError(e.what());
      return PathExit::KeepFocus;
    }
    LoadExclusion(ws);
  }
  ws.MarkStale();
  return PathExit::Accepted;
}

PathExit ChangeLExit(DictionaryWorkspace &ws) {
  DictionaryOptions &options = ws.Options;
  if (ExtensionOf(options.ChangeL).empty()) options.ChangeL += ".CAT";
  const std::string extension = ExtensionOf(options.ChangeL);
  if (extension != ".CAT" && extension != ".SUB") {
    ws.Ui.ShowError("Invalid Extension - (.CAT)");
    return PathExit::KeepFocus;
  }
  if (FileExists(options.ChangeL)) {
    // OpenInclusionFile shows its own failures; the path is accepted either way.
    OpenInclusionFile(ws);
    return PathExit::Accepted;
  }
  if (!ws.Ui.Confirm("Do you want to create a new inclusion file?")) return PathExit::KeepFocus;
  // Declining clears both the viewer and the engine's inclusion data, so the file saved below is
  // empty.
  if (!ws.Ui.Confirm("Do you want to keep the current keywords?")) {
    ws.Outlines.ListBox.Clear();
    ws.Model.InclusionDict.ClearAllData();
  }
  // A new dictionary is always an outline: a new ".SUB" name is created as its ".CAT" file, which
  // is what opening a ".SUB" list would produce anyway.
  if (extension == ".SUB") options.ChangeL = ChangeExtension(options.ChangeL, ".CAT");
  try {
    // The viewer's current outline becomes the content of the new file.
    ws.Outlines.ListBox.SaveToFile(options.ChangeL);
  } catch (const DictionaryError &e) {
    ws.Ui.ShowError(e.what());
    return PathExit::KeepFocus;
  }
  SetLevelRange(ws);
  ws.MarkStale();
  return PathExit::Accepted;
}

bool SpeedButton1Click(DictionaryWorkspace &ws) {
  app::FileChoice choice;
  choice.Caption = "Exclusion list";
  choice.InitialPath = ws.Options.ExclusionL;
  choice.Filters = {"Exclusion list (*.EXC)"};
  choice.DefaultExtension = "EXC";
  const std::string chosen = ws.Ui.ChooseFile(choice);
  if (chosen.empty()) return false;
  // The path stays as chosen: on a case-sensitive file system upper-casing it would name another
  // file.
  ws.Options.ExclusionL = chosen;
  // A chosen name that does not exist yet stays in the box without anything being loaded.
  if (FileExists(chosen)) LoadExclusion(ws);
  ws.MarkStale();
  return true;
}

bool SpeedButton2Click(DictionaryWorkspace &ws) {
  app::FileChoice choice;
  choice.Caption = "Inclusion list";
  choice.InitialPath = ws.Options.ChangeL;
  // The dictionaries of other programs are offered too; one of them is converted first.
  choice.Filters = DictionaryFileFilters(true);
  choice.DefaultExtension = "CAT";
  const std::string chosen = ws.Ui.ChooseFile(choice);
  if (chosen.empty()) return false;
  // Any format other than outline, substitution or unknown is imported and converted to a ".CAT"
  // file beside it. The others are opened directly, and OpenInclusionFile converts a ".SUB" file
  // itself.
  const DictionaryFormat format = FormatOfPath(chosen);
  if (format != DictionaryFormat::Outline && format != DictionaryFormat::Substitution &&
      format != DictionaryFormat::Unknown) {
    ImportInclusionDictionary(ws, chosen);
    return true;
  }
  ws.Options.ChangeL = chosen;
  OpenInclusionFile(ws);
  return true;
}

}  // namespace kelvanor::dict
