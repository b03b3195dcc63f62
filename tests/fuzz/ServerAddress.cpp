// The server box's reader. Any text is either refused with a reason in words
// or read as a server whose host is text the system's resolver can take (no
// blank, control character or byte outside ASCII; a "%" of an IPv6 zone
// followed by the zone) on a port from 1 to 65535, and whose text, as the
// program writes it into kelda.ini and its messages, reads back as the very
// same server.
//
// Input: the text typed into the server box.

#include <cstdint>
#include <string>

#include "net/ServerAddress.h"
#include "support/FuzzInput.h"

using kelda::fuzz::Require;

namespace {

bool ResolverTakes(const std::string& host) {
  if (host.empty()) return false;
  for (char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7F) return false;
  }
  const std::size_t percent = host.find('%');
  return percent == std::string::npos || (percent + 1 < host.size() && host.find('%', percent + 1) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string written(reinterpret_cast<const char*>(data), size);
  const kelda::ServerAddressReading reading = kelda::ReadServerAddress(written);
  Require(reading.address.has_value() == reading.error.empty(), "a text is read, or refused with a reason",
          {{"written", written}, {"error", reading.error}});
  if (!reading.address) return 0;

  const kelda::ServerAddress& address = *reading.address;
  Require(ResolverTakes(address.host), "the host is text the resolver takes",
          {{"written", written}, {"host", address.host}});
  Require(address.port >= 1, "the port is from 1 to 65535", {{"written", written}});
  const std::string again = address.Text();
  Require(kelda::ReadServerAddress(again).address == address, "what the program writes reads back as the same server",
          {{"written", written}, {"written back", again}});
  return 0;
}
