#include "app/scripted_user_interface.h"

#include <iostream>

namespace kelvanor::app {

void ScriptedUserInterface::ShowError(const std::string &text) {
  Log.push_back("error: " + text);
  if (EchoToStderr) std::cerr << "kelvanor: " << text << '\n';
}

Answer ScriptedUserInterface::Ask(const std::string &text, MessageKind kind,
                                  const std::vector<Answer> &buttons) {
  (void)kind;
  Log.push_back("ask: " + text);
  if (!Answers.empty()) {
    Answer a = Answers.front();
    Answers.pop_front();
    return a;
  }
  return buttons.empty() ? Answer::Ok : buttons.front();
}

void ScriptedUserInterface::ShowMessage(const std::string &text) {
  Log.push_back("message: " + text);
  if (EchoToStderr) std::cerr << "kelvanor: " << text << '\n';
}

std::optional<std::string> ScriptedUserInterface::InputBox(const std::string &caption,
                                                           const std::string &prompt,
                                                           const std::string &initial) {
  (void)initial;
  Log.push_back("input: " + caption + ": " + prompt);
  if (Inputs.empty()) return std::nullopt;
  auto v = Inputs.front();
  Inputs.pop_front();
  return v;
}

std::string ScriptedUserInterface::ChooseFile(const FileChoice &choice) {
  Log.push_back("file: " + choice.Caption);
  if (Files.empty()) return {};
  std::string f = Files.front();
  Files.pop_front();
  return f;
}

void ScriptedUserInterface::ShowStatus(const std::string &text) {
  Statuses.push_back(text);
}
void ScriptedUserInterface::ShowProgress(int percent) {
  Progress.push_back(percent);
}
void ScriptedUserInterface::HideProgress() {
  Progress.push_back(-1);
}

void ScriptedUserInterface::ProcessPendingMessages() {
  if (OnPendingMessages) OnPendingMessages(*this);
}

void ScriptedUserInterface::BeginStoppable() {
  UserInterface::BeginStoppable();
  ++StoppableDepth;
}

void ScriptedUserInterface::EndStoppable() {
  --StoppableDepth;
}

std::vector<std::string> ScriptedUserInterface::Errors() const {
  std::vector<std::string> out;
  for (const auto &line : Log)
    if (line.rfind("error: ", 0) == 0) out.push_back(line.substr(7));
  return out;
}

}  // namespace kelvanor::app
