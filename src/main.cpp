#include <QApplication>

#include "app/ui/main_window.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvanor");
  kelvanor::app::ui::TForm1 window;
  window.show();
  return QApplication::exec();
}
