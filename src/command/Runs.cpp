/*
 * Drives each run as a stack of frames, the last one first, and suspends it by leaving its
 * remaining steps in place instead of blocking. While a run is driven, GoOn owns it and underWay_
 * holds only a bare pointer; a step that calls Pause or Hold marks it, and GoOn then moves it to
 * waiting_ or held_. EndWait and StopIfConnectionChanged take the waiting run back, to go on or to
 * be dropped. Held runs are taken up in order from a zero-interval timer.
 */
#include "command/Runs.h"

#include <utility>

#include "net/Send.h"
#include "screen/Scrollback.h"
#include "session/Session.h"

namespace kelda {

Runs::Runs(Session& session) : session_(session) {
  waitTimer_.setSingleShot(true);
  // A pause ends on time, not within the few per cent a coarse timer allows.
  waitTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&waitTimer_, &QTimer::timeout, [this] { EndWait(); });
  // An interval of zero fires from the event loop, not inside the call that started the timer.
  connectionCheck_.setSingleShot(true);
  connectionCheck_.setInterval(0);
  QObject::connect(&connectionCheck_, &QTimer::timeout, [this] { StopIfConnectionChanged(); });
  goOnWithHeld_.setSingleShot(true);
  goOnWithHeld_.setInterval(0);
  QObject::connect(&goOnWithHeld_, &QTimer::timeout, [this] { GoOnWithHeld(); });
}

Runs::~Runs() = default;

void Runs::Start(Frame frame) {
  auto run = std::make_unique<Run>();
  run->frames.push_back(std::move(frame));
  GoOn(std::move(run));
}

void Runs::Enter(Frame frame) {
  if (underWay_.empty()) return Start(std::move(frame));
  Run& run = *underWay_.back();
  run.frames.push_back(std::move(frame));
  // The floor is the depth before the push: with one frame there already it is 1, so this returns
  // when the new frame is popped. A pause sets stop, which ends this loop and the outer Drive
  // alike, frames kept.
  Drive(run, run.frames.size() - 1);
}

void Runs::Drive(Run& run, std::size_t floor) {
  while (run.stop == Stop::No && run.frames.size() > floor) {
    Frame& top = run.frames.back();
    if (top.steps.empty()) {
      // Taken out and popped before it is called, as steps are below: the call may push a frame,
      // and the vector may then move what top refers to.
      Step end = std::move(top.atEnd);
      run.frames.pop_back();
      if (end) end();
      continue;
    }
    Step step = std::move(top.steps.front());
    top.steps.pop_front();
    step();
  }
}

void Runs::GoOn(std::unique_ptr<Run> run) {
  run->stop = Stop::No;
  underWay_.push_back(run.get());
  Drive(*run, 0);
  underWay_.pop_back();
  switch (run->stop) {
    case Stop::Waits:
      waiting_ = std::move(run);
      break;
    case Stop::Held:
      held_.push_back(std::move(run));
      break;
    case Stop::No:
      // Does nothing inside another run, since underWay_ still holds the outer one.
      GoOnWithHeldWhenFree();
      break;
  }
}

bool Runs::Hold(Step pause) {
  if (!pauseWaits_) return false;
  Run* run = underWay_.empty() ? nullptr : underWay_.back();
  const std::uint64_t generation = session_.state.connection.generation;
  {
    if (run == nullptr) {
      auto alone = std::make_unique<Run>();
      alone->frames.push_back({{std::move(pause)}, {}});
      alone->generation = generation;
      alone->stop = Stop::Held;
      held_.push_back(std::move(alone));
    } else {
      // No frame is left when the pause comes from the last frame's atEnd, which runs after its
      // frame is popped.
      if (run->frames.empty()) run->frames.emplace_back();
      run->frames.back().steps.push_front(std::move(pause));
      run->generation = generation;
      run->stop = Stop::Held;
    }
  }
  return true;
}

void Runs::Pause(int milliseconds, Step over, Step stopped) {
  Run* run = underWay_.empty() ? nullptr : underWay_.back();
  const std::uint64_t generation = session_.state.connection.generation;
  pauseWaits_ = true;
  over_ = std::move(over);
  stopped_ = std::move(stopped);
  waitingMs_ = milliseconds;
  waitGeneration_ = generation;
  if (run == nullptr) {
    // A run without frames stands in here; when the wait is over GoOn finishes it at once and
    // turns to the held runs.
    waiting_ = std::make_unique<Run>();
    waiting_->generation = generation;
  } else {
    run->generation = generation;
    run->stop = Stop::Waits;
  }
  waitTimer_.start(milliseconds);
}

int Runs::Waiting() const { return pauseWaits_ ? waitingMs_ : -1; }

void Runs::EndWait() {
  if (!pauseWaits_) return;
  // A connection that changed just now stops the pause rather than ending it.
  if (waitGeneration_ != session_.state.connection.generation) return StopIfConnectionChanged();
  waitTimer_.stop();
  pauseWaits_ = false;
  waitingMs_ = -1;
  // The wait's members are emptied before anything is called, because over or the run may begin a
  // new pause that fills them again.
  std::unique_ptr<Run> run = std::move(waiting_);
  Step over = std::move(over_);
  stopped_ = {};
  if (over) over();
  if (run) {
    GoOn(std::move(run));
  } else {
    GoOnWithHeldWhenFree();
  }
}

void Runs::ConnectionChanged() {
  if (pauseWaits_) connectionCheck_.start();
}

void Runs::StopIfConnectionChanged() {
  if (!pauseWaits_ || waitGeneration_ == session_.state.connection.generation) return;
  waitTimer_.stop();
  pauseWaits_ = false;
  waitingMs_ = -1;
  std::unique_ptr<Run> run = std::move(waiting_);
  Step stopped = std::move(stopped_);
  over_ = {};
  if (stopped) stopped();
  if (run) Drop(*run);
  GoOnWithHeldWhenFree();
}

void Runs::Drop(Run& run) {
  while (!run.frames.empty()) {
    // Steps left are discarded, but every atEnd is still called, so that a played file gives back
    // its replay level.
    Step end = std::move(run.frames.back().atEnd);
    run.frames.pop_back();
    if (end) end();
  }
}

void Runs::GoOnWithHeldWhenFree() {
  if (!held_.empty() && !pauseWaits_ && underWay_.empty()) goOnWithHeld_.start();
}

void Runs::GoOnWithHeld() {
  // Checked anew each time round: if the first of two held runs begins its pause, pauseWaits_
  // turns true and the second stays queued.
  while (!held_.empty() && !pauseWaits_ && underWay_.empty()) {
    std::unique_ptr<Run> run = std::move(held_.front());
    held_.pop_front();
    if (run->generation != session_.state.connection.generation) {
      PrintToScreen(session_,
                    "A pause held behind another is not run, nor what came after it: " + ConnectionChange(session_) +
                        ".",
                    kKelda);
      Drop(*run);
      continue;
    }
    GoOn(std::move(run));
  }
}

}  // namespace kelda
