#pragma once
// string.find, string.match, string.gmatch and string.gsub with Lua's own
// patterns, under the scripts' time bound.
//
// Lua's matcher backtracks without looking at any clock, and the host's
// instruction hook does not run inside it: s:find("(.-)x(.-)y") over a line
// of 4096 "x" holds the caller for over a minute. These do what Lua's do
// (the patterns of the reference manual, section 6.4.1, and the same
// results and errors), and call `check` every few thousand steps of
// matching, which raises the host's stop once the call's time is up.

struct lua_State;

namespace kelda {

// Replaces the four functions in the string table on top of the stack.
// `check` raises a Lua error when the running call is to stop, and returns
// otherwise. Raises a Lua error when memory runs out.
void OpenBoundedPatterns(lua_State* L, int (*check)(lua_State* L));

}  // namespace kelda
