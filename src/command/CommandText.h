#pragma once
// The small text rules of the command language: how a typed line, a command
// list and a trigger action are cut into commands, the first-character test
// that tells an alias, a speedwalk or a hash command, the "handled" result,
// and the slot number of a parameter or word reference.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {

// Each cut below takes an escape character (none when empty): a ";" after it
// cuts nothing, and neither does one after an escaped escape character, so
// "a\\;b" still cuts. The escapes stay in the pieces until ResolveEscapes.

// A typed line cut at ";": every piece before a ";" is trimmed, the last piece
// is kept as it stands, and cutting stops once the rest is blank. A line
// without ";" is one command.
std::vector<std::string> CutCommandLine(const std::string& line, std::string_view escape = {});

// A command list (a function key, the timed action) cut at ";": no piece is
// trimmed, but the text after each ";" is, so a blank after a ";" never
// reaches a command.
std::vector<std::string> CutCommandList(const std::string& list, std::string_view escape = {});

// A trigger action cut at ";" into at most 255 commands, none trimmed. Two
// ";" together give an empty command; a trailing ";" adds none; whatever
// follows the 255th ";" is dropped.
inline constexpr int kMaxTriggerCommands = 255;
std::vector<std::string> CutTriggerAction(const std::string& action, std::string_view escape = {});

// The command as the player meant it: the escape character before a ";" or
// before itself is taken out; before anything else it stays as written.
std::string ResolveEscapes(std::string_view command, std::string_view escape);

// Whether `text` begins with `marker` exactly (case and blanks count). An
// empty marker, as an empty setting gives, begins nothing, and an empty text
// has no first character to match.
bool BeginsWith(std::string_view text, std::string_view marker);

// Whether a command is #lua (in any letter case, with its code or without):
// its code is taken as written, never cut at ";" nor read for escapes or
// references, so that no word of the game ever becomes code.
bool IsLuaCommand(std::string_view command, std::string_view commandChar);

// The result of an alias or hash command that has been dealt with, so that
// nothing is to be sent: it begins with this marker. The two results of an
// alias that sends nothing say why after it.
inline constexpr char kHandled[] = "XXXX";
inline constexpr char kHandledError[] = "XXXXERROR";  // nothing to expand or define
inline constexpr char kHandledNew[] = "XXXXNEW";      // the alias has just been defined
bool IsHandled(std::string_view result);

// The slot a parameter or word reference names: the number the text begins
// with, rounded halves-to-even, when it lies in 0..255; nothing otherwise
// (negative, above 255, or too large for any integer).
std::optional<int> ReferenceSlot(std::string_view text);

// What an alias or a variable that the settings store would not keep is told
// with: `what` is "Alias" or "Variable".
std::string NotStoredNotice(std::string_view what, std::string_view name);

}  // namespace kelda
