#include "net/TelnetEngine.h"

#include <algorithm>
#include <utility>

#include "net/Inflater.h"
#include "net/TelnetCodes.h"
#include "platform/TextRules.h"

namespace kelda {

using namespace telnet;

// One row per option the client knows: the setting that switches it on,
// which side may have it, and its own work.
struct TelnetEngine::OptionRow {
  unsigned char code;
  bool TelnetSettings::*enabled;
  bool gameMay;  // an offer from the game (WILL) is taken up
  bool oursMay;  // a request of the game (DO) is taken up
  void (TelnetEngine::*changed)(TelnetSide side, bool on, TelnetOutput& out);
  void (TelnetEngine::*subnegotiation)(std::string_view payload, TelnetOutput& out);
  // A subnegotiation over the bound, of which only its first byte (what it
  // asks) was kept: answered where the option's standard wants every
  // request answered.
  void (TelnetEngine::*tooLong)(unsigned char asked, TelnetOutput& out);
};

const TelnetEngine::OptionRow* TelnetEngine::Row(unsigned char option) {
  static const OptionRow kRows[] = {
      {kEcho, &TelnetSettings::echo, true, false, &TelnetEngine::EchoChanged, nullptr, nullptr},
      // Both ways, as the common clients answer; the client never asks for it
      // itself, so a game that marks prompts with GA is never asked to stop.
      {kSuppressGoAhead, &TelnetSettings::suppressGoAhead, true, true, nullptr, nullptr, nullptr},
      {kTerminalType, &TelnetSettings::terminalType, false, true, &TelnetEngine::TerminalTypeChanged,
       &TelnetEngine::TerminalTypeAsked, nullptr},
      {kEndOfRecord, &TelnetSettings::endOfRecord, true, false, nullptr, nullptr, nullptr},
      {kWindowSize, &TelnetSettings::windowSize, false, true, &TelnetEngine::WindowSizeChanged, nullptr, nullptr},
      {kNewEnviron, &TelnetSettings::environment, false, true, nullptr, &TelnetEngine::EnvironmentAsked,
       &TelnetEngine::EnvironmentTooLong},
      {kCharset, &TelnetSettings::charset, true, true, nullptr, &TelnetEngine::CharsetAsked,
       &TelnetEngine::CharsetTooLong},
      {kMssp, &TelnetSettings::mssp, true, false, nullptr, &TelnetEngine::MsspReceived, nullptr},
      {kCompress2, &TelnetSettings::compression, true, false, nullptr, &TelnetEngine::CompressionAsked, nullptr},
      {kGmcp, &TelnetSettings::gmcp, true, false, &TelnetEngine::GmcpChanged, &TelnetEngine::GmcpReceived, nullptr},
  };
  for (const OptionRow& row : kRows) {
    if (row.code == option) return &row;
  }
  return nullptr;
}

// The character set is copied from settings_, not from the parameter, which has been moved from by
// then; this relies on settings_ being declared first in the class.
TelnetEngine::TelnetEngine(TelnetSettings settings)
    : settings_(std::move(settings)), characterSetInUse_(settings_.characterSet) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int option = 0; option < 256; ++option) {
    const OptionRow* row = Row(static_cast<unsigned char>(option));
    enabled_[option] = row != nullptr && settings_.*(row->enabled);
  }
}

// Defined here because the header only declares Inflater, and destroying the unique_ptr needs the
// complete type.
TelnetEngine::~TelnetEngine() = default;

