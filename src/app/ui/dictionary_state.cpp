#include "app/ui/dictionary_state.h"

namespace kelvanor::app::ui {

engine::ScannerOptions ScannerOptionsOf(const Options &options) {
  engine::ScannerOptions text;
  text.ProcessNumeric = options.ProcessNumeric;
  text.ValidChar2 = options.ValidChar2;
  text.CaseSensitive = options.CaseSensitive;
  text.InBraces = options.InBraces;
  text.IgnoreBracket = options.IgnoreBracket;
  text.InBracket = options.InBracket;
  return text;
}

void PushDictionaryOptions(const Options &options, dict::DictionaryOptions &dictionary) {
  dictionary.ExclusionActive = options.ExclusionActive;
  dictionary.ExclusionL = options.ExclusionL;
  dictionary.SubstitutionActive = options.SubstitutionActive;
  dictionary.ChangeL = options.ChangeL;
  dictionary.IncludeLevel = options.IncludeLevel;
  dictionary.CatOnly = options.CatOnly;
  dictionary.Collapse = options.Collapse;
  dictionary.Overlap = options.Overlap;
  dictionary.ExcludeCName = options.ExcludeCName;
  dictionary.CanSelect = options.CanSelect;
  dictionary.Text = ScannerOptionsOf(options);
}

void PullDictionaryOptions(const dict::DictionaryOptions &dictionary, Options &options) {
  options.ExclusionActive = dictionary.ExclusionActive;
  options.ExclusionL = dictionary.ExclusionL;
  options.SubstitutionActive = dictionary.SubstitutionActive;
  options.ChangeL = dictionary.ChangeL;
  options.IncludeLevel = dictionary.IncludeLevel;
  options.Overlap = dictionary.Overlap;
  options.CanSelect = dictionary.CanSelect;
}

}  // namespace kelvanor::app::ui
