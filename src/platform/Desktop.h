#pragma once
// The few desktop services that the program uses and a test must be able to
// script: message and input boxes, the mouse pointer, letting pending events
// run, sleeping, the clock, starting programs, file existence and ending the
// program. The real desktop is QtDesktop; tests use a scripted one.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace kelda {

// YesNoDefaultNo is a question whose Yes must never be given by accident
// (trusting a certificate): Enter and Escape both answer No.
enum class MessageButtons { Ok, YesNo, YesNoDefaultNo };
enum class MessageIcon { None, Critical, Warning };
enum class MessageAnswer { Ok, Yes, No };
enum class MousePointer { Default, Hourglass };

class Desktop {
 public:
  virtual ~Desktop() = default;

  // A modal message box; it lets pending events run while it is open. The
  // text is shown as it stands (it may hold what a server chose), never read
  // as markup.
  virtual MessageAnswer MessageBox(const std::string& text, const std::string& title,
                                   MessageButtons buttons, MessageIcon icon) = 0;
  // A modal input box: the answer, or nothing when the player cancelled. A
  // secret box masks what is typed.
  virtual std::optional<std::string> InputBoxOrCancel(const std::string& prompt, const std::string& title,
                                                      const std::string& offered, bool secret) = 0;
  // The same where cancelling gives the empty text.
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& offered,
                       bool secret) {
    return InputBoxOrCancel(prompt, title, offered, secret).value_or(std::string());
  }

  // The box that asks which game to connect to: one "Server (host:port)"
  // field holding `offered`, with the worlds of the world list (their names
  // as UTF-8) and the recent servers (newest first) to choose from. The text
  // as typed, as UTF-8, or nothing when the player cancelled.
  virtual std::optional<std::string> ServerBoxOrCancel(const std::string& offered,
                                                       const std::vector<std::string>& recent,
                                                       const std::vector<std::string>& worlds) = 0;

  virtual void SetMousePointer(MousePointer pointer) = 0;
  virtual void Sleep(int milliseconds) = 0;
  virtual std::tm LocalTime() = 0;

  // Starts a program directly (never through a shell) with `showStyle` as the
  // state of its window, without waiting for it. Returns a positive task
  // number, or 0 when it could not be started.
  virtual long StartProgram(const std::vector<std::string>& arguments, int showStyle) = 0;
  // Opens a document in the desktop's own viewer. False when that failed.
  virtual bool OpenDocument(const std::string& path) = 0;

  virtual bool FileExists(const std::string& path) = 0;

  // Ends the program at once; never returns.
  [[noreturn]] virtual void EndProgram(int exitCode) = 0;
};

}  // namespace kelda
