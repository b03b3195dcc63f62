#pragma once
// The Connect command and the address look-ups it uses.

#include <cstdint>
#include <string>
#include <vector>

namespace kelda {

class Session;
struct ServerAddress;

// "&Connect", and the connect at start-up when the command line names a server.
void ConnectCommand(Session& session);
// At start-up, with the program's command line.
void ConnectAtStartUp(Session& session);
// The last server again, without asking (File > Reconnect, and each try
// after the game dropped the connection).
void ConnectAgain(Session& session);
// Connects to the server without asking: encrypted when it was played so
// before. The window stays live meanwhile.
void ConnectToServer(Session& session, const ServerAddress& server);
// While a game is connected, asks whether to close that connection for a
// new one; true when there is none or the player agrees.
bool MayCloseForNewConnection(Session& session);
// Escape: a connect under way, or a wait before connecting again, stops.
// False when there was none.
bool StopConnecting(Session& session);
// Whether File > Connect asks in one box and connects without stopping the
// window ([Connection] ServerBox=1).
bool UsesServerBox(Session& session);
// The servers connected to, newest first, as kept in kelda.ini.
std::vector<std::string> RecentServers(Session& session);
// At most this many are kept.
inline constexpr int kRecentServers = 10;
// A new connection starts with nothing of the last one: no half line, no
// telnet state, nothing waiting to be sent, no secret typing.
void ForgetLastConnection(Session& session);

// The numeric dotted form of a numeric address or host name, or
// "255.255.255.255" when it cannot be resolved.
std::string AddrToIP(Session& session, const std::string& AddrOrIP);
// The address of a numeric dotted address or host name, in network byte
// order, or -1 (all bits set).
std::uint32_t GetHostByNameAlias(Session& session, const std::string& hostname);
// The dotted form of an address, or "255.255.255.255".
std::string getascip(Session& session, std::uint32_t inn);

}  // namespace kelda
