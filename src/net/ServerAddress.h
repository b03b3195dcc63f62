#pragma once
// A game server as players write it: "mud.example.org:4000", an IPv6
// address in brackets "[2001:db8::7]:4000", "tls://mud.example.org:4000" for
// an encrypted connection, or "telnet://..." as game listings print it.
// Reading one is pure: nothing is looked up; a form that names no server says
// what is wrong with it, in words.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelda {

struct ServerAddress {
  // A host name, a dotted IPv4 address, or an IPv6 address without its brackets.
  std::string host;
  std::uint16_t port = 0;
  bool tls = false;

  // "mud.example.org:4000", "[::1]:4000": how the program names the server
  // in its messages.
  std::string HostPort() const;
  // As the player would write it again, with "tls://" for an encrypted one:
  // reading this text back gives the same server.
  std::string Text() const;

  bool operator==(const ServerAddress&) const = default;
};

struct ServerAddressReading {
  std::optional<ServerAddress> address;
  // Why the text names no server, as a sentence; empty when it does.
  std::string error;
};

// Blanks around the whole text, the host and the port are allowed, as the
// command line has always allowed them; a port is a whole number from 1 to
// 65535; one "/" at the end (as a copied URL has) is allowed. The zone of a
// link-local IPv6 address ("[fe80::1%eth0]") is an interface's name or
// number. Whatever is read, its Text() reads back as the same server.
ServerAddressReading ReadServerAddress(std::string_view text);

}  // namespace kelda
