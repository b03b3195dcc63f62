// pipeline-bench: the cost of the whole per-line receive path.
//
// Every received block goes through the receive path exactly as a receive
// hands it over: assembled into whole lines, words kept, the health gauges read, the
// watch list scanned, the triggers tested (their actions run) and every line
// drawn through PrintToScreen into the retained terminal surface, with ANSI
// colours on.
//
//   pipeline-bench                     made-up game text, 0, 50 and 255 triggers
//   pipeline-bench --corpus FILE --triggers FILE
//                                      a capture run with a trigger.txt of your own
//   pipeline-bench --burst [--tls | --dial] [LINES [ROUNDS]]
//                                      the real program end to end: see BurstMeasure.cpp
//   --full (with any of them)          the full-colour terminal as it ships
//                                      (ColourMode=Full, Wrap=1, Scrollback, Encoding)
//   --watch N                          N watch phrases instead of the dozen (0 to 255)
//   --var                              the first trigger replaced by one that sets a
//                                      variable on every line
//   --regex N                          N regular-expression triggers of the same kind,
//                                      with captures, in place of 0, 50 and 255 phrases
//
// Google Benchmark's own options (--benchmark_min_time=...) may follow. The
// last line printed is "lines_per_second: N": for the made-up text the figure
// with 255 triggers (with --regex, N of them), otherwise the capture's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSetup.h"
#include "flow/Incoming.h"
#include "BurstMeasure.h"
#include "session/Session.h"
#include "flow/Startup.h"
#include "automation/Health.h"
#include "automation/Targets.h"
#include "automation/Triggers.h"
#include "net/LineAssembler.h"
#include "net/Receive.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"

namespace {

using namespace kelda;
using namespace kelda::bench;

// The blocks a receive hands over: the text cut every 1024 bytes, wherever
// that falls, as the socket delivers it.
std::vector<std::string> Blocks(const std::string& text) {
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < text.size(); at += 1024) blocks.push_back(text.substr(at, 1024));
  return blocks;
}

// The game's own lines: the text cut at its line ends.
std::vector<std::string> LinesIn(const std::string& text) {
  std::vector<std::string> lines;
  LineAssembler assembler;
  assembler.Feed(text, lines);
  assembler.TakeRest(lines);
  return lines;
}

struct Workload {
  std::string name;
  std::string triggerFile;
  std::string text;
  std::vector<std::string> blocks;
  std::size_t lines = 0;
};

struct Figures {
  double linesPerSecond = 0;
  bool fromMedian = false;
};

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the benchmark.
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      Figures& figure = figures[run.run_name.function_name];
      if (median || !figure.fromMedian) figure = {rate->second.value, median};
    }
  }
  std::map<std::string, Figures> figures;
};

}  // namespace

