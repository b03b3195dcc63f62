/*
 * Moves the process into a fresh temporary folder and runs start-up there on a session wired to
 * test doubles for the desktop, view, speaker and keyring. The constructor prepares the folder,
 * MakeSession builds and wires the session, and Start or StartExpectingEnd then runs StartUp and
 * turns a ProgramEnded exception into a test failure or a return value. The ini texts come from
 * the shipped file, with keys set or taken out through IniWith.
 */
#include "support/CoreProgram.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QCoreApplication>

#include "speech/Speech.h"
#include "flow/Startup.h"
#include "support/Ini.h"
#include "settings/SettingsKeys.h"
#include "terminal/TerminalOptions.h"

namespace kelda::test {

void NextTurn() { QCoreApplication::processEvents(); }

std::string ShippedIni() {
  std::ifstream in(std::string(KELDA_SOURCE_DIR) + "/config/kelda.ini", std::ios::binary);
  // A file that cannot be opened gives an empty text here, not an error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ShippedIniNotAsking() { return IniWith("Connection", "AskAtStart", "0", ShippedIni()); }

std::string DefaultIni() {
  std::string ini = ShippedIni();
  // A null value makes IniWith take the key out, which is not the same as leaving it with an empty
  // value.
  for (const KeyWithDefault& key : kTerminalKeys) ini = IniWith(key.key.section, key.key.key, nullptr, ini);
  for (const KeyWithDefault& key : key::kConnectionKeys) ini = IniWith(key.key.section, key.key.key, nullptr, ini);
  ini = IniWith(key::kTelnetNegotiate.key.section, key::kTelnetNegotiate.key.key, nullptr, ini);
  // The command line of old, too.
  ini = IniWith(key::kRecall.key.section, key::kRecall.key.key, nullptr, ini);
  ini = IniWith(key::kHideConnectPassword.key.section, key::kHideConnectPassword.key.key, nullptr, ini);
  for (const KeyWithDefault& key : key::kKeypadKeys) ini = IniWith(key.key.section, key.key.key, nullptr, ini);
  // No scripts, as before there were any.
  for (const KeyWithDefault& key : {key::kScriptsEnabled, key::kScriptFiles}) {
    ini = IniWith(key.key.section, key.key.key, nullptr, ini);
  }
  // And the windows of old.
  for (const KeyWithDefault& key : key::kDesktopMannersKeys) ini = IniWith(key.key.section, key.key.key, nullptr, ini);
  return WithoutPlayRules(ini);
}

std::string WithoutPlayRules(std::string ini) {
  for (const KeyWithDefault& key : key::kPlayRulesKeys) ini = IniWith(key.key.section, key.key.key, nullptr, ini);
  return ini;
}

CoreProgram::CoreProgram(const std::string& iniText, bool withIni) {
  // mkdtemp writes the name it chose over the X's, so it needs this writable string; the result
  // points into it and is copied to folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "kelda-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("cannot make a test folder");
  folder = made;
  if (withIni) Write("kelda.ini", iniText);
  // Saved before the move, since the destructor has to lead back out of the folder.
  previousFolder_ = std::filesystem::current_path().string();
  std::filesystem::current_path(folder);
}

CoreProgram::~CoreProgram() {
  // The session goes first, while its folder still exists and is current. The error_code overloads
  // then keep a failed clean-up from throwing out of the destructor.
  session.reset();
  std::error_code error;
  std::filesystem::current_path(previousFolder_, error);
  std::filesystem::remove_all(folder, error);
}

// MakeSession calls this after construction, so a derived class's override is the one that runs.
void CoreProgram::OpenView() { session->view = &view; }

void CoreProgram::MakeSession(const std::string& commandLine) {
  session = std::make_unique<Session>(desktop, folder, commandLine);
  auto store = std::make_unique<ScriptedSecretStore>();
  // The plain pointer is taken before the move gives the store to the session; it is valid only as
  // long as the session keeps that store.
  secrets = store.get();
  session->secrets = std::move(store);
  OpenView();
  // Never the desktop's voice: a test's speech is written down.
  session->speech->narrator.speaker = &speaker;
  // The link back lets the speaker tell the narrator that an utterance has finished.
  speaker.narrator = &session->speech->narrator;
  // Runs after the wiring, so the hook can still replace any of it before StartUp sees it.
  if (beforeStartUp) beforeStartUp(*session);
}

namespace {

// Holds the desktop's startingUp flag for one scope, so that it is cleared even when StartUp
// leaves by an exception, and before the handler runs.
struct StartingUp {
  explicit StartingUp(ScriptedDesktop& desktop) : desktop_(desktop) { desktop_.startingUp = true; }
  ~StartingUp() { desktop_.startingUp = false; }
  ScriptedDesktop& desktop_;
};

}  // namespace

Session& CoreProgram::Start(const std::string& commandLine) {
  MakeSession(commandLine);
  try {
    StartingUp starting(desktop);
    StartUp(*session);
  } catch (const ProgramEnded&) {
    // A non-fatal failure: the test goes on and still gets the session back.
    ADD_FAILURE() << "start-up ended the program";
  }
  return *session;
}

int CoreProgram::StartExpectingEnd(const std::string& commandLine) {
  MakeSession(commandLine);
  try {
    StartingUp starting(desktop);
    StartUp(*session);
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  ADD_FAILURE() << "start-up did not end the program";
  return -1;
}

void CoreProgram::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out << content;
}

std::string CoreProgram::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kelda::test
