#pragma once
// The receive path's reading: the socket's bytes through the telnet engine
// (its answers sent at once) and the line assembler into whole lines and
// marked prompts. What the lines then go through is the flow's
// (flow/Incoming); nothing here runs a stage.

#include <string>
#include <string_view>
#include <vector>

#include "net/TelnetEngine.h"

namespace kelda {

class Session;

// The socket notification the connection registers for.
inline constexpr int kSocketMessage = 22;
// How long the game must have been quiet before a line still waiting for
// its end is shown. A line the network delivers in two parts close together
// is drawn once rather than half first.
inline constexpr int kPromptQuietMs = 100;
// How long a game that has never marked a prompt (IAC GA or EOR) must have
// been quiet before the line still waiting is taken for a prompt and handed
// to the stages and the log. A busy game or a slow link pauses inside a line
// for a few hundred milliseconds, and a line cut there is read wrong for
// good (a health value read from half a number); half a second is still soon
// for a prompt that asks something, such as the password.
inline constexpr int kUnmarkedPromptQuietMs = 500;
// How long one Reader tick may go on receiving while data waits before it
// lets the window handle the player's keys and clicks.
inline constexpr int kReceiveBudgetMs = 40;

// What one receive read of the game.
struct Received {
  // Whole lines, and the text they came in as when the log wants it.
  std::vector<std::string> lines;
  // Which of them are prompts the game marked (or, never marking one, left
  // waiting a long quiet), by their place in `lines`.
  std::vector<std::size_t> prompts;
  std::string asSent;
  // The telnet engine's events, and the engine that read them: a line's
  // trigger may end the connection, or make a new one with another engine.
  std::vector<TelnetEvent> events;
  TelnetEngine* engine = nullptr;
  // The game closed the connection; `broken`: an encrypted stream that broke
  // and says why.
  bool gone = false;
  bool broken = false;
};

// A receive begins: the caption says so and no other starts meanwhile.
void BeginReceive(Session& session);
// One receive of at most 1024 bytes, or one step of what compressed input
// inflates to before the socket is read again.
Received ReadGame(Session& session);
// What one receive makes of bytes already read: compressed input that
// inflates past one step leaves the rest in the engine, for the next
// ReadGame. `moreWaiting` tells whether the socket holds more already, so
// that the wait for a quiet game starts only once it has sent what it had.
Received ReadReceived(Session& session, std::string_view received, bool moreWaiting);
// The receive has ended: the pointer and the caption, the end of a game that
// has gone, and the next step of compressed input asked for.
void EndReceive(Session& session, const Received& received);

// Whether the socket, or the inflater, holds data not yet read.
bool DataWaiting(Session& session);
// A receive under way, or more already arrived: the next receive decides
// about a line still waiting for its end.
bool StillReceiving(Session& session);
// Both waits for a quiet game start again.
void WaitForQuietBeforePrompt(Session& session);
// The line still waiting for its end, taken as a prompt by a game that
// never marks one.
Received TakeQuietPrompt(Session& session);

}  // namespace kelda
