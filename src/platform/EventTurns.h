#pragma once
// The turns of the window's event loop. A turn is what the loop does between
// two waits: a batch of the game's lines, a key, a timer. What is looked at
// once a turn (kelda.ini on disk, the log's name) is looked at again once
// the loop has had its turn, so that a burst of lines looks once and what
// another program changed meanwhile is seen from the next turn on.

#include <cstdint>
#include <memory>

class QTimer;

namespace kelda {

class EventTurns {
 public:
  EventTurns();
  ~EventTurns();
  EventTurns(const EventTurns&) = delete;
  EventTurns& operator=(const EventTurns&) = delete;

  // The turn under way, counted from 1; 0 when there is no event loop to
  // end one (the program on its way out), when every look is a new one.
  std::uint64_t Now();

 private:
  std::unique_ptr<QTimer> ends_;
  std::uint64_t turn_ = 1;
};

}  // namespace kelda
