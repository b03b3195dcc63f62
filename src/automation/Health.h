#pragma once
// The health monitor: gauge values read out of the game's prompt.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Colour.h"

class QLabel;

namespace kelda {

class Session;

// Gauge colours.
inline constexpr Colour kGaugeDarkGreen = 0x00C000;
inline constexpr Colour kGaugeGreen = 0x00FF00;
inline constexpr Colour kGaugeYellow = 0xFFFF00;
inline constexpr Colour kGaugeOrange = 0xC04000;
inline constexpr Colour kGaugeRed = 0xFF0000;

void LoadHealthSettings(Session& session);
void ParseHealth(Session& session, const std::string& line);
// `gauge` is "HP", "MP" or "CR".
void CheckCritical(Session& session, std::string_view gauge, std::int16_t value);

// The background colour a gauge shows.
Colour GaugeColour(const QLabel* gauge);

}  // namespace kelda
