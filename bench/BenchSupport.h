#pragma once
// What the benchmark programs share: a desktop that never waits for a
// player, and a reporter that keeps the run standing for each benchmark.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/QtDesktop.h"

namespace kelda::bench {

// The real desktop, except that every box is answered at once and no other
// program is started. A program that ends while being measured spoils the
// figures, so it stops the benchmark loudly.
class BenchDesktop : public QtDesktop {
 public:
  explicit BenchDesktop(const char* program) : program_(program) {}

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
    std::fprintf(stderr, "%s: the program ended (code %d)\n", program_, exitCode);
    std::exit(2);
  }

 private:
  const char* program_;
};

// The console report, keeping for each benchmark the run that stands for it:
// the median when it is repeated, otherwise its one run.
class StandingRunReporter : public benchmark::ConsoleReporter {
 public:
  // In colour on a terminal, plain into a file.
  StandingRunReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      Standing& standing = standing_[run.run_name.function_name];
      if (median || !standing.median) standing = {run, median};
    }
  }
  // The standing run of a benchmark, or nothing when it did not run.
  const Run* StandingRun(const std::string& name) const {
    auto found = standing_.find(name);
    return found == standing_.end() ? nullptr : &found->second.run;
  }

 private:
  struct Standing {
    Run run;
    bool median = false;
  };
  std::map<std::string, Standing> standing_;
};

}  // namespace kelda::bench
