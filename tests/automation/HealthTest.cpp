#include <gtest/gtest.h>

#include <QJsonObject>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "session/Session.h"
#include "automation/Health.h"
#include "flow/Incoming.h"
#include "platform/TextRules.h"
#include "support/Ini.h"
#include "support/CoreProgram.h"

namespace kelda {
namespace {

using test::DefaultIni;
using test::IniWith;
using test::CoreProgram;

// What a gauge shows: its reading, and its colour.
std::string Shown(const Session& session, Gauge gauge) {
  const std::optional<std::int16_t>& value = session.state.health.Of(gauge).value;
  return value ? Decimal(*value) : std::string();
}
Colour GaugeColour(const Session& session, Gauge gauge) { return session.state.health.Of(gauge).colour; }

// The shipped settings (HP:, MP:, CR:, Spacing 1) with some keys of [Health] changed.
std::string HealthIni(std::initializer_list<std::pair<const char*, const char*>> changes) {
  std::string ini = DefaultIni();
  for (const auto& [key, value] : changes) ini = IniWith("Health", key, value, ini);
  return ini;
}

TEST(LoadHealthSettings, ShowsTheMarkersInTheFrameCaption) {
  CoreProgram program(HealthIni({{"CenterTrigger", nullptr}}));
  Session& session = program.Start();
  const std::vector<std::string>& shown = program.view.shown;
  EXPECT_NE(std::find(shown.begin(), shown.end(), "gauge markers HP:       No default       CR:"), shown.end());
  EXPECT_EQ(session.state.health.healthLeftMax, 100);
  EXPECT_EQ(session.state.health.healthRightMax, 50);
  EXPECT_EQ(session.state.health.healthRightReverse, 1);
  EXPECT_EQ(session.state.health.healthSpacing, 1);
}

TEST(ParseHealth, ReadsTheFieldAfterEachMarker) {
  struct Case {
    const char* spacing;
    const char* leftMarker;
    std::string line;
    std::string hits, mana, carry;
  } cases[] = {
      {"1", "HP:", "HP: 45 MP: 30 CR: 12", "45", "30", "12"},
      {"0", "HP:", "hp: 45 mp: 30", "45", "30", ""},          // the line is upper-cased
      {"1", "HP:", "HP: 12 3", "123", "", ""},                 // blanks inside the field are skipped
      {"1", "HP:", "HP: x45", "0", "", ""},
      {"1", "HP:", "HP:45", "5", "", ""},                      // the spacing counts from the marker's end
      {"1", "HP:", "HP: \x1b[1;32m45", "0", "", ""},           // an escape before the number
      {"1", "hp:", "HP: 45", "", "", ""},                      // a lower-case marker never occurs
      {"1", "\"HP: \"", "HP: 45", "45", "", ""},               // its trailing blank counts only for the search
      {"1", "\"HP: \"", "HP:45", "", "", ""},
      {"0", "", "12 apples", "12", "", ""},                    // an empty marker is found at the start
      {"-5", "HP:", "45HP:", "45", "", ""},                    // a field before the marker
      {"-5", "HP:", "5HP:", "5", "", ""},                      // ... kept where it lies inside the line
      {"32767", "HP:", "HP: 45", "0", "", ""},                 // a field past the end reads 0
      {"1", "HP:", "HP: 1e2", "1", "", ""},                     // no exponent: digits and a point only
      {"1", "HP:", "HP: -12", "-12", "", ""},
  };
  for (const Case& c : cases) {
    CoreProgram program(HealthIni({{"Spacing", c.spacing}, {"LeftTrigger", c.leftMarker}}));
    Session& session = program.Start();
    ParseHealth(session, c.line);
    EXPECT_EQ(Shown(session, Gauge::Hits), c.hits) << c.line << " spacing " << c.spacing;
    EXPECT_EQ(Shown(session, Gauge::Mana), c.mana) << c.line;
    EXPECT_EQ(Shown(session, Gauge::Carry), c.carry) << c.line;
  }
}

TEST(CheckCritical, ColoursTheGaugeByItsPercentage) {
  CoreProgram program(HealthIni({{"LeftMax", "60"}, {"CenterMax", "0"}}));
  Session& session = program.Start();
  const Gauge hits = Gauge::Hits;
  EXPECT_EQ(GaugeColour(session, hits), kGaugeDarkGreen);
  struct Case {
    std::int16_t value;
    Colour colour;
  } cases[] = {{48, kGaugeDarkGreen}, {36, kGaugeGreen}, {24, kGaugeYellow}, {12, kGaugeOrange},
               {11, kGaugeRed},       {61, kGaugeRed},   {-1, kGaugeRed},    {60, kGaugeDarkGreen}};
  for (const Case& c : cases) {
    CheckCritical(session, "HP", c.value);
    EXPECT_EQ(Shown(session, hits), Decimal(c.value));
    EXPECT_EQ(GaugeColour(session, hits), c.colour) << c.value;  // above 100 or below 0 per cent: unchanged
  }
  CheckCritical(session, "MP", 20);  // a maximum of 0 gives no percentage
  EXPECT_EQ(Shown(session, Gauge::Mana), "20");
  EXPECT_EQ(GaugeColour(session, Gauge::Mana), kGaugeDarkGreen);
}

TEST(CheckCritical, TheRightGaugeRunsReversed) {
  CoreProgram program;  // RightMax 50, RightReverse 1
  Session& session = program.Start();
  const Gauge carry = Gauge::Carry;
  CheckCritical(session, "CR", 50);
  EXPECT_EQ(GaugeColour(session, carry), kGaugeRed);
  CheckCritical(session, "CR", 35);
  EXPECT_EQ(GaugeColour(session, carry), kGaugeOrange);
  CheckCritical(session, "CR", 0);
  EXPECT_EQ(GaugeColour(session, carry), kGaugeDarkGreen);
}

TEST(CheckCritical, ADropToZeroFromAbove30IsAMisread) {
  CoreProgram program;  // LeftMax 100
  Session& session = program.Start();
  const Gauge hits = Gauge::Hits;
  CheckCritical(session, "HP", 31);
  ParseHealth(session, "HP: 0");
  EXPECT_EQ(Shown(session, hits), "31");
  EXPECT_EQ(GaugeColour(session, hits), kGaugeOrange);  // coloured from the shown 31

  CheckCritical(session, "HP", 30);
  CheckCritical(session, "HP", 0);
  EXPECT_EQ(Shown(session, hits), "0");
  EXPECT_EQ(GaugeColour(session, hits), kGaugeRed);
}

// The game's own vitals message is no half-drawn prompt: a 0 it sends is
// shown and reaches the rescue.
TEST(ReadGmcpVitals, ADropToZeroIsTakenAsSent) {
  CoreProgram program;  // LeftMax 100
  Session& session = program.Start();
  session.state.telnet.vitalsFields = {"hp", "maxhp", "mp", "maxmp", "cr", "maxcr"};
  session.state.health.rescueArmed = true;
  session.state.health.criticalLevel = 10;
  session.state.health.criticalAction = "#echo rescued";
  const Gauge hits = Gauge::Hits;
  VitalsStage(session, QJsonObject{{"hp", 31}});
  EXPECT_EQ(Shown(session, hits), "31");
  VitalsStage(session, QJsonObject{{"hp", 0}});
  EXPECT_EQ(Shown(session, hits), "0");
  EXPECT_EQ(GaugeColour(session, hits), kGaugeRed);
  EXPECT_FALSE(session.state.health.rescueArmed) << "the rescue fired at 0";
}

}  // namespace
}  // namespace kelda
