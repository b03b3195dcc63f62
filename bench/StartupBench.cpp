// startup-bench: the time from start to the main window.
//
// Each run builds the session and runs start-up as main() does: the settings
// read, the trigger file and the history loaded, the terminal and history
// windows opened, and the main window shown and painted once. It does so for
// two kelda.ini files: the one that ships with the program, and the same file
// grown to 1 MB by the aliases and variables of a long-kept player's file.
// Both were last changed an hour ago, as a player's file usually was, by a
// first start that wrote back the defaults of the keys they lack. A third
// run starts with the 1 MB file just edited, which the settings store cannot
// yet trust its time stamps for, so that every setting read reads it again.
//
//   startup-bench [benchmark options]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchSetup.h"
#include "session/Session.h"
#include "flow/Startup.h"
#include "platform/TextRules.h"
#include "ui/QtDesktop.h"

namespace {

using kelda::bench::ReadFile;

using namespace kelda;


// The shipped settings followed by aliases and variables up to `size` bytes.
std::string GrownIni(const std::string& shipped, std::size_t size) {
  std::string ini = shipped + "\n[Aliases]\n";
  const std::size_t half = size / 2;
  for (int i = 0; ini.size() < half; ++i) {
    ini += "spell" + Decimal(i) + "=cast 'fireball' $1;cast 'lightning bolt' $1;get all corpse\n";
  }
  ini += "[Variables]\n";
  for (int i = 0; ini.size() < size; ++i) {
    ini += "note" + Decimal(i) + "=the shopkeeper in the north of town buys swords and shields\n";
  }
  return ini;
}

struct Program {
  std::string name;
  std::string folder;
  bool justEdited = false;
};

// Sets the time kelda.ini was last changed, `age` ago.
void SetChanged(const std::string& folder, std::chrono::seconds age) {
  auto when = std::chrono::system_clock::now().time_since_epoch() - age;
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when);
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = seconds.count();
  times[0].tv_nsec = times[1].tv_nsec =
      std::chrono::duration_cast<std::chrono::nanoseconds>(when - seconds).count();
  ::utimensat(AT_FDCWD, (folder + "/kelda.ini").c_str(), times, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // The widgets need a display; offscreen draws into memory like a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  const std::string shipped = ReadFile(std::string(KELDA_SOURCE_DIR) + "/config/kelda.ini");
  const std::string triggers = ReadFile(std::string(KELDA_SOURCE_DIR) + "/config/trigger.txt");
  if (shipped.empty()) {
    std::fprintf(stderr, "startup-bench: cannot read config/kelda.ini\n");
    return 1;
  }

  // Each program folder is also the current folder while it starts, as the
  // player's is, with the sample trigger file beside kelda.ini.
  std::string root = (std::filesystem::temp_directory_path() / "startup-bench-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) return 1;
  const std::string grown = GrownIni(shipped, 1 << 20);
  std::vector<Program> programs = {{"shipped kelda.ini", root + "/shipped"},
                                   {"1 MB kelda.ini", root + "/1mb"},
                                   {"1 MB kelda.ini just edited", root + "/1mb-edited", true}};
  const std::string* contents[] = {&shipped, &grown, &grown};
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::filesystem::create_directory(programs[i].folder);
    std::ofstream(programs[i].folder + "/kelda.ini", std::ios::binary) << *contents[i];
    std::ofstream(programs[i].folder + "/trigger.txt", std::ios::binary) << triggers;
  }

  // With these files start-up asks nothing, so the real desktop serves. The
  // first start of a fresh kelda.ini writes back the defaults of keys it
  // lacks; the runs measure the starts after that one.
  QtDesktop desktop;
  for (const Program& program : programs) {
    std::filesystem::current_path(program.folder);
    auto session = std::make_unique<Session>(desktop, program.folder, "");
    auto windows = kelda::bench::OpenWindows(desktop, *session);
    StartUp(*session);
    windows.reset();
    session.reset();
    QCoreApplication::processEvents();
    SetChanged(program.folder, std::chrono::hours(1));
  }

  for (const Program& program : programs) {
    benchmark::RegisterBenchmark(program.name.c_str(), [&program, &desktop](benchmark::State& state) {
      std::filesystem::current_path(program.folder);
      for (auto _ : state) {
        if (program.justEdited) SetChanged(program.folder, std::chrono::seconds(0));
        auto session = std::make_unique<Session>(desktop, program.folder, "");
        auto windows = kelda::bench::OpenWindows(desktop, *session);
        StartUp(*session);
        QCoreApplication::processEvents();  // the main window's first paint
        state.PauseTiming();
        windows.reset();
        session.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
      }
    })->Unit(benchmark::kMillisecond)->UseRealTime();
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::error_code error;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
  std::filesystem::remove_all(root, error);
  return 0;
}
