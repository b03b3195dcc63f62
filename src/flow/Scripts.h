#pragma once
// The player's Lua scripts in the session: what the script host asks of the
// program (sending, commands, echoes, variables, gauges, timers, the
// patterns of triggers and aliases) done here on the session, and what the
// session hands the scripts (received lines, typed commands, prompts, GMCP,
// the connection's changes) handed on from here.
//
// With [Scripts] Enabled=0 there is no script host: nothing here costs a
// received line or a typed command more than a look at an empty table.

#include <QJsonValue>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/TriggerPattern.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptServices.h"

namespace kelda {

class Session;
struct TelnetEvent;

class Scripts final : public ScriptServices {
 public:
  explicit Scripts(Session& session);
  ~Scripts() override;
  Scripts(const Scripts&) = delete;
  Scripts& operator=(const Scripts&) = delete;

  // Reads [Scripts] and, when scripts are on, runs the script files on a
  // fresh state. Start-up calls it, and #lua reload.
  void Load();
  bool Enabled() const { return enabled_; }

  // #lua CODE, #lua reload, and #lua alone (what it does).
  void LuaCommand(const std::string& argument);

  // The scripts' triggers are entries of the session's trigger table, which
  // calls them with the line (as the player sees it) while the line is
  // judged, before it is shown. With [Display] ActionsAfterLine=1 what they
  // show, send and run as commands waits for RunHeldActions, after the line
  // is shown, as the table's actions do; otherwise it goes at once.
  void RunHeldActions();
  // A typed command, before its alias and hash reading: true when a
  // script's alias took it. A command that holds a secret is never offered.
  bool TypedCommand(const std::string& command);
  // The game's prompt.
  void Prompt(std::string_view text);
  // The GMCP messages among the telnet engine's events.
  void HearGmcp(const std::vector<TelnetEvent>& events);
  // The connection was made, or has ended. The end is told once what ended
  // it is done, never in the middle of closing the connection.
  void Connected();
  void ConnectionChanged();

  // What the scripts hold, for the player's "#lua" and for tests.
  std::size_t TriggerCount() const;
  std::size_t TimerCount() const { return timers_.size(); }

  // ScriptServices: what a script asks of the program.
  void Send(std::string_view text) override;
  void Command(std::string_view text) override;
  void Echo(std::string_view text, std::optional<Colour> colour) override;
  std::optional<Colour> ReadColour(std::string_view name) override;
  Refusal AddTrigger(HookId id, std::string_view pattern) override;
  void EnableTrigger(HookId id, bool enabled) override;
  void RemoveTrigger(HookId id) override;
  Refusal AddAlias(HookId id, std::string_view pattern) override;
  void EnableAlias(HookId id, bool enabled) override;
  void RemoveAlias(HookId id) override;
  void StartTimer(HookId id, std::chrono::milliseconds interval, bool repeat) override;
  void StopTimer(HookId id) override;
  std::optional<std::string> Variable(std::string_view name) override;
  Refusal SetVariable(std::string_view name, std::optional<std::string_view> value) override;
  Refusal SetGauge(std::string_view name, double value, std::optional<double> maximum) override;
  bool HoldsSecret(std::string_view typed) override;
  void ScriptFailed(const ScriptError& error) override;

 private:
  // An alias's pattern, in the order the scripts made them.
  struct AliasHook {
    HookId id = 0;
    CompiledPattern pattern;
    bool enabled = true;
  };
  // The trigger table's call of a script's trigger that the line fired.
  LineVerdict FireTrigger(HookId id, std::string_view line, std::span<const std::string_view> captures);
  // The script files [Scripts] Files names, read; what could not be read is said.
  std::vector<ScriptSource> ReadScriptFiles();
  void TellDisconnected();
  // Runs what a script asked for now, or holds it for RunHeldActions.
  void RunOrHold(std::function<void()> action);
  // A line of the scripts' own in the terminal, in its colour or its kind's.
  void Show(std::string_view text, std::string_view kind, std::optional<Colour> colour = std::nullopt);

  Session& session_;
  bool enabled_ = false;
  // Made when scripts are first on; it stays while the session lives.
  std::unique_ptr<ScriptHost> host_;
  std::vector<AliasHook> aliases_;
  std::unordered_map<HookId, std::unique_ptr<QTimer>> timers_;
  // What the scripts asked for while a received line's triggers ran.
  std::vector<std::function<void()>> held_;
  bool holding_ = false;
  // The end of a connection, told from the event loop.
  QTimer disconnected_;
  bool connected_ = false;
};

}  // namespace kelda
