#include "scripting/ScriptLibraries.h"

#include <initializer_list>
#include <lua.hpp>

#include "scripting/LuaPatterns.h"

namespace kelda {

namespace {

// The library that `open` makes, left on the stack.
void OpenLibrary(lua_State* L, lua_CFunction open) {
  lua_pushcfunction(L, open);
  lua_call(L, 0, 1);
}

// A binary chunk is never loaded: Lua does not check its byte code, and a
// malformed one can crash the program.
int LoadTextOnly(lua_State* L) {
  lua_settop(L, 4);
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 4, LUA_MULTRET);
  return lua_gettop(L);
}

int SetMetatableWithoutFinalizer(lua_State* L) {
  if (lua_type(L, 2) == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    if (lua_rawget(L, 2) != LUA_TNIL) return luaL_error(L, "setmetatable: scripts may not set __gc");
    lua_pop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// Calls the host's test (the upvalue at `check`) on the value at `index`.
bool IsHostStop(lua_State* L, int index, int check) {
  index = lua_absindex(L, index);
  lua_pushvalue(L, check);
  lua_pushvalue(L, index);
  lua_call(L, 1, 1);
  const bool stop = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return stop;
}

// xpcall's handler, run only for errors of the script's own.
int GuardedHandler(lua_State* L) {
  lua_settop(L, 1);
  if (IsHostStop(L, 1, lua_upvalueindex(2))) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

int FinishXpcall(lua_State* L, int status, lua_KContext results) {
  if (status != LUA_OK && status != LUA_YIELD) {
    lua_pushboolean(L, 0);
    lua_pushvalue(L, -2);
    return 2;
  }
  return lua_gettop(L) - static_cast<int>(results);
}

// xpcall(f, handler, ...) as Lua's, yieldable too, with the handler guarded.
int Xpcall(lua_State* L) {
  const int count = lua_gettop(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, GuardedHandler, 2);
  lua_replace(L, 2);
  // true and the function go below the function's arguments: 1 f, 2
  // handler, 3 true, 4 f, then the arguments.
  lua_pushboolean(L, 1);
  lua_pushvalue(L, 1);
  lua_rotate(L, 3, 2);
  const int status = lua_pcallk(L, count - 2, LUA_MULTRET, 2, 2, FinishXpcall);
  return FinishXpcall(L, status, 2);
}

// A dead coroutine's to-be-closed variables are not closed when the host
// stopped it.
int Close(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  const int status = co != nullptr ? lua_status(co) : LUA_OK;
  if (status != LUA_OK && status != LUA_YIELD && lua_gettop(co) > 0) {
    lua_xmove(co, L, 1);
    lua_pushvalue(L, -1);
    lua_xmove(L, co, 1);
    if (IsHostStop(L, -1, lua_upvalueindex(2))) {
      lua_pushboolean(L, 0);
      lua_insert(L, -2);
      return 2;
    }
    lua_pop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// A function of coroutine.wrap: resumes its coroutine (upvalue 1) and
// raises its error; the coroutine is closed after an error of its own.
int ResumeWrapped(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int arguments = lua_gettop(L);
  if (lua_status(co) == LUA_OK && lua_gettop(co) == 0) return luaL_error(L, "cannot resume dead coroutine");
  if (!lua_checkstack(co, arguments + 1)) return luaL_error(L, "too many arguments to resume");
  lua_xmove(L, co, arguments);
  int results = 0;
  int status = lua_resume(co, L, arguments, &results);
  if (status == LUA_OK || status == LUA_YIELD) {
    if (!lua_checkstack(L, results + 1)) {
      lua_pop(co, results);
      return luaL_error(L, "too many results to resume");
    }
    lua_xmove(co, L, results);
    return results;
  }
  lua_xmove(co, L, 1);
  if (!IsHostStop(L, -1, lua_upvalueindex(2))) {
    lua_pushvalue(L, -1);
    lua_xmove(L, co, 1);
    status = lua_resetthread(co);
    lua_pop(L, 1);
    lua_xmove(co, L, 1);
  }
  if (status != LUA_ERRMEM && lua_type(L, -1) == LUA_TSTRING) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int WrapCoroutine(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, ResumeWrapped, 2);
  return 1;
}

// Replaces global `name` by `wrapper`, which gets the original as its
// upvalue.
void WrapGlobal(lua_State* L, const char* name, lua_CFunction wrapper) {
  lua_getglobal(L, name);
  lua_pushcclosure(L, wrapper, 1);
  lua_setglobal(L, name);
}

// A table of the fields `names` of the table on top, which is replaced.
void KeepOnly(lua_State* L, std::initializer_list<const char*> names) {
  lua_createtable(L, 0, static_cast<int>(names.size()));
  for (const char* name : names) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_remove(L, -2);
}

}  // namespace

void OpenSafeLibraries(lua_State* L, int (*isHostStop)(lua_State* L), int (*checkTime)(lua_State* L)) {
  OpenLibrary(L, luaopen_base);
  lua_pop(L, 1);
  for (const char* name : {"dofile", "loadfile", "warn"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  WrapGlobal(L, "load", LoadTextOnly);
  WrapGlobal(L, "setmetatable", SetMetatableWithoutFinalizer);
  lua_pushcfunction(L, isHostStop);
  lua_pushcclosure(L, Xpcall, 1);
  lua_setglobal(L, "xpcall");

  OpenLibrary(L, luaopen_string);
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  OpenBoundedPatterns(L, checkTime);
  lua_setglobal(L, "string");

  const struct {
    const char* name;
    lua_CFunction open;
  } whole[] = {{"table", luaopen_table}, {"math", luaopen_math}, {"utf8", luaopen_utf8},
               {"coroutine", luaopen_coroutine}};
  for (const auto& library : whole) {
    OpenLibrary(L, library.open);
    lua_setglobal(L, library.name);
  }
  lua_getglobal(L, "coroutine");
  lua_getfield(L, -1, "close");
  lua_pushcfunction(L, isHostStop);
  lua_pushcclosure(L, Close, 2);
  lua_setfield(L, -2, "close");
  lua_pushcfunction(L, isHostStop);
  lua_pushcclosure(L, WrapCoroutine, 1);
  lua_setfield(L, -2, "wrap");
  lua_pop(L, 1);

  OpenLibrary(L, luaopen_os);
  KeepOnly(L, {"time", "clock", "date", "difftime"});
  lua_setglobal(L, "os");

  OpenLibrary(L, luaopen_debug);
  KeepOnly(L, {"traceback"});
  lua_setglobal(L, "debug");
}

}  // namespace kelda
