#include "support/TestProgram.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/Startup.h"
#include "support/Ini.h"
#include "terminal/TerminalOptions.h"

namespace kelda::test {

namespace {

// The windows of every session a test program has started, by session.
std::map<const Session*, Windows*>& Started() {
  static std::map<const Session*, Windows*> started;
  return started;
}

}  // namespace

Windows& WindowsOf(const Session& session) { return *Started().at(&session); }

std::string ShippedIni() {
  std::ifstream in(std::string(KELDA_SOURCE_DIR) + "/config/kelda.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DefaultIni() {
  std::string ini = ShippedIni();
  for (const KeyWithDefault& key : kTerminalKeys) ini = IniWith(key.key.section, key.key.key, nullptr, ini);
  return ini;
}

TestProgram::TestProgram(const std::string& iniText, bool withIni) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelda-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) throw std::runtime_error("cannot make a test folder");
  folder = made;
  if (withIni) Write("kelda.ini", iniText);
  previousFolder_ = std::filesystem::current_path().string();
  std::filesystem::current_path(folder);
}

TestProgram::~TestProgram() {
  // The windows go first: their handlers refer to the session.
  if (session) Started().erase(session.get());
  windows.reset();
  session.reset();
  std::error_code error;
  std::filesystem::current_path(previousFolder_, error);
  std::filesystem::remove_all(folder, error);
}

Session& TestProgram::Start(const std::string& commandLine) {
  session = std::make_unique<Session>(desktop, folder, commandLine);
  OpenWindows();
  if (beforeStartUp) beforeStartUp(*session);
  try {
    StartUp(*session);
  } catch (const ProgramEnded&) {
    ADD_FAILURE() << "start-up ended the program";
  }
  return *session;
}

int TestProgram::StartExpectingEnd(const std::string& commandLine) {
  session = std::make_unique<Session>(desktop, folder, commandLine);
  OpenWindows();
  if (beforeStartUp) beforeStartUp(*session);
  try {
    StartUp(*session);
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  ADD_FAILURE() << "start-up did not end the program";
  return -1;
}

void TestProgram::OpenWindows() {
  windows = std::make_unique<Windows>(*session);
  session->view = windows.get();
  Started()[session.get()] = windows.get();
}

void TestProgram::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out << content;
}

std::string TestProgram::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kelda::test
