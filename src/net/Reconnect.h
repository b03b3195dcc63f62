#pragma once
// Connecting again: File > Reconnect at once, and with [Connection]
// AutoReconnect=N after the game has dropped the connection (not after the
// player typed QUIT): N seconds, then waits that double up to a bound, each
// try told in the terminal, until a connection is made, the player connects
// himself, or presses Escape.

namespace kelda {

class Session;

// The longest wait between two tries.
inline constexpr int kLongestReconnectWaitS = 300;

// "File > Reconnect": the last server again, at once.
void ReconnectCommand(Session& session);
// A try to connect again failed: the next one waits, told in the terminal.
void ReconnectLater(Session& session);
// The game has dropped a connection that was made: when the settings ask
// for it, a try waits. A connection that ended within the short-connection
// time of being made was a failed try, so the wait goes on growing; after a
// longer one the waits start again from the first. Returns the wait in
// seconds, which the caller tells with the drop; 0 when none follows.
int ReconnectAfterDrop(Session& session);
// The wait is over: the next try.
void ReconnectNow(Session& session);
// Nothing more is tried until the game drops a connection again.
void StopReconnecting(Session& session);
// The seconds before try `tries` (1 the first) with a first wait of `first`.
int ReconnectWait(int first, int tries);

}  // namespace kelda
