#pragma once
// The receive path: the Reader poll, one receive, the assembly of received
// bytes into whole lines, and each line handed through the per-line stages.

#include <string>
#include <string_view>
#include <vector>

namespace kelda {

class Session;

// The socket notification the connection registers for.
inline constexpr int kSocketMessage = 22;
// How long the game must have been quiet before a line that is still
// waiting for its end is taken for a prompt and shown. A line the network
// delivers in two parts is not cut by so short a gap in the middle.
inline constexpr int kPromptQuietMs = 100;
// How long one Reader tick may go on receiving while data waits before it
// lets the window handle the player's keys and clicks.
inline constexpr int kReceiveBudgetMs = 40;

void ReaderTick(Session& session);
void ReceiveData(Session& session);
// What one receive does with the bytes it got, from the telnet filter on:
// whole lines to the log and the per-line stages. `moreWaiting` tells
// whether the socket holds more already, so that an unfinished last line is
// not taken for a prompt.
void HandleReceived(Session& session, std::string_view received, bool moreWaiting);
// The game has been quiet: an unfinished line still waiting is a prompt.
void PromptQuiet(Session& session);
// Every line in order through the stages and into the terminal.
void ProcessIncoming(Session& session, const std::vector<std::string>& lines);
// Keeps the words of a line in lineWords (slots 0..254); returns their number.
long SplitWords(Session& session, const std::string& line);
// Whether a line asks for the password: it ends with "Password:" in any
// letter case, blanks after it allowed.
bool AsksForPassword(std::string_view line);

}  // namespace kelda
