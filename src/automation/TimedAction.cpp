#include "automation/TimedAction.h"

#include <QTimer>

#include "session/Session.h"
#include "session/View.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Scrollback.h"

namespace kelda {

void SetTimedAction(Session& session, bool on) {
  session.state.timedAction.timerEnabled = on;
  session.view->ShowSwitch(Switch::Timer, on);
  QTimer& minute = *session.MinuteTimer;
  if (!on) {
    minute.stop();
  } else if (!minute.isActive()) {
    // Switching on again while on keeps the minute already running.
    minute.start();
  }
}

void TimedActionCommand(Session& session, bool on) {
  SharedState& state = session.state;
  if (!on) {
    SetTimedAction(session, false);
    return;
  }
  state.timedAction.timedActionKey = LeadingInt16(ReadSetting(session.settings, key::kTimerKey));
  std::string answer = session.desktop.InputBox(
      "Select a Number from 1-16 that " + std::string("equates to the Function key ") +
          "you would like executed once per " + "minute.",
      "Select a Function Key(1-16)", DecimalWithSign(state.timedAction.timedActionKey), false);
  // An answer that is no 16-bit number (the empty text of a cancel included)
  // reads as 0 and so is refused below.
  state.timedAction.timedActionKey = LeadingInt16(answer);
  if (state.timedAction.timedActionKey >= 1 && state.timedAction.timedActionKey <= 16) {
    SetTimedAction(session, true);
    WriteSetting(session.settings, key::kTimerKey, Decimal(state.timedAction.timedActionKey));
    return;
  }
  PrintToScreen(session, "No key defined - Disabling timer.", kKeldaError);
  SetTimedAction(session, false);
}

void SwitchTimerClick(Session& session) { SetTimedAction(session, !session.state.timedAction.timerEnabled); }

}  // namespace kelda
