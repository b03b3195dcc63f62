#pragma once
// The compiled form of the trigger table: which triggers a game line fires.
//
// A trigger fires when the line, in upper case, holds its pattern in upper
// case: a plain substring test, an empty pattern matching every line. Testing
// 255 patterns one after the other costs too much for every received line,
// so the patterns are compiled into one automaton over upper-cased bytes that
// finds every pattern in a single pass over the line. Patterns too long for
// the automaton's budget are tested directly; they can only match lines at
// least as long as themselves.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/SharedState.h"

namespace kelda {

class TriggerMatcher {
 public:
  // Bit i stands for trigger slot i (1..255).
  using Fired = std::bitset<kTableSlots + 1>;

  // Compiles slots 1..count of `patterns`.
  TriggerMatcher(const std::array<std::string, kTableSlots + 1>& patterns, int count);

  // The number of slots compiled.
  int Count() const { return count_; }
  // Every trigger whose pattern the line holds.
  Fired Match(std::string_view line) const;

 private:
  using State = std::uint16_t;
  // Budget of automaton states: every pattern byte may take one, and the
  // transition table holds one entry per state and byte class.
  static constexpr std::size_t kMaxStates = 16384;
  static constexpr State kNoState = 0xFFFF;

  void Build(const std::vector<std::pair<int, std::string>>& compiled);

  int count_ = 0;
  Fired always_;                                        // empty patterns
  std::vector<std::pair<int, std::string>> direct_;     // slot, upper-case pattern
  std::array<std::uint8_t, 256> byteClass_{};           // line byte -> class; 0 = in no pattern
  std::size_t classes_ = 1;
  std::vector<State> next_;                             // state * classes_ + class -> state
  std::vector<bool> reports_;                           // the state ends some pattern
  std::vector<State> outputLink_;                       // next state on the suffix chain that ends a pattern
  std::vector<std::vector<std::uint8_t>> ends_;         // slots whose pattern ends at the state
};

}  // namespace kelda
