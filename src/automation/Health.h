#pragma once
// The health monitor: gauge values read out of the game's prompt.

#include <QJsonValue>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/SharedState.h"

namespace kelda {

class Session;

void LoadHealthSettings(Session& session);
// What a reading found beyond the gauges it set.
struct HealthReading {
  bool rescue = false;  // the armed rescue is to fire
  bool read = false;    // a gauge was read: the line is the game's prompt
};
HealthReading ParseHealth(Session& session, const std::string& line);
// Where a reading comes from: a prompt drawn half-way can misread as 0, a
// number the game sends out of band cannot.
enum class ReadFrom { Prompt, Message };
// `gauge` is "HP", "MP" or "CR"; true when the reading fires the rescue.
bool CheckCritical(Session& session, std::string_view gauge, std::int16_t value, ReadFrom from = ReadFrom::Prompt);
// The game's Char.Vitals message (GMCP): the fields [GMCP] names feed the
// gauges and the rescue as a prompt's reading does (save that a 0 is never
// taken for a misread), and a maximum the game gives is the gauge's maximum.
HealthReading ReadGmcpVitals(Session& session, const QJsonValue& data);

}  // namespace kelda
