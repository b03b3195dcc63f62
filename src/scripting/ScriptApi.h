#pragma once
// The `kelda` table that scripts see, and the calls of the host into the
// script functions it holds. Every function here runs inside a protected
// Lua call: a Lua error unwinds it without running C++ destructors, so none
// of them holds a C++ object with one while it calls Lua; what the session
// answers is kept in the host until it is pushed.

#include <cstdint>
#include <span>
#include <string_view>

#include "scripting/ScriptHost.h"

struct lua_State;

namespace kelda {

struct ScriptApi {
  // The host of a state or of any of its threads.
  static ScriptHost& HostOf(lua_State* L);

  // The libraries, the `kelda` table and the registry tables of the host;
  // its argument is the host.
  static int OpenState(lua_State* L);

  // Bodies of the host's calls into Lua, each with its arguments in one
  // light userdata.
  struct TriggerCall {
    HookId id;
    std::string_view line;
    std::span<const std::string_view> captures;
    std::uint64_t serial;
  };
  static int CallTrigger(lua_State* L);
  struct AliasCall {
    HookId id;
    std::string_view command;
    std::span<const std::string_view> captures;
  };
  static int CallAlias(lua_State* L);
  struct HandlerCall {
    HookId id;
    ScriptHost::Passing passing;
    std::string_view text;  // the prompt, or the GMCP package
  };
  static int CallHandler(lua_State* L);  // also a timer's function, passing nothing
  struct GmcpStore {
    std::string_view package;
    const class FlatJson* data;
    bool keep;  // in kelda.gmcp too, not only for the handlers
  };
  static int StoreGmcp(lua_State* L);

 private:
  // The functions of the `kelda` table and of its handles and lines.
  struct Functions;
};

}  // namespace kelda
