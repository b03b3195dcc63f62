#include "net/Connect.h"

#include "app/Session.h"

namespace kelda {

void ConnectCommand(Session&) {}

std::string AddrToIP(Session&, const std::string&) { return "255.255.255.255"; }
std::uint32_t GetHostByNameAlias(Session&, const std::string&) { return 0xFFFFFFFFu; }
std::string getascip(Session&, std::uint32_t) { return "255.255.255.255"; }

}  // namespace kelda
