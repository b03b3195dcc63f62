#pragma once
// Target acquisition: the watch list, the target marker and the two target
// option buttons.

#include <string>

class QRadioButton;

namespace kelda {

class Session;

// Picks the word before the first watched phrase of an incoming line as the
// automatic target.
void WatchForTargets(Session& session, const std::string& line);
// The text with the first target marker (three characters) replaced by the
// target in force, in lower case.
std::string SubstituteTarget(Session& session, const std::string& text);

void AutoTargetClick(Session& session);
void ManualTargetClick(Session& session);

// Selects AutoTarget (which locks the automatic target), or leaves it
// unselected; unselecting it leaves neither option selected.
void SelectAutoTarget(Session& session, bool selected);

// A target option's caption is the target itself, shown exactly as written
// (an "&" in a creature's name is no keyboard shortcut).
std::string TargetCaption(const QRadioButton* option);
void SetTargetCaption(QRadioButton* option, const std::string& caption);

}  // namespace kelda
