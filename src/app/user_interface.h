#pragma once

// Everything that talks to the person goes through UserInterface: message boxes, questions,
// input boxes, file choices, the status panel, the progress meter, the Stop button and the busy
// cursor. The Qt window implements it; ScriptedUserInterface (queued answers, recorded messages)
// serves the tests and the batch mode. Every operation has a harmless default so that an
// implementation overrides only what it can show.

#include <optional>
#include <string>
#include <vector>

namespace kelvanor::app {

// The buttons a question can offer and the answer it gets.
enum class Answer { Ok, Cancel, Yes, No, Abort, Retry, Ignore, All };

enum class MessageKind { Information, Warning, Error, Confirmation };

// A file-choice dialog: caption, initial folder or file, and filters such as
// "Exclusion file (*.EXC)". An empty result means the person cancelled.
struct FileChoice {
  std::string Caption;
  std::string InitialPath;
  std::vector<std::string> Filters;
  std::string DefaultExtension;
  bool ForSaving = false;
  bool PromptOverwrite = false;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Beep, then an error box with OK. Texts are code page 1252.
  virtual void ShowError(const std::string &text) { (void)text; }
  // A confirmation box with Yes and No; true only for Yes.
  virtual bool Confirm(const std::string &text) {
    return Ask(text, MessageKind::Confirmation, {Answer::Yes, Answer::No}) == Answer::Yes;
  }
  // A box with the given buttons; returns the button chosen (the last button when closed).
  virtual Answer Ask(const std::string &text, MessageKind kind,
                     const std::vector<Answer> &buttons) {
    (void)text;
    (void)kind;
    return buttons.empty() ? Answer::Ok : buttons.front();
  }
  // An information box with OK.
  virtual void ShowMessage(const std::string &text) { (void)text; }
  // An input box; nullopt when cancelled.
  virtual std::optional<std::string> InputBox(const std::string &caption, const std::string &prompt,
                                              const std::string &initial) {
    (void)caption;
    (void)prompt;
    (void)initial;
    return std::nullopt;
  }
  // A file dialog; empty when cancelled.
  virtual std::string ChooseFile(const FileChoice &choice) {
    (void)choice;
    return {};
  }

  // The status panel's text.
  virtual void ShowStatus(const std::string &text) { (void)text; }
  // The progress meter: position in 0..100; Hide clears it.
  virtual void ShowProgress(int percent) { (void)percent; }
  virtual void HideProgress() {}
  // Lets pending window messages run during a long operation (a Stop click among them).
  virtual void ProcessPendingMessages() {}
  // The Stop button replaces the bottom-right button panel while a run is active.
  virtual void BeginStoppable() { StopRequested = false; }
  virtual void EndStoppable() {}
  // The hourglass cursor.
  virtual void BeginBusy() {}
  virtual void EndBusy() {}

  // Set by the Stop button (or Esc in the dendrogram window); long runs test it and end at the
  // next step.
  bool StopRequested = false;
};

// Keeps the Stop button up for a scope, so that it goes away on errors too.
class StoppableScope {
 public:
  explicit StoppableScope(UserInterface &ui) : Ui(ui) { Ui.BeginStoppable(); }
  ~StoppableScope() { Ui.EndStoppable(); }
  StoppableScope(const StoppableScope &) = delete;
  StoppableScope &operator=(const StoppableScope &) = delete;

 private:
  UserInterface &Ui;
};

// Keeps the busy cursor for a scope.
class BusyScope {
 public:
  explicit BusyScope(UserInterface &ui) : Ui(ui) { Ui.BeginBusy(); }
  ~BusyScope() { Ui.EndBusy(); }
  BusyScope(const BusyScope &) = delete;
  BusyScope &operator=(const BusyScope &) = delete;

 private:
  UserInterface &Ui;
};

}  // namespace kelvanor::app
