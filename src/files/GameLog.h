#pragma once
// The game log: the file that received text is appended to while logging is
// on, the commands that switch it, and the choice of its file.

#include <string>
#include <string_view>

namespace kelda {

class Session;

// Appends one record (the text and CR LF) to the log file. A log that cannot
// be written loses the record and nothing else; a log name that is not a
// regular file, or is kelda.ini, counts as one that cannot be written.
void AppendToLog(Session& session, std::string_view text);

// Switches logging by a command word: off when it holds "LOGDISABLED" (in
// any case), on otherwise, and says which. The saved switch is left alone.
void SetLogging(Session& session, const std::string& text);

// "Chan&ge Log File Name": asks for the log file and switches logging on.
void ChangeLogFileCommand(Session& session);

}  // namespace kelda
