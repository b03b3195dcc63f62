#pragma once
// The send path and the end of the connection.

#include <string>
#include <string_view>

namespace kelda {

class Session;

// Sends all of `rest` on the game socket, in as many calls as the socket
// takes, advancing `rest` past what was sent. When the socket's buffer is
// full it waits, a bounded time for each stall, for the game to take more.
// Returns the last call's result: -1 when the socket refused before
// everything was sent. The bytes go out as they are (telnet answers use it).
int SendWhole(Session& session, std::string_view& rest);

enum class SendResult {
  Sent,
  // Both attempts failed while connected: the player was told and the
  // socket is closed.
  Failed,
  // The game had already closed the connection; the player has been told.
  Closed,
};

// Sends game text whole with one retry, telling each failed attempt in the
// terminal's caption, where `shown` stands for the text. A byte 255 goes out
// doubled, as telnet data. Shared by SendToMud and the dispatcher's own
// send, which differ in what they do after a failure.
SendResult SendWithRetry(Session& session, std::string_view text, std::string_view shown);

// Puts one piece of text on the game connection with the line end (unless a
// file is playing), one retry, and the echo. Secret text (the password) is
// never shown in a caption or echoed.
void SendToMud(Session& session, std::string text, bool secret = false);

// A command that could not go out for want of a connection: says so.
void SayNotSent(Session& session, std::string_view text);

// The game closed the connection: the socket is closed, receiving stops, and
// the terminal and the captions say so. The program stays open, so that the
// player can read and scroll back, and connect again.
void ConnectionClosedByGame(Session& session);
// A send failed twice and its socket is closed: the connection ends in the
// same way, with its own notice.
void ConnectionFailed(Session& session);
// The player chose to connect again: the current connection is closed
// cleanly first.
void CloseConnection(Session& session);

// Closes the connection, releases the sockets layer, says so when the player
// asked to go link-dead, and ends the program. Never returns.
[[noreturn]] void Disconnect(Session& session);

}  // namespace kelda
