#include "automation/Targets.h"

#include <QRadioButton>

#include "app/MDIForm1.h"
#include "app/Session.h"
#include "automation/TriggerMatcher.h"
#include "platform/Desktop.h"
#include "platform/Latin1.h"
#include "platform/TextRules.h"
#include "terminal/Statform.h"

namespace kelda {

namespace {

// The word that stands just before the first watched phrase in the line, or
// the empty text.
std::string Candidate(Session& session, const std::string& line) {
  // The list is read once, at start-up: compiled at its first use.
  if (!session.watchMatcher) session.watchMatcher = std::make_unique<WatchMatcher>(session.state.watchList);
  std::optional<WatchMatcher::Match> match = session.watchMatcher->First(line);
  if (!match) return {};
  std::string before = Trim(std::string_view(line).substr(0, match->position));
  std::size_t lastBlank = before.rfind(' ');
  if (lastBlank != std::string::npos) before.erase(0, lastBlank + 1);
  if (!before.empty() && (before.front() == CR || before.front() == LF)) before.erase(0, 1);
  return before;
}

}  // namespace

void WatchForTargets(Session& session, const std::string& line) {
  const std::string candidate = Candidate(session, line);
  if (!TrimView(candidate).empty()) SetTargetCaption(session.mdiForm1->AutoTarget, candidate);
}

std::string SubstituteTarget(Session& session, const std::string& text) {
  const MDIForm1& window = *session.mdiForm1;
  const QRadioButton* inForce = window.AutoTarget->isChecked() ? window.AutoTarget : window.ManualTarget;
  const std::size_t position = FindNoCase(text, session.state.targetSubChar);
  if (position == std::string::npos) return text;
  // The marker is taken to be three characters long, whatever its setting.
  const std::size_t after = std::min(position + 3, text.size());
  return text.substr(0, position) + ToLower(TargetCaption(inForce)) + text.substr(after);
}

void AutoTargetClick(Session& session) {
  SelectAutoTarget(session, true);
  session.statform->FocusCommandLine();
}

void ManualTargetClick(Session& session) {
  QRadioButton* manual = session.mdiForm1->ManualTarget;
  manual->setChecked(true);
  // Cancelling gives the empty text, which empties the manual target.
  SetTargetCaption(manual, session.desktop.InputBox(
                               "Enter the name of the new Target to be used with Triggers",
                               "Manual Target Selection", TargetCaption(manual), false));
  session.statform->FocusCommandLine();
}

void SelectAutoTarget(Session& session, bool selected) {
  QRadioButton* autoTarget = session.mdiForm1->AutoTarget;
  if (selected) {
    autoTarget->setChecked(true);
    return;
  }
  // An exclusive group never lets its checked button go by itself.
  autoTarget->setAutoExclusive(false);
  autoTarget->setChecked(false);
  autoTarget->setAutoExclusive(true);
}

std::string TargetCaption(const QRadioButton* option) {
  return FromQt(option->text().replace("&&", "&"));
}

void SetTargetCaption(QRadioButton* option, const std::string& caption) {
  option->setText(ToQt(caption).replace("&", "&&"));
}

}  // namespace kelda
