/*
 * Splits received bytes into game text and telnet commands with a small state machine, and refuses
 * the options the game raises. The short Filter hands over to the long one, which keeps its place
 * in state_ and verb_ between calls and passes each finished option command to Answer. Answer
 * writes the refusal into the caller's replies and remembers it per option, so one object has to
 * see all bytes of a connection, in order.
 */
#include "net/TelnetFilter.h"

namespace kelda {

namespace {
constexpr unsigned char kIAC = 255;
constexpr unsigned char kDONT = 254;
constexpr unsigned char kDO = 253;
constexpr unsigned char kWONT = 252;
constexpr unsigned char kWILL = 251;
constexpr unsigned char kSB = 250;
constexpr unsigned char kSE = 240;
constexpr unsigned char kGA = 249;
constexpr unsigned char kEOR = 239;
}  // namespace

std::string TelnetFilter::Filter(std::string_view received, std::string& replies) {
  std::vector<std::size_t> promptEnds;
  return Filter(received, replies, promptEnds);
}

std::string TelnetFilter::Filter(std::string_view received, std::string& replies,
                                 std::vector<std::size_t>& promptEnds) {
  std::string text;
  text.reserve(received.size());
  for (std::size_t at = 0; at < received.size(); ++at) {
    // Game text runs until the next IAC: take it whole.
    if (state_ == State::Data) {
      std::size_t iac = received.find(static_cast<char>(kIAC), at);
      text.append(received.substr(at, iac == std::string_view::npos ? std::string_view::npos : iac - at));
      if (iac == std::string_view::npos) break;
      at = iac;
    }
    char c = received[at];
    auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::Data:
        if (byte == kIAC) {
          state_ = State::Command;
        } else {
          text += c;
        }
        break;
      case State::Command:
        if (byte == kIAC) {
          text += c;
          state_ = State::Data;
        } else if (byte >= kWILL && byte <= kDONT) {
          // 251 to 254 are the verbs that carry an option byte. The verb waits in a field because
          // that byte may only come with the next receive.
          verb_ = byte;
          state_ = State::Option;
        } else if (byte == kSB) {
          state_ = State::Subnegotiation;
        } else {
          // The offset counts bytes of this call's text: "HP>" IAC GA notes 3. Offsets are
          // appended, and the list is not cleared here.
          if (byte == kGA || byte == kEOR) promptEnds.push_back(text.size());
          state_ = State::Data;  // NOP and the other two-byte commands
        }
        break;
      case State::Option:
        Answer(verb_, byte, replies);
        state_ = State::Data;
        break;
      case State::Subnegotiation:
        if (byte == kIAC) state_ = State::SubnegotiationCommand;
        break;
      case State::SubnegotiationCommand:
        // The payload is dropped. Only IAC SE ends it, so a doubled IAC inside returns to
        // skipping.
        state_ = byte == kSE ? State::Data : State::Subnegotiation;
        break;
    }
  }
  return text;
}

void TelnetFilter::Answer(unsigned char verb, unsigned char option, std::string& replies) {
  auto reply = [&](unsigned char answer) {
    replies += static_cast<char>(kIAC);
    replies += static_cast<char>(answer);
    replies += static_cast<char>(option);
  };
  switch (verb) {
    case kDO:
      if (!refusedDo_[option]) reply(kWONT);
      refusedDo_[option] = true;
      break;
    case kWILL:
      if (!refusedWill_[option]) reply(kDONT);
      refusedWill_[option] = true;
      break;
    // The server agreeing to the refusal changes the state: a later offer
    // is answered afresh, but the agreement itself never is.
    case kDONT:
      refusedDo_[option] = false;
      break;
    case kWONT:
      refusedWill_[option] = false;
      break;
  }
}

}  // namespace kelda
