#pragma once
// The game log: the file that received text is appended to while logging is
// on, the commands that switch it, and the choice of its file.

#include <string>
#include <string_view>
#include <vector>

namespace kelda {

class Session;

// Appends one record (the text and CR LF) to the log file, whole or not at
// all. A log that cannot be written (a full disk, a folder, kelda.ini, no
// name) loses its records: the player is told once, with the reason, and
// when writing works again the log and the terminal say how many were lost.
// In a web page log the text is whole elements, and the page's head goes
// first into an empty file.
void AppendToLog(Session& session, std::string_view text);

// Logs one receive's whole lines as one record, in the chosen format
// ([Logging] Format): as read without colour sequences (Plain), as HTML in
// the colours the terminal shows (Html), or as received (Raw). A Raw record
// is the log of old: the text the lines came in as (`asSent`), their own
// line ends included, with the blanks at its two ends removed, and CR LF
// after it; no record when that text is empty. With the time before each
// line ([Logging] Timestamps), each line of any format ends in CR LF.
void LogGameLines(Session& session, const std::vector<std::string>& lines, std::string_view asSent);

// Whether LogGameLines needs the text the lines came in as: logging on, Raw,
// without times.
bool LogWantsTextAsSent(Session& session);

// What a sent command is marked with in a text log.
inline constexpr std::string_view kSentMark = "> ";
// Logs a command the player sent, as a record of its own, when asked
// ([Logging] Commands); never while the game hides what the player types.
// The password box's answer never comes here.
void LogSentCommand(Session& session, std::string_view text);

// Switches logging by a command word: off when it holds "LOGDISABLED" (in
// any case), on otherwise, and says which. The saved switch is left alone.
void SetLogging(Session& session, const std::string& text);

// "Chan&ge Log File Name": asks for the log file and switches logging on;
// a name that plainly cannot be written is said at once.
void ChangeLogFileCommand(Session& session);

}  // namespace kelda
