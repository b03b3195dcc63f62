#pragma once
// The game log: the file that received text is appended to while logging is on.

#include <string_view>

namespace kelda {

class Session;

// Appends one record (the text and CR LF) to the log file. A log that cannot
// be written loses the record and nothing else.
void AppendToLog(Session& session, std::string_view text);

}  // namespace kelda
