#pragma once
// Telnet commands that real game servers send unasked are taken out of the
// received bytes before anything else sees them. Every option is refused.

#include <array>
#include <cstdint>
#include <string>

namespace kelda {

class TelnetFilter {
 public:
  // Removes every telnet command from `received` (keeping its state across
  // calls, so a command split between two receives is still removed) and
  // returns the text. The answers to send back are added to `replies`.
  std::string Filter(const std::string& received, std::string& replies);

 private:
  enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
  State state_ = State::Data;
  unsigned char verb_ = 0;
  // What this side last answered for each option: 0 nothing, else the verb.
  std::array<unsigned char, 256> answeredDo_{};
  std::array<unsigned char, 256> answeredWill_{};
};

}  // namespace kelda
