#pragma once
// A desktop that tests script: every message box is recorded and answered
// from a queue, every input box is answered from a queue, programs are not
// started but recorded, and ending the program throws ProgramEnded.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace kelda::test {

struct ProgramEnded {
  int exitCode = 0;
};

struct ShownMessage {
  std::string text;
  std::string title;
  MessageButtons buttons = MessageButtons::Ok;
  MessageIcon icon = MessageIcon::None;
};

struct AskedInput {
  std::string prompt;
  std::string title;
  std::string offered;
  bool secret = false;
  // The server box's list of recent servers, and of worlds.
  std::vector<std::string> choices;
  std::vector<std::string> worlds;
};

struct StartedProgram {
  std::vector<std::string> arguments;
  int showStyle = 0;
};

class ScriptedDesktop : public Desktop {
 public:
  MessageAnswer MessageBox(const std::string& text, const std::string& title,
                           MessageButtons buttons, MessageIcon icon) override;
  std::optional<std::string> InputBoxOrCancel(const std::string& prompt, const std::string& title,
                                              const std::string& offered, bool secret) override;
  // Recorded with the inputs (its prompt "Server (host:port)") and answered
  // from the same queue.
  std::optional<std::string> ServerBoxOrCancel(const std::string& offered,
                                               const std::vector<std::string>& recent,
                                               const std::vector<std::string>& worlds) override;
  void SetMousePointer(MousePointer pointer) override {
    pointer_ = pointer;
    pointerChanges.push_back(pointer);
  }
  void Sleep(int milliseconds) override;
  std::tm LocalTime() override { return clock; }
  long StartProgram(const std::vector<std::string>& arguments, int showStyle) override;
  bool OpenDocument(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  [[noreturn]] void EndProgram(int exitCode) override;

  MousePointer Pointer() const { return pointer_; }
  // The texts of every message box shown so far.
  std::vector<std::string> MessageTexts() const;

  // Every pointer set, in order.
  std::vector<MousePointer> pointerChanges;
  std::vector<ShownMessage> messages;
  std::deque<MessageAnswer> messageAnswers;  // empty: the default button
  // Runs while a message box is "open", before it is answered.
  std::function<void(const ShownMessage&)> whileMessageOpen;
  std::vector<AskedInput> inputs;
  std::deque<std::string> inputAnswers;      // empty: the offered text
  // While start-up runs, a server box with no answer queued is cancelled: a
  // test names the game it plays on, and nothing dials the saved server of
  // the shipped kelda.ini.
  bool startingUp = false;
  // An answer in inputAnswers that presses Cancel.
  static inline const std::string kCancel = "<Cancel>";
  // Runs while an input box is "open", before it is answered.
  std::function<void(const AskedInput&)> whileInputOpen;
  std::vector<StartedProgram> started;
  long startResult = 4242;
  std::vector<std::string> opened;
  bool openResult = true;
  std::vector<int> sleeps;
  bool reallySleep = false;
  std::tm clock{};

 private:
  MousePointer pointer_ = MousePointer::Default;
};

}  // namespace kelda::test
