#pragma once
// A throw-away program folder with its own kelda.ini, which is also the
// current folder while the test runs, and a session started in it with its
// windows.

#include <functional>
#include <memory>
#include <string>

#include "app/Session.h"
#include "support/ScriptedDesktop.h"
#include "ui/Windows.h"

namespace kelda::test {

// The kelda.ini that ships with the program.
std::string ShippedIni();
// The same without the keys of the terminal for today's games: the classic
// terminal, whose scrollback slots most tests read back.
std::string DefaultIni();

class TestProgram {
 public:
  // Writes `iniText` as kelda.ini; with `withIni` false the folder has none.
  explicit TestProgram(const std::string& iniText = DefaultIni(), bool withIni = true);
  ~TestProgram();
  TestProgram(const TestProgram&) = delete;
  TestProgram& operator=(const TestProgram&) = delete;

  // Builds the session and its windows and runs start-up. Fails the test if
  // start-up ended the program.
  Session& Start(const std::string& commandLine = "");
  // Builds the session and runs start-up, expecting it to end the program.
  // Returns the exit code.
  int StartExpectingEnd(const std::string& commandLine = "");

  std::string Path(const std::string& name) const { return folder + "/" + name; }
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  std::string Ini() const { return Read("kelda.ini"); }

  std::string folder;
  ScriptedDesktop desktop;
  // Runs on the new session just before start-up (to shorten limits, say).
  std::function<void(Session&)> beforeStartUp;
  std::unique_ptr<Session> session;
  std::unique_ptr<Windows> windows;

 private:
  void OpenWindows();

  std::string previousFolder_;
};

// The windows of a session that a TestProgram started.
Windows& WindowsOf(const Session& session);

}  // namespace kelda::test
