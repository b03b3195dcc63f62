#pragma once
// What a script may do to the session, all through one interface: the
// session implements it, tests use a recording fake. The script host never
// reaches the session, the dispatcher or the windows any other way, so what
// a script sees and does is decided here.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Colour.h"

namespace kelda {

// A script's trigger, alias, timer or event handler, numbered by the host.
// Numbers are never used twice in one run of the program, not even across a
// reload, so a late call for a number of the old state finds nothing.
using HookId = std::int64_t;

// Why the session will not do what a script asked, in words; nothing when it
// did it.
using Refusal = std::optional<std::string>;

// What went wrong in a script, as the player is to be told it. `text` always
// names the script and, where there is one, its line.
struct ScriptError {
  enum class Kind { Syntax, Runtime, Memory, Time };
  Kind kind = Kind::Runtime;
  std::string text;
  std::string traceback;  // Lua's stack traceback, when there was a stack
};

class ScriptServices {
 public:
  virtual ~ScriptServices() = default;

  // kelda.send: to the game as typed, without alias or hash reading.
  virtual void Send(std::string_view text) = 0;
  // kelda.command: through the dispatcher as a typed line.
  virtual void Command(std::string_view text) = 0;
  // kelda.echo and print: a line of the script's own in the terminal; no
  // colour is the colour of the program's own messages.
  virtual void Echo(std::string_view text, std::optional<Colour> colour) = 0;
  // The program's one reading of a colour name (the terminal's names and
  // #rrggbb); nothing when the text names no colour.
  virtual std::optional<Colour> ReadColour(std::string_view name) = 0;

  // A trigger's pattern, in the forms the automation reads; a refusal (the
  // compiler's message) when it does not compile. When a received line
  // matches an enabled one, the session calls ScriptHost::FireTrigger.
  virtual Refusal AddTrigger(HookId id, std::string_view pattern) = 0;
  virtual void EnableTrigger(HookId id, bool enabled) = 0;
  virtual void RemoveTrigger(HookId id) = 0;
  // The same for an alias, matched against a typed command; the session
  // calls ScriptHost::FireAlias.
  virtual Refusal AddAlias(HookId id, std::string_view pattern) = 0;
  virtual void EnableAlias(HookId id, bool enabled) = 0;
  virtual void RemoveAlias(HookId id) = 0;

  // A timer that calls ScriptHost::FireTimer after `interval`, once or
  // every `interval` until stopped. Starting a started one starts it anew.
  virtual void StartTimer(HookId id, std::chrono::milliseconds interval, bool repeat) = 0;
  virtual void StopTimer(HookId id) = 0;

  // kelda.var: the player's variables; reading a missing one gives nothing,
  // and writing nothing removes one. A refusal when the name or the value
  // cannot be stored as given.
  virtual std::optional<std::string> Variable(std::string_view name) = 0;
  virtual Refusal SetVariable(std::string_view name, std::optional<std::string_view> value) = 0;

  // kelda.gauge; a refusal for a gauge the program does not have.
  virtual Refusal SetGauge(std::string_view name, double value, std::optional<double> maximum) = 0;

  // The password seam: whether a typed command holds a secret (the game has
  // taken over the echo, or it is a login command with a password). The host
  // never hands such a command to a script alias.
  virtual bool HoldsSecret(std::string_view typed) = 0;

  // Every error of a script ends here, once, for the terminal.
  virtual void ScriptFailed(const ScriptError& error) = 0;
};

}  // namespace kelda
