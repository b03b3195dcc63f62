#pragma once
// The words the gauges are spoken in: "HP 75 of 100", all three on the
// gauges' key, and the band a gauge's colour stands for.

#include <QString>
#include <cstdint>

#include "session/SharedState.h"

namespace kelda {

// "HP 75 of 100"; "HP 75" without a maximum; "HP no reading yet".
QString GaugeWords(Gauge which, const GaugeState& gauge, std::int16_t maximum);
// "HP 75 of 100, MP 40 of 50, CR 5 of 20".
QString AllGaugesWords(const HealthState& health);
// The colour's name as a gauge shows it ("orange"); empty for another colour.
QString BandWords(Colour colour);
// A gauge that went into another band: "HP orange, 35 of 100".
QString BandChangeWords(Gauge which, const HealthState& health);
// The maximum the gauge's bands are worked out from.
std::int16_t GaugeMaximum(const HealthState& health, Gauge which);

}  // namespace kelda
