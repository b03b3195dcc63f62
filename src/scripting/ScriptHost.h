#pragma once
// The Lua host: one Lua 5.4 state with the `kelda` table, the player's
// scripts in it, and the calls back into them when the session says a
// trigger, an alias, a timer or an event came due.
//
// A script never holds the window: every call into Lua (a chunk, a trigger,
// an alias, a timer, a handler) is stopped once it has run longer than
// ScriptLimits::timePerCall, by an instruction-count hook, and the state's
// allocator never gives it more than ScriptLimits::memoryBytes. Every error
// reaches ScriptServices::ScriptFailed as text naming the script and its
// line, and the host goes on: the other hooks keep working.
//
// The host needs nothing of the session: everything a script does goes
// through ScriptServices. Game text reaches a script only as strings
// (a line, its captures, a prompt, GMCP data), never as code.

#include <QJsonValue>
#include <array>
#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Colour.h"
#include "scripting/ScriptServices.h"

struct lua_State;
struct lua_Debug;

namespace kelda {

struct ScriptLimits {
  // Everything the scripts hold, their GMCP tables included. Past seven
  // eighths of it a script is stopped at its line; past all of it the
  // allocator refuses.
  std::size_t memoryBytes = std::size_t{64} << 20;
  // The longest the window waits for one call into the scripts.
  std::chrono::milliseconds timePerCall{100};
  // Triggers, aliases, timers and handlers alive at once: each costs the
  // session a pattern or a timer that the memory bound does not see.
  int hooks = 4096;
};

struct ScriptSource {
  std::string name;  // as messages name it: the file's name, or "#lua"
  std::string text;
};

// What the scripts' triggers made of a received line.
struct LineVerdict {
  bool gag = false;
  std::optional<Colour> highlight;
};

class ScriptHost {
 public:
  explicit ScriptHost(ScriptServices& services, ScriptLimits limits = {});
  // Closes the state without telling the session: it goes with the host.
  // Never from inside one of the host's own calls.
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // Runs a chunk of script text (never a binary chunk). False when it failed,
  // after telling ScriptFailed.
  bool Run(std::string_view name, std::string_view source);

  // A fresh state; every trigger, alias and timer of the old one is
  // removed from the session too. Asked for from inside a script (a command
  // that reloads), it happens once that call has returned.
  void Reset();
  // Reset, then the scripts run in order; one that fails does not stop the
  // next.
  void Reload(std::vector<ScriptSource> scripts);

  // The session's calls for what came due. Each is one call into Lua with
  // its own time bound (nested calls share their outermost call's bound);
  // a hook that is gone or disabled is not called.
  //
  // A received line that matched trigger `id`; captures[0] is the whole
  // match, then the groups.
  LineVerdict FireTrigger(HookId id, std::string_view line, std::span<const std::string_view> captures);
  // A typed command that matched alias `id`. True when the script took the
  // command; false when nothing ran (the command goes on as typed), and
  // always false for a command that holds a secret.
  bool FireAlias(HookId id, std::string_view command, std::span<const std::string_view> captures);
  // A timer that fell due; a one-shot timer is forgotten afterwards.
  void FireTimer(HookId id);
  void Connected();
  void Disconnected();
  void Prompt(std::string_view text);
  // A GMCP message: kept as Lua tables in kelda.gmcp, then handed to the
  // handlers of "gmcp.Package.Name" (the name without regard to case).
  void ReceiveGmcp(std::string_view package, const QJsonValue& data);

  // What the state holds now, in bytes.
  std::size_t MemoryInUse() const { return memory_.used; }
  const ScriptLimits& Limits() const { return limits_; }

 private:
  friend struct ScriptApi;

  enum class HookKind { Trigger, Alias, Timer, Event };
  // What a handler is called with: nothing, a text (the prompt), or the
  // GMCP data and its package.
  enum class Passing { Nothing, Text, Gmcp };
  struct Hook {
    HookKind kind = HookKind::Trigger;
    bool enabled = true;
    bool gone = false;  // removed during a call; forgotten once it returns
    std::string setAt;  // "coins.lua:2", where the script asked for it
    std::string event;  // an event handler's event, in lower case
    std::chrono::milliseconds interval{0};
    bool repeat = false;
  };
  struct Memory {
    std::size_t used = 0;
    std::size_t limit = 0;
  };
  // A trigger's line while its call runs: line:gag() and line:highlight()
  // change it, and only while it is open.
  struct OpenLine {
    std::uint64_t serial = 0;
    LineVerdict verdict;
  };
  // Who is being called, for the messages.
  struct Caller {
    std::string_view script;  // the chunk, or where the hook was set
    std::string_view role;    // "trigger", "timer", ...; empty for a chunk
    HookId hook = 0;
  };

