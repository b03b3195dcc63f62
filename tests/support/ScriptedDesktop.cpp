/*
 * Gives tests a desktop without a screen: calls are noted in public lists, and results come from
 * what the test set up beforehand. The three box methods share one order: record the box, run the
 * hook that stands for the time it is open, then take the next queued answer. Since the queue is
 * looked at last, a hook can still queue the answer for the very box it is shown. FileExists is an
 * exception: it is not recorded and asks RegularFileExists.
 */
#include "support/ScriptedDesktop.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

#include "platform/FileNames.h"

namespace kelda::test {

MessageAnswer ScriptedDesktop::MessageBox(const std::string& text, const std::string& title,
                                          MessageButtons buttons, MessageIcon icon) {
  messages.push_back({text, title, buttons, icon});
  if (whileMessageOpen) whileMessageOpen(messages.back());
  if (!messageAnswers.empty()) {
    MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }
  // The default button, as Enter gives it.
  switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::YesNo: return MessageAnswer::Yes;
    case MessageButtons::YesNoDefaultNo: return MessageAnswer::No;
  }
  // Reached only by a value outside the cases above.
  return MessageAnswer::Ok;
}

std::optional<std::string> ScriptedDesktop::InputBoxOrCancel(const std::string& prompt, const std::string& title,
                                                            const std::string& offered, bool secret) {
  inputs.push_back({prompt, title, offered, secret, {}, {}});
  if (whileInputOpen) whileInputOpen(inputs.back());
  if (inputAnswers.empty()) return offered;
  // Moved out: an answer may be a password, and a box keeps no copy of it.
  std::string answer = std::move(inputAnswers.front());
  inputAnswers.pop_front();
  // Compared by value, so a test cannot queue this exact text as something typed.
  if (answer == kCancel) return std::nullopt;
  return answer;
}

std::optional<std::string> ScriptedDesktop::ServerBoxOrCancel(const std::string& offered,
                                                             const std::vector<std::string>& recent,
                                                             const std::vector<std::string>& worlds) {
  inputs.push_back({"Server (host:port)", "Connect", offered, false, recent, worlds});
  if (whileInputOpen) whileInputOpen(inputs.back());
  if (inputAnswers.empty()) return startingUp ? std::nullopt : std::optional<std::string>(offered);
  std::string answer = inputAnswers.front();
  inputAnswers.pop_front();
  if (answer == kCancel) return std::nullopt;
  return answer;
}


void ScriptedDesktop::Sleep(int milliseconds) {
  sleeps.push_back(milliseconds);
  // The sign is checked before the cast: -1 as an unsigned long would be an enormous wait.
  if (reallySleep && milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

long ScriptedDesktop::StartProgram(const std::vector<std::string>& arguments, int showStyle) {
  started.push_back({arguments, showStyle});
  return startResult;
}

bool ScriptedDesktop::OpenDocument(const std::string& path) {
  opened.push_back(path);
  return openResult;
}

bool ScriptedDesktop::FileExists(const std::string& path) { return RegularFileExists(path); }

// Throwing keeps the promise not to return: the caller's remaining code is skipped while the stack
// unwinds to whoever catches ProgramEnded.
void ScriptedDesktop::EndProgram(int exitCode) { throw ProgramEnded{exitCode}; }

std::vector<std::string> ScriptedDesktop::MessageTexts() const {
  std::vector<std::string> texts;
  for (const ShownMessage& message : messages) texts.push_back(message.text);
  return texts;
}

}  // namespace kelda::test
