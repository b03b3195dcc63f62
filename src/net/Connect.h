#pragma once
// The Connect command and the address look-ups it uses.

#include <cstdint>
#include <string>

namespace kelda {

class Session;

// "&Connect", and the connect at start-up when the command line names a server.
void ConnectCommand(Session& session);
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
