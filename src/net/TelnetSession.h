#pragma once
// The telnet engine in the session: its options as kelda.ini sets them, what
// its events do (the game's echo, game data, compression trouble), the window
// size the game is told, and what the game has told of itself out of band.
//
// A kelda.ini without [Telnet] Negotiate=1 gets an engine with every option
// off, which refuses each one as the client always has.

#include <QJsonValue>
#include <string>
#include <string_view>
#include <vector>

#include "net/TelnetEngine.h"

namespace kelda {

class Session;

// How long a resize or font change must have settled before the game hears
// the new size: one report for a whole drag of the window's edge.
inline constexpr int kWindowSizeSettleMs = 200;

// The engine's options from [Telnet], and what the terminal is.
TelnetSettings ReadTelnetSettings(Session& session);
// A new connection: a new engine, and nothing kept of what the last game
// said or asked.
void StartTelnet(Session& session);
// The game's vitals (GMCP Char.Vitals), for the gauges.
struct GmcpVitals {
  QJsonValue data;
};
// What the engine reported while reading one step of a receive; returns the
// vitals it brought, which the flow hands to the gauges.
std::vector<GmcpVitals> HandleTelnetEvents(Session& session, const std::vector<TelnetEvent>& events);
// The terminal's size as the player sees it, told to the game when NAWS is
// agreed and the size is new; nothing until the window's size has settled.
void SendWindowSize(Session& session);
// The window is on screen: its size settles from now, like a resize's.
void TerminalShown(Session& session);
// A resize, a font change or the window's showing has settled: the size is
// the one the player sees, and the game hears it.
void WindowSizeSettled(Session& session);
// Colours were switched on or off: later terminal type answers say so, and a
// game that asked for the client's environment hears the new bits.
void TerminalLookChanged(Session& session);
// The game has taken over the echo, as the engine stands after what has
// been received: its password prompt needs no box.
bool GameHidesTheEcho(const Session& session);
// Typing is shown and kept again: the game echoes no more, or the
// connection has ended. What was typed while masked (half a password) goes
// with the mask; what the box held before the mask came on stays.
void EndSecretTyping(Session& session);

// The lines #gmcp and #mssp show: the last message of each package (or of
// the one named), and the server's variables.
std::vector<std::string> GmcpReport(const Session& session, std::string_view package);
std::vector<std::string> MsspReport(const Session& session);

}  // namespace kelda
