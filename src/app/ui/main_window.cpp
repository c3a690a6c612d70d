#include "app/ui/main_window.h"

#include "version.h"

namespace kelvanor::app::ui {

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Kelvanor %1").arg(QString::fromLatin1(ProgramVersion())));
  resize(800, 600);
}

}  // namespace kelvanor::app::ui