  static constexpr int kMaxNesting = 16;
  // How a refusal of memory reads, after the script's place; it also tells
  // the libraries which errors are the host's.
  static constexpr const char* kNotEnoughMemory = "not enough memory (scripts may hold ";
  // Instructions between two looks at the clock: a few microseconds.
  static constexpr int kInstructionsPerLook = 1000;

  static void* Allocate(void* memory, void* block, std::size_t oldSize, std::size_t newSize);
  static void OnCount(lua_State* L, lua_Debug* ar);
  static int CheckTime(lua_State* L);
  void BeginStop(lua_State* L, const lua_Debug& where, bool late, std::chrono::steady_clock::time_point now);
  static int RaiseStop(lua_State* L);
  static int MessageHandler(lua_State* L);

  void OpenState();
  void CloseState();
  // One call into Lua. `push` puts the function and its arguments on the
  // stack and returns how many arguments it pushed (or -1 when it reported
  // a failure of its own).
  template <typename Push>
  bool Enter(const Caller& caller, Push push);
  // Enter with `body`, a C function of the host's that gets `arguments` as
  // its one light userdata.
  bool Call(const Caller& caller, int (*body)(lua_State*), void* arguments);
  bool FinishEntry(lua_State* L, int base, int status, const Caller& caller, bool outermost);
  void Report(ScriptError::Kind kind, std::string text, const Caller& caller);
  void CallHandlers(std::string_view event, Passing passing, std::string_view text);
  void RemoveFromSession(HookId id, const Hook& hook);
  void SetEnabled(HookId id, bool enabled);
  // Takes the hook away, from the session too; `L` is the thread to use.
  void Remove(lua_State* L, HookId id);
  // The thread a call from here would run on.
  lua_State* Current() const { return depth_ > 0 && running_ != nullptr ? running_ : state_; }
  // The hook when it is there and of that kind (disabled ones too).
  const Hook* Find(HookId id, HookKind kind) const;
  std::string MemoryBoundInWords() const;
  // The same, written into `out` where no C++ string may be made.
  static void BytesInWords(std::size_t bytes, char (&out)[32]);

  ScriptServices& services_;
  ScriptLimits limits_;
  Memory memory_;
  lua_State* state_ = nullptr;

  std::unordered_map<HookId, Hook> hooks_;
  std::unordered_map<std::string, std::vector<HookId>> handlers_;  // event -> hooks, in order
  std::unordered_set<std::string> gmcpPackages_;                   // kept in kelda.gmcp, lower case
  HookId nextId_ = 1;

  // The call under way: how deep, its bound, and whether it was stopped.
  int depth_ = 0;
  lua_State* running_ = nullptr;  // the thread a nested call runs on
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point deadline_;
  bool stopping_ = false;
  bool memoryStopped_ = false;
  std::string stopText_;
  std::array<HookId, kMaxNesting> calling_{};  // the hook of each nested call
  HookId stoppedHook_ = 0;
  std::string traceback_;
  std::exception_ptr exception_;  // from the session, raised again after the call
  std::optional<std::vector<ScriptSource>> pendingReload_;
  bool pendingReset_ = false;
  std::vector<HookId> forgetLater_;

  std::array<OpenLine, kMaxNesting> openLines_{};
  int openLineCount_ = 0;
  std::uint64_t lineSerial_ = 0;

  // What the session answered a script, kept here until it is pushed.
  std::optional<std::string> answer_;
  Refusal refusal_;

  // References into the registry: the hooks' functions by id, kelda.gmcp,
  // and the GMCP data being handed to the handlers.
  int functions_ = 0;
  int gmcp_ = 0;
  int gmcpNow_ = 0;
};

}  // namespace kelda
