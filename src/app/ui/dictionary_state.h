#pragma once

// The dictionary side of the main window: the viewers' outlines, the engine's dictionary model,
// the scanner that folds case, and the editing operations over them. The options live in
// app::Options (the controls' state, what the settings store keeps); the dictionary operations
// read their own DictionaryOptions, so the window pushes the options before an operation and
// pulls back what the operation changed (a missing file unticks "&Inclusion:", a ".SUB"
// conversion renames the file, the overlap question ticks "Allow overlaps").

#include "app/options.h"
#include "dict/dictionary_editor.h"
#include "dict/dictionary_model.h"
#include "engine/scanner.h"

namespace kelvanor::app::ui {

// The scanner settings of the options.
engine::ScannerOptions ScannerOptionsOf(const Options &options);

// Options -> DictionaryOptions (the level's maximum is the dictionary's and stays).
void PushDictionaryOptions(const Options &options, dict::DictionaryOptions &dictionary);
// DictionaryOptions -> Options, for the fields the dictionary operations change.
void PullDictionaryOptions(const dict::DictionaryOptions &dictionary, Options &options);

struct DictionaryState {
  // `outlines` are the session's: the viewers and the counting run share one copy, so that a run
  // builds from what the viewers show (checked items included) and writes nothing older back.
  DictionaryState(dict::DictionaryOutlines &outlines, UserInterface &ui,
                  std::function<void()> markRecountNeeded)
      : Outlines(outlines), Editor(Workspace(ui, std::move(markRecountNeeded))) {}
  DictionaryState(const DictionaryState &) = delete;
  DictionaryState &operator=(const DictionaryState &) = delete;

  dict::DictionaryOutlines &Outlines;
  dict::DictionaryOptions Options;
  dict::DictionaryModel Model;
  engine::TextScanner Scanner;
  dict::DictionaryEditor Editor;

  dict::DictionaryWorkspace Workspace(UserInterface &ui, std::function<void()> markRecountNeeded) {
    return dict::DictionaryWorkspace{Outlines, Options, Model,
                                     Scanner,  ui,      std::move(markRecountNeeded)};
  }
  // Brings the dictionary options and the scanner in line with the options.
  void Push(const app::Options &options) {
    PushDictionaryOptions(options, Options);
    Scanner.Configure(Options.Text);
  }
};

}  // namespace kelvanor::app::ui
