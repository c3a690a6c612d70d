#pragma once

// The windowed UserInterface: message boxes with the program's texts and buttons, input boxes and
// file dialogs, and the main window's status panel, progress meter, Stop button and busy cursor.
// Texts arrive in code page 1252 and are converted for display here.

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/user_interface.h"

namespace kelvanor::app::ui {

QString ToQt(const std::string &cp1252);
std::string FromQt(const QString &text);

class QtUserInterface : public UserInterface {
 public:
  // `window` parents the boxes; the status widgets may be attached later (boxes work without).
  explicit QtUserInterface(QWidget *window = nullptr) : Window(window) {}

  void SetWindow(QWidget *window) { Window = window; }
  void SetStatusPanel(QLabel *info) { Info = info; }
  void SetProgressMeter(QProgressBar *meter) { Meter = meter; }
  // Shows the Stop button in place of the bottom-right button panel (true) or the reverse.
  void SetStopSwitch(std::function<void(bool)> show) { StopSwitch = std::move(show); }

  void ShowError(const std::string &text) override;
  Answer Ask(const std::string &text, MessageKind kind,
             const std::vector<Answer> &buttons) override;
  void ShowMessage(const std::string &text) override;
  std::optional<std::string> InputBox(const std::string &caption, const std::string &prompt,
                                      const std::string &initial) override;
  std::string ChooseFile(const FileChoice &choice) override;
  void ShowStatus(const std::string &text) override;
  void ShowProgress(int percent) override;
  void HideProgress() override;
  void ProcessPendingMessages() override;
  void BeginStoppable() override;
  void EndStoppable() override;
  void BeginBusy() override;
  void EndBusy() override;

  // `StopButtonClick`: the run stops at its next step; the cursor and the button panel return.
  void StopButtonClick();

 private:
  QPointer<QWidget> Window;
  QPointer<QLabel> Info;
  QPointer<QProgressBar> Meter;
  std::function<void(bool)> StopSwitch;
  int BusyDepth = 0;
};

}  // namespace kelvanor::app::ui
