#pragma once
// The hash-command interpreter: the client's own commands, which switch its
// automation, keep variables, list settings, pause, show and write files,
// replay files, start programs and colour the target panel.

#include <string>
#include <string_view>
#include <vector>

#include "platform/RegularFiles.h"

namespace kelda {

class Session;

// Carries out a hash command (the whole command, its command character
// included). A handled result (see IsHandled) means there is nothing to
// send; IFAWAY and IFNOTAWAY give their command when it is to be sent.
std::string RunHashCommand(Session& session, const std::string& command);

// Every keyword of the table, in its order.
std::vector<std::string_view> HashKeywords();

// Whether a hash command (its command character included) takes its
// argument as typed: a definition keeps its word references, target marker
// and %1 for when it runs.
bool TakesArgumentAsTyped(std::string_view command);

// WRITE and APPEND: the text is a file name and the data of one line. Gives
// the message that tells how it went, and whether that is an error.
struct FileWritten {
  std::string message;
  std::string_view kind;  // a line kind of the program's own
};
FileWritten WriteToFile(Session& session, const std::string& text, WriteMode mode);

}  // namespace kelda
