#include "app/batch.h"
#include "app/ui/run_gui.h"

// The batch mode needs no display, so it is chosen before any window system is touched.
int main(int argc, char **argv) {
  if (kelvanor::app::IsBatchCommandLine(argc, argv)) return kelvanor::app::RunBatch(argc, argv);
  return kelvanor::app::ui::RunGui(argc, argv);
}
