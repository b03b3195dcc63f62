#pragma once
// The terminal window's caption, which serves as the status line: the
// receive and send paths, the connection and the terminal itself put their
// short progress texts there. It changes many times within one event.

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelda {

class Session;

void SetCaption(Session& session, std::string_view caption);
// The caption made of several pieces, without building a text for it.
void SetCaption(Session& session, std::initializer_list<std::string_view> pieces);
const std::string& Caption(const Session& session);

// Puts the caption back to what it shows between progress texts: the
// server's address and port (and "(encrypted)" for an encrypted
// connection), "Not connected." before the first connection,
// "Connection closed." from the end of a connection until the next one, or
// "Not connected to HOST:PORT." after a connect that could not be made.
void ShowServerCaption(Session& session);

// What the windows' captions show. The status line above is the terminal
// window's caption of old; with [Display] Captions=Words both say the game
// and the state of its connection in words instead ("127.0.0.1:4000 -
// connected", "127.0.0.1:4000 (encrypted) - connected"), the main window
// after the program's name.
std::string ShownTerminalCaption(const Session& session);
std::string ShownMainCaption(const Session& session, std::string_view caption);

}  // namespace kelda
