#include "scripting/ScriptHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <utility>

#include "platform/TextRules.h"
#include "scripting/JsonToLua.h"
#include "scripting/ScriptApi.h"

namespace kelda {

namespace {

using Clock = std::chrono::steady_clock;

// Packages kept in kelda.gmcp: far more than any game has, so that a game
// sending ever new names cannot fill the scripts' memory with them.
constexpr std::size_t kMaxGmcpPackages = 256;

// The error object on top of the stack, when it is text: reading anything
// else as text would allocate outside a protected call.
std::string ErrorText(lua_State* L, const char* otherwise) {
  if (lua_type(L, -1) != LUA_TSTRING) return otherwise;
  std::size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  return std::string(text, length);
}

}  // namespace

ScriptHost::ScriptHost(ScriptServices& services, ScriptLimits limits) : services_(services), limits_(limits) {
  OpenState();
}

ScriptHost::~ScriptHost() { CloseState(); }

// Lua's allocator contract: a block of `newSize` bytes for `block` (of
// `oldSize` bytes, or a type tag when `block` is null), or nothing, which
// Lua turns into a memory error after one emergency collection. Shrinking
// always succeeds.
void* ScriptHost::Allocate(void* memory, void* block, std::size_t oldSize, std::size_t newSize) {
  Memory& bound = *static_cast<Memory*>(memory);
  const std::size_t old = block != nullptr ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    bound.used -= old;
    return nullptr;
  }
  if (newSize > old && newSize - old > bound.limit - bound.used) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown == nullptr) return nullptr;
  bound.used = bound.used - old + newSize;
  return grown;
}

void ScriptHost::OpenState() {
  memory_.limit = limits_.memoryBytes;
  state_ = lua_newstate(&Allocate, &memory_);
  if (state_ == nullptr) {
    Report(ScriptError::Kind::Memory, "Scripts cannot start in " + MemoryBoundInWords(), {});
    return;
  }
  // Threads that scripts make copy this, so every hook and function finds
  // its host.
  *static_cast<ScriptHost**>(lua_getextraspace(state_)) = this;
  lua_sethook(state_, &OnCount, LUA_MASKCOUNT, kInstructionsPerLook);
  lua_pushcfunction(state_, &ScriptApi::OpenState);
  lua_pushlightuserdata(state_, this);
  if (lua_pcall(state_, 1, 0, 0) != LUA_OK) {
    std::string text = "Scripts cannot start: " + ErrorText(state_, "not enough memory");
    CloseState();
    Report(ScriptError::Kind::Memory, std::move(text), {});
  }
}

void ScriptHost::CloseState() {
  if (state_ != nullptr) lua_close(state_);
  state_ = nullptr;
  hooks_.clear();
  handlers_.clear();
  gmcpPackages_.clear();
  forgetLater_.clear();
  functions_ = gmcp_ = gmcpNow_ = 0;
}

void ScriptHost::BytesInWords(std::size_t bytes, char (&out)[32]) {
  if (bytes != 0 && bytes % (std::size_t{1} << 20) == 0) {
    std::snprintf(out, sizeof out, "%zu MB", bytes >> 20);
  } else if (bytes != 0 && bytes % 1024 == 0) {
    std::snprintf(out, sizeof out, "%zu KB", bytes >> 10);
  } else {
    std::snprintf(out, sizeof out, "%zu bytes", bytes);
  }
}

std::string ScriptHost::MemoryBoundInWords() const {
  char words[32];
  BytesInWords(limits_.memoryBytes, words);
  return words;
}

void ScriptHost::Report(ScriptError::Kind kind, std::string text, const Caller& caller) {
  ScriptError error{kind, std::move(text), {}};
  if (kind == ScriptError::Kind::Runtime || kind == ScriptError::Kind::Time) error.traceback = std::move(traceback_);
  traceback_.clear();
  if (!caller.role.empty()) {
    error.text.append(" (in the ").append(caller.role).append(" set at ").append(caller.script).append(")");
  }
  services_.ScriptFailed(error);
}

