#pragma once
// Telnet as today's game servers speak it, one engine per connection: the
// received bytes in, the game text out, with where the game marked its
// prompts, the answers to send back and what happened on the way (the game
// now echoes, a GMCP message, compression started, ...).
//
// Each option's state on each side is kept by the "Q method" of RFC 1143
// (no, yes, wanting no, wanting yes, and a queued change of mind), so an
// answer goes out only when the state changes and no negotiation loop is
// possible. An option that is switched off, or not known, is refused once
// per state, so with every option off the engine answers byte for byte as a
// client that supports none.
//
// Commands and subnegotiations cut across receives are kept until whole. A
// subnegotiation longer than the bound is dropped whole; a CHARSET or
// NEW-ENVIRON request dropped so is still answered (refused, or with no
// variables), as those standards want every request answered. Compressed input
// (MCCP2) is inflated in steps of at most `inflateStep` bytes per Receive:
// after a step that stopped at the bound, HasPending() is true and
// Receive({}) hands out the next step.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/TelnetPayloads.h"

namespace kelda {

class Inflater;

// What the engine does; every option is off unless switched on.
struct TelnetSettings {
  bool echo = false;             // the game may echo (it hides a password that way)
  bool suppressGoAhead = false;  // SGA offers are taken up both ways
  bool terminalType = false;     // TTYPE with the MUD terminal type standard
  bool endOfRecord = false;      // the game may mark prompts with EOR
  bool windowSize = false;       // NAWS
  bool environment = false;      // NEW-ENVIRON, for the four variables below
  bool charset = false;          // CHARSET: UTF-8 taken when offered and allowed
  bool mssp = false;             // the server's status variables
  bool compression = false;      // MCCP2
  bool gmcp = false;             // game data as JSON messages

  // The client's name for GMCP and its version, for GMCP and NEW-ENVIRON.
  std::string clientName = "KELDA Master";
  std::string clientVersion = KELDA_VERSION;
  // What TTYPE and NEW-ENVIRON call the client: a terminal type name
  // (letters, digits and hyphens).
  std::string terminalName = "KELDA-MASTER";
  // The second TTYPE answer: what the terminal shows, e.g. XTERM-256COLOR,
  // ANSI or DUMB.
  std::string terminalKind = "ANSI";
  unsigned mtts = 0;                  // the telnet::kMtts... bits that are true
  std::string characterSet = "ISO-8859-1";  // what the client reads until CHARSET agrees another
  bool utf8Allowed = false;           // CHARSET may agree UTF-8
  std::vector<std::string> gmcpPackages = {"Char 1"};
  // The window size NAWS reports; 0 by 0 is not known yet, and nothing is
  // reported until it is.
  int columns = 0;
  int rows = 0;

  // A subnegotiation longer than this (a GMCP message, say) is dropped whole.
  std::size_t longestSubnegotiation = 65536;
  // The most inflated bytes one Receive hands out.
  std::size_t inflateStep = 16384;
};

enum class TelnetSide { Ours, Game };

struct TelnetEvent {
  enum class Kind {
    EchoOn,                // the game echoes: what the player types now is a password
    EchoOff,
    PromptsMarked,         // the first IAC GA or IAC EOR: the game marks its prompts
    Gmcp,                  // `text`: the message, "Package.Name json"
    Mssp,                  // `variables`
    CharsetAgreed,         // `text`: the character set the connection now uses
    CompressionStarted,
    CompressionEnded,      // the game ended the compressed stream; what follows is plain
    CompressionFailed,     // `text`: why; compression is off for the rest of the connection
    SubnegotiationDropped, // `option`'s subnegotiation was longer than the bound
  };
  Kind kind;
  std::size_t at = 0;  // where in the output's text it happened
  unsigned char option = 0;
  std::string text;
  std::vector<telnet::MsspVariable> variables;
  bool operator==(const TelnetEvent&) const = default;
};

struct TelnetOutput {
  std::string text;                     // the game text, every telnet command taken out
  std::vector<std::size_t> promptEnds;  // positions in `text` where the game marked a prompt's end
  std::string replies;                  // to send to the game, in order
  std::vector<TelnetEvent> events;      // in order; each with its position in `text`
};

class TelnetEngine {
 public:
  explicit TelnetEngine(TelnetSettings settings = {});
  ~TelnetEngine();
  TelnetEngine(const TelnetEngine&) = delete;
  TelnetEngine& operator=(const TelnetEngine&) = delete;

