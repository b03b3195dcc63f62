/*
 * Decides when hit points are low enough for the rescue, and keeps its flag, level and action in
 * session.state.health. Arming from the switch loads the stored level and action before the flag
 * goes up, so readings are judged by what the settings hold. The menu command asks for both
 * instead, stores the answers and then arms. The flag is changed through one helper, which keeps
 * the switch on screen in step with it.
 */
#include "automation/Rescue.h"

#include "session/Session.h"
#include "session/View.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Scrollback.h"

namespace kelda {

namespace {

void ShowRescueArmed(Session& session, bool armed) {
  session.state.health.rescueArmed = armed;
  session.view->ShowSwitch(Switch::Rescue, armed);
}

void ReadStoredRescue(Session& session) {
  session.state.health.criticalLevel = LeadingInt16(ReadSetting(session.settings, key::kCriticalLevel));
  session.state.health.criticalAction = ReadSetting(session.settings, key::kCriticalAction);
}

}  // namespace

void ArmRescue(Session& session) {
  ReadStoredRescue(session);
  ShowRescueArmed(session, true);
}

void DisarmRescue(Session& session) { ShowRescueArmed(session, false); }

// The level itself counts: with a level of 30, readings of 30 and 29 fire and 31 does not. Nothing
// is changed here, so the flag stays up until a caller lowers it.
bool RescueFires(const Session& session, std::int16_t hitPoints) {
  const HealthState& health = session.state.health;
  return health.rescueArmed && hitPoints <= health.criticalLevel;
}

void ActionWhenCriticalCommand(Session& session, bool arming) {
  SharedState& state = session.state;
  // Loaded before the questions, so that each opens with the saved value as its default.
  ReadStoredRescue(session);
  if (!arming) {
    ShowRescueArmed(session, false);
    return;
  }

  const std::string& marker = state.health.healthLeftTrigger;
  std::string level = session.desktop.InputBox(
      "When your hit points (" + marker + ") fall below a " + "certain number, the action you define " +
          "here will be sent to the Mud, providing " + "you have set up Kelda Master to monitor " +
          "your Health status, and have Triggers " + "enabled. Enter the Critical value for your " +
          "Hit points (HP:) below ",
      "Critical Hit points (" + marker + ") level", DecimalWithSign(state.health.criticalLevel), false);
  // An answer that is no 16-bit number (the empty text of a cancel included)
  // reads as 0, as every number typed does.
  state.health.criticalLevel = LeadingInt16(level);

  // An empty answer is kept as an empty action and stored below; the former action is not put
  // back.
  state.health.criticalAction = session.desktop.InputBox(
      "Enter the action to be performed " + std::string("when hit points are equal to or less than ") +
          DecimalWithSign(state.health.criticalLevel) + "%.",
      "Critical Hits (" + marker + ") action", state.health.criticalAction, false);

  WriteSetting(session.settings, key::kCriticalLevel, Decimal(state.health.criticalLevel));
  WriteSetting(session.settings, key::kCriticalAction, state.health.criticalAction);
  // Armed only now: a prompt that arrives while a question is open must not
  // fire the action being replaced.
  ShowRescueArmed(session, true);
}

void SwitchCriticalClick(Session& session) {
  if (session.state.health.rescueArmed) {
    DisarmRescue(session);
  } else {
    ArmRescue(session);
  }
}

}  // namespace kelda
