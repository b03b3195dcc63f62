#pragma once
// Players write trigger patterns in ordinary Lua strings ("/^You find
// (\d+) coins/"), where Lua 5.4 knows no escape \d and refuses the whole
// script. Such a backslash is kept as written instead: inside a quoted
// string, a backslash before a character that starts no escape of Lua's
// becomes "\\". Only text that Lua would refuse is changed, so every script
// Lua reads is read as Lua reads it; line numbers stay as they were.

#include <string>
#include <string_view>

namespace kelda {

std::string KeepPatternBackslashes(std::string_view source);

}  // namespace kelda
