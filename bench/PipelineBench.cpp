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
//   --sends                            connected to a game on loopback that reads
//                                      what is sent, so that the triggers' actions
//                                      go out (echoed and logged, as they ship);
//                                      also run with the same triggers made to match
//                                      nothing, and the difference is the cost a send
//   --long N                           the text's lines joined into lines of N
//                                      characters (its colours kept)
//   --regex N                          N regular-expression triggers of the same kind,
//                                      with captures, in place of 0, 50 and 255 phrases
//   --lua N                            the same N expressions as --regex, as the
//                                      triggers of a Lua script in place of trigger.txt's
//   --unmatched                        with --regex or --lua, every expression made to
//                                      match no line: the cost of the triggers a line
//                                      does not fire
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
#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSetup.h"
#include "support/LoopbackServer.h"
#include "flow/Incoming.h"
#include "BurstMeasure.h"
#include "session/Session.h"
#include "flow/Scripts.h"
#include "flow/Startup.h"
#include "automation/Health.h"
#include "automation/Targets.h"
#include "automation/Triggers.h"
#include "net/LineAssembler.h"
#include "net/Receive.h"
#include "platform/TextRules.h"
#include "screen/SessionTerminal.h"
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

// The text's lines joined with a blank into lines of `width` characters,
// each cut where it is full; a colour sequence cut in two stays the game's
// own kind of mess.
std::string LongLines(const std::string& text, std::size_t width) {
  std::string joined;
  for (const std::string& line : LinesIn(text)) {
    if (!joined.empty()) joined += ' ';
    joined += line;
  }
  std::string cut;
  for (std::size_t at = 0; at + width <= joined.size(); at += width) {
    cut.append(joined, at, width);
    cut += "\r\n";
  }
  return cut;
}

// The same triggers with patterns no line holds: the automaton as large and
// its actions as many, none of them run.
std::string MatchingNothing(const std::string& triggers) {
  std::string quiet;
  std::size_t at = 0;
  while (at < triggers.size()) {
    std::size_t end = triggers.find('\n', at);
    end = end == std::string::npos ? triggers.size() : end + 1;
    if (triggers.find_first_not_of("\r\n", at) < end) quiet += '\x01';
    quiet.append(triggers, at, end - at);
    at = end;
  }
  return quiet;
}

// The same expressions, each beginning with a byte no line holds: the
// pre-filter's phrases as long, none of them found.
std::string ExpressionsMatchingNothing(const std::string& triggers) {
  std::string quiet;
  for (const std::string& line : LinesIn(triggers)) {
    const std::size_t at = line.rfind("/^", 0) == 0 ? 2 : line.rfind('/', 0) == 0 ? 1 : 0;
    quiet += line.substr(0, at) + (at > 0 ? "\x01" : "") + line.substr(at) + "\r\n";
  }
  return quiet;
}

