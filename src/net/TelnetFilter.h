#pragma once
// Telnet commands that real game servers send unasked (option offers before
// the banner, GA after each prompt) are taken out of the received bytes
// before anything else sees them, so they never show as junk or break
// prompt markers and triggers. Every option is refused, as a client that
// supports none must; a refusal is sent once per option and state change and
// WONT or DONT are never answered, so no negotiation loop can start.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

class TelnetFilter {
 public:
  // Removes every telnet command from `received` and returns the remaining
  // text; IAC IAC stands for one data byte 255. The state is kept across
  // calls, so a command split between two receives is still removed. The
  // answers to send back are appended to `replies`.
  std::string Filter(std::string_view received, std::string& replies);
  // The same, also noting where in the returned text the game marked the end
  // of a prompt (IAC GA or IAC EOR), so that a prompt can be shown at once.
  std::string Filter(std::string_view received, std::string& replies, std::vector<std::size_t>& promptEnds);

 private:
  enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
  void Answer(unsigned char verb, unsigned char option, std::string& replies);

  State state_ = State::Data;
  unsigned char verb_ = 0;
  // Whether this side has refused the option in its current state.
  std::array<bool, 256> refusedDo_{};
  std::array<bool, 256> refusedWill_{};
};

}  // namespace kelda
