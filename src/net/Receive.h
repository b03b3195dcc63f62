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

void ReaderTick(Session& session);
void ReceiveData(Session& session);
// What one receive does with the bytes it got, from the telnet engine on:
// whole lines to the log and the per-line stages. Compressed input that
// inflates past one step leaves the rest in the engine, for the next
// ReceiveData before it reads the socket again. `moreWaiting` tells
// whether the socket holds more already, so that the wait for a quiet game
// starts only once it has sent what it had.
void HandleReceived(Session& session, std::string_view received, bool moreWaiting);
// The game has been quiet a moment: the line still waiting for its end is
// shown, though not yet handed on.
void PromptQuiet(Session& session);
// The game has been quiet for long: a game that has never marked a prompt
// has ended one, and the line still waiting is handed on as that prompt.
void UnmarkedPromptQuiet(Session& session);
// Every line in order through the stages and into the terminal.
void ProcessIncoming(Session& session, const std::vector<std::string>& lines);
// Keeps the words of a line in lineWords (slots 0..254); returns their number.
long SplitWords(Session& session, const std::string& line);
// Whether a line asks for the password: it ends with "Password:" in any
// letter case, blanks after it allowed.
bool AsksForPassword(std::string_view line);

}  // namespace kelda
