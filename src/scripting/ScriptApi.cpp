/*
 * Gives scripts the kelda table and print, and carries calls both ways between the Lua state and
 * the ScriptHost. OpenState builds the tables and registry entries that everything else relies on,
 * so it must run first. A script's call reads its arguments, does the session's part inside Ask,
 * and raises any error only after Ask has returned. In the other direction the Call functions
 * receive a pointer to a plain record as their argument, look up the hook's function by its id and
 * call it. StoreGmcp must run before the handlers that are passed that data.
 */
#include "scripting/ScriptApi.h"

#include <cmath>
#include <cstring>
#include <lua.hpp>

#include "platform/TextRules.h"
#include "scripting/JsonToLua.h"
#include "scripting/ScriptLibraries.h"

namespace kelda {

namespace {

// Registry names of the two metatables. luaL_checkudata compares against them, so a line cannot be
// passed where a hook handle is expected.
constexpr const char* kHookType = "kelda.hook";
constexpr const char* kLineType = "kelda.line";

// A handle holds only the id, not the hook, so it may outlive the hook it names.
struct HandleData {
  HookId id;
};
struct LineData {
  std::uint64_t serial;
};

// Timers: no repeating timer comes round faster than a tenth of a second
// (said in the message below), and none lies further ahead than a week.
constexpr double kShortestRepeat = 0.1;
constexpr double kLongestTimer = 7 * 24 * 3600;

}  // namespace

// Lua copies the main thread's extra space into each new thread, so this finds the host from
// inside a coroutine too.
ScriptHost& ScriptApi::HostOf(lua_State* L) { return **static_cast<ScriptHost**>(lua_getextraspace(L)); }

// A Lua error may jump over C++ destructors, so objects that own memory live inside the function
// given to Ask or in the host. Calls that may raise an error stand outside it.
struct ScriptApi::Functions {
  using HookKind = ScriptHost::HookKind;

  // Runs `ask` (the session's part) with `L` as the thread that a nested
  // call runs on. A C++ exception cannot cross Lua's frames: it is kept in
  // the host, the call is stopped for good with a Lua error, and the host
  // throws it again once Lua has unwound.
  template <typename Asking>
  static bool Ask(ScriptHost& host, lua_State* L, Asking ask) {
    // A refusal left from an earlier call must not be taken for one of this call. Ask returns true
    // even when the session refused, so callers that can be refused look at refusal_ as well.
    host.refusal_.reset();
    // Calls may nest, so the outer thread is put back on both ways out.
    lua_State* const outer = host.running_;
    host.running_ = L;
    try {
      ask();
      host.running_ = outer;
      return true;
    } catch (...) {
      host.running_ = outer;
      // The first exception is the one kept; a later one thrown while Lua unwinds does not replace
      // it.
      if (!host.exception_) host.exception_ = std::current_exception();
      host.stopping_ = true;
      try {
        // Setting the text may itself run out of memory, and no exception may leave this function.
        host.stopText_ = "the program is ending";
      } catch (...) {
      }
      // With a count of 1 the hook runs at the next Lua instruction, so a script that catches the
      // error with pcall does not get to carry on.
      lua_sethook(L, &ScriptHost::OnCount, LUA_MASKCOUNT, 1);
      return false;
    }
  }

  // After Ask: the program is ending, or the session refused.
  static int RaiseAfterAsk(lua_State* L, const char* function) {
    ScriptHost& host = HostOf(L);
    if (!host.refusal_) {
      lua_pushstring(L, host.stopText_.c_str());
      return lua_error(L);
    }
    // Level 1 is the function that called into the API, so the message begins with the script's
    // own place.
    luaL_where(L, 1);
    lua_pushfstring(L, "%s: ", function);
    lua_pushlstring(L, host.refusal_->data(), host.refusal_->size());
    // Reset once the text is copied into Lua, since lua_error does not return.
    host.refusal_.reset();
    lua_concat(L, 3);
    return lua_error(L);
  }

  // The view points into Lua's own string and holds only while that value stays on the stack. A
  // number is turned into text in place.
  static std::string_view Text(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    return {text, length};
  }

  static std::optional<std::string_view> OptionalText(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return Text(L, index);
  }

