// What the game is told against what the telnet engine believes. Random
// negotiations from the game, cut at every point, are answered through the
// output queue while the socket takes all, some or none of what waits. The
// game's side is modelled from the bytes it received; the engine's answers
// as it gave them, before any queue, are the reference.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TelnetFeed.h"
#include "net/OutputQueue.h"

namespace kelda {
namespace {

using namespace telnet;

// Taken on both sides, on one side only, and not known to the client.
constexpr unsigned char kOptions[] = {kEcho, kWindowSize, kGmcp, kTerminalType, kCharset, 99};

bool IsNegotiation(std::string_view answer) { return answer.size() == 3; }
unsigned char VerbOf(std::string_view answer) { return static_cast<unsigned char>(answer[1]); }
unsigned char OptionOf(std::string_view answer) { return static_cast<unsigned char>(answer[2]); }
// Which side of the option a client's answer speaks of: WILL and WONT of its own.
TelnetSide SideOf(unsigned char verb) { return verb == kWILL || verb == kWONT ? TelnetSide::Ours : TelnetSide::Game; }
bool Agrees(unsigned char verb) { return verb == kWILL || verb == kDO; }

// The client's bytes as answers: negotiations and whole subnegotiations.
std::vector<std::string> Answers(std::string_view bytes) {
  std::vector<std::string> answers;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t length = 3;
    if (bytes.size() - at >= 2 && static_cast<unsigned char>(bytes[at + 1]) == kSB) {
      length = bytes.size() - at;
      for (std::size_t end = at + 2; end + 1 < bytes.size(); ++end) {
        if (static_cast<unsigned char>(bytes[end]) != kIAC) continue;
        if (static_cast<unsigned char>(bytes[end + 1]) == kSE) {
          length = end + 2 - at;
          break;
        }
        ++end;
      }
    }
    answers.emplace_back(bytes.substr(at, length));
    at += length;
  }
  return answers;
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (char c : bytes) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x ", static_cast<unsigned char>(c));
    hex += byte;
  }
  return hex;
}

// The game's side: what it has been told of each side of each option, as
// the last answer it heard for it says.
struct Told {
  std::map<std::pair<TelnetSide, unsigned char>, unsigned char> last;

  void Hear(std::string_view negotiation) { last[{SideOf(VerbOf(negotiation)), OptionOf(negotiation)}] = VerbOf(negotiation); }
  bool Repeats(std::string_view negotiation) const {
    auto told = last.find({SideOf(VerbOf(negotiation)), OptionOf(negotiation)});
    return told != last.end() && told->second == VerbOf(negotiation);
  }
  bool IsOn(unsigned char option, TelnetSide side) const {
    auto told = last.find({side, option});
    return told != last.end() && Agrees(told->second);
  }
};

// The game heard what the engine said, but for negotiations left out as
// repeats of what it had last been told of that side of that option; it
// heard no subnegotiation of an option it had been told is off on both
// sides; and it was told of each option what the engine believes of it.
::testing::AssertionResult HeardAsSaid(std::string_view said, std::string_view heard, const TelnetEngine& engine) {
  const std::vector<std::string> saidAnswers = Answers(said);
  const std::vector<std::string> heardAnswers = Answers(heard);
  Told told;
  std::size_t next = 0;
  for (const std::string& answer : saidAnswers) {
    if (next < heardAnswers.size() && heardAnswers[next] == answer) {
      ++next;
      if (IsNegotiation(answer)) {
        told.Hear(answer);
      } else if (!told.IsOn(OptionOf(answer), TelnetSide::Ours) && !told.IsOn(OptionOf(answer), TelnetSide::Game)) {
        return ::testing::AssertionFailure() << "the game heard " << Hex(answer) << "after it was told the option is off";
      }
      continue;
    }
    if (IsNegotiation(answer) && told.Repeats(answer)) continue;
    return ::testing::AssertionFailure() << "the game never heard the answer " << Hex(answer);
  }
  if (next != heardAnswers.size()) {
    return ::testing::AssertionFailure() << "the game heard " << Hex(heardAnswers[next]) << "which the engine never said";
  }
  for (unsigned char option : kOptions) {
    for (TelnetSide side : {TelnetSide::Ours, TelnetSide::Game}) {
      if (told.IsOn(option, side) == engine.IsOn(option, side)) continue;
      return ::testing::AssertionFailure() << "option " << int(option) << (side == TelnetSide::Ours ? " of the client" : " of the game")
                                           << ": the engine believes it " << (engine.IsOn(option, side) ? "on" : "off")
                                           << ", the game was told otherwise";
    }
  }
  return ::testing::AssertionSuccess();
}

std::string RandomStream(std::mt19937& random) {
  std::string stream;
  const int commands = 4 + static_cast<int>(random() % 12);
  for (int i = 0; i < commands; ++i) {
    const unsigned char option = kOptions[random() % std::size(kOptions)];
    switch (random() % 10) {
      case 0: stream += "x"; break;
      case 1: stream += Sb(kTerminalType, "\x01"); break;
      case 2: stream += Sb(kCharset, "\x01;UTF-8"); break;
      default: stream += Command(static_cast<unsigned char>(kWILL + random() % 4), option); break;
    }
  }
  return stream;
}

// One connection: the engine, its queue, what it said and what the game heard.
struct Connection {
  TelnetEngine engine{EveryOption()};
  OutputQueue queue{nullptr};
  std::string said;
  std::string heard;

  void Say(const std::string& replies) {
    said += replies;
    ASSERT_TRUE(queue.AppendReplies(replies));
  }
  void Receive(std::string_view bytes) { Say(engine.Receive(bytes).replies); }
  // The socket takes `count` bytes of what waits, and the game reads them.
  void Take(std::size_t count) {
    count = std::min(count, queue.Size());
    heard += queue.Front().substr(0, count);
    queue.Consume(count);
  }
};

TEST(TelnetAnswers, WhatTheGameIsToldIsWhatTheEngineBelievesAtEveryCut) {
  std::mt19937 random(1143);
  for (int round = 0; round < 300; ++round) {
    const std::string stream = RandomStream(random);
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
      for (int taken : {0, 1, 2}) {  // nothing, half or all of what waits at the cut
        Connection connection;
        connection.Receive(std::string_view(stream).substr(0, cut));
        connection.Take(taken * connection.queue.Size() / 2);
        // The window may change size meanwhile: its report goes out only while agreed.
        connection.Say(connection.engine.SetWindowSize(80 + static_cast<int>(cut), 24));
        connection.Receive(std::string_view(stream).substr(cut));
        connection.Take(connection.queue.Size());
        ASSERT_TRUE(HeardAsSaid(connection.said, connection.heard, connection.engine))
            << "stream " << Hex(stream) << "cut at " << cut << ", " << taken << " halves taken there";
      }
    }
  }
}

}  // namespace
}  // namespace kelda
