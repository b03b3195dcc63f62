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
// The command list of function key F`number` (1 to 16) as stored. A key
// never defined, or stored as the settings' missing-value text (the
// function-key editor shows that text for such a key and may store it), has
// none: it runs nothing.
std::string FunctionKeyDefinition(Session& session, int number);

}  // namespace kelda
