// pipeline-bench: the cost of the whole per-line receive path.
//
// Every received block goes through ProcessIncoming exactly as the Reader
// hands it over: cut into lines, words kept, the health gauges read, the
// watch list scanned, the triggers tested (their actions run) and every line
// drawn through PrintToScreen into the retained terminal surface, with ANSI
// colours on.
//
//   pipeline-bench                     made-up game text, 0, 50 and 255 triggers
//   pipeline-bench --corpus FILE --triggers FILE
//                                      a capture run with a trigger.txt of your own
//
// Google Benchmark's own options (--benchmark_min_time=...) may follow. The
// last line printed is "lines_per_second: N": for the made-up text the figure
// with 255 triggers, otherwise the capture's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Session.h"
#include "app/Startup.h"
#include "automation/Health.h"
#include "automation/Triggers.h"
#include "net/Receive.h"
#include "platform/QtDesktop.h"
#include "platform/TextRules.h"

namespace {

using namespace kelda;

// A desktop that never waits for a player: a capture may hold a password
// prompt, and nothing may start another program.
class BenchDesktop : public QtDesktop {
 public:
  MessageAnswer MessageBox(const std::string&, const std::string&, MessageButtons buttons,
                           MessageIcon) override {
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  }
  std::string InputBox(const std::string&, const std::string&, const std::string&, bool) override {
    return {};
  }
  long StartProgram(const std::vector<std::string>&, int) override { return 0; }
  bool OpenDocument(const std::string&) override { return false; }
  [[noreturn]] void EndProgram(int exitCode) override {
    std::fprintf(stderr, "pipeline-bench: the program ended (code %d)\n", exitCode);
    std::exit(2);
  }
};

constexpr const char* kSettings = R"([Switches]
EnableTriggers=1
EchoSends=0
Logging=0
AlternateCRHandling=0
[Logging]
LogFileName=log.txt
[Display]
FontName=DejaVu Sans Mono
FontSize=9.75
FontItalic=False
FontBold=True
FontUnderline=False
FontStrikethru=False
LinesPerScreen=23
ANSIHandling=1
[Commands]
subchar=#
[Alias]
char=/
subchar=$
[Incoming]
subchar=@
[SpeedWalk]
char=.
[Targetting]
SubChar=%tg
Watch1=is here.
Watch2=arrives from the
Watch3=attacks you
Watch4=is standing here
Watch5=flies in from
Watch6=crawls in from
Watch7=wanders in
Watch8=leaps out of the shadows
Watch9=is resting here
Watch10=growls at you
Watch11=has arrived.
Watch12=snarls and attacks
[Health]
LeftTrigger=HP:
LeftMax=120
LeftReverse=0
CenterTrigger=MP:
CenterMax=80
CenterReverse=0
RightTrigger=CR:
RightMax=50
RightReverse=1
Spacing=1
[Critical]
CriticalLevel=5
CriticalAction=flee
[FunctionKeys]
Timer=1
[Startup]
SendStartupSequence=0
)";

const std::vector<std::string> kPlainLines = {
    "You are standing in a narrow corridor. Torches flicker on the damp stone walls.",
    "The smell of old smoke hangs in the air, and somewhere water drips steadily.",
    "Your slash hits the orc very hard.",
    "The orc's punch grazes you.",
    "You receive 45 experience points.",
    "A small leather pouch lies here, half buried in the dirt.",
    "Gandalf tells you 'meet me at the fountain when you are done'",
    "You get 12 gold coins from the corpse of the goblin.",
    "The sun slowly rises in the east, painting the sky a pale shade of pink.",
    "You are hungry.",
    "Obvious exits: north, east and down.",
    "The shopkeeper says 'I buy swords, shields and armour; show me what you have.'",
};
const std::vector<std::string> kColouredLines = {
    "\x1b[1;33mBilbo gossips 'anyone up for a run to the keep tonight?'\x1b[0;37m",
    "\x1b[1;31mThe orc massacres you!\x1b[0;37m",
    "\x1b[0;36m[Exits: north east south down]\x1b[0;37m",
    "\x1b[1;32mYou feel much better.\x1b[0;37m",
    "\x1b[1;34mThe Temple of Midgaard\x1b[0;37m",
    "\x1b[0;35mA shimmering portal hums quietly to the west.\x1b[0;37m",
};
const std::vector<std::string> kCreatures = {"orc", "goblin", "troll", "rat", "wyvern", "bandit"};
const std::vector<std::string> kEntrances = {"A big %s is here.", "The %s arrives from the north.",
                                             "A %s attacks you!", "The %s wanders in.",
                                             "A hungry %s growls at you."};