// Every call into Lua comes through here: the message handler below the
// function, the bound started for an outermost call, the call protected.
template <typename Push>
bool ScriptHost::Enter(const Caller& caller, Push push) {
  if (state_ == nullptr) return false;
  // Inside a call that was stopped nothing more runs; that call reports.
  if (stopping_) return false;
  if (depth_ >= kMaxNesting) {
    Report(ScriptError::Kind::Runtime,
           std::string(caller.script) + ": scripts called each other " + std::to_string(kMaxNesting) +
               " deep, the most they may",
           caller);
    return false;
  }
  const bool outermost = depth_ == 0;
  lua_State* L = outermost || running_ == nullptr ? state_ : running_;
  if (!lua_checkstack(L, 8)) {
    Report(ScriptError::Kind::Memory, std::string(caller.script) + ": no room on the Lua stack", caller);
    return false;
  }
  if (outermost) {
    started_ = Clock::now();
    deadline_ = started_ + limits_.timePerCall;
    memoryStopped_ = false;
    stoppedHook_ = 0;
    traceback_.clear();
  }
  const int base = lua_gettop(L);
  lua_pushcfunction(L, &MessageHandler);
  const int arguments = push(L);
  if (arguments < 0) {
    lua_settop(L, base);
    return false;
  }
  calling_[depth_] = caller.hook;
  ++depth_;
  const int status = lua_pcall(L, arguments, 0, base + 1);
  --depth_;
  return FinishEntry(L, base, status, caller, outermost);
}

bool ScriptHost::FinishEntry(lua_State* L, int base, int status, const Caller& caller, bool outermost) {
  std::string text;
  if (status != LUA_OK) text = ErrorText(L, "error in a script's error handler");
  lua_settop(L, base);

  const bool stopped = stopping_;
  if (outermost) {
    running_ = nullptr;
    if (stopped) {
      stopping_ = false;
      lua_sethook(state_, &OnCount, LUA_MASKCOUNT, kInstructionsPerLook);
    }
  }
  if (exception_) {
    // The session threw (the program is ending): nothing more is said or
    // run, and the exception goes on to the session's caller.
    std::exception_ptr exception = exception_;
    if (outermost) {
      exception_ = nullptr;
      pendingReload_.reset();
      pendingReset_ = false;
    }
    std::rethrow_exception(exception);
  }

  if (stopped) {
    if (outermost) {
      const ScriptError::Kind kind = memoryStopped_ ? ScriptError::Kind::Memory : ScriptError::Kind::Time;
      const auto hook = hooks_.find(stoppedHook_);
      if (hook != hooks_.end() && !hook->second.gone) {
        const std::string role = hook->second.kind == HookKind::Trigger ? "trigger"
                                 : hook->second.kind == HookKind::Alias ? "alias"
                                 : hook->second.kind == HookKind::Timer ? "timer"
                                                                        : "handler of " + hook->second.event;
        const std::string setAt = hook->second.setAt;
        if (kind == ScriptError::Kind::Time) {
          // The hook whose code ran away is switched off, so that the next
          // line or tick does not hold the window again.
          SetEnabled(stoppedHook_, false);
          Report(kind, stopText_ + "; it is off now", {setAt, role, stoppedHook_});
        } else {
          Report(kind, stopText_, {setAt, role, stoppedHook_});
        }
      } else {
        Report(kind, stopText_, caller);
      }
    }
  } else if (status == LUA_ERRMEM) {
    Report(ScriptError::Kind::Memory,
           std::string(caller.script) + ": " + kNotEnoughMemory + MemoryBoundInWords() + ")", caller);
  } else if (status != LUA_OK) {
    Report(ScriptError::Kind::Runtime, std::move(text), caller);
  }

  if (outermost) {
    // Only now: `caller` may name a hook that its own call removed.
    for (HookId id : std::exchange(forgetLater_, {})) hooks_.erase(id);
    if (pendingReload_) {
      std::vector<ScriptSource> scripts = std::move(*pendingReload_);
      pendingReload_.reset();
      pendingReset_ = false;
      Reload(std::move(scripts));
    } else if (pendingReset_) {
      pendingReset_ = false;
      Reset();
    }
  }
  return status == LUA_OK && !stopped;
}

