#include "command/Pauses.h"

#include <algorithm>

#include "session/Session.h"
#include "command/Dispatch.h"
#include "platform/Desktop.h"
#include "session/View.h"
#include "net/Send.h"
#include "screen/Scrollback.h"

namespace kelda {

namespace {

// Each stretch of a wait, after which pending events run.
constexpr int kPauseSlice = 10;

// Sets a value for as long as it lives, then puts back what was there.
template <typename T>
class Setting {
 public:
  Setting(T& place, T value) : place_(place), was_(place) { place_ = value; }
  ~Setting() { place_ = was_; }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

 private:
  T& place_;
  const T was_;
};

}  // namespace

Pauses::Pauses(Session& session) : session_(session) {
  runHeld_.setSingleShot(true);
  runHeld_.setInterval(0);
  QObject::connect(&runHeld_, &QTimer::timeout, [this] { RunHeld(); });
}

bool Pauses::Held(const std::string& command, LineEnd lineEnd) {
  if (!holding_) return false;
  open_.steps.push_back([this, command, lineEnd] {
    std::string copy = command;
    ProcessCommand(session_, copy, lineEnd);
  });
  return true;
}

bool Pauses::HoldPause(std::function<void()> pause) {
  if (!waiting_) return false;
  // The rest of the run that met it is held with it, up to the run's end;
  // something that is no run holds until the waiting pause next lets events run.
  if (!holding_) {
    holding_ = true;
    holdEndsAt_ = runDepth_ > waitDepth_ ? runDepth_ - 1 : -1;
    open_.generation = session_.state.connection.generation;
  }
  open_.steps.push_back(std::move(pause));
  return true;
}

bool Pauses::Wait(int milliseconds) {
  session_.view->RefreshTerminal();
  const std::uint64_t generation = session_.state.connection.generation;
  bool stopped = false;
  {
    Setting waiting(waiting_, true);
    Setting depth(waitDepth_, runDepth_);
    for (int left = milliseconds; left > 0 && !stopped; left -= kPauseSlice) {
      session_.desktop.ProcessEvents();
      if (holding_ && holdEndsAt_ < 0) CloseHold();
      stopped = session_.state.connection.generation != generation;
      if (!stopped) session_.desktop.Sleep(std::min(left, kPauseSlice));
    }
  }
  // Only runs can hold more commands behind the pause.
  if (stopped && runDepth_ > 0) abandoned_ = true;
  RunHeldWhenFree();
  return !stopped;
}

void Pauses::RunEnded() {
  --runDepth_;
  if (runDepth_ == 0) abandoned_ = false;
  if (holding_ && runDepth_ == holdEndsAt_) CloseHold();
  RunHeldWhenFree();
}

void Pauses::CloseHold() {
  holding_ = false;
  holdEndsAt_ = -1;
  held_.push_back(std::move(open_));
  open_ = {};
}

void Pauses::RunHeldWhenFree() {
  if (!held_.empty() && !waiting_ && runDepth_ == 0) runHeld_.start();
}

void Pauses::RunHeld() {
  while (!held_.empty() && !waiting_ && runDepth_ == 0) {
    Hold hold = std::move(held_.front());
    held_.pop_front();
    if (hold.generation != session_.state.connection.generation) {
      PrintToScreen(session_,
                    "A pause held behind another is not run, nor what came after it: " + ConnectionChange(session_) +
                        ".",
                    kKelda);
      continue;
    }
    CommandRun run(session_);
    for (Step& step : hold.steps) step();
  }
}

CommandRun::CommandRun(Session& session) : pauses_(*session.pauses) { pauses_.RunStarted(); }

CommandRun::~CommandRun() { pauses_.RunEnded(); }

}  // namespace kelda
