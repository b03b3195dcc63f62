#include "files/GameLog.h"

#include "app/MainWindowCommands.h"
#include "app/Session.h"
#include "files/RegularFiles.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "terminal/Scrollback.h"

namespace kelda {

void AppendToLog(Session& session, std::string_view text) {
  WriteRegularFile(session.state.logFileName, {text, "\r\n"}, WriteMode::Append, session.iniPath);
}

void SetLogging(Session& session, const std::string& text) {
  bool off = FindInUpper(text, "LOGDISABLED") != std::string::npos;
  SetLoggingSwitch(session, !off);
  PrintToScreen(session, off ? "Logging disabled." : "Logging Enabled.", kKelda);
}

void ChangeLogFileCommand(Session& session) {
  SharedState& state = session.state;
  // Any answer is taken, the empty one of a cancel included: a log that
  // cannot be written only loses its records.
  state.logFileName = session.desktop.InputBox("Enter the path\\name of log file to append to.",
                                               "Set Log File", state.logFileName, false);
  WriteSetting(session, key::kLogFileName, state.logFileName);
  SetLoggingSwitch(session, true);
  // The one answer worth a word: the log would never be written there.
  if (IsSameFile(state.logFileName, session.iniPath)) {
    PrintToScreen(session, "Nothing will be logged: " + state.logFileName + " is the settings file kelda.ini.",
                  kKelda);
  }
}

}  // namespace kelda
