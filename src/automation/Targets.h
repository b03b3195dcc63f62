#pragma once
// Target acquisition: the watch list, the target marker and the two target
// options.

#include <string>

#include "session/SharedState.h"

namespace kelda {

class Session;

// Picks the word before the first watched phrase of an incoming line as the
// automatic target.
void WatchForTargets(Session& session, const std::string& line);
// The text with the first target marker (three characters) replaced by the
// target in force, in lower case.
std::string SubstituteTarget(Session& session, const std::string& text);

// The target in force: the selected option's. With neither selected (after
// AUTOFREE) each reader says which it takes.
std::string TargetInForce(const TargetsState& targets, TargetOption whenNoneSelected);

void AutoTargetClick(Session& session);
void ManualTargetClick(Session& session);

// Selects the automatic target (which locks it), or leaves it unselected;
// unselecting it leaves neither option selected.
void SelectAutoTarget(Session& session, bool selected);
// The automatic target becomes `target` (the watch list, TARGET).
void SetAutoTarget(Session& session, const std::string& target);
// The colour the player gives the target panel.
void SetTargetColour(Session& session, Colour colour);

}  // namespace kelda