// About a third of the lines coloured, a prompt every ten lines, a creature
// entering in a watched phrase now and then; lines end in CR LF.
std::string MakeCorpus(std::size_t lines) {
  std::mt19937 random(42);
  std::string text;
  for (std::size_t i = 1; i <= lines; ++i) {
    if (i % 10 == 0) {
      text += "HP: " + Decimal(60 + random() % 60) + " MP: " + Decimal(random() % 80) +
              " CR: " + Decimal(random() % 50) + " >";
    } else if (i % 7 == 0) {
      std::string entrance = kEntrances[random() % kEntrances.size()];
      entrance.replace(entrance.find("%s"), 2, kCreatures[random() % kCreatures.size()]);
      text += entrance;
    } else if (random() % 3 == 0) {
      text += kColouredLines[random() % kColouredLines.size()];
    } else {
      text += kPlainLines[random() % kPlainLines.size()];
    }
    text += "\r\n";
  }
  return text;
}

// A trigger.txt of `count` substring triggers of which a few match the
// made-up text: game phrases that mostly never turn up.
std::string MakeTriggers(int count) {
  const std::vector<std::string> matching = {"you are hungry,eat bread", "massacres you,flee",
                                             "gossips,#echo chat", "arrives from,look"};
  const std::vector<std::string> words = {"dragon", "silver", "ancient", "crimson", "shadow", "golden",
                                          "whisper", "frozen", "tower",  "serpent", "crystal", "thunder"};
  std::mt19937 random(7);
  std::string file;
  for (int i = 0; i < count; ++i) {
    if (i % 64 == 0 && i / 64 < static_cast<int>(matching.size())) {
      file += matching[i / 64] + "\r\n";
      continue;
    }
    file += "the " + words[random() % words.size()] + " " + words[random() % words.size()] + " " +
            Decimal(i) + ",say seen " + Decimal(i) + "\r\n";
  }
  return file;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The blocks a receive hands over: at most 1024 bytes, blanks trimmed.
std::vector<std::string> Blocks(const std::string& text) {
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < text.size(); at += 1024) {
    std::string block = Trim(std::string_view(text).substr(at, 1024));
    if (!block.empty()) blocks.push_back(std::move(block));
  }
  return blocks;
}

// The lines ProcessIncoming handles in a block: pieces cut at CR (255 at
// most), blank ones skipped.
std::vector<std::string> LinesIn(std::string_view block) {
  std::vector<std::string> lines;
  for (std::size_t pieces = 0; pieces < 255; ++pieces) {
    std::size_t cr = block.find('\r');
    std::string_view piece = block.substr(0, cr);
    if (!TrimView(piece).empty()) lines.emplace_back(piece);
    if (cr == std::string_view::npos) break;
    block.remove_prefix(cr + 1);
  }
  return lines;
}

struct Workload {
  std::string name;
  std::string triggerFile;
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
  std::string corpusFile;
  std::string triggersFile;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if ((argument == "--corpus" || argument == "--triggers") && i + 1 < argc) {
      (argument == "--corpus" ? corpusFile : triggersFile) = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (corpusFile.empty() != triggersFile.empty()) {
    std::fprintf(stderr, "usage: pipeline-bench [--corpus FILE --triggers FILE] [benchmark options]\n");
    return 1;
  }

  std::vector<Workload> workloads;
  try {
    if (corpusFile.empty()) {
      std::vector<std::string> blocks = Blocks(MakeCorpus(20000));
      for (int count : {0, 50, 255}) {
        workloads.push_back({Decimal(count) + " triggers", MakeTriggers(count), blocks});
      }
    } else {
      workloads.push_back({"capture", ReadFile(triggersFile), Blocks(ReadFile(corpusFile))});
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pipeline-bench: %s\n", error.what());
    return 1;
  }
  for (Workload& workload : workloads) {
    for (const std::string& block : workload.blocks) workload.lines += LinesIn(block).size();
  }

  // The widgets need a display; offscreen draws into memory like a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  // A throw-away program folder, also the current folder, as the program has.
  std::string folder = (std::filesystem::temp_directory_path() / "pipeline-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  std::filesystem::current_path(folder);
  std::ofstream(folder + "/kelda.ini") << kSettings;

  BenchDesktop desktop;
  auto session = std::make_unique<Session>(desktop, folder, "");
  StartUp(*session);

  for (const Workload& workload : workloads) {
    benchmark::RegisterBenchmark(workload.name.c_str(), [&workload, &session](benchmark::State& state) {
      std::ofstream(std::string("trigger.txt"), std::ios::binary | std::ios::trunc) << workload.triggerFile;
      LoadTriggers(*session);
      for (auto _ : state) {
        for (const std::string& block : workload.blocks) ProcessIncoming(*session, block);
      }
      state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * workload.lines));
    })->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
  }

  // The automation stages alone, line by line, for the breakdown of the cost.
  std::vector<std::string> lines;
  for (const std::string& block : workloads.back().blocks) {
    for (std::string& line : LinesIn(block)) lines.push_back(std::move(line));
  }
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
  stage("stage ParseHealth", ParseHealth);

  int benchArgc = static_cast<int>(rest.size());
  benchmark::Initialize(&benchArgc, rest.data());
  if (benchmark::ReportUnrecognizedArguments(benchArgc, rest.data())) return 1;
  SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  session.reset();
  std::error_code error;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
  std::filesystem::remove_all(folder, error);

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