  // A colour name read by the session; a refusal when it names none.
  static std::optional<Colour> ColourNamed(ScriptHost& host, std::string_view name) {
    std::optional<Colour> colour = host.services_.ReadColour(name);
    // Allocates, so it belongs inside Ask, as does the call to ReadColour.
    if (!colour) host.refusal_ = "no colour is named \"" + std::string(name) + "\"";
    return colour;
  }

  static int Send(lua_State* L) {
    const std::string_view text = Text(L, 1);
    ScriptHost& host = HostOf(L);
    if (!Ask(host, L, [&] { host.services_.Send(text); })) return RaiseAfterAsk(L, "kelda.send");
    return 0;
  }

  static int Command(lua_State* L) {
    const std::string_view text = Text(L, 1);
    ScriptHost& host = HostOf(L);
    if (!Ask(host, L, [&] { host.services_.Command(text); })) return RaiseAfterAsk(L, "kelda.command");
    return 0;
  }

  static int Echo(lua_State* L) {
    const std::string_view text = Text(L, 1);
    const std::optional<std::string_view> colourName = OptionalText(L, 2);
    ScriptHost& host = HostOf(L);
    const bool asked = Ask(host, L, [&] {
      std::optional<Colour> colour;
      // An unknown colour ends the request before anything is shown; the refusal is raised below.
      if (colourName && !(colour = ColourNamed(host, *colourName))) return;
      host.services_.Echo(text, colour);
    });
    if (!asked || host.refusal_) return RaiseAfterAsk(L, "kelda.echo");
    return 0;
  }

  // print shows its values as kelda.echo does, joined by tabs, as Lua's own
  // print joins them.
  static int Print(lua_State* L) {
    const int count = lua_gettop(L);
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= count; ++i) {
      if (i > 1) luaL_addchar(&line, '\t');
      // The buffer may keep a value on the stack, but the arguments are counted from the bottom,
      // so `i` stays right. luaL_addvalue pops the text that this pushes.
      luaL_tolstring(L, i, nullptr);
      luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    const std::string_view text = Text(L, -1);
    ScriptHost& host = HostOf(L);
    if (!Ask(host, L, [&] { host.services_.Echo(text, std::nullopt); })) return RaiseAfterAsk(L, "print");
    return 0;
  }

  // Makes a hook of the function at index `function` and leaves its handle
  // on the stack.
  static int AddHook(lua_State* L, const char* api, HookKind kind, int function, std::string_view pattern,
                     std::chrono::milliseconds interval, bool repeat) {
    // The work on the Lua side, which may raise an error, is done first, and the C++ records
    // follow inside Ask. An error in the first part therefore leaves no half-made hook in the
    // host.
    ScriptHost& host = HostOf(L);
    luaL_checktype(L, function, LUA_TFUNCTION);
    if (static_cast<int>(host.hooks_.size()) >= host.limits_.hooks) {
      return luaL_error(L, "%s: scripts have %d triggers, aliases, timers and handlers already, the most they may",
                        api, host.limits_.hooks);
    }
    luaL_where(L, 1);
    std::size_t whereLength = 0;
    // The string stays on the stack below the handle, because setAt points into it until the hook
    // has copied it.
    const char* where = lua_tolstring(L, -1, &whereLength);
    // luaL_where ends the place with ": ".
    const std::string_view setAt =
        whereLength >= 2 ? std::string_view(where, whereLength - 2) : std::string_view("a script");

    // Taken before the session is asked. A refused hook uses up its id, so an id is not given to a
    // second hook.
    const HookId id = host.nextId_++;
    auto* handle = static_cast<HandleData*>(lua_newuserdatauv(L, sizeof(HandleData), 0));
    handle->id = id;
    luaL_setmetatable(L, kHookType);
    // The function is kept in a registry table under the hook's id, which keeps it from being
    // collected and lets PushFunction find it.
    lua_rawgeti(L, LUA_REGISTRYINDEX, host.functions_);
    lua_pushvalue(L, function);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);

