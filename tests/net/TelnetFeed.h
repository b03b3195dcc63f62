#pragma once
// Feeding a telnet engine a stream in pieces, as receives cut it, and
// gathering what it gives into one output, as if the stream had come whole.

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "net/TelnetCodes.h"
#include "net/TelnetEngine.h"

namespace kelda {

// Appends `part` to `all`, its positions moved to follow what `all` holds.
inline void Append(TelnetOutput& all, const TelnetOutput& part) {
  const std::size_t offset = all.text.size();
  all.text += part.text;
  for (std::size_t end : part.promptEnds) all.promptEnds.push_back(offset + end);
  all.replies += part.replies;
  for (TelnetEvent event : part.events) {
    event.at += offset;
    all.events.push_back(std::move(event));
  }
}

// One receive and every step of inflated input still waiting after it.
// `steps` counts the Receive calls; `largestStep` is the most text one gave.
struct FeedCounts {
  std::size_t steps = 0;
  std::size_t largestStep = 0;
};
inline void ReceiveAll(TelnetEngine& engine, std::string_view received, TelnetOutput& all, FeedCounts* counts = nullptr) {
  std::string_view next = received;
  do {
    TelnetOutput part = engine.Receive(next);
    next = {};
    if (counts != nullptr) {
      ++counts->steps;
      counts->largestStep = std::max(counts->largestStep, part.text.size());
    }
    Append(all, part);
  } while (engine.HasPending());
}

inline TelnetOutput Feed(TelnetEngine& engine, const std::vector<std::string_view>& pieces) {
  TelnetOutput all;
  for (std::string_view piece : pieces) ReceiveAll(engine, piece, all);
  return all;
}

inline TelnetOutput FeedWhole(const TelnetSettings& settings, std::string_view stream) {
  TelnetEngine engine(settings);
  return Feed(engine, {stream});
}

inline bool SameOutput(const TelnetOutput& a, const TelnetOutput& b) {
  return a.text == b.text && a.promptEnds == b.promptEnds && a.replies == b.replies && a.events == b.events;
}

// The stream cut at the given points (ascending).
inline std::vector<std::string_view> CutAt(std::string_view stream, const std::vector<std::size_t>& points) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t point : points) {
    pieces.push_back(stream.substr(from, point - from));
    from = point;
  }
  pieces.push_back(stream.substr(from));
  return pieces;
}

// Telnet commands written out for test streams.
inline std::string Command(unsigned char verb, unsigned char option) {
  return {static_cast<char>(telnet::kIAC), static_cast<char>(verb), static_cast<char>(option)};
}
inline std::string Will(unsigned char option) { return Command(telnet::kWILL, option); }
inline std::string Wont(unsigned char option) { return Command(telnet::kWONT, option); }
inline std::string Do(unsigned char option) { return Command(telnet::kDO, option); }
inline std::string Dont(unsigned char option) { return Command(telnet::kDONT, option); }
// IAC SB option payload IAC SE, the payload as given (no IAC doubled).
inline std::string Sb(unsigned char option, std::string_view payload) {
  std::string framed{static_cast<char>(telnet::kIAC), static_cast<char>(telnet::kSB), static_cast<char>(option)};
  framed += payload;
  framed += static_cast<char>(telnet::kIAC);
  framed += static_cast<char>(telnet::kSE);
  return framed;
}
inline std::string Ga() { return {static_cast<char>(telnet::kIAC), static_cast<char>(telnet::kGA)}; }
inline std::string Eor() { return {static_cast<char>(telnet::kIAC), static_cast<char>(telnet::kEOR)}; }
inline std::string Byte(unsigned char byte) { return std::string(1, static_cast<char>(byte)); }

inline TelnetSettings EveryOption() {
  TelnetSettings settings;
  settings.echo = settings.suppressGoAhead = settings.terminalType = settings.endOfRecord = true;
  settings.windowSize = settings.environment = settings.charset = settings.mssp = true;
  settings.compression = settings.gmcp = true;
  settings.utf8Allowed = true;
  return settings;
}

inline const char* KindName(TelnetEvent::Kind kind) {
  using K = TelnetEvent::Kind;
  switch (kind) {
    case K::EchoOn: return "EchoOn";
    case K::EchoOff: return "EchoOff";
    case K::PromptsMarked: return "PromptsMarked";
    case K::Gmcp: return "Gmcp";
    case K::Mssp: return "Mssp";
    case K::CharsetAgreed: return "CharsetAgreed";
    case K::CompressionStarted: return "CompressionStarted";
    case K::CompressionEnded: return "CompressionEnded";
    case K::CompressionFailed: return "CompressionFailed";
    case K::SubnegotiationDropped: return "SubnegotiationDropped";
  }
  return "?";
}

inline std::vector<TelnetEvent::Kind> KindsOf(const TelnetOutput& output) {
  std::vector<TelnetEvent::Kind> kinds;
  for (const TelnetEvent& event : output.events) kinds.push_back(event.kind);
  return kinds;
}

// Readable test failures.
inline void PrintTo(TelnetEvent::Kind kind, std::ostream* os) { *os << KindName(kind); }
inline void PrintTo(const TelnetEvent& event, std::ostream* os) {
  *os << KindName(event.kind) << "@" << event.at;
  if (event.option != 0) *os << " option " << static_cast<int>(event.option);
  if (!event.text.empty()) *os << " \"" << event.text << "\"";
  if (!event.variables.empty()) *os << " " << event.variables.size() << " variables";
}

}  // namespace kelda
