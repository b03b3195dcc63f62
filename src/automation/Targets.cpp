#include "automation/Targets.h"

#include "session/Session.h"
#include "session/View.h"
#include "automation/TriggerMatcher.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"

namespace kelda {

namespace {

// The word that stands just before the first watched phrase in the line, or
// the empty text.
std::string Candidate(Session& session, const std::string& line) {
  // The list is read once, at start-up: compiled at its first use.
  if (!session.watchMatcher) session.watchMatcher = std::make_unique<WatchMatcher>(session.state.targets.watchList);
  std::optional<WatchMatcher::Match> match = session.watchMatcher->First(line);
  if (!match) return {};
  std::string before = Trim(std::string_view(line).substr(0, match->position));
  std::size_t lastBlank = before.rfind(' ');
  if (lastBlank != std::string::npos) before.erase(0, lastBlank + 1);
  if (!before.empty() && (before.front() == CR || before.front() == LF)) before.erase(0, 1);
  return before;
}

void ShowTargets(Session& session) { session.view->ShowTargets(session.state.targets); }

}  // namespace

void WatchForTargets(Session& session, const std::string& line) {
  const std::string candidate = Candidate(session, line);
  if (!TrimView(candidate).empty()) SetAutoTarget(session, candidate);
}

std::string TargetInForce(const TargetsState& targets, TargetOption whenNoneSelected) {
  TargetOption option = targets.selected == TargetOption::None ? whenNoneSelected : targets.selected;
  return option == TargetOption::Auto ? targets.autoTarget : targets.manualTarget;
}

std::string SubstituteTarget(Session& session, const std::string& text) {
  const std::size_t position = FindNoCase(text, session.state.targets.targetSubChar);
  if (position == std::string::npos) return text;
  // With the lock released and nothing chosen, commands go on using the
  // target the player typed: the free state's target.
  const std::string target = TargetInForce(session.state.targets, TargetOption::Manual);
  // The marker is taken to be three characters long, whatever its setting.
  const std::size_t after = std::min(position + 3, text.size());
  return text.substr(0, position) + ToLower(target) + text.substr(after);
}

void AutoTargetClick(Session& session) {
  SelectAutoTarget(session, true);
  session.view->FocusCommandLine();
}

void ManualTargetClick(Session& session) {
  TargetsState& targets = session.state.targets;
  targets.selected = TargetOption::Manual;
  ShowTargets(session);
  // Cancelling gives the empty text, which empties the manual target.
  targets.manualTarget = session.desktop.InputBox("Enter the name of the new Target to be used with Triggers",
                                                  "Manual Target Selection", targets.manualTarget, false);
  ShowTargets(session);
  session.view->FocusCommandLine();
}

void SelectAutoTarget(Session& session, bool selected) {
  TargetsState& targets = session.state.targets;
  if (selected) {
    targets.selected = TargetOption::Auto;
  } else if (targets.selected == TargetOption::Auto) {
    targets.selected = TargetOption::None;
  }
  ShowTargets(session);
}

void SetAutoTarget(Session& session, const std::string& target) {
  session.state.targets.autoTarget = target;
  ShowTargets(session);
}

void SetTargetColour(Session& session, Colour colour) {
  session.state.targets.colour = colour;
  ShowTargets(session);
}

}  // namespace kelda
