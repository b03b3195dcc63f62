#pragma once
// What a change the player asked for came to (a trigger, an alias, a
// variable, a ticker defined or removed): done or refused, and what the
// player is told either way.

#include <string>

namespace kelda {

struct Outcome {
  bool done = false;
  std::string message;
};

inline Outcome Done(std::string message) { return {true, std::move(message)}; }
inline Outcome Refused(std::string message) { return {false, std::move(message)}; }

}  // namespace kelda
