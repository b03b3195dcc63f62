#pragma once
// The command line: Enter, the recall keys and the function keys.

#include <string>

namespace kelda {

class Session;

// Takes the text of the command line, records it and runs its commands.
void SubmitCommandLine(Session& session);
// A key pressed in the command line (or on the terminal surface); true when
// the key was a command-line key and must not edit the text.
bool CommandLineKeyDown(Session& session, int key);
// Runs a ";"-separated command list; empties the caller's text.
void RunCommandList(Session& session, std::string& text);

}  // namespace kelda
