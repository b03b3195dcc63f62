#include "automation/Health.h"

#include "app/Session.h"

namespace kelda {

void LoadHealthSettings(Session&) {}
void ParseHealth(Session&, const std::string&) {}
void CheckCritical(Session&, std::string_view, std::int16_t) {}

}  // namespace kelda
