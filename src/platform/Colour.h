#pragma once
// The one colour type of the program: what the terminal, the gauges and the
// palette hold.

#include <cstdint>

namespace kelda {

// A colour as 0xRRGGBB.
using Colour = std::uint32_t;

}  // namespace kelda