// Alternates between plain and compressed reading until the input or the inflate budget runs out.
// With a step of 16384, input that inflates to 40000 bytes comes out as 16384, 16384 and 7232 over
// three calls, the later two made with empty input.
TelnetOutput TelnetEngine::Receive(std::string_view received) {
  TelnetOutput out;
  std::string joined;
  std::string_view input = received;
  if (!pending_.empty()) {
    // Moved into a local because input is a view: pending_ is cleared and refilled below while
    // input must stay readable.
    joined = std::move(pending_);
    joined.append(received);
    input = joined;
  }
  pending_.clear();

  std::size_t at = 0;
  // At least 1, since a budget of 0 would stop before any compressed byte was read and
  // HasPending() would stay true forever.
  std::size_t budget = std::max<std::size_t>(settings_.inflateStep, 1);
  inflaterFull_ = false;
  while (true) {
    if (!inflater_) {
      if (at == input.size()) break;
      // Parse stops early only when compression starts, so the next turn of the loop gives the
      // remaining bytes to the inflater.
      at += Parse(input.substr(at), out);
      continue;
    }
    if (budget == 0) break;
    // Called even when no input is left, because after a full step the inflater may still hold
    // output. If the stream ends here, the loop goes on and parses the rest as plain telnet.
    Inflate(input, at, budget, out);
    if (inflater_ && !inflaterFull_) break;  // every byte read; the stream goes on in the next receive
  }
  pending_.assign(input.substr(at));
  return out;
}

// The full flag is needed besides pending_: the inflater can have taken every input byte and still
// owe output.
bool TelnetEngine::HasPending() const { return inflater_ && (inflaterFull_ || !pending_.empty()); }

// Runs one inflate step, moving `at` past the compressed bytes used and lowering `budget` by the
// bytes produced.
void TelnetEngine::Inflate(std::string_view input, std::size_t& at, std::size_t& budget, TelnetOutput& out) {
  std::string inflated;
  std::size_t consumed = 0;
  const Inflater::Result result = inflater_->Inflate(input.substr(at), consumed, inflated, budget);
  at += consumed;
  // The min keeps the unsigned budget from wrapping below zero.
  budget -= std::min(budget, inflated.size());
  // Parsed before the result is looked at, so text inflated ahead of an end or a failure is kept
  // and the event's position falls after it.
  Parse(inflated, out);
  inflaterFull_ = result == Inflater::Result::Full;
  if (result == Inflater::Result::End) {
    inflater_.reset();
    Event(out, TelnetEvent::Kind::CompressionEnded);
  } else if (result == Inflater::Result::Failed) {
    // What follows in this receive belongs to the broken stream and cannot
    // be read. The game is asked to stop compressing, and a new offer is
    // refused, so a game that keeps sending a broken stream cannot loop.
    Event(out, TelnetEvent::Kind::CompressionFailed, inflater_->Error());
    inflater_.reset();
    // Cleared before the request goes out, so Accepts already refuses any later offer. Ask can
    // still switch the option off, because it checks Accepts only when switching on.
    enabled_[kCompress2] = false;
    Ask(kCompress2, TelnetSide::Game, false, out);
    at = input.size();
  }
}

// Reads telnet from `bytes` until they end, or until compression starts
// (what follows is then compressed): returns how many bytes it read.
std::size_t TelnetEngine::Parse(std::string_view bytes, TelnetOutput& out) {
  // Taken at entry to tell a stream that starts during this call from one already running. Bytes
  // that come out of the inflater must be read to their end, not cut short at a subnegotiation.
  const bool compressing = inflater_ != nullptr;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // Game text runs until the next IAC: take it whole.
    if (state_ == State::Data) {
      std::size_t iac = bytes.find(static_cast<char>(kIAC), at);
      out.text.append(bytes.substr(at, iac == std::string_view::npos ? std::string_view::npos : iac - at));
      if (iac == std::string_view::npos) break;
      // The IAC found is handled in this same pass: the switch below only moves on to
      // State::Command.
      at = iac;
    }
    const char c = bytes[at];
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::Data:
        state_ = State::Command;
        break;
      case State::Command:
        // Data is the default way out; only an option verb or the start of a subnegotiation
        // overrides it.
        state_ = State::Data;
        if (byte == kIAC) {
          // A doubled IAC stands for one text byte of value 255.
          out.text += c;
        } else if (byte >= kWILL && byte <= kDONT) {
          verb_ = byte;
          state_ = State::Option;
        } else if (byte == kSB) {
          subnegotiation_.clear();
          subnegotiationLength_ = 0;
          state_ = State::Subnegotiation;
        } else if (byte == kGA || byte == kEOR) {
          // The position counts text already put out in this call: after "HP>" followed by IAC GA
          // it is 3.
          out.promptEnds.push_back(out.text.size());
          if (!promptsMarked_) Event(out, TelnetEvent::Kind::PromptsMarked);
          promptsMarked_ = true;
        }  // NOP and the other two-byte commands mean nothing here
        break;
      case State::Option:
        // The verb was stored in a member because the option byte may arrive only in the next
        // receive.
        Negotiate(verb_, byte, out);
        state_ = State::Data;
        break;
      case State::Subnegotiation:
        if (byte == kIAC) {
          state_ = State::SubnegotiationCommand;
        } else {
          Keep(c);
        }
        break;
      case State::SubnegotiationCommand:
        state_ = State::Subnegotiation;
        if (byte == kIAC) {
          Keep(c);
        } else if (byte == kSE) {
          state_ = State::Data;
          EndSubnegotiation(out);
          // The byte after SE is the first compressed one. For IAC SB 86 IAC SE at positions 0 to
          // 4 this returns 5, and Receive inflates from there.
          if (!compressing && inflater_) return at + 1;
        }  // any other command inside a subnegotiation is malformed: skipped
        break;
    }
  }
  return bytes.size();
}