    const bool asked = Ask(host, L, [&] {
      ScriptHost::Hook hook;
      hook.kind = kind;
      hook.setAt = setAt;
      hook.interval = interval;
      hook.repeat = repeat;
      if (kind == HookKind::Event) hook.event = pattern;
      // The record is in place before the session hears of the id, and is taken out again below
      // when the session refuses.
      host.hooks_.emplace(id, std::move(hook));
      switch (kind) {
        case HookKind::Trigger:
          host.refusal_ = host.services_.AddTrigger(id, pattern);
          break;
        case HookKind::Alias:
          host.refusal_ = host.services_.AddAlias(id, pattern);
          break;
        case HookKind::Timer:
          host.services_.StartTimer(id, interval, repeat);
          break;
        case HookKind::Event:
          host.handlers_[std::string(pattern)].push_back(id);
          break;
      }
      if (host.refusal_) host.hooks_.erase(id);
    });
    if (!asked || host.refusal_) {
      // Without this the refused function would stay in the table for the life of the state.
      lua_rawgeti(L, LUA_REGISTRYINDEX, host.functions_);
      lua_pushnil(L);
      lua_rawseti(L, -2, id);
      lua_pop(L, 1);
      return RaiseAfterAsk(L, api);
    }
    return 1;
  }

  static int Trigger(lua_State* L) {
    const std::string_view pattern = Text(L, 1);
    return AddHook(L, "kelda.trigger", HookKind::Trigger, 2, pattern, {}, false);
  }

  static int Alias(lua_State* L) {
    const std::string_view pattern = Text(L, 1);
    return AddHook(L, "kelda.alias", HookKind::Alias, 2, pattern, {}, false);
  }

  static int Timer(lua_State* L) {
    const double seconds = luaL_checknumber(L, 1);
    const bool repeat = lua_toboolean(L, 3);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. It also keeps the product below well within what llround can return.
    if (!(seconds >= 0 && seconds <= kLongestTimer)) {
      return luaL_error(L, "kelda.timer: a timer waits from 0 to %d seconds", static_cast<int>(kLongestTimer));
    }
    if (repeat && seconds < kShortestRepeat) {
      return luaL_error(L, "kelda.timer: a repeating timer waits at least 0.1 seconds");
    }
    // Rounds to whole milliseconds: 0.25 becomes 250, and 0.0004 becomes 0.
    const auto interval = std::chrono::milliseconds(std::llround(seconds * 1000));
    return AddHook(L, "kelda.timer", HookKind::Timer, 2, {}, interval, repeat);
  }

  static int On(lua_State* L) {
    const std::string_view asked = Text(L, 1);
    luaL_Buffer lower;
    char* bytes = luaL_buffinitsize(L, &lower, asked.size());
    // Event names are matched without regard to case: "GMCP.Char.Vitals" is stored as
    // "gmcp.char.vitals". The lowered string stays on the stack while AddHook uses the view of it.
    for (std::size_t i = 0; i < asked.size(); ++i) bytes[i] = LowerChar(asked[i]);
    luaL_pushresultsize(&lower, asked.size());
    const std::string_view event = Text(L, -1);
    const bool known = event == "connect" || event == "disconnect" || event == "prompt" ||
                       (event.size() > 5 && event.starts_with("gmcp."));
    if (!known) {
      return luaL_error(L, "kelda.on: no event is named \"%s\" (connect, disconnect, prompt, gmcp.Package.Name)",
                        lua_tostring(L, 1));
    }
    return AddHook(L, "kelda.on", HookKind::Event, 2, event, {}, false);
  }

  static int Gauge(lua_State* L) {
    const std::string_view name = Text(L, 1);
    const double value = luaL_checknumber(L, 2);
    std::optional<double> maximum;
    // A missing maximum reaches the session as an empty optional, not as 0.
    if (!lua_isnoneornil(L, 3)) maximum = luaL_checknumber(L, 3);
    ScriptHost& host = HostOf(L);
    const bool asked = Ask(host, L, [&] { host.refusal_ = host.services_.SetGauge(name, value, maximum); });
    if (!asked || host.refusal_) return RaiseAfterAsk(L, "kelda.gauge");
    return 0;
  }

  // Runs as __index, so argument 1 is the kelda.var table and the name is argument 2.
  static int ReadVariable(lua_State* L) {
    const std::string_view name = Text(L, 2);
    ScriptHost& host = HostOf(L);
    // The answer is kept in the host and not in a local, because pushing it may raise a memory
    // error that would skip a local string's destructor.
    if (!Ask(host, L, [&] { host.answer_ = host.services_.Variable(name); })) return RaiseAfterAsk(L, "kelda.var");
    if (host.answer_) {
      lua_pushlstring(L, host.answer_->data(), host.answer_->size());
    } else {
      lua_pushnil(L);
    }
    return 1;
  }

