#include "files/GameLog.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <optional>

#include "session/LoginLines.h"
#include "session/Switches.h"
#include "session/Session.h"
#include "files/HtmlLog.h"
#include "files/LogText.h"
#include "platform/RegularFiles.h"
#include "platform/Desktop.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "screen/Scrollback.h"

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
                kKeldaError);
}

// Each line of a record starts with the time it was written, when asked.
std::string TimeMark(Session& session) {
  if (!session.state.rules.logTimestamps) return {};
  const std::tm now = session.desktop.LocalTime();
  char mark[16];
  std::snprintf(mark, sizeof mark, "[%02d:%02d:%02d] ", now.tm_hour, now.tm_min, now.tm_sec);
  return mark;
}

void AppendTextLine(std::string& record, const std::string& time, std::string_view line) {
  record += time;
  record += line;
  record += "\r\n";
}

// The record without the line end of its last line, which AppendToLog adds;
// a web page's lines end in their closing tags.
std::string CutLastLineEnd(std::string& record, LogFormat format) {
  if (format != LogFormat::Html && record.size() >= 2) record.resize(record.size() - 2);
  return std::move(record);
}

bool FileIsEmpty(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) != 0 || status.st_size == 0;
}

// A record into the log: into the file kept open ([Logging] KeepOpen), or
// through an open and a close of its own, so that the file is never held.
int WriteRecord(Session& session, std::initializer_list<std::string_view> pieces) {
  LogState& log = session.state.log;
  if (session.state.rules.logKeepOpen) return log.keptLog.Append(log.logFileName, pieces, session.settings.iniPath);
  return WriteRegularFile(log.logFileName, pieces, WriteMode::Append, session.settings.iniPath);
}

bool LogIsEmpty(Session& session) {
  LogState& log = session.state.log;
  return session.state.rules.logKeepOpen ? log.keptLog.Empty(log.logFileName) : FileIsEmpty(log.logFileName);
}

}  // namespace

void AppendToLog(Session& session, std::string_view text) {
  SharedState& state = session.state;
  const bool html = state.rules.logFormat == LogFormat::Html;
  // What was said of another file says nothing of this one.
  if (state.log.unwritableLog && *state.log.unwritableLog != state.log.logFileName) state.log.unwritableLog.reset();
  // The log shows where its gap is, in the one write of the record after it.
  std::string resumed;
  if (state.log.unwritableLog) {
    const std::string note = "KELDA:- Logging resumed: " + Records(state.log.recordsNotLogged) + " not written.";
    resumed = html ? HtmlNote(note) : note + "\r\n";
  }
  // A web page starts with its head, written with its first record so that
  // the file is never a head alone.
  const std::string head = html && LogIsEmpty(session) ? HtmlHead() : std::string();
  const int error = WriteRecord(session, {head, resumed, text, html ? "" : "\r\n"});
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

bool LogWantsTextAsSent(Session& session) {
  const SharedState& state = session.state;
  return state.log.loggingEnabled && state.rules.logFormat == LogFormat::Raw && !state.rules.logTimestamps;
}

void LogGameLines(Session& session, const std::vector<std::string>& lines, std::string_view asSent) {
  SharedState& state = session.state;
  if (LogWantsTextAsSent(session)) {
    // The game's blanks inside the text are its own; those at its ends are
    // trimmed, as the log has always trimmed them.
    if (!asSent.empty()) AppendToLog(session, TrimView(asSent));
    return;
  }
  if (!state.log.loggingEnabled || lines.empty()) return;
  const std::string time = TimeMark(session);
  std::string record;
  std::string visible;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    switch (state.rules.logFormat) {
      case LogFormat::Html:
        state.log.htmlAttributes = AppendHtmlLine(record, time, lines[i], state.log.htmlAttributes);
        break;
      case LogFormat::Plain:
        LoggedText(lines[i], visible);
        AppendTextLine(record, time, visible);
        break;
      case LogFormat::Raw:
        AppendTextLine(record, time, lines[i]);
        break;
    }
  }
  AppendToLog(session, CutLastLineEnd(record, state.rules.logFormat));
}

void LogSentCommand(Session& session, std::string_view text) {
  SharedState& state = session.state;
  // Nothing the player types while the game hides it is kept anywhere.
  if (!state.log.loggingEnabled || !state.rules.logCommands || state.connection.typingSecret) return;
  // A login is logged with its password masked.
  const std::optional<std::string> masked = MaskedLogin(session, text);
  if (masked) text = *masked;
  while (!text.empty() && (text.back() == CR || text.back() == LF)) text.remove_suffix(1);
  while (!text.empty() && (text.front() == CR || text.front() == LF)) text.remove_prefix(1);
  const std::string time = TimeMark(session);
  std::string record;
  if (state.rules.logFormat == LogFormat::Html) {
    AppendHtmlCommand(record, time, text);
  } else if (state.rules.logFormat == LogFormat::Plain) {
    std::string visible;
    LoggedText(text, visible);
    AppendTextLine(record, time, std::string(kSentMark) + visible);
  } else {
    AppendTextLine(record, time, std::string(kSentMark) + std::string(text));
  }
  AppendToLog(session, CutLastLineEnd(record, state.rules.logFormat));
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
  WriteSetting(session.settings, key::kLogFileName, state.log.logFileName);
  SetLoggingSwitch(session, true);
  // A name that can be seen to be unusable is said at once, and not again
  // at its first record.
  state.log.unwritableLog.reset();
  if (const int refusal = WriteRefusal(state.log.logFileName, session.settings.iniPath); refusal != 0) {
    SayCannotWrite(session, refusal);
  }
}

}  // namespace kelda