void TelnetEngine::Keep(char byte) {
  if (subnegotiationLength_++ == 0) {
    subnegotiationOption_ = static_cast<unsigned char>(byte);
  } else if (subnegotiationLength_ <= settings_.longestSubnegotiation + 1) {
    subnegotiation_ += byte;
  } else if (subnegotiation_.size() > 1) {
    // Too long: none of it is kept, however long it goes on, but its first
    // byte, which says what it asks.
    subnegotiation_.resize(1);
  }
}

void TelnetEngine::EndSubnegotiation(TelnetOutput& out) {
  if (subnegotiationLength_ == 0) return;
  const unsigned char option = subnegotiationOption_;
  const OptionRow* row = Row(option);
  if (row == nullptr || row->subnegotiation == nullptr || !enabled_[option]) return;
  if (!IsOn(option, TelnetSide::Ours) && !IsOn(option, TelnetSide::Game)) return;
  if (subnegotiationLength_ > settings_.longestSubnegotiation + 1) {
    Event(out, TelnetEvent::Kind::SubnegotiationDropped);
    out.events.back().option = option;
    if (row->tooLong != nullptr && !subnegotiation_.empty()) {
      (this->*row->tooLong)(static_cast<unsigned char>(subnegotiation_[0]), out);
    }
    return;
  }
  (this->*row->subnegotiation)(subnegotiation_, out);
}

// RFC 1143: what the game says about one side of an option, and the answer,
// sent only when the state changes. A refusal in state No is sent once, until
// the game agrees to it.
void TelnetEngine::Negotiate(unsigned char verb, unsigned char option, TelnetOutput& out) {
  // WILL and WONT speak of the game's side, DO and DONT of ours; the answer uses the opposite
  // pair, so WILL is met with DO or DONT.
  const TelnetSide side = verb == kWILL || verb == kWONT ? TelnetSide::Game : TelnetSide::Ours;
  const bool positive = verb == kWILL || verb == kDO;
  const unsigned char agree = side == TelnetSide::Game ? kDO : kWILL;
  const unsigned char refuse = side == TelnetSide::Game ? kDONT : kWONT;
  SideState& s = Side(option, side);
  if (positive) {
    switch (s.state) {
      case Q::No:
        if (Accepts(option, side)) {
          // Sent before SetState, whose hook may add replies of its own: for DO 31 the game must
          // see WILL 31 before the window size.
          Send(out, agree, option);
          SetState(option, side, Q::Yes, out);
        } else if (!s.refused) {
          Send(out, refuse, option);
          // Without this mark, a game repeating its offer would get a refusal each time.
          s.refused = true;
        }
        break;
      case Q::Yes:
        break;
      case Q::WantNo:  // our refusal was answered by an offer: the game does not follow the rules
        SetState(option, side, s.opposite ? Q::Yes : Q::No, out);
        s.opposite = false;
        break;
      case Q::WantYes:
        // We asked for the option and have since changed our mind: the agreement is answered with
        // a refusal, and the state waits for the game to confirm.
        if (s.opposite) {
          s.opposite = false;
          Send(out, refuse, option);
          SetState(option, side, Q::WantNo, out);
        } else {
          SetState(option, side, Q::Yes, out);
        }
        break;
    }
  } else {
    switch (s.state) {
      case Q::No:
        // The game has taken its offer back, so a later one is new and gets its own refusal.
        s.refused = false;
        break;
      case Q::Yes:
        Send(out, refuse, option);
        SetState(option, side, Q::No, out);
        break;
      case Q::WantNo:
        // The game confirmed the switch-off, but a switch-on was queued meanwhile, so that request
        // goes out now.
        if (s.opposite) {
          s.opposite = false;
          Send(out, agree, option);
          SetState(option, side, Q::WantYes, out);
        } else {
          SetState(option, side, Q::No, out);
        }
        break;
      case Q::WantYes:
        // The game declined, which is also what a queued switch-off wanted, so nothing is left to
        // send.
        s.opposite = false;
        SetState(option, side, Q::No, out);
        break;
    }
  }
}

