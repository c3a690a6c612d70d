#include <iostream>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/dictionary_conversion_batch.h"
#include "app/standard_streams.h"
#include "app/thesaurus_batch.h"
#include "app/ui/run_gui.h"
#include "app/usage.h"
#include "cluster/ui/chart_output.h"

// Help, version and usage errors are answered before anything is opened; the batch mode needs no
// display, so it is chosen before any window system is touched.
int main(int argc, char **argv) {
  // Before any file is opened: a closed standard descriptor would be handed to the data table.
  if (!kelvanor::app::EnsureStandardDescriptors()) return 1;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string unknown;
  switch (kelvanor::app::ClassifyCommandLine(arguments, &unknown)) {
    case kelvanor::app::ProgramRequest::Help:
      std::cout << kelvanor::app::UsageText();
      return 0;
    case kelvanor::app::ProgramRequest::Version:
      std::cout << kelvanor::app::VersionText();
      return 0;
    case kelvanor::app::ProgramRequest::Usage:
      std::cerr << "kelvanor: unknown option " << unknown << "\n" << kelvanor::app::UsageSynopsis();
      return kelvanor::app::BatchUsage;
    case kelvanor::app::ProgramRequest::Batch:
      // Chart pictures of the batch mode are drawn by Qt, on the offscreen platform.
      kelvanor::cluster::ui::RegisterQtChartPictureWriter();
      return kelvanor::app::RunBatch(argc, argv);
    case kelvanor::app::ProgramRequest::ConvertDictionary:
      return kelvanor::app::RunConvertDictionary(argc, argv);
    case kelvanor::app::ProgramRequest::MakeThesaurus:
      return kelvanor::app::RunMakeThesaurus(argc, argv);
    case kelvanor::app::ProgramRequest::Window:
      break;
  }
  return kelvanor::app::ui::RunGui(argc, argv);
}
