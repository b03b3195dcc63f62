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
// The game has dropped the connection: the next try waits, when the
// settings ask for it.
void ReconnectLater(Session& session);
// The wait is over: the next try.
void ReconnectNow(Session& session);
// Nothing more is tried until the game drops a connection again.
void StopReconnecting(Session& session);
// The seconds before try `tries` (1 the first) with a first wait of `first`.
int ReconnectWait(int first, int tries);

}  // namespace kelda