bool TelnetEngine::Ask(unsigned char option, TelnetSide side, bool on, TelnetOutput& out) {
  SideState& s = Side(option, side);
  const unsigned char agree = side == TelnetSide::Game ? kDO : kWILL;
  const unsigned char refuse = side == TelnetSide::Game ? kDONT : kWONT;
  if (on && !Accepts(option, side)) return false;
  // A change of mind while the game's answer is still due is queued, or
  // takes back the one queued.
  switch (s.state) {
    case Q::No:
      if (!on) return false;
      Send(out, agree, option);
      SetState(option, side, Q::WantYes, out);
      return true;
    case Q::Yes:
      if (on) return false;
      Send(out, refuse, option);
      SetState(option, side, Q::WantNo, out);
      return true;
    case Q::WantNo:
    case Q::WantYes: {
      const bool wantingOn = s.state == Q::WantYes;
      const bool queuedChange = s.opposite;
      // Example for WantYes: asking for off sets opposite, asking for on again clears it, and
      // neither sends a byte. Asking for on with nothing queued, or for off twice, returns false.
      if (on == wantingOn && queuedChange) {
        s.opposite = false;
        return true;
      }
      if (on != wantingOn && !queuedChange) {
        s.opposite = true;
        return true;
      }
      return false;
    }
  }
  return false;
}

bool TelnetEngine::Accepts(unsigned char option, TelnetSide side) const {
  const OptionRow* row = Row(option);
  return row != nullptr && enabled_[option] && (side == TelnetSide::Game ? row->gameMay : row->oursMay);
}

// Only Yes counts as on, so the hook fires on leaving Yes for WantNo and not again when the game
// confirms. The state is stored before the hook runs, because hooks that build replies check IsOn.
void TelnetEngine::SetState(unsigned char option, TelnetSide side, Q state, TelnetOutput& out) {
  SideState& s = Side(option, side);
  const bool wasOn = s.state == Q::Yes;
  s.state = state;
  s.refused = false;
  const bool isOn = state == Q::Yes;
  const OptionRow* row = Row(option);
  if (wasOn != isOn && row != nullptr && row->changed != nullptr) (this->*row->changed)(side, isOn, out);
}

TelnetEngine::SideState& TelnetEngine::Side(unsigned char option, TelnetSide side) {
  return side == TelnetSide::Game ? game_[option] : ours_[option];
}

// False while an answer is still awaited, in WantYes as well as WantNo.
bool TelnetEngine::IsOn(unsigned char option, TelnetSide side) const {
  return (side == TelnetSide::Game ? game_[option] : ours_[option]).state == Q::Yes;
}

void TelnetEngine::Send(TelnetOutput& out, unsigned char verb, unsigned char option) {
  out.replies += static_cast<char>(kIAC);
  out.replies += static_cast<char>(verb);
  out.replies += static_cast<char>(option);
}

