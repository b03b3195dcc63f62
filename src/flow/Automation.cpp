#include "flow/Automation.h"

#include <string>

#include "automation/Rescue.h"
#include "command/CommandLine.h"
#include "command/Dispatch.h"
#include "command/Replay.h"
#include "command/Runs.h"
#include "flow/Incoming.h"
#include "flow/Worlds.h"
#include "screen/Scrollback.h"
#include "session/Session.h"

namespace kelda {

void RunFiredActions(Session& session, const TriggerMatcher::Fired& fired) {
  // Each action runs to completion, in table order, before the next one
  // starts; one that changes the table changes none of what this line fired.
  // The table is walked only as far as the last trigger that fired.
  std::size_t left = fired.count();
  for (int slot = 1; slot <= kTableSlots && left > 0; ++slot) {
    if (!fired.test(static_cast<std::size_t>(slot))) continue;
    --left;
    std::string action = session.state.triggers.triggerActions[slot];
    RunTriggerAction(session, action);
  }
}

void RunRescue(Session& session) {
  HealthState& health = session.state.health;
  Frame rescue;
  // The action goes out as one command, ";" and all, and the notice shows it
  // as the dispatcher left it.
  rescue.steps.push_back([&session, &health] { ProcessCommand(session, health.criticalAction); });
  rescue.steps.push_back([&session, &health] {
    PrintToScreen(session, "Emergency! - " + health.criticalAction + " activated!", kKelda);
    DisarmRescue(session);
  });
  session.runs->Start(std::move(rescue));
}

void RescueStep(Session& session, std::int16_t hitPoints) {
  if (RescueFires(session, hitPoints)) RunRescue(session);
}

void MinuteTimerTick(Session& session) {
  // Read afresh at every tick, so an edited key counts from the next one.
  std::string commands = FunctionKeyDefinition(session, session.state.timedAction.timedActionKey);
  RunCommandList(session, commands);
}

void ConnectionMade(Session& session) {
  LogInOnConnect(session);
  if (session.state.replay.startupMode == 1 && session.state.connection.connected) PlayStartupSequence(session);
  if (session.state.connection.connected) ReceiveData(session);
}

}  // namespace kelda
