#pragma once
// The game log: the file that received text is appended to while logging is
// on, the commands that switch it, and the choice of its file.

#include <string>
#include <string_view>

namespace kelda {

class Session;

// Appends one record (the text and CR LF) to the log file, whole or not at
// all. A log that cannot be written (a full disk, a folder, kelda.ini, no
// name) loses its records: the player is told once, with the reason, and
// when writing works again the log and the terminal say how many were lost.
void AppendToLog(Session& session, std::string_view text);

// Switches logging by a command word: off when it holds "LOGDISABLED" (in
// any case), on otherwise, and says which. The saved switch is left alone.
void SetLogging(Session& session, const std::string& text);

// "Chan&ge Log File Name": asks for the log file and switches logging on;
// a name that plainly cannot be written is said at once.
void ChangeLogFileCommand(Session& session);

}  // namespace kelda