  // Reads received bytes (after anything still pending from earlier). The
  // output's positions count from the start of its own text.
  TelnetOutput Receive(std::string_view received);
  // Compressed input is waiting beyond the last step: call Receive({})
  // until this is false before receiving more, so that what waits stays
  // within one receive.
  bool HasPending() const;

  // The terminal's size as the player sees it; sent once NAWS is agreed and
  // the size known, and again only when it changes. Returns the bytes to send.
  std::string SetWindowSize(int columns, int rows);
  // What the terminal shows changed (colours, encoding): later TTYPE answers
  // say so, and NEW-ENVIRON tells a game that has asked. Returns the bytes
  // to send.
  std::string SetTerminal(std::string_view kind, unsigned mtts);
  // Asks the game to switch an option on or off on one side (RFC 1143's
  // queued request when a negotiation is under way). False when there is
  // nothing to ask: the option is already so, or switched off here.
  bool Ask(unsigned char option, TelnetSide side, bool on, TelnetOutput& out);
  // A GMCP message to send, framed; empty while GMCP is not agreed.
  std::string GmcpMessage(std::string_view package, std::string_view json) const;

  bool IsOn(unsigned char option, TelnetSide side) const;
  bool Compressing() const { return inflater_ != nullptr; }

 private:
  enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
  enum class Q : unsigned char { No, Yes, WantNo, WantYes };
  struct SideState {
    Q state = Q::No;
    bool opposite = false;  // a change of mind queued while waiting for the answer
    bool refused = false;   // in state No: the last offer was refused already
  };
  struct OptionRow;
  static const OptionRow* Row(unsigned char option);

  std::size_t Parse(std::string_view bytes, TelnetOutput& out);
  void Negotiate(unsigned char verb, unsigned char option, TelnetOutput& out);
  void EndSubnegotiation(TelnetOutput& out);
  void Inflate(std::string_view input, std::size_t& at, std::size_t& budget, TelnetOutput& out);
  bool Accepts(unsigned char option, TelnetSide side) const;
  void SetState(unsigned char option, TelnetSide side, Q state, TelnetOutput& out);
  SideState& Side(unsigned char option, TelnetSide side);
  void Send(TelnetOutput& out, unsigned char verb, unsigned char option);
  void Event(TelnetOutput& out, TelnetEvent::Kind kind, std::string text = {});
  void Keep(char byte);
  std::string WindowSizeIfChanged();
  std::string EnvironmentInfo(std::string_view name) const;
  telnet::EnvironmentValues EnvironmentVariables() const;

  // The options' own work: when one goes on or off, and their subnegotiations.
  void EchoChanged(TelnetSide side, bool on, TelnetOutput& out);
  void TerminalTypeChanged(TelnetSide side, bool on, TelnetOutput& out);
  void WindowSizeChanged(TelnetSide side, bool on, TelnetOutput& out);
  void GmcpChanged(TelnetSide side, bool on, TelnetOutput& out);
  void TerminalTypeAsked(std::string_view payload, TelnetOutput& out);
  void EnvironmentAsked(std::string_view payload, TelnetOutput& out);
  void CharsetAsked(std::string_view payload, TelnetOutput& out);
  // Requests over the bound: a character set refused, no variables.
  void EnvironmentTooLong(unsigned char asked, TelnetOutput& out);
  void CharsetTooLong(unsigned char asked, TelnetOutput& out);
  void MsspReceived(std::string_view payload, TelnetOutput& out);
  void CompressionAsked(std::string_view payload, TelnetOutput& out);
  void GmcpReceived(std::string_view payload, TelnetOutput& out);

  TelnetSettings settings_;
  std::array<bool, 256> enabled_{};
  std::array<SideState, 256> ours_{};
  std::array<SideState, 256> game_{};

  State state_ = State::Data;
  unsigned char verb_ = 0;
  std::string subnegotiation_;
  unsigned char subnegotiationOption_ = 0;
  std::size_t subnegotiationLength_ = 0;  // the option byte and the payload, as received
  bool promptsMarked_ = false;

  std::unique_ptr<Inflater> inflater_;
  std::string pending_;       // received bytes not read yet: compressed input beyond the last step
  bool inflaterFull_ = false;  // the last step stopped at its bound

  std::size_t terminalTypeAnswers_ = 0;
  std::string windowSizeSent_;  // the NAWS payload last sent
  std::string characterSetInUse_;
  bool environmentAsked_ = false;
};

}  // namespace kelda
