#pragma once
// Target acquisition: the watch list, the target marker and the two target
// option buttons.

#include <string>

namespace kelda {

class Session;

void WatchForTargets(Session& session, const std::string& line);
std::string SubstituteTarget(Session& session, const std::string& text);
void AutoTargetClick(Session& session);
void ManualTargetClick(Session& session);

}  // namespace kelda
