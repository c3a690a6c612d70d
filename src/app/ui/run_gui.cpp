#include "app/ui/run_gui.h"

#include <QApplication>

#include "app/ui/main_window.h"

namespace kelvanor::app::ui {

int RunGui(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvanor");
  TForm1 window;
  window.show();
  return QApplication::exec();
}

}  // namespace kelvanor::app::ui
