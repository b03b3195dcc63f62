#pragma once
// The PAUSE wait, and what keeps pauses from holding one another up.
//
// A pause waits with the window alive: the game's lines, the player's keys
// and the timers go on, and what they run may meet a pause of its own. Were
// that pause to wait where it was met, inside the first one's wait, the
// first could not end before it did (a pause of 1.5 s with one of 40 s
// typed during it lasted 33 s). So a pause met while another waits is held,
// together with every command of its run after it; they run, in order, once
// no pause waits and no run is under way, and the held pause then waits its
// own time. Commands before it, and every other run, go on at once.
//
// A run is what one source starts: a typed line, a function key, a
// trigger's action, the rescue, the timed action, the startup sequence.
//
// A pause belongs to the connection it began under, and so do the commands
// after it and the pauses held behind it: when that connection ends (or
// another is made) the pause stops at once, and none of them runs, so that
// nothing meant for one game goes to the next, where it may be read as a
// login name.

#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/Send.h"

namespace kelda {

class Session;

class Pauses {
 public:
  explicit Pauses(Session& session);

  // While a hold is open the command is kept, to run later as it would have
  // run now (a file's command still without its line end), and true is
  // returned: the dispatcher then does nothing with it.
  bool Held(const std::string& command, LineEnd lineEnd);
  // When a pause waits already, keeps `pause` (the whole of a PAUSE: what it
  // says and its wait) first in a new hold and returns true; otherwise
  // returns false, and the caller pauses now.
  bool HoldPause(std::function<void()> pause);
  // Waits `milliseconds` with the terminal up to date, letting events run;
  // false when it stopped because its connection ended or another was made.
  bool Wait(int milliseconds);
  // After a pause stopped so, the rest of the runs it was in is not run:
  // the dispatcher drops every command until they have ended.
  bool Abandoned() const { return abandoned_; }

  // One run more or fewer under way (CommandRun calls these).
  void RunStarted() { ++runDepth_; }
  void RunEnded();

 private:
  using Step = std::function<void()>;
  // What a hold keeps, and the connection it was opened under.
  struct Hold {
    std::uint64_t generation = 0;
    std::vector<Step> steps;
  };
  void CloseHold();
  void RunHeldWhenFree();
  void RunHeld();

  Session& session_;
  bool waiting_ = false;
  int runDepth_ = 0;   // runs under way, one inside another
  int waitDepth_ = 0;  // runDepth_ when the pause that waits began
  bool abandoned_ = false;
  bool holding_ = false;
  int holdEndsAt_ = -1;  // the hold closes when runDepth_ falls to this
  Hold open_;
  std::deque<Hold> held_;
  QTimer runHeld_;
};

// One run of commands, for as long as it lives: a hold that opened in it
// closes with it.
class CommandRun {
 public:
  explicit CommandRun(Session& session);
  ~CommandRun();
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

 private:
  Pauses& pauses_;
};

}  // namespace kelda
