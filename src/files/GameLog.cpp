#include "files/GameLog.h"

#include "app/MainWindowCommands.h"
#include "app/Session.h"
#include "files/RegularFiles.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "terminal/Scrollback.h"

namespace kelda {

namespace {

std::string Records(long count) { return Decimal(count) + (count == 1 ? " record" : " records"); }

// Tells the player, once, that what the game sends is not being logged.
void SayCannotWrite(Session& session, int error) {
  SharedState& state = session.state;
  state.unwritableLog = state.logFileName;
  state.recordsNotLogged = 0;
  PrintToScreen(session,
                state.logFileName.empty()
                    ? "Nothing is logged: the log file name is empty."
                    : "Nothing is logged while the log file " + state.logFileName + " cannot be written (" +
                          FileErrorText(error) + ").",
                kKelda);
}

}  // namespace

void AppendToLog(Session& session, std::string_view text) {
  SharedState& state = session.state;
  // What was said of another file says nothing of this one.
  if (state.unwritableLog && *state.unwritableLog != state.logFileName) state.unwritableLog.reset();
  // The log shows where its gap is, in the one write of the record after it.
  const std::string resumed =
      state.unwritableLog ? "KELDA:- Logging resumed: " + Records(state.recordsNotLogged) + " not written.\r\n" : "";
  const int error = WriteRegularFile(state.logFileName, {resumed, text, "\r\n"}, WriteMode::Append, session.iniPath);
  if (error != 0) {
    if (!state.unwritableLog) SayCannotWrite(session, error);
    ++state.recordsNotLogged;
    return;
  }
  if (state.unwritableLog) {
    PrintToScreen(session,
                  "Logging to " + state.logFileName + " resumed: " + Records(state.recordsNotLogged) + " not written.",
                  kKelda);
    state.unwritableLog.reset();
  }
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
  // A name that can be seen to be unusable is said at once, and not again
  // at its first record.
  state.unwritableLog.reset();
  if (const int refusal = WriteRefusal(state.logFileName, session.iniPath); refusal != 0) {
    SayCannotWrite(session, refusal);
  }
}

}  // namespace kelda
