#pragma once
// The command line: Enter, the recall keys and the function keys.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

class Session;
struct CommandLineState;

// [Commands] Recall: how many lines Up and Down recall, read at start.
void LoadCommandLineOptions(Session& session);

// Takes the text of the command line, records it and runs its commands.
void SubmitCommandLine(Session& session);
// A key pressed in the command line (or on the terminal surface); true when
// the key was a command-line key and must not edit the text.
bool CommandLineKeyDown(Session& session, int key);
// A key of the keypad with Num Lock off that [Keypad] gives a command list
// to: the list runs and the key does nothing else.
bool KeypadKeyDown(Session& session, int key);
// Whether the keypad's digits (Num Lock on) walk as well ([Keypad]
// NumLockWalks).
bool NumLockWalksNow(Session& session);
// The history search: the first recalled line from slot `from` on (1 the
// newest) that holds `text`, without regard to case.
std::optional<int> FindInRecall(const CommandLineState& commandLine, std::string_view text, int from);
// Puts recall slot `slot` on the command line; Up and Down go on from it.
void ShowRecalled(Session& session, int slot);
// A typed line's commands: cut at ";", but for #lua, whose code is one command.
std::vector<std::string> CutTypedLine(const Session& session, const std::string& line);
// Runs a ";"-separated command list; empties the caller's text.
void RunCommandList(Session& session, std::string& text);
// The command list of function key F`number` (1 to 16) as stored. A key
// never defined, or stored as the settings' missing-value text (the
// function-key editor shows that text for such a key and may store it), has
// none: it runs nothing.
std::string FunctionKeyDefinition(Session& session, int number);

}  // namespace kelda
