#pragma once
// The payloads of telnet subnegotiations, read and written as bytes: pure
// functions, no state, so each is tested on literal bytes and the engine only
// decides when to call them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelda::telnet {

// IAC SB option payload IAC SE, every IAC of the payload doubled.
std::string Subnegotiation(unsigned char option, std::string_view payload);

// NAWS: the width and the height, each as two bytes, high byte first. A size
// beyond what two bytes hold is sent as the largest they do.
std::string WindowSizePayload(int columns, int rows);

// NEW-ENVIRON.
struct EnvironmentName {
  bool user = false;  // asked as USERVAR rather than VAR
  std::string name;   // empty: every variable of that kind
  bool operator==(const EnvironmentName&) const = default;
};
// What the game asks for after SEND: the names, their escapes undone. An
// empty list asks for everything.
std::vector<EnvironmentName> ReadEnvironmentSend(std::string_view afterSend);
using EnvironmentValues = std::vector<std::pair<std::string, std::string>>;
// The answer (IS, or INFO for values that changed later): each name asked
// that the client knows with its value, each name it does not know without
// one, as the standard says an undefined variable is answered. `known` are
// VARs; the client has no USERVARs.
std::string EnvironmentAnswer(unsigned char isOrInfo, const std::vector<EnvironmentName>& asked,
                              const EnvironmentValues& known);

// CHARSET REQUEST: the character sets offered, in the game's order.
std::vector<std::string> ReadCharsetOffers(std::string_view afterRequest);

// MSSP: the server's variables, each with one value or more.
struct MsspVariable {
  std::string name;
  std::vector<std::string> values;
  bool operator==(const MsspVariable&) const = default;
};
std::vector<MsspVariable> ReadMssp(std::string_view payload);

// A text as a JSON string, quotes included, for the messages the client
// writes itself.
std::string JsonString(std::string_view text);

}  // namespace kelda::telnet