// Stamps the event with the length of the text so far, so text that precedes it must be appended
// first. Callers fill in the option or variables afterwards through events.back().
void TelnetEngine::Event(TelnetOutput& out, TelnetEvent::Kind kind, std::string text) {
  out.events.push_back({kind, out.text.size(), 0, std::move(text), {}});
}

// --- the options' own work

void TelnetEngine::EchoChanged(TelnetSide, bool on, TelnetOutput& out) {
  Event(out, on ? TelnetEvent::Kind::EchoOn : TelnetEvent::Kind::EchoOff);
}

void TelnetEngine::TerminalTypeChanged(TelnetSide, bool on, TelnetOutput&) {
  if (!on) terminalTypeAnswers_ = 0;  // agreed afresh, the cycle starts afresh
}

void TelnetEngine::TerminalTypeAsked(std::string_view payload, TelnetOutput& out) {
  if (payload.empty() || static_cast<unsigned char>(payload[0]) != kSend) return;
  // The client's name, what its terminal shows, then its capabilities, the
  // last repeated so the game sees the cycle has ended.
  const std::string answers[] = {settings_.terminalName, settings_.terminalKind,
                                 "MTTS " + std::to_string(settings_.mtts)};
  const std::size_t which = std::min<std::size_t>(terminalTypeAnswers_, 2);
  // The count stops at 3, which min turns back into index 2. With mtts 13 and the default names,
  // successive requests get KELDA-MASTER, ANSI, MTTS 13, MTTS 13.
  terminalTypeAnswers_ = which + 1;
  out.replies += Subnegotiation(kTerminalType, std::string(1, static_cast<char>(kIs)) + answers[which]);
}

void TelnetEngine::WindowSizeChanged(TelnetSide, bool on, TelnetOutput& out) {
  // Forgets the last size sent, so a fresh agreement reports it again even if it has not changed.
  windowSizeSent_.clear();
  if (on) out.replies += WindowSizeIfChanged();
}

// The size is stored even while the option is off; WindowSizeChanged sends it once agreed.
std::string TelnetEngine::SetWindowSize(int columns, int rows) {
  settings_.columns = columns;
  settings_.rows = rows;
  return WindowSizeIfChanged();
}

std::string TelnetEngine::WindowSizeIfChanged() {
  if (!IsOn(kWindowSize, TelnetSide::Ours) || (settings_.columns == 0 && settings_.rows == 0)) return {};
  std::string payload = WindowSizePayload(settings_.columns, settings_.rows);
  if (payload == windowSizeSent_) return {};
  windowSizeSent_ = payload;
  return Subnegotiation(kWindowSize, payload);
}

telnet::EnvironmentValues TelnetEngine::EnvironmentVariables() const {
  return {{"CLIENT_NAME", settings_.terminalName},
          {"CLIENT_VERSION", settings_.clientVersion},
          {"CHARSET", characterSetInUse_},
          {"MTTS", std::to_string(settings_.mtts)}};
}

void TelnetEngine::EnvironmentAsked(std::string_view payload, TelnetOutput& out) {
  if (payload.empty() || static_cast<unsigned char>(payload[0]) != kSend) return;
  // Stays set for the life of the engine; EnvironmentInfo therefore also checks that the option is
  // still on.
  environmentAsked_ = true;
  out.replies +=
      Subnegotiation(kNewEnviron, EnvironmentAnswer(kIs, ReadEnvironmentSend(payload.substr(1)), EnvironmentVariables()));
}

void TelnetEngine::EnvironmentTooLong(unsigned char asked, TelnetOutput& out) {
  if (asked == kSend) out.replies += Subnegotiation(kNewEnviron, std::string(1, static_cast<char>(kIs)));
}

// A game that has asked for the variables hears when one changes.
std::string TelnetEngine::EnvironmentInfo(std::string_view name) const {
  if (!environmentAsked_ || !IsOn(kNewEnviron, TelnetSide::Ours)) return {};
  return Subnegotiation(kNewEnviron, EnvironmentAnswer(kInfo, {{false, std::string(name)}}, EnvironmentVariables()));
}

