#pragma once
// The health monitor: gauge values read out of the game's prompt.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/SharedState.h"

namespace kelda {

class Session;

void LoadHealthSettings(Session& session);
void ParseHealth(Session& session, const std::string& line);
// `gauge` is "HP", "MP" or "CR".
void CheckCritical(Session& session, std::string_view gauge, std::int16_t value);

}  // namespace kelda