  static int WriteVariable(lua_State* L) {
    const std::string_view name = Text(L, 2);
    std::optional<std::string_view> value;
    const int type = lua_type(L, 3);
    // The type is tested first: nil passes as an empty optional, while booleans, tables and the
    // like are refused with a message that names the variable.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      value = Text(L, 3);
    } else if (type != LUA_TNIL) {
      return luaL_error(L, "kelda.var.%s: a variable holds text or a number, not a %s", lua_tostring(L, 2),
                        luaL_typename(L, 3));
    }
    ScriptHost& host = HostOf(L);
    const bool asked = Ask(host, L, [&] { host.refusal_ = host.services_.SetVariable(name, value); });
    if (!asked || host.refusal_) return RaiseAfterAsk(L, "kelda.var");
    return 0;
  }

  // Raises an argument error for anything but a hook handle, so a method called with '.' instead
  // of ':' stops here.
  static HookId HandleId(lua_State* L) { return static_cast<HandleData*>(luaL_checkudata(L, 1, kHookType))->id; }

  static int RemoveHook(lua_State* L) {
    const HookId id = HandleId(L);
    ScriptHost& host = HostOf(L);
    if (!Ask(host, L, [&] { host.Remove(L, id); })) return RaiseAfterAsk(L, "remove");
    return 0;
  }

  static int SwitchHook(lua_State* L, bool enabled, const char* method) {
    const HookId id = HandleId(L);
    ScriptHost& host = HostOf(L);
    if (!Ask(host, L, [&] { host.SetEnabled(id, enabled); })) return RaiseAfterAsk(L, method);
    return 0;
  }
  static int DisableHook(lua_State* L) { return SwitchHook(L, false, "disable"); }
  static int EnableHook(lua_State* L) { return SwitchHook(L, true, "enable"); }

  static int HookName(lua_State* L) {
    lua_pushfstring(L, "kelda hook %d", static_cast<int>(HandleId(L)));
    return 1;
  }

  // The line of a trigger's call while that call runs; a stored line's gag
  // comes too late to change anything.
  static ScriptHost::OpenLine* OpenLineOf(lua_State* L, const char* method) {
    const std::uint64_t serial = static_cast<LineData*>(luaL_checkudata(L, 1, kLineType))->serial;
    ScriptHost& host = HostOf(L);
    // Several lines can be open at once when calls nest, so the line is found by its serial and
    // not taken from the top.
    for (int i = 0; i < host.openLineCount_; ++i) {
      if (host.openLines_[i].serial == serial) return &host.openLines_[i];
    }
    luaL_error(L, "line:%s(): the line is shown already; only its trigger's call may change it", method);
    // Not reached, as luaL_error does not return. Callers therefore use the result without testing
    // it.
    return nullptr;
  }

  static int Gag(lua_State* L) {
    OpenLineOf(L, "gag")->verdict.gag = true;
    return 0;
  }

  static int Highlight(lua_State* L) {
    ScriptHost::OpenLine* line = OpenLineOf(L, "highlight");
    const std::string_view name = Text(L, 2);
    ScriptHost& host = HostOf(L);
    const bool asked = Ask(host, L, [&] {
      // An unknown name leaves an earlier highlight as it was, and the refusal is raised below.
      if (const std::optional<Colour> colour = ColourNamed(host, name)) line->verdict.highlight = colour;
    });
    if (!asked || host.refusal_) return RaiseAfterAsk(L, "line:highlight");
    return 0;
  }

  static int LineField(lua_State* L) {
    luaL_checkudata(L, 1, kLineType);
    // Null for a key that is neither text nor a number; such a key reads as nil, like any unknown
    // field.
    const char* key = lua_tostring(L, 2);
    if (key == nullptr) {
      lua_pushnil(L);
    } else if (std::strcmp(key, "text") == 0) {
      lua_getiuservalue(L, 1, 1);
    } else if (std::strcmp(key, "gag") == 0) {
      lua_pushcfunction(L, &Gag);
    } else if (std::strcmp(key, "highlight") == 0) {
      lua_pushcfunction(L, &Highlight);
    } else {
      lua_pushnil(L);
    }
    return 1;
  }

  // A metatable that scripts cannot read or change: a __gc put into one
  // would run with the time bound off.
  static void NewType(lua_State* L, const char* name) {
    luaL_newmetatable(L, name);
    // With __metatable set to false, getmetatable returns false and setmetatable raises an error.
    // The new metatable is left on the stack for the caller to fill and pop.
    lua_pushboolean(L, false);
    lua_setfield(L, -2, "__metatable");
  }

  // Whether an error object is the host's: a stop, or memory refused.
  static int IsHostStop(lua_State* L) {
    // The type is tested first because lua_tostring would change a number into text in place.
    const char* text = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    lua_pushboolean(L, HostOf(L).stopping_ ||
                           (text != nullptr && (std::strstr(text, ScriptHost::kNotEnoughMemory) != nullptr ||
                                                std::strcmp(text, "not enough memory") == 0)));
    return 1;
  }

  static void Open(lua_State* L, ScriptHost& host) {
    OpenSafeLibraries(L, &IsHostStop, &ScriptHost::CheckTime);

    lua_newtable(L);
    host.functions_ = luaL_ref(L, LUA_REGISTRYINDEX);
    // luaL_ref gives nil no slot of its own, so false is stored to reserve one that StoreGmcp can
    // overwrite.
    lua_pushboolean(L, false);
    host.gmcpNow_ = luaL_ref(L, LUA_REGISTRYINDEX);

    NewType(L, kHookType);
    const luaL_Reg hookMethods[] = {
        {"remove", RemoveHook}, {"disable", DisableHook}, {"enable", EnableHook}, {nullptr, nullptr}};
    luaL_newlib(L, hookMethods);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &HookName);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);

    NewType(L, kLineType);
    lua_pushcfunction(L, &LineField);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);

    const luaL_Reg functions[] = {{"send", Send},   {"command", Command}, {"echo", Echo},   {"trigger", Trigger},
                                  {"alias", Alias}, {"timer", Timer},     {"on", On},       {"gauge", Gauge},
                                  {nullptr, nullptr}};
    luaL_newlib(L, functions);

    // This table stays empty: Lua calls __index and __newindex only for absent fields, so each
    // plain read or write of a variable reaches the session.
    lua_newtable(L);
    lua_createtable(L, 0, 3);
    lua_pushcfunction(L, &ReadVariable);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &WriteVariable);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, false);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "var");

    lua_newtable(L);
    // The registry and kelda.gmcp share one table. If a script assigns something else to
    // kelda.gmcp, StoreGmcp goes on filling the table held here.
    lua_pushvalue(L, -1);
    host.gmcp_ = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_setfield(L, -2, "gmcp");

    // Light userdata with the same address are equal, so a null pushed as this pointer equals
    // kelda.null. Unlike nil it can be stored in a table, and it counts as true in a condition.
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, -2, "null");

    lua_setglobal(L, "kelda");
    // Set after the libraries are opened, so this print is the one that scripts find.
    lua_pushcfunction(L, &Print);
    lua_setglobal(L, "print");
  }

  // The hook's function, or nothing (0) when it has none.
  static int PushFunction(lua_State* L, HookId id) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, HostOf(L).functions_);
    lua_rawgeti(L, -1, id);
    lua_remove(L, -2);
    if (lua_type(L, -1) == LUA_TFUNCTION) return 1;
    // An id with no function leaves the stack as it was, and the Call functions then return
    // without calling anything.
    lua_pop(L, 1);
    return 0;
  }

  static void PushCaptures(lua_State* L, std::span<const std::string_view> captures) {
    // The first capture goes to index 0, outside a Lua sequence, and the others to 1 and up. Three
    // captures thus need two array slots and one hash slot.
    lua_createtable(L, captures.empty() ? 0 : static_cast<int>(captures.size() - 1), 1);
    for (std::size_t i = 0; i < captures.size(); ++i) {
      lua_pushlstring(L, captures[i].data(), captures[i].size());
      lua_rawseti(L, -2, static_cast<lua_Integer>(i));
    }
  }
};

