#pragma once
// The send path and the end of the connection.

#include <string>
#include <string_view>

namespace kelda {

class Session;

// Sends all of `rest` on the game socket, in as many calls as the socket
// takes, advancing `rest` past what was sent. Returns the last call's
// result: -1 when the socket refused before everything was sent. Shared by
// SendToMud and the dispatcher's own send.
int SendWhole(Session& session, std::string_view& rest);

// Sends the text whole with one retry, telling each failed attempt in the
// terminal's caption, where `shown` stands for the text. After a second
// failure while connected the player is told and the socket is closed, and
// the result is false. Shared by SendToMud and the dispatcher's own send,
// which differ in what they do next.
bool SendWithRetry(Session& session, std::string_view text, std::string_view shown);

// Puts one piece of text on the game connection with the line end (unless a
// file is playing), one retry, and the echo. Secret text (the password) is
// never shown in a caption or echoed.
void SendToMud(Session& session, std::string text, bool secret = false);

// Closes the connection, releases the sockets layer, says so when the player
// asked to go link-dead, and ends the program. Never returns.
[[noreturn]] void Disconnect(Session& session);

}  // namespace kelda
