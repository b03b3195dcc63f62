// The health parse against its rule, gauge by gauge: where the marker (as
// stored) first stands in the line in upper case, the value is the leading
// number (sign, digits and a point; no exponent) of the up to four
// characters that follow the marker without its trailing blanks, plus the
// spacing, rounded halves to even; a gauge whose marker is absent, or whose
// value does not fit 16 bits, is left alone. The
// gauge shows the value, except that a left reading of 0 while the gauge
// shows more than 30 is taken for a misread and changes nothing. The colour
// is the band of floor(value / maximum * 100) when that lies in 0..100
// (reversed for the right gauge when RightReverse is 1), and stays otherwise.
//
// Input: the three markers, the three maxima, the spacing, RightReverse, the
// value the left gauge starts with (its leading number; none when empty),
// then lines, each a length byte and its text.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "session/Session.h"
#include "automation/Health.h"
#include "platform/TextRules.h"
#include "support/FuzzInput.h"
#include "support/FuzzProgram.h"

using kelda::fuzz::Require;

namespace {

struct Gauge {
  const char* name;
  kelda::GaugeState& shown;
  const std::string& marker;
  std::int16_t maximum;
  bool reversed;
};

std::optional<std::int16_t> Reading(const std::string& line, const std::string& marker, std::int16_t spacing) {
  std::size_t at = kelda::ToUpper(line).find(marker);
  if (at == std::string::npos) return std::nullopt;
  // A field that would start before the line keeps what lies inside it.
  long long start = static_cast<long long>(at + kelda::TrimRight(marker).size()) + spacing;
  long long end = std::min<long long>(start + 4, static_cast<long long>(line.size()));
  start = std::max(start, 0LL);
  std::string field = start < end ? line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)) : "";
  return kelda::ToInt16(kelda::LeadingDecimal(field));
}

std::optional<kelda::Colour> Band(std::int16_t value, std::int16_t maximum, bool reversed) {
  if (maximum == 0) return std::nullopt;
  std::optional<std::int16_t> percent = kelda::ToInt16(std::floor(static_cast<double>(value) / maximum * 100.0));
  if (!percent || *percent < 0 || *percent > 100) return std::nullopt;
  static const kelda::Colour kBands[] = {kelda::kGaugeRed, kelda::kGaugeOrange, kelda::kGaugeYellow,
                                         kelda::kGaugeGreen, kelda::kGaugeDarkGreen};
  int band = *percent >= 80 ? 4 : *percent / 20;
  return kBands[reversed ? 4 - band : band];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelda::fuzz::FuzzProgram& program = kelda::fuzz::StartedProgram();
  kelda::Session& session = *program.session;
  kelda::SharedState& state = session.state;
  kelda::fuzz::FuzzInput input(data, size);

  state.health.healthLeftTrigger = input.Text();
  state.health.healthCenterTrigger = input.Text();
  state.health.healthRightTrigger = input.Text();
  state.health.healthLeftMax = input.Int16();
  state.health.healthCenterMax = input.Int16();
  state.health.healthRightMax = input.Int16();
  state.health.healthSpacing = static_cast<std::int8_t>(input.Byte());
  state.health.healthRightReverse = input.Byte() % 3;
  const std::string start = input.Text();
  state.health.Of(kelda::Gauge::Hits).value =
      start.empty() ? std::nullopt : std::optional<std::int16_t>(kelda::LeadingInt16(start));
  state.health.rescueArmed = false;

  const Gauge gauges[] = {
      {"HP", state.health.Of(kelda::Gauge::Hits), state.health.healthLeftTrigger, state.health.healthLeftMax, false},
      {"MP", state.health.Of(kelda::Gauge::Mana), state.health.healthCenterTrigger, state.health.healthCenterMax,
       false},
      {"CR", state.health.Of(kelda::Gauge::Carry), state.health.healthRightTrigger, state.health.healthRightMax,
       state.health.healthRightReverse == 1}};
  auto shown = [](std::optional<std::int16_t> value) { return value ? kelda::Decimal(*value) : std::string(); };
  do {
    const std::string line = input.Text();
    kelda::GaugeState before[3];
    for (int g = 0; g < 3; ++g) before[g] = gauges[g].shown;
    kelda::ParseHealth(session, line);
    for (int g = 0; g < 3; ++g) {
      const Gauge& gauge = gauges[g];
      std::optional<std::int16_t> expected = before[g].value;
      kelda::Colour colour = before[g].colour;
      if (std::optional<std::int16_t> value = Reading(line, gauge.marker, state.health.healthSpacing)) {
        std::int16_t previous = expected.value_or(0);
        if (g == 0 && previous > 30 && *value == 0) {
          value = previous;
        } else {
          expected = value;
        }
        if (auto band = Band(*value, gauge.maximum, gauge.reversed)) colour = *band;
      }
      Require(gauge.shown.value == expected, "the gauge shows the value its marker reads",
              {{"gauge", gauge.name}, {"marker", gauge.marker}, {"line", line}, {"shown", shown(gauge.shown.value)},
               {"expected", shown(expected)}});
      Require(gauge.shown.colour == colour, "the gauge takes the colour of its band",
              {{"gauge", gauge.name}, {"line", line}, {"shown", shown(gauge.shown.value)}});
    }
  } while (!input.Empty());
  return 0;
}