// Adds the script's place to an error that has none (error("text", 0), an
// error object that is not text), and keeps the traceback.
int ScriptHost::MessageHandler(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
      lua_replace(L, 1);
    } else {
      lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
      lua_replace(L, 1);
    }
    lua_settop(L, 1);
  }
  lua_Debug where;
  for (int level = 1; lua_getstack(L, level, &where); ++level) {
    lua_getinfo(L, "Sl", &where);
    if (where.currentline <= 0) continue;
    const std::size_t placeLength = std::strlen(where.short_src);
    const char* message = lua_tostring(L, 1);
    if (std::strncmp(message, where.short_src, placeLength) != 0 || message[placeLength] != ':') {
      lua_pushfstring(L, "%s:%d: %s", where.short_src, where.currentline, message);
      lua_replace(L, 1);
    }
    break;
  }
  luaL_traceback(L, L, nullptr, 1);
  std::size_t length = 0;
  const char* traceback = lua_tolstring(L, -1, &length);
  try {
    ScriptApi::HostOf(L).traceback_.assign(traceback, length);
  } catch (...) {
  }
  lua_settop(L, 1);
  return 1;
}

// Every kInstructionsPerLook instructions of every thread: the clock, and
// the memory past seven eighths of its bound (after a full collection, so
// that garbage does not count).
void ScriptHost::OnCount(lua_State* L, lua_Debug* ar) {
  ScriptHost& host = ScriptApi::HostOf(L);
  if (host.depth_ == 0) return;
  if (!host.stopping_) {
    const auto now = Clock::now();
    const bool late = now >= host.deadline_;
    if (!late) {
      const std::size_t soft = host.memory_.limit - host.memory_.limit / 8;
      if (host.memory_.used <= soft) return;
      lua_gc(L, LUA_GCCOLLECT);
      if (host.memory_.used <= soft) return;
    }
    lua_getinfo(L, "Sl", ar);
    host.BeginStop(L, *ar, late, now);
  }
  RaiseStop(L);
}

// The bounded pattern functions look at the clock here, from inside a
// match that no instruction hook reaches.
int ScriptHost::CheckTime(lua_State* L) {
  ScriptHost& host = ScriptApi::HostOf(L);
  if (host.depth_ == 0) return 0;
  if (!host.stopping_) {
    const auto now = Clock::now();
    if (now < host.deadline_) return 0;
    lua_Debug where{};
    bool found = false;
    for (int level = 1; !found && lua_getstack(L, level, &where); ++level) {
      lua_getinfo(L, "Sl", &where);
      found = where.currentline > 0;
    }
    if (!found) {
      std::snprintf(where.short_src, sizeof where.short_src, "?");
      where.currentline = 0;
    }
    host.BeginStop(L, where, true, now);
  }
  return RaiseStop(L);
}

// A call that has run out of time or memory is stopped for good: from here
// on every instruction of the thread raises the error again, so a script
// that catches it with pcall cannot run on.
void ScriptHost::BeginStop(lua_State* L, const lua_Debug& where, bool late, std::chrono::steady_clock::time_point now) {
  stopping_ = true;
  memoryStopped_ = !late;
  stoppedHook_ = calling_[depth_ - 1];
  char text[LUA_IDSIZE + 160];
  if (late) {
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count();
    std::snprintf(text, sizeof text, "%s:%d: stopped after %lld ms (a call into the scripts may run %lld ms)",
                  where.short_src, where.currentline, static_cast<long long>(ran),
                  static_cast<long long>(limits_.timePerCall.count()));
  } else {
    char bound[32];
    BytesInWords(memory_.limit, bound);
    std::snprintf(text, sizeof text, "%s:%d: %s%s)", where.short_src, where.currentline, kNotEnoughMemory, bound);
  }
  try {
    stopText_ = text;
  } catch (...) {
  }
  lua_sethook(L, &OnCount, LUA_MASKCOUNT, 1);
}

