#include "automation/Health.h"

#include <cmath>
#include <optional>

#include "session/Session.h"
#include "session/View.h"
#include "automation/Rescue.h"
#include "net/Gmcp.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"

namespace kelda {

namespace {

constexpr std::size_t kFieldLength = 4;

// The colour of a percentage, or nothing outside 0..100 (the gauge then keeps
// its colour).
std::optional<Colour> BandColour(int percent, bool reversed) {
  if (percent < 0 || percent > 100) return std::nullopt;
  static constexpr Colour kNormal[] = {kGaugeRed, kGaugeOrange, kGaugeYellow, kGaugeGreen,
                                       kGaugeDarkGreen};
  int band = percent >= 80 ? 4 : percent / 20;
  return kNormal[reversed ? 4 - band : band];
}

// The gauge shows a reading.
void ShowValue(Session& session, Gauge gauge, std::int16_t value) {
  session.state.health.Of(gauge).value = value;
  session.view->ShowGauge(gauge, session.state.health.Of(gauge));
}

// The reading of one gauge in a line: the leading number of the up to four
// characters at the marker's end plus the spacing. Nothing when the marker
// is absent or the number does not fit 16 bits.
std::optional<std::int16_t> ReadGauge(const std::string& line, const std::string& marker,
                                      std::int16_t spacing) {
  std::size_t found = FindInUpper(line, marker);
  if (found == std::string::npos) return std::nullopt;
  // A field that would start before the line keeps the part of it that lies
  // inside the line, so a negative spacing can read a value in front of the marker.
  long long start = static_cast<long long>(found) +
                    static_cast<long long>(TrimRight(marker).size()) + spacing;
  long long end = start + static_cast<long long>(kFieldLength);
  long long size = static_cast<long long>(line.size());
  start = std::max(start, 0LL);
  end = std::min(end, size);
  std::string_view field;
  if (start < end) field = std::string_view(line).substr(static_cast<std::size_t>(start),
                                                         static_cast<std::size_t>(end - start));
  return ToInt16(LeadingDecimal(field));
}

}  // namespace

void LoadHealthSettings(Session& session) {
  SharedState& state = session.state;
  state.health.healthLeftTrigger = ReadSetting(session.settings, key::kLeftTrigger);
  state.health.healthLeftMax = LeadingInt16(ReadSetting(session.settings, key::kLeftMax));
  ReadSetting(session.settings, key::kLeftReverse);  // read, and without effect
  state.health.healthCenterTrigger = ReadSetting(session.settings, key::kCenterTrigger);
  state.health.healthCenterMax = LeadingInt16(ReadSetting(session.settings, key::kCenterMax));
  ReadSetting(session.settings, key::kCenterReverse);  // read, and without effect
  state.health.healthRightTrigger = ReadSetting(session.settings, key::kRightTrigger);
  state.health.healthRightMax = LeadingInt16(ReadSetting(session.settings, key::kRightMax));
  state.health.healthSpacing = LeadingInt16(ReadSetting(session.settings, key::kSpacing));
  state.health.healthRightReverse = LeadingInt16(ReadSetting(session.settings, key::kRightReverse));

  const std::string gap(7, ' ');
  session.view->ShowGaugeMarkers(state.health.healthLeftTrigger + gap + state.health.healthCenterTrigger + gap +
                                 state.health.healthRightTrigger);
}

HealthReading ParseHealth(Session& session, const std::string& line) {
  HealthReading reading;
  const SharedState& state = session.state;
  struct Gauge {
    const char* id;
    const std::string& marker;
  };
  const Gauge gauges[] = {{"HP", state.health.healthLeftTrigger},
                          {"MP", state.health.healthCenterTrigger},
                          {"CR", state.health.healthRightTrigger}};
  for (const Gauge& gauge : gauges) {
    if (auto value = ReadGauge(line, gauge.marker, state.health.healthSpacing)) {
      reading.read = true;
      reading.rescue = CheckCritical(session, gauge.id, *value) || reading.rescue;
    }
  }
  return reading;
}

HealthReading ReadGmcpVitals(Session& session, const QJsonValue& data) {
  HealthReading found;
  HealthState& health = session.state.health;
  const std::array<std::string, 6>& names = session.state.telnet.vitalsFields;
  VitalsFields fields;
  for (std::size_t i = 0; i < fields.gauges.size(); ++i) fields.gauges[i] = {names[2 * i], names[2 * i + 1]};
  const std::array<GaugeReading, 3> readings = ReadVitals(data, fields);
  struct Target {
    const char* id;
    std::int16_t& maximum;
  };
  const Target targets[] = {
      {"HP", health.healthLeftMax}, {"MP", health.healthCenterMax}, {"CR", health.healthRightMax}};
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const GaugeReading& reading = readings[i];
    if (reading.maximum) {
      if (std::optional<std::int16_t> maximum = ToInt16(*reading.maximum)) targets[i].maximum = *maximum;
    }
    if (!reading.value) continue;
    if (std::optional<std::int16_t> value = ToInt16(*reading.value)) {
      found.rescue = CheckCritical(session, targets[i].id, *value, ReadFrom::Message) || found.rescue;
    }
  }
  return found;
}

bool CheckCritical(Session& session, std::string_view gauge, std::int16_t value, ReadFrom from) {
  const SharedState& state = session.state;
  bool rescue = false;
  Gauge shown;
  std::int16_t maximum;
  bool reversed = false;
  if (gauge == "HP") {
    shown = Gauge::Hits;
    maximum = state.health.healthLeftMax;
    // A prompt drawn half-way often reads as 0: a drop to 0 from more than 30
    // is taken for such a misread and the shown value stands.
    std::int16_t previous = state.health.Of(shown).value.value_or(0);
    if (from == ReadFrom::Prompt && previous > 30 && value == 0) {
      value = previous;
    } else {
      ShowValue(session, shown, value);
    }
    rescue = RescueFires(session, value);
  } else if (gauge == "MP") {
    shown = Gauge::Mana;
    maximum = state.health.healthCenterMax;
    ShowValue(session, shown, value);
  } else if (gauge == "CR") {
    shown = Gauge::Carry;
    maximum = state.health.healthRightMax;
    reversed = state.health.healthRightReverse == 1;
    ShowValue(session, shown, value);
  } else {
    return false;
  }

  // Divided first, then multiplied, as the bands were set with: 29 of 100
  // makes 28 per cent. A maximum of 0 gives no percentage.
  if (maximum == 0) return rescue;
  std::optional<std::int16_t> percent =
      ToInt16(std::floor(static_cast<double>(value) / maximum * 100.0));
  if (!percent) return rescue;
  std::optional<Colour> colour = BandColour(*percent, reversed);
  GaugeState& reading = session.state.health.Of(shown);
  if (!colour || *colour == reading.colour) return rescue;
  reading.colour = *colour;
  session.view->ShowGauge(shown, reading);
  return rescue;
}

}  // namespace kelda
