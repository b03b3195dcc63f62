#pragma once
// The send path and the end of the connection.

#include <string>

namespace kelda {

class Session;

// Puts one piece of text on the game connection with the line end (unless a
// file is playing), one retry, and the echo. Secret text (the password) is
// never shown in a caption or echoed.
void SendToMud(Session& session, std::string text, bool secret = false);

// Closes the connection, releases the sockets layer, says so when the player
// asked to go link-dead, and ends the program. Never returns.
[[noreturn]] void Disconnect(Session& session);

}  // namespace kelda
