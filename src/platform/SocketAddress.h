#pragma once
// The internet socket address record as the connection code fills it:
// family 2, port and address in network byte order, eight reserved zero bytes.

#include <array>
#include <cstdint>

namespace kelda {

struct SocketAddress {
  std::int16_t family = 0;
  std::uint16_t port = 0;      // network byte order
  std::uint32_t address = 0;   // network byte order
  std::array<std::uint8_t, 8> zero{};
};

}  // namespace kelda
