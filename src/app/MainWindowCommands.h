#pragma once
// The switches of the status bar that the main window owns (TRIGGERS,
// ECHO SENDS, LOGGING, AWAY), the two menu toggles, the link-dead button,
// About and help.
//
// Each switch has one setter that keeps its flag and its picture in step;
// every caller (the picture's click, a menu, a hash command, the away mode)
// goes through it.

namespace kelda {

class ImageButton;
class Session;

// Shows the switch-on or switch-off picture in a switch image.
void ShowSwitch(Session& session, ImageButton* image, bool on);
// Whether a switch image shows the switch-on picture.
bool SwitchShowsOn(Session& session, const ImageButton* image);

void SetTriggersSwitch(Session& session, bool on);
void SetEchoSwitch(Session& session, bool on);
void SetLoggingSwitch(Session& session, bool on);
void SetAwaySwitch(Session& session, bool on);

// Clicks on the switch pictures: they also save TRIGGERS, ECHO SENDS and
// LOGGING in [Switches].
void TriggersSwitchClick(Session& session);
void EchoSwitchClick(Session& session);
void LoggingSwitchClick(Session& session);
void AwaySwitchClick(Session& session);

// "Alternate CR Handling": its check mark is the switch.
bool AlternateCrHandling(Session& session);

void ShowStatusBarCommand(Session& session);
void GoLinkDeadClick(Session& session);
void AboutCommand(Session& session);
void HelpContentsCommand(Session& session);

}  // namespace kelda