int ScriptApi::OpenState(lua_State* L) {
  Functions::Open(L, *static_cast<ScriptHost*>(lua_touserdata(L, 1)));
  return 0;
}

// Passes the line and its captures. An error in the script is not caught here and goes on to
// whoever called this function.
int ScriptApi::CallTrigger(lua_State* L) {
  const auto& call = *static_cast<const TriggerCall*>(lua_touserdata(L, 1));
  if (!Functions::PushFunction(L, call.id)) return 0;
  auto* line = static_cast<LineData*>(lua_newuserdatauv(L, sizeof(LineData), 1));
  // The serial ties this line value to its open line in the host, and gag and highlight look for
  // it there.
  line->serial = call.serial;
  luaL_setmetatable(L, kLineType);
  lua_pushlstring(L, call.line.data(), call.line.size());
  // The text lives in the line's user value, so line.text can still be read after the trigger's
  // call has ended.
  lua_setiuservalue(L, -2, 1);
  Functions::PushCaptures(L, call.captures);
  lua_call(L, 2, 0);
  return 0;
}

int ScriptApi::CallAlias(lua_State* L) {
  const auto& call = *static_cast<const AliasCall*>(lua_touserdata(L, 1));
  if (!Functions::PushFunction(L, call.id)) return 0;
  lua_pushlstring(L, call.command.data(), call.command.size());
  Functions::PushCaptures(L, call.captures);
  lua_call(L, 2, 0);
  return 0;
}

