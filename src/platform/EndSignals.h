#pragma once
// The desktop asking the program to end: SIGTERM when the session logs out
// or the system shuts down, SIGHUP when its terminal goes. The signal only
// leaves a byte in a pipe; the event loop reads it and calls `end`, so that
// ending the program runs as ordinary code, never inside the signal handler.

#include <functional>
#include <memory>

#include "platform/UniqueFd.h"

class QSocketNotifier;

namespace kelda {

class EndSignals {
 public:
  // Takes SIGTERM and SIGHUP over for as long as it lives; one at a time.
  explicit EndSignals(std::function<void()> end);
  // The signals' own actions come back.
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  void Readable();

  std::function<void()> end_;
  UniqueFd readEnd_;
  UniqueFd writeEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kelda
