#pragma once
// What the benchmark programs share: a desktop that never waits for a
// player, the settings they run with, made-up game text and triggers, and a
// throw-away program folder.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ui/QtDesktop.h"
#include "ui/Windows.h"

namespace kelda::bench {

// A desktop that never waits for a player: a capture may hold a password
// prompt, and nothing may start another program.
class BenchDesktop : public QtDesktop {
 public:
  MessageAnswer MessageBox(const std::string&, const std::string&, MessageButtons buttons,
                           MessageIcon) override {
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  }
  std::optional<std::string> InputBoxOrCancel(const std::string&, const std::string&, const std::string&,
                                              bool) override {
    return std::string();
  }
  // Started without a server, the shipped kelda.ini asks where to play.
  std::optional<std::string> ServerBoxOrCancel(const std::string&, const std::vector<std::string>&,
                                               const std::vector<std::string>&) override {
    return std::nullopt;
  }
  long StartProgram(const std::vector<std::string>&, int) override { return 0; }
  bool OpenDocument(const std::string&) override { return false; }
  [[noreturn]] void EndProgram(int exitCode) override {
    std::fprintf(stderr, "bench: the program ended (code %d)\n", exitCode);
    std::exit(2);
  }
};

// The windows of a session, made as main() makes them, before start-up. They
// go before the session does.
std::unique_ptr<Windows> OpenWindows(QtDesktop& desktop, Session& session);

// The kelda.ini the benchmarks run with: triggers and ANSI on, a dozen watch
// phrases, the health markers of the made-up prompt.
extern const char* const kSettings;
// The same with the terminal for today's games as it ships (full colour,
// wrapping, the long scrollback, the encoding found line by line) when
// `fullColour`, otherwise the classic terminal.
std::string SettingsWith(bool fullColour);
// `settings` with what a sent command does as the program ships: echoed
// in the terminal, logged (logging switched on) as plain text with the
// time, the commands too, into the log kept open, and the sends of a batch
// gathered.
std::string WithSendsAsShipped(std::string settings);
// Takes "--full" out of the arguments; true when it was there.
bool TakeFullColourFlag(int& argc, char** argv);
// `settings` with a watch list of `count` phrases (1 to 255, or none): the
// dozen of the made-up text last, phrases it never holds before them, so
// that a line that matches none is tested against every one.
std::string WithWatchList(std::string settings, int count);

// About a third of the lines coloured, a prompt every ten lines, a creature
// entering in a watched phrase now and then; lines end in CR LF.
std::string MakeCorpus(std::size_t lines);
// A trigger.txt of `count` substring triggers of which a few match the
// made-up text.
std::string MakeTriggers(int count);
// The same kind as regular expressions with captures (/^the dragon (\w+) 7
// (\d+)/), a few of them matching.
std::string MakeRegexTriggers(int count);
// The same with its first trigger replaced by one that fires on every line
// and sets a variable to a word of it.
std::string MakeTriggersSettingAVariable(int count);
std::string ReadFile(const std::string& path);

// A fresh folder holding `settings` as kelda.ini, made the current folder
// for as long as it lives, and removed afterwards.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& settings);
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kelda::bench
