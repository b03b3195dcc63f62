#include "net/ServerAddress.h"

#include <arpa/inet.h>

#include "platform/TextRules.h"

namespace kelda {

namespace {

constexpr std::string_view kSchemeMark = "://";
constexpr std::string_view kExample = "for example mud.example.org:4000";

ServerAddressReading Refuse(std::string error) { return {std::nullopt, std::move(error)}; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

ServerAddressReading NoPort(std::string_view written) {
  // "mud.example.org 4000": the player meant the two joined by a colon.
  std::size_t blank = written.rfind(' ');
  // The hint needs a number as the last word. The limit is far above 65535, so that a port out of
  // range still gets the hint about the colon.
  if (blank != std::string_view::npos && WholeNumberFrom(written.substr(blank + 1), 0, 999999999)) {
    std::string joined = TrimRight(written.substr(0, blank)) + ":" + Trim(written.substr(blank + 1));
    return Refuse(Quoted(written) + " has no ':' before the port: write the two joined, as in " + joined + ".");
  }
  return Refuse(Quoted(written) + " has no port: write it after a ':', " + std::string(kExample) + ".");
}

// A host name as the system's resolver takes it, or a dotted IPv4 address.
// Anything else (a blank, a control character, a stray symbol) could only
// fail later as "no such host", which would hide the typing mistake.
bool IsHostName(std::string_view host) {
  // An empty host passes this loop, so the caller refuses that case first.
  for (char c : host) {
    bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

// The longest name the system gives a network interface.
constexpr std::size_t kLongestInterfaceName = 15;

// The zone of a link-local address: the interface it is reached through, by
// name ("eth0", "wlp2s0", "br-lan") or by number. Anything else could only
// fail at the connect, or not read back as the same server. Interface names
// hold the characters of host names.
bool IsZone(std::string_view zone) {
  return !zone.empty() && zone.size() <= kLongestInterfaceName && IsHostName(zone);
}

// An IPv6 address without its zone. inet_pton reads a C string, so a NUL
// would end the address early and let what follows it through.
bool IsIpv6Address(std::string_view address) {
  if (address.find('\0') != std::string_view::npos) return false;
  const std::string text(address);
  in6_addr parsed{};
  return ::inet_pton(AF_INET6, text.c_str(), &parsed) == 1;
}

}  // namespace

std::string ServerAddress::HostPort() const {
  std::string port = Decimal(this->port);
  // Only an IPv6 host holds a colon. Bracketed, as in "[::1]:4000", its own colons stay apart from
  // the one before the port.
  if (host.find(':') != std::string::npos) return "[" + host + "]:" + port;
  return host + ":" + port;
}

std::string ServerAddress::Text() const { return (tls ? "tls://" : "") + HostPort(); }

ServerAddressReading ReadServerAddress(std::string_view text) {
  const std::string_view written = TrimView(text);
  if (written.empty()) {
    return Refuse("No server given: write it as host:port, " + std::string(kExample) + ".");
  }

  ServerAddress address;
  std::string_view rest = written;
  if (std::size_t mark = rest.find(kSchemeMark); mark != std::string_view::npos) {
    std::string_view scheme = rest.substr(0, mark);
    if (EqualsNoCase(scheme, "tls")) {
      address.tls = true;
    } else if (!EqualsNoCase(scheme, "telnet")) {
      return Refuse(Quoted(rest.substr(0, mark + kSchemeMark.size())) +
                    " is not a kind of connection this program makes: write host:port, or "
                    "tls://host:port for an encrypted one.");
    }
    rest = TrimView(rest.substr(mark + kSchemeMark.size()));
    if (rest.empty()) {
      return Refuse("No server given after " + Quoted(written) + ": write it as " + std::string(written) +
                    "host:port.");
    }
  }
  if (!rest.empty() && rest.back() == '/') rest = TrimView(rest.substr(0, rest.size() - 1));

  std::string_view portText;
  if (!rest.empty() && rest.front() == '[') {
    std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      return Refuse(Quoted(written) + " opens a '[' it does not close: write an IPv6 address as [2001:db8::7]:4000.");
    }
    std::string_view host = TrimView(rest.substr(1, close - 1));
    const std::size_t percent = host.find('%');
    if (!IsIpv6Address(host.substr(0, percent))) return Refuse(Quoted(host) + " in brackets is not an IPv6 address.");
    if (percent != std::string_view::npos && !IsZone(host.substr(percent + 1))) {
      return Refuse(Quoted(host.substr(percent + 1)) +
                    " after the '%' is not a network interface: write its name or number, as in [fe80::1%eth0]:4000.");
    }
    address.host = std::string(host);
    std::string_view after = TrimView(rest.substr(close + 1));
    if (after.empty()) return NoPort(written);
    if (after.front() != ':') {
      return Refuse(Quoted(written) + " needs a ':' between the ']' and the port, as in [" + address.host +
                    "]:4000.");
    }
    portText = after.substr(1);
  } else {
    std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return NoPort(written);
    std::string_view host = TrimView(rest.substr(0, colon));
    portText = rest.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) {
      return Refuse(Quoted(written) + " looks like an IPv6 address: put it in brackets, as in [" +
                    std::string(host) + "]:" + Trim(portText) + ".");
    }
    if (host.empty()) {
      return Refuse(Quoted(written) + " has no host before the port: write it as host:port, " +
                    std::string(kExample) + ".");
    }
    if (!IsHostName(host)) {
      return Refuse(Quoted(host) + " is not a host name: a host name holds only letters, digits, '-' and '.'.");
    }
    address.host = std::string(host);
  }

  portText = TrimView(portText);
  if (portText.empty()) return NoPort(written);
  std::optional<long> port = WholeNumberFrom(portText, 1, 65535);
  if (!port) return Refuse(Quoted(portText) + " is not a port: a port is a whole number from 1 to 65535.");
  address.port = static_cast<std::uint16_t>(*port);
  return {address, {}};
}

}  // namespace kelda
