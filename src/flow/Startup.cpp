/*
 * Takes a session from an empty state to a shown window and, when asked, a connection, and holds
 * the ways out again. StartUp copies the settings into the shared state, then loads the tables,
 * the terminal, the switches and the scripts. What the loaders complain of is collected and
 * printed only once the terminal is loaded. The connection comes last, to the world or server of
 * the command line, or after asking the player. On the way out, the close box and the quit command
 * share one question, and a Yes ends in Disconnect.
 */
#include "flow/Startup.h"

#include <QThread>

#include "flow/DesktopManners.h"
#include "session/Switches.h"
#include "session/Session.h"
#include "session/View.h"
#include "automation/Health.h"
#include "automation/Tickers.h"
#include "automation/Triggers.h"
#include "command/CommandLine.h"
#include "files/Editor.h"
#include "platform/RegularFiles.h"
#include "net/Connect.h"
#include "net/Send.h"
#include "net/TelnetSession.h"
#include "platform/Desktop.h"
#include "flow/PlayRules.h"
#include "flow/Worlds.h"
#include "platform/FileNames.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Scrollback.h"
#include "screen/SessionTerminal.h"
#include "flow/Scripts.h"
#include "speech/Speech.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalOptions.h"

namespace kelda {

namespace {

// The first character of a setting; a missing key gives "N", an empty one "".
std::string FirstCharacter(Session& session, SettingKey key) {
  return std::string(Left(ReadSetting(session.settings, key), 1));
}

// Goes through the switch's own setter instead of writing the state directly. A leading number
// other than 0 turns it on, so "1" and "2" both do and "0" does not.
void RestoreSwitch(Session& session, SettingKey key, void (*set)(Session&, bool)) {
  set(session, LeadingNumber(ReadSetting(session.settings, key)) != 0.0);
}

}  // namespace

void StartUp(Session& session) {
  SharedState& state = session.state;

  // FindSettingsFile gives a name within the program folder. An empty name leaves iniPath empty
  // too, which is what the check below looks for.
  std::string iniName = FindSettingsFile(session.programFolder);
  session.settings.iniPath = iniName.empty() ? std::string() : session.programFolder + "/" + iniName;
  if (session.settings.iniPath.empty()) {
    session.desktop.MessageBox("Unable to continue - File " + session.programFolder + "/" +
                                   std::string(kSettingsFileName) + " not found",
                               state.appTitle, MessageButtons::Ok, MessageIcon::None);
    // No return follows, here or after the refusal below: the start relies on EndProgram not
    // coming back, since the rest needs a readable settings file.
    session.desktop.EndProgram(1);
  }
  // A FIFO would hang the start and a link to a device fill the memory.
  if (const int refusal = ReadRefusal(session.settings.iniPath); refusal != 0) {
    session.desktop.MessageBox("Unable to continue - File " + session.settings.iniPath + " cannot be read (" +
                                   FileErrorText(refusal) + ")",
                               state.appTitle, MessageButtons::Ok, MessageIcon::None);
    session.desktop.EndProgram(1);
  }
  state.connection.linkDeadRequested = false;
  state.timedAction.timedActionKey = LeadingInt16(ReadSetting(session.settings, key::kTimerKey));
  state.connection.lineEnd = "\r\n";
  state.commandLine.historyLimit = 50;
  LoadCommandLineOptions(session);
  state.triggers.triggerCount = 0;

  state.log.logFileName = ReadSetting(session.settings, key::kLogFileName);
  // A missing log file name is replaced in the settings file as well as in the state, so that both
  // name the same file.
  if (IsNoDefault(state.log.logFileName)) {
    WriteSetting(session.settings, key::kLogFileName, "log.txt");
    state.log.logFileName = "log.txt";
  }

  // Slots count from 1 up to and including kTableSlots. Slot 3 is read from the key made of
  // kWatchPrefix and "3".
  for (int slot = 1; slot <= kTableSlots; ++slot) {
    state.targets.watchList[slot] =
        ReadSetting(session.settings, section::kTargetting, key::kWatchPrefix + Decimal(slot));
  }

  state.commandLine.speedwalkChar = FirstCharacter(session, key::kSpeedwalkChar);
  state.commandLine.aliasChar = FirstCharacter(session, key::kAliasChar);
  state.commandLine.aliasSubChar = FirstCharacter(session, key::kAliasSubChar);
  // The pair is the character written twice: "$" gives "$$". A setting left empty gives an empty
  // character and so an empty pair.
  state.commandLine.aliasSubCharPair = state.commandLine.aliasSubChar + state.commandLine.aliasSubChar;
  state.commandLine.commandChar = FirstCharacter(session, key::kCommandChar);
  state.commandLine.incomingSubChar = FirstCharacter(session, key::kIncomingSubChar);
  state.commandLine.incomingSubCharPair = state.commandLine.incomingSubChar + state.commandLine.incomingSubChar;
  state.targets.targetSubChar = ReadSetting(session.settings, key::kTargetSubChar);

  state.display.ansiHandling = LeadingInt16(ReadSetting(session.settings, key::kANSIHandling));

  LoadEditorPath(session);
  LoadPlayRules(session);
  LoadSpeech(session);
  const std::vector<std::string> triggerNotices = LoadTriggers(session);
  const std::vector<std::string> tickerNotices = session.tickers->Load();
  LoadDesktopManners(session);
  LoadHealthSettings(session);

  LoadTerminal(session);
  session.view->TerminalLoaded();
  // Said now that the terminal is there to show them.
  if (const std::string repeats = RepeatsNotice(session.settings); !repeats.empty()) PrintToScreen(session, repeats, kKeldaError);
  for (const std::string& notice : triggerNotices) PrintToScreen(session, notice, kKeldaError);
  for (const std::string& notice : tickerNotices) PrintToScreen(session, notice, kKeldaError);

  // AnswerLoginPrompts compares this with 2: the startup sequence is then played right after the
  // password has gone.
  state.replay.startupMode = LeadingNumber(ReadSetting(session.settings, key::kSendStartupSequence));

  RestoreSwitch(session, key::kEnableTriggers, SetTriggersSwitch);
  RestoreSwitch(session, key::kEchoSends, SetEchoSwitch);
  RestoreSwitch(session, key::kLoggingSwitch, SetLoggingSwitch);
  RestoreSwitch(session, key::kAlternateCRHandling, SetAlternateCrSwitch);
  // The terminal is there to show what the scripts say as they start.
  session.scripts->Load();

  // The window is on screen before a connection starts, so that the player
  // sees its progress and its questions over the client.
  session.view->ShowMainWindow();
  TerminalShown(session);

  // Filled before a connection can start below, so that state.worlds.loginForms is complete by the
  // time a login is sent.
  LoadLoginForms(session);
  // True for a world and for a server alike. Both branches return, so AskAtStart counts only when
  // the command line is empty.
  state.connection.autoConnect = !session.commandLine.empty();
  if (state.connection.autoConnect) {
    // A world of that name before a server written the same way.
    if (NamesWorld(session, session.commandLine)) return ConnectToWorld(session, session.commandLine);
    return ConnectAtStartUp(session);
  }
  if (ReadTruth(ReadSetting(session.settings, key::kAskAtStart), false)) AskWhereToPlay(session);
}

// Both must hold. Without a connected game the setting is not even read, and the window closes
// without a question.
bool AsksBeforeLeaving(Session& session) {
  return session.state.connection.connected && ReadTruth(ReadSetting(session.settings, key::kAskOnClose), false);
}

// The false stands for "stay open". After a Yes, QuitCommand does not come back, so the return
// below is reached only when the player chose to stay.
bool MayCloseMainWindow(Session& session) {
  if (!AsksBeforeLeaving(session)) return true;
  QuitCommand(session);
  return false;
}

// Only a Yes leaves. With another answer it returns to its caller and the connection is left as it
// was.
void QuitCommand(Session& session) {
  MessageAnswer answer = session.desktop.MessageBox("Are you sure you want to leave?",
                                                    "Disconnect from Mud and Quit",
                                                    MessageButtons::YesNo, MessageIcon::None);
  if (answer == MessageAnswer::Yes) QuitWithoutAsking(session);
}

// Declared [[noreturn]] in the header, so Disconnect must end the program itself; coming back from
// it would be undefined behaviour.
void QuitWithoutAsking(Session& session) { Disconnect(session); }

}  // namespace kelda

namespace kelda {

// A loop level of 0 means that no event loop runs on this thread yet, so closing the last window
// has no loop to end. A connect under way is the other case that must end the program here. With
// the main loop running and no connect, nothing is done.
void MainWindowClosed(Session& session) {
  if (QThread::currentThread()->loopLevel() == 0 || session.state.connection.connecting) session.desktop.EndProgram(0);
}

}  // namespace kelda
