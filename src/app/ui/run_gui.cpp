#include "app/ui/run_gui.h"

#include <QApplication>

#include "app/ui/main_window.h"

namespace kelvanor::app::ui {

int RunGui(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvanor");
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  TForm1 window(arguments);
  if (window.Status() != StartStatus::Ready) return window.ExitCode();
  window.show();
  const int result = QApplication::exec();
  return result != 0 ? result : window.ExitCode();
}

}  // namespace kelvanor::app::ui
