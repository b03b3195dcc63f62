#pragma once
// The clicks on the switches of the status bar that the main window owns
// (TRIGGERS, ECHO SENDS, LOGGING, AWAY), the link-dead button, About and
// help. The switches themselves are set in session/Switches.

namespace kelda {

class Session;

// Clicks on the switch pictures: they also save TRIGGERS, ECHO SENDS and
// LOGGING in [Switches].
void TriggersSwitchClick(Session& session);
void EchoSwitchClick(Session& session);
void LoggingSwitchClick(Session& session);
void AwaySwitchClick(Session& session);

// The link-dead button; it asks first as the close box does. `#linkdead`,
// typed on purpose, does not come here.
void GoLinkDeadClick(Session& session);
void AboutCommand(Session& session);
void HelpContentsCommand(Session& session);

}  // namespace kelda
