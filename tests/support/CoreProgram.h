#pragma once
// A throw-away program folder with its own kelda.ini, which is also the
// current folder while the test runs, and a session started in it. The
// session has no windows: a recording view shows it.

#include <functional>
#include <memory>
#include <string>

#include "session/Session.h"
#include "support/FakeSpeaker.h"
#include "support/RecordingView.h"
#include "support/ScriptedDesktop.h"
#include "support/ScriptedSecretStore.h"

namespace kelda::test {

// The kelda.ini that ships with the program.
std::string ShippedIni();
// The same, started without a server and without asking where to play (no
// world list, no server box, no line saying how to connect): for tests of
// the terminal, which read back what it shows from the first line on.
std::string ShippedIniNotAsking();
// The same without the keys of the terminal for today's games, of the
// connection's life, of telnet negotiation, of the rules of play and of the
// command line and windows of today and of the scripts: the classic
// terminal, whose scrollback slots most tests read back, the two boxes of
// Connect and their failure rules, every telnet option refused, the rules of
// old, the command line and the windows of old, and no scripts.
std::string DefaultIni();
// `ini` without the keys of the rules of play: the rules of old.
std::string WithoutPlayRules(std::string ini);

// Lets the events waiting have their turn, as they do between two keys of
// the player: what another program changed in kelda.ini is seen after it.
void NextTurn();

class CoreProgram {
 public:
  // Writes `iniText` as kelda.ini; with `withIni` false the folder has none.
  explicit CoreProgram(const std::string& iniText = DefaultIni(), bool withIni = true);
  virtual ~CoreProgram();
  CoreProgram(const CoreProgram&) = delete;
  CoreProgram& operator=(const CoreProgram&) = delete;

  // Builds the session and runs start-up. Fails the test if start-up ended
  // the program.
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
  // What the session shows, when it has no windows.
  RecordingView view;
  // What the session speaks, with windows or without.
  FakeSpeaker speaker;
  // The session's keyring, once the session is made.
  ScriptedSecretStore* secrets = nullptr;
  // Runs on the new session just before start-up (to shorten limits, say).
  std::function<void(Session&)> beforeStartUp;
  std::unique_ptr<Session> session;

 protected:
  // Gives the new session its view: the recording view here.
  virtual void OpenView();

 private:
  void MakeSession(const std::string& commandLine);

  std::string previousFolder_;
};

}  // namespace kelda::test
