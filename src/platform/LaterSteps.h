#pragma once
// Steps handed to the event loop to run soon, never inside the call that
// posts them, and dropped when cancelled. What a connect or a look-up tells
// its caller comes this way: never from inside a timer's or a notifier's own
// signal (the caller may destroy them, or the object that owns them), and
// never after a cancel.

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace kelda {

class LaterSteps {
 public:
  LaterSteps();
  // Steps still waiting go with it.
  ~LaterSteps();
  LaterSteps(const LaterSteps&) = delete;
  LaterSteps& operator=(const LaterSteps&) = delete;

  // A step may destroy the object that owns these steps.
  void Post(std::function<void()> step);
  // Every step posted so far is dropped.
  void DropAll() { ++generation_; }
  // The object steps are posted to, for connecting a timer's or a notifier's
  // signal so that it goes with these steps.
  QObject* Context() const { return context_.get(); }

 private:
  std::unique_ptr<QObject> context_;
  std::uint64_t generation_ = 0;
};

}  // namespace kelda
