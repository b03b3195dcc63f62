#pragma once
// The Lua libraries a script gets: what computes, and nothing that reaches
// files, programs, the environment or the interpreter's insides.
//
// Opened: the base functions without dofile, loadfile and warn (load reads
// text chunks only; setmetatable refuses a __gc field, since Lua runs
// finalizers with the instruction hook off, where no time bound could stop
// them); string without string.dump; table; math; utf8; coroutine; os.time,
// os.clock, os.date and os.difftime; debug.traceback. string.find, match,
// gmatch and gsub are the bounded ones of LuaPatterns. Not there: io, the
// rest of os (execute, remove, rename, exit, getenv, tmpname, setlocale),
// package and require, the rest of debug.
//
// The host stops a script by raising an error from its instruction hook,
// and Lua leaves hooks off in the thread that raised it until a pcall
// catches the error. Two things run script code in between: xpcall's
// message handler, and the closing of a dead coroutine's to-be-closed
// variables (coroutine.close, and coroutine.wrap after an error). For such
// an error they are passed over, so that no script code runs unbounded.

struct lua_State;

namespace kelda {

// Opens them into the state's globals. `isHostStop` is a Lua C function of
// one error object that returns whether the host raised it to stop the
// script; `checkTime` raises the host's stop when the call's time is up.
// Raises a Lua error when memory runs out, so it is called in protected
// mode.
void OpenSafeLibraries(lua_State* L, int (*isHostStop)(lua_State* L), int (*checkTime)(lua_State* L));

}  // namespace kelda