int ScriptHost::RaiseStop(lua_State* L) {
  lua_pushstring(L, ScriptApi::HostOf(L).stopText_.c_str());
  return lua_error(L);
}

bool ScriptHost::Call(const Caller& caller, int (*body)(lua_State*), void* arguments) {
  return Enter(caller, [&](lua_State* L) {
    lua_pushcfunction(L, body);
    lua_pushlightuserdata(L, arguments);
    return 1;
  });
}

bool ScriptHost::Run(std::string_view name, std::string_view source) {
  const std::string chunkName = "@" + std::string(name);
  std::string loadError;
  ScriptError::Kind loadKind = ScriptError::Kind::Syntax;
  const bool ran = Enter({name, {}, 0}, [&](lua_State* L) {
    const int status = luaL_loadbufferx(L, source.data(), source.size(), chunkName.c_str(), "t");
    if (status == LUA_OK) return 0;
    if (status == LUA_ERRMEM) loadKind = ScriptError::Kind::Memory;
    loadError = ErrorText(L, "the script cannot be read");
    return -1;
  });
  if (!loadError.empty()) {
    // Lua names the chunk in what the parser says, but not when it refuses
    // a binary chunk or runs out of memory.
    const std::string place = std::string(name) + ":";
    if (!loadError.starts_with(place)) loadError = std::string(name) + ": " + loadError;
    Report(loadKind, std::move(loadError), {});
  }
  return ran;
}

void ScriptHost::Reset() {
  if (depth_ > 0) {
    pendingReset_ = true;
    return;
  }
  // The old state goes first, so the host is whole again even when the
  // session throws while it forgets the hooks.
  std::vector<std::pair<HookId, Hook>> old(std::make_move_iterator(hooks_.begin()),
                                           std::make_move_iterator(hooks_.end()));
  std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  CloseState();
  OpenState();
  for (const auto& [id, hook] : old) {
    if (!hook.gone) RemoveFromSession(id, hook);
  }
}

void ScriptHost::Reload(std::vector<ScriptSource> scripts) {
  if (depth_ > 0) {
    pendingReload_ = std::move(scripts);
    return;
  }
  Reset();
  for (const ScriptSource& script : scripts) Run(script.name, script.text);
}

const ScriptHost::Hook* ScriptHost::Find(HookId id, HookKind kind) const {
  const auto found = hooks_.find(id);
  if (found == hooks_.end() || found->second.gone || found->second.kind != kind) return nullptr;
  return &found->second;
}

void ScriptHost::RemoveFromSession(HookId id, const Hook& hook) {
  switch (hook.kind) {
    case HookKind::Trigger:
      services_.RemoveTrigger(id);
      break;
    case HookKind::Alias:
      services_.RemoveAlias(id);
      break;
    case HookKind::Timer:
      services_.StopTimer(id);
      break;
    case HookKind::Event:
      break;
  }
}

void ScriptHost::SetEnabled(HookId id, bool enabled) {
  const auto found = hooks_.find(id);
  if (found == hooks_.end() || found->second.gone || found->second.enabled == enabled) return;
  Hook& hook = found->second;
  hook.enabled = enabled;
  switch (hook.kind) {
    case HookKind::Trigger:
      services_.EnableTrigger(id, enabled);
      break;
    case HookKind::Alias:
      services_.EnableAlias(id, enabled);
      break;
    case HookKind::Timer:
      if (enabled) {
        services_.StartTimer(id, hook.interval, hook.repeat);
      } else {
        services_.StopTimer(id);
      }
      break;
    case HookKind::Event:
      break;
  }
}