// A trigger.txt of expressions as one Lua chunk: each line a script's
// trigger with the same pattern, whose function runs the same action, its
// %1..%9 filled from the captures, through the dispatcher.
std::string ScriptTriggers(const std::string& triggers) {
  std::string chunk = "local function fill(action, c) return (action:gsub('%%(%d)', function(n) "
                      "return c[tonumber(n)] or '' end)) end\n";
  for (const std::string& line : LinesIn(triggers)) {
    const std::size_t comma = line.find("/,");
    if (comma == std::string::npos) continue;
    chunk += "kelda.trigger([==[" + line.substr(0, comma + 1) + "]==], function(line, c) kelda.command(fill([==[" +
             line.substr(comma + 2) + "]==], c)) end)\n";
  }
  return chunk;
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
  bool sending = false;
  std::size_t longLines = 0;
  int regexTriggers = -1;  // none: the phrases
  int luaTriggers = -1;    // none: trigger.txt's
  bool unmatched = false;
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
    } else if ((argument == "--regex" || argument == "--lua") && i + 1 < argc) {
      auto count = WholeNumberFrom(argv[++i], 0, kTableSlots);
      if (!count) {
        std::fprintf(stderr, "pipeline-bench: %s takes 0 to %d triggers\n", argument.c_str(), kTableSlots);
        return 1;
      }
      (argument == "--regex" ? regexTriggers : luaTriggers) = static_cast<int>(*count);
    } else if (argument == "--unmatched") {
      unmatched = true;
    } else if (argument == "--var") {
      settingAVariable = true;
    } else if (argument == "--sends") {
      sending = true;
    } else if (argument == "--long" && i + 1 < argc) {
      auto width = WholeNumberFrom(argv[++i], 1, 32000);
      if (!width) {
        std::fprintf(stderr, "pipeline-bench: --long takes 1 to 32000 characters\n");
        return 1;
      }
      longLines = static_cast<std::size_t>(*width);
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (corpusFile.empty() != triggersFile.empty()) {
    std::fprintf(stderr,
                 "usage: pipeline-bench [--full] [--watch N] [--var] [--sends] [--long N] [--regex N | --lua N] [--unmatched] "
                 "[--corpus FILE --triggers FILE] "
                 "[benchmark options]\n");
    return 1;
  }

  std::vector<Workload> workloads;
  try {
    if (corpusFile.empty() && luaTriggers >= 0) {
      std::string corpus = MakeCorpus(20000);
      workloads.push_back({Decimal(luaTriggers) + " lua", "", corpus, Blocks(corpus)});
    } else if (corpusFile.empty() && regexTriggers >= 0) {
      std::string corpus = MakeCorpus(20000);
      const std::string triggers = MakeRegexTriggers(regexTriggers);
      workloads.push_back({Decimal(regexTriggers) + " regex",
                           unmatched ? ExpressionsMatchingNothing(triggers) : triggers, corpus, Blocks(corpus)});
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
  if (longLines > 0) {
    for (Workload& workload : workloads) {
      workload.text = LongLines(workload.text, longLines);
      workload.blocks = Blocks(workload.text);
      workload.name += ", " + Decimal(static_cast<long long>(longLines)) + " chars";
    }
  }
  if (sending) {
    // Each workload beside its twin whose triggers fire nothing.
    std::vector<Workload> both;
    for (Workload& workload : workloads) {
      Workload quiet = workload;
      quiet.name += ", matching nothing";
      quiet.triggerFile = MatchingNothing(workload.triggerFile);
      both.push_back(std::move(workload));
      both.push_back(std::move(quiet));
    }
    workloads = std::move(both);
  }
  for (Workload& workload : workloads) workload.lines = LinesIn(workload.text).size();

  // The widgets need a display; offscreen draws into memory like a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  // A throw-away program folder, also the current folder, as the program has.
  std::string settings = SettingsWith(fullColour);
  if (watchPhrases >= 0) settings = WithWatchList(settings, watchPhrases);
  if (sending) settings = WithSendsAsShipped(settings);
  ProgramFolder folder(settings);
  // What the triggers send goes to a game that reads it and answers nothing.
  std::unique_ptr<test::LoopbackServer> game;
  std::atomic<std::uint64_t> commandsRead{0};
  if (sending) {
    game = std::make_unique<test::LoopbackServer>();
    game->SetResponder([&commandsRead](const std::string&) {
      ++commandsRead;
      return std::string();
    });
  }
  BenchDesktop desktop;
  auto session = std::make_unique<Session>(desktop, folder.Path(), game ? game->Address() : "");
  auto windows = OpenWindows(desktop, *session);
  StartUp(*session);
  if (game && !test::PumpUntil([&] { return session->state.connection.connected && game->Connected(); })) {
    std::fprintf(stderr, "pipeline-bench: the client did not connect to the loopback game\n");
    return 1;
  }
  if (luaTriggers >= 0) {
    WriteSetting(session->settings, "Scripts", "Enabled", "1");
    session->scripts->Load();
    const std::string triggers = MakeRegexTriggers(luaTriggers);
    session->scripts->LuaCommand(ScriptTriggers(unmatched ? ExpressionsMatchingNothing(triggers) : triggers));
    if (session->scripts->TriggerCount() != static_cast<std::size_t>(luaTriggers)) {
      std::fprintf(stderr, "pipeline-bench: the script triggers were not made\n");
      return 1;
    }
  }

  // The commands one pass sends, counted by the game once it has read them all.
  std::map<std::string, double> sendsPerPass;
  for (const Workload& workload : workloads) {
    benchmark::RegisterBenchmark(workload.name.c_str(), [&, &workload = workload](benchmark::State& state) {
      std::ofstream(std::string("trigger.txt"), std::ios::binary | std::ios::trunc) << workload.triggerFile;
      LoadTriggers(*session);
      const std::uint64_t readBefore = commandsRead;
      for (auto _ : state) {
        // The receives of one pass make one batch, as the receive path takes
        // them while data waits: what its triggers set is written once, the
        // terminal is painted when the window's events next run, and what
        // they send goes out together, as the settings say.
        {
          ReceiveBatch batch(*session);
          for (std::size_t i = 0; i < workload.blocks.size(); ++i) {
            HandleReceived(*session, workload.blocks[i], i + 1 < workload.blocks.size());
          }
        }
        ShowTerminalUpToDate(*session);
      }
      state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * workload.lines));
      if (game) {
        // The socket's buffers hold what the game has not read yet.
        std::uint64_t read = commandsRead;
        for (int wait = 0; wait < 200; ++wait) {
          test::PumpFor(5);
          if (commandsRead == read) break;
          read = commandsRead;
        }
        sendsPerPass[workload.name] = static_cast<double>(read - readBefore) / static_cast<double>(state.iterations());
      }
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

  std::printf("\n%-36s %14s %10s\n", "", "lines/second", "us/line");
  double last = 0;
  for (const Workload& workload : workloads) {
    double rate = reporter.figures[workload.name].linesPerSecond;
    std::printf("%-36s %14.0f %10.3f\n", workload.name.c_str(), rate, rate > 0 ? 1e6 / rate : 0.0);
    if (!sending || workload.name.find("matching nothing") == std::string::npos) last = rate;
  }
  if (sending) {
    // What the sends cost: the pass beside its twin that sends nothing.
    std::printf("\n%-36s %14s %10s\n", "", "sends/pass", "us/send");
    double lastPerSend = 0;
    for (std::size_t i = 0; i + 1 < workloads.size(); i += 2) {
      const Workload& loud = workloads[i];
      const double sends = sendsPerPass[loud.name];
      const double loudRate = reporter.figures[loud.name].linesPerSecond;
      const double quietRate = reporter.figures[workloads[i + 1].name].linesPerSecond;
      if (sends <= 0 || loudRate <= 0 || quietRate <= 0) continue;
      const double perSend = (loud.lines / loudRate - loud.lines / quietRate) * 1e6 / sends;
      std::printf("%-36s %14.0f %10.3f\n", loud.name.c_str(), sends, perSend);
      lastPerSend = perSend;
    }
    std::printf("us_per_send: %.3f\n", lastPerSend);
  }
  std::printf("lines_per_second: %.0f\n", last);
  return 0;
}
