#pragma once
// The switches of the status bar that the main window owns (TRIGGERS,
// ECHO SENDS, LOGGING, AWAY), Alternate CR Handling, the link-dead button,
// About and help.
//
// Each switch has one setter that keeps its flag and what shows it in step;
// every caller (the picture's click, a menu, a hash command, the away mode)
// goes through it.

namespace kelda {

class Session;

void SetTriggersSwitch(Session& session, bool on);
void SetEchoSwitch(Session& session, bool on);
void SetLoggingSwitch(Session& session, bool on);
void SetAwaySwitch(Session& session, bool on);
void SetAlternateCrSwitch(Session& session, bool on);

// Clicks on the switch pictures: they also save TRIGGERS, ECHO SENDS and
// LOGGING in [Switches].
void TriggersSwitchClick(Session& session);
void EchoSwitchClick(Session& session);
void LoggingSwitchClick(Session& session);
void AwaySwitchClick(Session& session);

// "Alternate CR Handling": read at start, never saved.
bool AlternateCrHandling(const Session& session);

// The link-dead button; it asks first as the close box does. `#linkdead`,
// typed on purpose, does not come here.
void GoLinkDeadClick(Session& session);
void AboutCommand(Session& session);
void HelpContentsCommand(Session& session);

}  // namespace kelda
