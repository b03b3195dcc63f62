/*
 * Keeps a session flag and its display in step by storing the flag first and telling the view
 * second, so a view that reads the state sees the new value. The session's view must be set before
 * the first setter runs.
 */
#include "session/Switches.h"

#include "session/Session.h"
#include "session/View.h"

namespace kelda {

void SetTriggersSwitch(Session& session, bool on) {
  session.state.triggers.triggersEnabled = on;
  session.view->ShowSwitch(Switch::Triggers, on);
}

void SetEchoSwitch(Session& session, bool on) {
  session.state.connection.echoSends = on;
  session.view->ShowSwitch(Switch::EchoSends, on);
}

// Switching on only sets the flag and opens no file here.
void SetLoggingSwitch(Session& session, bool on) {
  session.state.log.loggingEnabled = on;
  // A log switched off is let go, so that the player may move it.
  if (!on) session.state.log.keptLog.Close();
  session.view->ShowSwitch(Switch::Logging, on);
}

void SetAwaySwitch(Session& session, bool on) {
  session.state.commandLine.awayMode = on;
  session.view->ShowSwitch(Switch::Away, on);
}

void SetAlternateCrSwitch(Session& session, bool on) {
  session.state.receive.alternateCr = on;
  session.view->ShowSwitch(Switch::AlternateCr, on);
}

bool AlternateCrHandling(const Session& session) { return session.state.receive.alternateCr; }

}  // namespace kelda
