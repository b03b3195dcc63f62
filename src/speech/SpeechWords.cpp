/*
 * Puts gauge states into spoken phrases. Each phrase is the gauge's short name followed by its
 * reading, with the band's colour between them when the band has changed. One helper words the
 * reading for all of them, so the gauges' key and a band change give the same numbers in the same
 * way.
 */
#include "speech/SpeechWords.h"

#include <QStringList>

namespace kelda {

namespace {

QString Name(Gauge which) {
  return QString::fromLatin1(which == Gauge::Hits ? "HP" : which == Gauge::Mana ? "MP" : "CR");
}

// A missing value is checked first, as it can't be dereferenced. A maximum of 0 or less counts as
// unknown: 75 is "75 of 100" with a maximum of 100, but just "75" with 0.
QString Reading(const GaugeState& gauge, std::int16_t maximum) {
  if (!gauge.value) return QStringLiteral("no reading yet");
  if (maximum <= 0) return QString::number(*gauge.value);
  return QStringLiteral("%1 of %2").arg(*gauge.value).arg(maximum);
}

}  // namespace

std::int16_t GaugeMaximum(const HealthState& health, Gauge which) {
  return which == Gauge::Hits ? health.healthLeftMax : which == Gauge::Mana ? health.healthCenterMax : health.healthRightMax;
}

QString GaugeWords(Gauge which, const GaugeState& gauge, std::int16_t maximum) {
  return Name(which) + QLatin1Char(' ') + Reading(gauge, maximum);
}

QString AllGaugesWords(const HealthState& health) {
  QStringList words;
  for (Gauge which : {Gauge::Hits, Gauge::Mana, Gauge::Carry}) {
    words << GaugeWords(which, health.Of(which), GaugeMaximum(health, which));
  }
  return words.join(QStringLiteral(", "));
}

QString BandWords(Colour colour) {
  switch (colour) {
    case kGaugeDarkGreen: return QStringLiteral("dark green");
    case kGaugeGreen: return QStringLiteral("green");
    case kGaugeYellow: return QStringLiteral("yellow");
    case kGaugeOrange: return QStringLiteral("orange");
    case kGaugeRed: return QStringLiteral("red");
    default: return {};
  }
}

QString BandChangeWords(Gauge which, const HealthState& health) {
  const GaugeState& gauge = health.Of(which);
  return Name(which) + QLatin1Char(' ') + BandWords(gauge.colour) + QStringLiteral(", ") +
         Reading(gauge, GaugeMaximum(health, which));
}

}  // namespace kelda
