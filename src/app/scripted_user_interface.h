#pragma once

// A UserInterface for tests and the batch mode: answers come from queues filled in advance, and
// every message, question and status text is recorded in order. A question with no queued answer
// takes its default (the first button), an input box or file choice with none is cancelled.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/user_interface.h"

namespace kelvanor::app {

class ScriptedUserInterface : public UserInterface {
 public:
  // Queued answers, consumed in order.
  std::deque<Answer> Answers;
  std::deque<std::optional<std::string>> Inputs;
  std::deque<std::string> Files;

  // What was shown, in order: "error: ...", "ask: ...", "message: ...", "input: ...",
  // "file: ...". Status texts and progress positions are kept apart.
  std::vector<std::string> Log;
  std::vector<std::string> Statuses;
  std::vector<int> Progress;
  int StoppableDepth = 0;
  int BusyDepth = 0;
  // Called from ProcessPendingMessages, so a test can press Stop in the middle of a run.
  std::function<void(ScriptedUserInterface &)> OnPendingMessages;
  // When set, errors and messages are also written to standard error (batch mode).
  bool EchoToStderr = false;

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
  void BeginBusy() override { ++BusyDepth; }
  void EndBusy() override { --BusyDepth; }

  // The recorded errors alone, without their prefix.
  std::vector<std::string> Errors() const;
};

}  // namespace kelvanor::app