int main(int argc, char** argv) {
  const bool fullColour = TakeFullColourFlag(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--burst") == 0) return RunBurst(argc, argv, fullColour);
  std::string corpusFile;
  std::string triggersFile;
  int watchPhrases = -1;  // the settings' own dozen
  bool settingAVariable = false;
  int regexTriggers = -1;  // none: the phrases
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if ((argument == "--corpus" || argument == "--triggers") && i + 1 < argc) {
      (argument == "--corpus" ? corpusFile : triggersFile) = argv[++i];
    } else if (argument == "--watch" && i + 1 < argc) {
      auto count = WholeNumberFrom(argv[++i], 0, kTableSlots);
      if (!count) {
        std::fprintf(stderr, "pipeline-bench: --watch takes 0 to %d phrases\n", kTableSlots);
        return 1;
      }
      watchPhrases = static_cast<int>(*count);
    } else if (argument == "--regex" && i + 1 < argc) {
      auto count = WholeNumberFrom(argv[++i], 0, kTableSlots);
      if (!count) {
        std::fprintf(stderr, "pipeline-bench: --regex takes 0 to %d triggers\n", kTableSlots);
        return 1;
      }
      regexTriggers = static_cast<int>(*count);
    } else if (argument == "--var") {
      settingAVariable = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (corpusFile.empty() != triggersFile.empty()) {
    std::fprintf(stderr,
                 "usage: pipeline-bench [--full] [--watch N] [--var] [--regex N] [--corpus FILE --triggers FILE] "
                 "[benchmark options]\n");
    return 1;
  }

  std::vector<Workload> workloads;
  try {
    if (corpusFile.empty() && regexTriggers >= 0) {
      std::string corpus = MakeCorpus(20000);
      workloads.push_back({Decimal(regexTriggers) + " regex", MakeRegexTriggers(regexTriggers), corpus, Blocks(corpus)});
    } else if (corpusFile.empty()) {
      std::string corpus = MakeCorpus(20000);
      for (int count : {0, 50, 255}) {
        workloads.push_back({Decimal(count) + " triggers",
                             settingAVariable ? MakeTriggersSettingAVariable(count) : MakeTriggers(count), corpus,
                             Blocks(corpus)});
      }
    } else {
      std::string capture = ReadFile(corpusFile);
      std::string triggers = ReadFile(triggersFile);
      if (settingAVariable) triggers = ",#var last @1\r\n" + triggers;
      workloads.push_back({"capture", triggers, capture, Blocks(capture)});
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pipeline-bench: %s\n", error.what());
    return 1;
  }
  for (Workload& workload : workloads) workload.lines = LinesIn(workload.text).size();

  // The widgets need a display; offscreen draws into memory like a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  // A throw-away program folder, also the current folder, as the program has.
  std::string settings = SettingsWith(fullColour);
  if (watchPhrases >= 0) settings = WithWatchList(settings, watchPhrases);
  ProgramFolder folder(settings);
  BenchDesktop desktop;
  auto session = std::make_unique<Session>(desktop, folder.Path(), "");
  auto windows = OpenWindows(desktop, *session);
  StartUp(*session);

  for (const Workload& workload : workloads) {
    benchmark::RegisterBenchmark(workload.name.c_str(), [&workload, &session](benchmark::State& state) {
      std::ofstream(std::string("trigger.txt"), std::ios::binary | std::ios::trunc) << workload.triggerFile;
      LoadTriggers(*session);
      for (auto _ : state) {
        // The receives of one pass make one batch, as the receive path takes
        // them while data waits: what its triggers set is written once.
        HeldSettings batch(session->settings);
        for (std::size_t i = 0; i < workload.blocks.size(); ++i) {
          HandleReceived(*session, workload.blocks[i], i + 1 < workload.blocks.size());
        }
      }
      state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * workload.lines));
    })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
  }

  // The automation stages alone, line by line, for the breakdown of the cost.
  std::vector<std::string> lines = LinesIn(workloads.back().text);
  auto stage = [&](const char* name, void (*run)(Session&, const std::string&)) {
    benchmark::RegisterBenchmark(name, [&lines, &session, &workloads, run](benchmark::State& state) {
      std::ofstream(std::string("trigger.txt"), std::ios::binary | std::ios::trunc)
          << workloads.back().triggerFile;
      LoadTriggers(*session);
      for (auto _ : state) {
        for (const std::string& line : lines) run(*session, line);
      }
      state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
    })->Unit(benchmark::kMillisecond);
  };
  stage("stage CheckTriggers", CheckTriggers);
  stage("stage ParseHealth", [](Session& s, const std::string& line) { ParseHealth(s, line); });
  stage("stage WatchForTargets", WatchForTargets);

  int benchArgc = static_cast<int>(rest.size());
  benchmark::Initialize(&benchArgc, rest.data());
  if (benchmark::ReportUnrecognizedArguments(benchArgc, rest.data())) return 1;
  SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  windows.reset();
  session.reset();

  std::printf("\n%-14s %16s %16s\n", "", "lines/second", "us/line");
  double last = 0;
  for (const Workload& workload : workloads) {
    double rate = reporter.figures[workload.name].linesPerSecond;
    std::printf("%-14s %16.0f %16.3f\n", workload.name.c_str(), rate, rate > 0 ? 1e6 / rate : 0.0);
    last = rate;
  }
  std::printf("lines_per_second: %.0f\n", last);
  return 0;
}
