#pragma once
// The runs of commands, and PAUSE as "the rest of the run, later".
//
// A run is what one source starts: a typed line, a function key, a
// trigger's action, the rescue, the timed action, the startup sequence. It
// is a list of steps (each one command, mostly), and a file that a command
// of it plays enters the run as a frame of its own, whose steps go before
// the rest. A run goes on at once, step after step, until it ends or one of
// its steps is a PAUSE: the run then stops where it is, nothing waits in the
// middle of a procedure, and a timer takes it up again when the pause is
// over. Meanwhile the game's lines, the player's keys and the timers go on,
// and start runs of their own.
//
// A pause met while another waits would otherwise stretch it; it is held
// instead, with the rest of its run, and they go on, in order, once no pause
// waits and no run is under way, the held pause then waiting its own time.
//
// A pause belongs to the connection it began under, and so do the runs held
// behind it: when that connection ends (or another is made) the pause stops
// at once and none of them goes on, so that nothing meant for one game goes
// to the next, where it may be read as a login name.

#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kelda {

class Session;

using Step = std::function<void()>;

// Steps that belong together (a file played), and what is done once they
// are all done, or dropped (the file's end, said).
struct Frame {
  std::deque<Step> steps;
  Step atEnd;
};

class Runs {
 public:
  explicit Runs(Session& session);
  ~Runs();
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  // A run of its own, going on now until it ends or pauses.
  void Start(Frame frame);
  // Steps of the run under way, before the rest of it; a run of their own
  // when none is under way. Returns once they are done, or paused.
  void Enter(Frame frame);

  // While a pause waits, holds the run under way (or `pause` alone, outside
  // any run) with `pause`, the whole PAUSE, first, and returns true;
  // otherwise returns false, and the caller pauses now.
  bool Hold(Step pause);
  // A PAUSE of `milliseconds`: the run under way stops after its step and
  // goes on when the wait is over, after `over`; when its connection ends
  // first, `stopped` is done instead and the run does not go on.
  void Pause(int milliseconds, Step over, Step stopped);
  // A connection was made or ended: the pause that waits stops, once what
  // ended the connection has been done and said.
  void ConnectionChanged();

  // The length of the pause that waits, or -1; and its end, now.
  int Waiting() const;
  void EndWait();

 private:
  enum class Stop { No, Waits, Held };
  struct Run {
    std::vector<Frame> frames;
    std::uint64_t generation = 0;  // of the connection it paused or was held under
    Stop stop = Stop::No;
  };
  // Goes on with `run` until its frames are down to `floor`, or it stops.
  void Drive(Run& run, std::size_t floor);
  // Ends a run that will not go on: what its frames do at their end, innermost first.
  static void Drop(Run& run);
  void StopIfConnectionChanged();
  // The held runs go on once no pause waits and no run is under way.
  void GoOnWithHeldWhenFree();
  void GoOnWithHeld();
  // Drives a run from where it stands, then keeps it as it stopped.
  void GoOn(std::unique_ptr<Run> run);

  Session& session_;
  // The runs under way, one inside another (a box a step opened lets events
  // run, and they may start runs); the innermost last.
  std::vector<Run*> underWay_;
  // The pause that waits: its run, what is said when it is over or stops,
  // and its length.
  bool pauseWaits_ = false;
  std::unique_ptr<Run> waiting_;
  Step over_;
  Step stopped_;
  int waitingMs_ = -1;
  std::uint64_t waitGeneration_ = 0;
  std::deque<std::unique_ptr<Run>> held_;
  QTimer waitTimer_;
  QTimer connectionCheck_;
  QTimer goOnWithHeld_;
};

}  // namespace kelda
