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
  state.log.unwritableLog = state.log.logFileName;
  state.log.recordsNotLogged = 0;
  PrintToScreen(session,
                state.log.logFileName.empty()
                    ? "Nothing is logged: the log file name is empty."
                    : "Nothing is logged while the log file " + state.log.logFileName + " cannot be written (" +
                          FileErrorText(error) + ").",
                kKelda);
}

}  // namespace

void AppendToLog(Session& session, std::string_view text) {
  SharedState& state = session.state;
  // What was said of another file says nothing of this one.
  if (state.log.unwritableLog && *state.log.unwritableLog != state.log.logFileName) state.log.unwritableLog.reset();
  // The log shows where its gap is, in the one write of the record after it.
  const std::string resumed =
      state.log.unwritableLog ? "KELDA:- Logging resumed: " + Records(state.log.recordsNotLogged) + " not written.\r\n"
                              : "";
  const int error =
      WriteRegularFile(state.log.logFileName, {resumed, text, "\r\n"}, WriteMode::Append, session.iniPath);
  if (error != 0) {
    if (!state.log.unwritableLog) SayCannotWrite(session, error);
    ++state.log.recordsNotLogged;
    return;
  }
  if (state.log.unwritableLog) {
    PrintToScreen(
        session,
        "Logging to " + state.log.logFileName + " resumed: " + Records(state.log.recordsNotLogged) + " not written.",
        kKelda);
    state.log.unwritableLog.reset();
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
  state.log.logFileName = session.desktop.InputBox("Enter the path\\name of log file to append to.",
                                               "Set Log File", state.log.logFileName, false);
  WriteSetting(session, key::kLogFileName, state.log.logFileName);
  SetLoggingSwitch(session, true);
  // A name that can be seen to be unusable is said at once, and not again
  // at its first record.
  state.log.unwritableLog.reset();
  if (const int refusal = WriteRefusal(state.log.logFileName, session.iniPath); refusal != 0) {
    SayCannotWrite(session, refusal);
  }
}

}  // namespace kelda
