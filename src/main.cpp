#include "app/batch.h"
#include "app/dictionary_conversion_batch.h"
#include "app/standard_streams.h"
#include "app/thesaurus_batch.h"
#include "app/ui/run_gui.h"

// The batch mode needs no display, so it is chosen before any window system is touched.
int main(int argc, char **argv) {
  // Before any file is opened: a closed standard descriptor would be handed to the data table.
  if (!kelvanor::app::EnsureStandardDescriptors()) return 1;
  if (kelvanor::app::IsBatchCommandLine(argc, argv)) return kelvanor::app::RunBatch(argc, argv);
  if (kelvanor::app::IsConvertDictionaryCommandLine(argc, argv))
    return kelvanor::app::RunConvertDictionary(argc, argv);
  if (kelvanor::app::IsMakeThesaurusCommandLine(argc, argv))
    return kelvanor::app::RunMakeThesaurus(argc, argv);
  return kelvanor::app::ui::RunGui(argc, argv);
}