void ScriptHost::Remove(lua_State* L, HookId id) {
  const auto found = hooks_.find(id);
  if (found == hooks_.end() || found->second.gone) return;
  Hook& hook = found->second;
  if (hook.kind == HookKind::Event) {
    auto& ids = handlers_[hook.event];
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  }
  // Setting a present key to nil never allocates, so this cannot raise.
  lua_rawgeti(L, LUA_REGISTRYINDEX, functions_);
  lua_pushnil(L);
  lua_rawseti(L, -2, id);
  lua_pop(L, 1);
  const Hook removed = hook;
  // While a call runs, hooks stay where they are (the call may be the
  // hook's own); they are forgotten when it returns.
  if (depth_ > 0) {
    hook.gone = true;
    forgetLater_.push_back(id);
  } else {
    hooks_.erase(found);
  }
  RemoveFromSession(id, removed);
}

LineVerdict ScriptHost::FireTrigger(HookId id, std::string_view line, std::span<const std::string_view> captures) {
  const Hook* hook = Find(id, HookKind::Trigger);
  if (hook == nullptr || !hook->enabled || openLineCount_ >= kMaxNesting) return {};
  ScriptApi::TriggerCall call{id, line, captures, ++lineSerial_};
  // The line's slot is this frame's: a reload that the call asked for
  // happens before it returns.
  const int slot = openLineCount_++;
  openLines_[slot] = OpenLine{call.serial, {}};
  struct CloseLine {
    int& count;
    int slot;
    ~CloseLine() { count = slot; }
  } closeLine{openLineCount_, slot};
  Call({hook->setAt, "trigger", id}, &ScriptApi::CallTrigger, &call);
  return openLines_[slot].verdict;
}

bool ScriptHost::FireAlias(HookId id, std::string_view command, std::span<const std::string_view> captures) {
  if (services_.HoldsSecret(command)) return false;
  const Hook* hook = Find(id, HookKind::Alias);
  if (hook == nullptr || !hook->enabled || state_ == nullptr) return false;
  ScriptApi::AliasCall call{id, command, captures};
  Call({hook->setAt, "alias", id}, &ScriptApi::CallAlias, &call);
  return true;
}

void ScriptHost::FireTimer(HookId id) {
  const Hook* hook = Find(id, HookKind::Timer);
  if (hook == nullptr || !hook->enabled) return;
  ScriptApi::HandlerCall call{id, Passing::Nothing, {}};
  Call({hook->setAt, "timer", id}, &ScriptApi::CallHandler, &call);
  hook = Find(id, HookKind::Timer);
  if (hook != nullptr && !hook->repeat && state_ != nullptr) Remove(Current(), id);
}

void ScriptHost::CallHandlers(std::string_view event, Passing passing, std::string_view text) {
  const auto found = handlers_.find(std::string(event));
  if (found == handlers_.end() || found->second.empty()) return;
  // Handlers may add or remove handlers while they run.
  const std::vector<HookId> ids = found->second;
  const std::string role = "handler of " + std::string(event);
  for (HookId id : ids) {
    const Hook* hook = Find(id, HookKind::Event);
    if (hook == nullptr || !hook->enabled) continue;
    ScriptApi::HandlerCall call{id, passing, text};
    Call({hook->setAt, role, id}, &ScriptApi::CallHandler, &call);
  }
}

void ScriptHost::Connected() { CallHandlers("connect", Passing::Nothing, {}); }

void ScriptHost::Disconnected() { CallHandlers("disconnect", Passing::Nothing, {}); }

void ScriptHost::Prompt(std::string_view text) { CallHandlers("prompt", Passing::Text, text); }

void ScriptHost::ReceiveGmcp(std::string_view package, const QJsonValue& data) {
  if (state_ == nullptr) return;
  const std::string name = ToLower(package);
  bool keep = gmcpPackages_.contains(name);
  if (!keep && gmcpPackages_.size() < kMaxGmcpPackages) {
    gmcpPackages_.insert(name);
    keep = true;
  }
  const FlatJson flat(data);
  ScriptApi::GmcpStore store{package, &flat, keep};
  const std::string what = "GMCP " + std::string(package);
  const bool stored = Call({what, {}, 0}, &ScriptApi::StoreGmcp, &store);
  if (stored) CallHandlers("gmcp." + name, Passing::Gmcp, package);
}

}  // namespace kelda
