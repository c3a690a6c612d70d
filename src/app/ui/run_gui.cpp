#include "app/ui/run_gui.h"

#include <QApplication>

#include "app/ui/field_chooser.h"
#include "app/ui/help_window.h"
#include "app/ui/main_window.h"

namespace kelvanor::app::ui {

int RunGui(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvanor");
  InstallHelp(app);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  // "--" only ends the options (for a data file whose name starts with "-").
  if (!arguments.empty() && arguments.front() == "--") arguments.erase(arguments.begin());
  // No host program hands over a command line here: without one, the person chooses the data
  // file and its fields.
  if (arguments.empty()) {
    arguments = ChooseDataAndFields();
    if (arguments.empty()) return 0;
  }
  TForm1 window(arguments);
  window.TellReportPath = true;
  if (window.Status() != StartStatus::Ready) return window.ExitCode();
  window.show();
  const int result = QApplication::exec();
  return result != 0 ? result : window.ExitCode();
}

}  // namespace kelvanor::app::ui
