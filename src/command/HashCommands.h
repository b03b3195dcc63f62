#pragma once
// The hash-command interpreter: the client's own commands, which switch its
// automation, keep variables, list settings, pause, show and write files,
// replay files, start programs and colour the target panel.

#include <string>
#include <string_view>

#include "platform/RegularFiles.h"

namespace kelda {

class Session;

// Carries out a hash command (the whole command, its command character
// included). A handled result (see IsHandled) means there is nothing to
// send; IFAWAY and IFNOTAWAY give their command when it is to be sent.
std::string RunHashCommand(Session& session, const std::string& command);

// WRITE and APPEND: the text is a file name and the data of one line. Gives
// the message that tells how it went, and whether that is an error.
struct FileWritten {
  std::string message;
  std::string_view kind;  // a line kind of the program's own
};
FileWritten WriteToFile(Session& session, const std::string& text, WriteMode mode);

}  // namespace kelda
