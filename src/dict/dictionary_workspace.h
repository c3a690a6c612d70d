#pragma once

// What the dictionary operations of the Dictionaries page share: the viewers' outlines, the
// options, the engine's model, the scanner (for case folding), the person, and the hook that
// marks the counts stale. The Session owns the parts; the workspace only refers to them.

#include <functional>

#include "app/user_interface.h"
#include "dict/dictionary_model.h"
#include "engine/scanner.h"

namespace kelvanor::dict {

struct DictionaryWorkspace {
  DictionaryOutlines &Outlines;
  DictionaryOptions &Options;
  DictionaryModel &Model;
  engine::TextScanner &Scanner;
  app::UserInterface &Ui;
  // Sets RecountPending and enables "Recount"; may be empty.
  std::function<void()> MarkRecountNeeded;

  void MarkStale() const {
    if (MarkRecountNeeded) MarkRecountNeeded();
  }
  // Upper-cased while case folding is on (typed names and words).
  std::string Prepare(std::string_view text) const { return Scanner.PrepareText(text); }
};

}  // namespace kelvanor::dict
