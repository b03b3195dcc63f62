/*
 * Answers clicks on the main window's switches and its link-dead, About and help commands. A
 * switch click works out the new state, applies it through the session's switch setters and,
 * except for AWAY, then stores it as "1" or "0". ECHO SENDS and LOGGING flip the live flag, while
 * TRIGGERS flips what the settings hold. The other commands talk to the player through the
 * desktop's message boxes.
 */
#include "flow/MainWindowCommands.h"

#include <filesystem>

#include "files/Places.h"
#include "flow/Startup.h"
#include "session/Session.h"
#include "session/Switches.h"
#include "session/View.h"
#include "net/Send.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"

namespace kelda {

namespace {

// The whole text is one decimal number (blanks around it allowed).
bool IsWholeNumber(const std::string& value) {
  std::string_view text = TrimView(value);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  bool digits = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed, so "", "-" and "." fail, while "1.5" passes: a fraction is
  // accepted too.
  return digits;
}

}  // namespace

void TriggersSwitchClick(Session& session) {
  // The stored setting, not the flag, decides: a hash command may have
  // changed the flag without touching the file.
  std::string stored = ReadSetting(session.settings, key::kEnableTriggers);
  // Only a number equal to 1 counts as on. A stored "2", "yes" or "1x" reads as off, so the click
  // turns triggers on and stores "1".
  bool storedOn = IsWholeNumber(stored) && LeadingNumber(stored) == 1.0;
  SetTriggersSwitch(session, !storedOn);
  WriteSetting(session.settings, key::kEnableTriggers, storedOn ? "0" : "1");
}

void EchoSwitchClick(Session& session) {
  bool on = !session.state.connection.echoSends;
  SetEchoSwitch(session, on);
  WriteSetting(session.settings, key::kEchoSends, on ? "1" : "0");
}

void LoggingSwitchClick(Session& session) {
  bool on = !session.state.log.loggingEnabled;
  SetLoggingSwitch(session, on);
  WriteSetting(session.settings, key::kLoggingSwitch, on ? "1" : "0");
}

void AwaySwitchClick(Session& session) {
  if (session.state.commandLine.awayMode) {
    SetAwaySwitch(session, false);
    return;
  }
  // Going away also turns triggers on, but coming back leaves them as they are. Neither change is
  // stored here, so the next TRIGGERS click still goes by the older stored value.
  SetAwaySwitch(session, true);
  SetTriggersSwitch(session, true);
}

void GoLinkDeadClick(Session& session) {
  // The button stands beside the switches: a click meant for one of them
  // must not drop the game unasked.
  if (AsksBeforeLeaving(session) &&
      session.desktop.MessageBox("Are you sure you want to go link-dead? The connection is dropped and the "
                                 "program ends.",
                                 "Go LinkDead and Quit", MessageButtons::YesNo,
                                 MessageIcon::None) != MessageAnswer::Yes) {
    return;
  }
  // Set before the disconnect, so that whatever runs during it already sees the request.
  session.state.connection.linkDeadRequested = true;
  Disconnect(session);
}

void AboutCommand(Session& session) {
  // This replaces the session's own title, so later boxes, such as those of help, carry it too.
  if (!session.state.desktop.titleFromSettings) session.state.appTitle = "KELDA Master for Windows 95 ";
  // The player's other files are wherever the current folder is.
  std::error_code unknown;
  // With an error code passed in, current_path does not throw: if the folder cannot be read, the
  // text gets an empty path.
  session.desktop.MessageBox(
      "KELDA Master for Windows 95\n\n"
      "A client for MUDs: text games played over a plain TCP connection.\n\n"
      "Version " KELDA_VERSION "\n\n" +
          PlacesInWords(session.settings.iniPath, std::filesystem::current_path(unknown).string()),
      session.state.appTitle, MessageButtons::Ok, MessageIcon::None);
}

void HelpContentsCommand(Session& session) {
  std::string path = session.shippedFolder + "/docs/kelda.html";
  if (!session.desktop.FileExists(path)) {
    session.desktop.MessageBox("The help file " + path + " is missing.", session.state.appTitle,
                               MessageButtons::Ok, MessageIcon::None);
    return;
  }
  if (session.state.desktop.helpWindow) {
    session.view->ShowHelp(path);
    return;
  }
  if (!session.desktop.OpenDocument(path)) {
    session.desktop.MessageBox("No viewer could be started for the help file " + path + ".",
                               session.state.appTitle, MessageButtons::Ok, MessageIcon::None);
  }
}

}  // namespace kelda
