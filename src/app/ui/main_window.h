#pragma once

#include <QMainWindow>

namespace kelvanor::app::ui {

// The main window: five pages over the status panels and the bottom button panel.
class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(QWidget *parent = nullptr);
};

}  // namespace kelvanor::app::ui
