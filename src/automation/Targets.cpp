#include "automation/Targets.h"

#include "app/Session.h"

namespace kelda {

void WatchForTargets(Session&, const std::string&) {}
std::string SubstituteTarget(Session&, const std::string& text) { return text; }
void AutoTargetClick(Session&) {}
void ManualTargetClick(Session&) {}

}  // namespace kelda