int ScriptApi::CallHandler(lua_State* L) {
  const auto& call = *static_cast<const HandlerCall*>(lua_touserdata(L, 1));
  if (!Functions::PushFunction(L, call.id)) return 0;
  switch (call.passing) {
    case ScriptHost::Passing::Nothing:
      lua_call(L, 0, 0);
      break;
    case ScriptHost::Passing::Text:
      lua_pushlstring(L, call.text.data(), call.text.size());
      lua_call(L, 1, 0);
      break;
    case ScriptHost::Passing::Gmcp:
      // The value that StoreGmcp stored last, followed by the package text as the second argument.
      lua_rawgeti(L, LUA_REGISTRYINDEX, HostOf(L).gmcpNow_);
      lua_pushlstring(L, call.text.data(), call.text.size());
      lua_call(L, 2, 0);
      break;
  }
  return 0;
}

// kelda.gmcp.Char.Vitals for "Char.Vitals": a table for each part of the
// name as the game wrote it, made where missing (or where an earlier
// message left something else).
int ScriptApi::StoreGmcp(lua_State* L) {
  const auto& store = *static_cast<const GmcpStore*>(lua_touserdata(L, 1));
  store.data->Push(L);
  lua_pushvalue(L, -1);
  lua_rawseti(L, LUA_REGISTRYINDEX, HostOf(L).gmcpNow_);
  // Without `keep` the data is only there for the handlers, and the tables under kelda.gmcp stay
  // untouched.
  if (!store.keep) return 0;
  const int value = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, HostOf(L).gmcp_);
  std::string_view rest = store.package;
  while (!rest.empty()) {
    const std::size_t dot = rest.find('.');
    const std::string_view part = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    // Skips empty parts, so "Char..Vitals" is stored where "Char.Vitals" would be.
    if (part.empty()) continue;
    lua_pushlstring(L, part.data(), part.size());
    // Only dots or nothing left means this is the last part. The value replaces what was there and
    // is not merged with it; a nil removes the field.
    if (rest.find_first_not_of('.') == std::string_view::npos) {
      lua_pushvalue(L, value);
      // Raw access here and below, so that metamethods a script has put on these tables do not
      // run.
      lua_rawset(L, -3);
      break;
    }
    lua_pushvalue(L, -1);
    if (lua_rawget(L, -3) != LUA_TTABLE) {
      // A missing or non-table value gives way to a new table. The copies leave the parent, the
      // key and the new table on the stack, just as when a table was found.
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -2);
      lua_pushvalue(L, -2);
      lua_rawset(L, -5);
    }
    // Removes the key and then the parent, so the next round finds only the inner table on top and
    // the stack does not grow with the name.
    lua_remove(L, -2);
    lua_remove(L, -2);
  }
  return 0;
}

}  // namespace kelda