std::string TelnetEngine::SetTerminal(std::string_view kind, unsigned mtts) {
  settings_.terminalKind = kind;
  // A new kind alone sends nothing, since it is not among the environment variables; the next
  // terminal type answers pick it up from settings_.
  if (mtts == settings_.mtts) return {};
  settings_.mtts = mtts;
  return EnvironmentInfo("MTTS");
}

void TelnetEngine::CharsetAsked(std::string_view payload, TelnetOutput& out) {
  if (payload.empty()) return;
  const auto request = static_cast<unsigned char>(payload[0]);
  if (request == kCharsetTableIs) {
    out.replies += Subnegotiation(kCharset, std::string(1, static_cast<char>(kCharsetTableRejected)));
    return;
  }
  if (request != kCharsetRequest) return;
  const std::vector<std::string> offers = ReadCharsetOffers(payload.substr(1));
  auto utf8 = std::find_if(offers.begin(), offers.end(), [](const std::string& name) { return EqualsNoCase(name, "UTF-8"); });
  if (!settings_.utf8Allowed || utf8 == offers.end()) {
    out.replies += Subnegotiation(kCharset, std::string(1, static_cast<char>(kCharsetRejected)));
    return;
  }
  // Echoes the name as the game spelt it, since the match ignores case; the engine itself records
  // "UTF-8".
  out.replies += Subnegotiation(kCharset, static_cast<char>(kCharsetAccepted) + *utf8);
  characterSetInUse_ = "UTF-8";
  Event(out, TelnetEvent::Kind::CharsetAgreed, characterSetInUse_);
  // Must follow the assignment above, because the announcement reads characterSetInUse_.
  out.replies += EnvironmentInfo("CHARSET");
}

void TelnetEngine::CharsetTooLong(unsigned char asked, TelnetOutput& out) {
  if (asked == kCharsetRequest) {
    out.replies += Subnegotiation(kCharset, std::string(1, static_cast<char>(kCharsetRejected)));
  } else if (asked == kCharsetTableIs) {
    out.replies += Subnegotiation(kCharset, std::string(1, static_cast<char>(kCharsetTableRejected)));
  }
}

void TelnetEngine::MsspReceived(std::string_view payload, TelnetOutput& out) {
  Event(out, TelnetEvent::Kind::Mssp);
  out.events.back().variables = ReadMssp(payload);
}

void TelnetEngine::CompressionAsked(std::string_view payload, TelnetOutput& out) {
  if (!payload.empty() || inflater_) return;
  // Creating the inflater is the signal Parse looks for after each subnegotiation. A second start
  // while one is running is ignored above, so it cannot replace the stream in use.
  inflater_ = std::make_unique<Inflater>();
  Event(out, TelnetEvent::Kind::CompressionStarted);
}

void TelnetEngine::GmcpChanged(TelnetSide, bool on, TelnetOutput& out) {
  if (!on) return;
  out.replies += GmcpMessage("Core.Hello", "{\"client\":" + JsonString(settings_.clientName) +
                                               ",\"version\":" + JsonString(settings_.clientVersion) + "}");
  std::string packages;
  for (const std::string& package : settings_.gmcpPackages) {
    // The comma goes before each package but the first; with no packages the message carries "[]".
    packages += (packages.empty() ? "" : ",") + JsonString(package);
  }
  out.replies += GmcpMessage("Core.Supports.Set", "[" + packages + "]");
}

void TelnetEngine::GmcpReceived(std::string_view payload, TelnetOutput& out) {
  Event(out, TelnetEvent::Kind::Gmcp, std::string(payload));
}

std::string TelnetEngine::GmcpMessage(std::string_view package, std::string_view json) const {
  if (!IsOn(kGmcp, TelnetSide::Game)) return {};
  std::string message(package);
  // Without data the message is the package name alone, with no trailing blank.
  if (!json.empty()) message.append(" ").append(json);
  return Subnegotiation(kGmcp, message);
}

}  // namespace kelda
