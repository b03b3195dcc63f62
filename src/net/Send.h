#pragma once
// The send path and the end of the connection.

#include <string>
#include <string_view>

namespace kelda {

class Session;

// How a command goes out: with the line end, as a typed command does, or
// without one, as the commands of a played file do (a file's line end comes
// with its next command, and the last one's when it has played).
enum class LineEnd { Add, None };

enum class SendResult {
  // Taken by the socket, or waiting in the output queue behind what was
  // given before it.
  Sent,
  // The connection has ended (the game closed it, stopped reading, or a send
  // failed twice); the player has been told, and the program goes on.
  ConnectionEnded,
};

// Sends game text with one retry, telling each failed attempt in the
// terminal's caption, where `shown` stands for the text. A byte 255 goes out
// doubled, as telnet data. Shared by SendToMud and the dispatcher's own
// send, which differ in what they do afterwards.
SendResult SendWithRetry(Session& session, std::string_view text, std::string_view shown);

// While one lives, and [Connection] GatherSends is on, the commands sent
// wait in the output queue, and they go out together when the last one goes,
// in as few writes as the socket takes. A batch of the game's lines makes
// one: its triggers' commands then cost one write, not one each. Their
// echo and their log record come at once, as ever; the telnet engine's
// answers, a question to the player and the program's own closing of the
// connection send what waits at once.
class GatheredSends {
 public:
  explicit GatheredSends(Session& session);
  ~GatheredSends();
  GatheredSends(const GatheredSends&) = delete;
  GatheredSends& operator=(const GatheredSends&) = delete;
  bool Gathering() const { return gathering_; }

 private:
  Session& session_;
  bool gathering_;
};

// The telnet engine's answers, in order with the game text, through the
// output queue (which says when an answer still waiting is not queued twice).
void SendTelnetReplies(Session& session, std::string_view replies);

// The socket can take more: what waits goes out, as much as it takes.
void SendWaiting(Session& session);

// Puts one piece of text on the game connection, with the line end when
// asked, one retry, and the echo. Secret text (the password) is never shown
// in a caption or echoed.
void SendToMud(Session& session, std::string text, LineEnd lineEnd = LineEnd::Add, bool secret = false);

// A login the client sends for a world: secret, as the password is, and
// echoed and logged as `shown`, its password masked.
void SendLogin(Session& session, std::string text, const std::string& shown);

// A command that could not go out for want of a connection: says so, a
// login's password masked.
void SayNotSent(Session& session, std::string_view text);
// Why something begun under another connection stops: "the connection has
// ended", or "a new connection has been made".
std::string ConnectionChange(const Session& session);

// The game closed the connection: the socket is closed, receiving stops, and
// the terminal and the captions say so. The program stays open, so that the
// player can read and scroll back, and connect again.
void ConnectionClosedByGame(Session& session);
// A send failed for good: the connection ends in the same way, with its own
// notice.
void ConnectionFailed(Session& session);
// The game has stopped reading (nothing taken for the stall limit, or more
// waiting than the output queue holds): taken for gone, as a close is.
void ConnectionStalled(Session& session);
// The player chose to connect again: the current connection is closed
// cleanly first.
void CloseConnection(Session& session);

// Closes the connection, releases the sockets layer, says so when the player
// asked to go link-dead, and ends the program. Never returns.
[[noreturn]] void Disconnect(Session& session);

// Whether no failure ends the program ([Connection] StayOpen=1).
bool StaysOpen(Session& session);

}  // namespace kelda
