#include "support/FuzzProgram.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "flow/Startup.h"

namespace kelda::fuzz {

namespace {

FuzzProgram* program = nullptr;

void RemoveFolder() {
  std::error_code error;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
  std::filesystem::remove_all(program->folder, error);
}

}  // namespace

void FuzzProgram::Reset() {
  std::ofstream(folder + "/kelda.ini", std::ios::binary | std::ios::trunc) << shippedIni;
  desktop.messages.clear();
}

FuzzProgram& StartedProgram() {
  if (program != nullptr) return *program;
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process, as the widgets are: tearing Qt down among
  // the other static objects at exit gains nothing.
  new QCoreApplication(argc, argv);

  program = new FuzzProgram;
  std::string pattern = (std::filesystem::temp_directory_path() / "kelda-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("kelda-fuzz: cannot make a program folder");
    std::abort();
  }
  program->folder = pattern;
  // One fixed moment, so that the time and the date read the same in every run.
  program->desktop.clock.tm_year = 124;
  program->desktop.clock.tm_mon = 2;
  program->desktop.clock.tm_mday = 5;
  program->desktop.clock.tm_hour = 7;
  program->desktop.clock.tm_min = 8;
  program->desktop.clock.tm_sec = 9;
  std::atexit(RemoveFolder);
  std::ifstream in(std::string(KELDA_SOURCE_DIR) + "/config/kelda.ini", std::ios::binary);
  program->shippedIni.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  program->Reset();
  std::filesystem::current_path(program->folder);

  program->view.record = false;
  program->session = new Session(program->desktop, program->folder, "");
  program->session->view = &program->view;
  StartUp(*program->session);
  // The properties are the rules of old, which the shipped file's rules of
  // play would change (references kept as typed, a log with times).
  program->session->state.rules = PlayRules{};
  return *program;
}

}  // namespace kelda::fuzz
