// What the scripts cost the receive path, on the script host alone: a call
// into a Lua trigger's function with the line and its captures (bare, and
// doing what triggers do), a line for a trigger that is switched off, a
// GMCP message for a handler, and what the bounds on the scripts' time
// cost a running script (the instruction hook, the bounded matcher). Which lines reach a script
// trigger is the automation's pre-filter, measured with the other
// triggers: a line that matches no script trigger never reaches the host.

#include <benchmark/benchmark.h>

#include <QJsonObject>
#include <lua.hpp>
#include <string>

#include "scripting/ScriptHost.h"

namespace kelda {
namespace {

// A session that takes everything and keeps the last trigger made.
class QuietServices : public ScriptServices {
 public:
  HookId lastTrigger = 0;
  void Send(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void Command(std::string_view) override {}
  void Echo(std::string_view, std::optional<Colour>) override {}
  std::optional<Colour> ReadColour(std::string_view) override { return 0xFF0000; }
  Refusal AddTrigger(HookId id, std::string_view) override {
    lastTrigger = id;
    return std::nullopt;
  }
  void EnableTrigger(HookId, bool) override {}
  void RemoveTrigger(HookId) override {}
  Refusal AddAlias(HookId, std::string_view) override { return std::nullopt; }
  void EnableAlias(HookId, bool) override {}
  void RemoveAlias(HookId) override {}
  void StartTimer(HookId, std::chrono::milliseconds, bool) override {}
  void StopTimer(HookId) override {}
  std::optional<std::string> Variable(std::string_view) override { return std::nullopt; }
  Refusal SetVariable(std::string_view, std::optional<std::string_view>) override { return std::nullopt; }
  Refusal SetGauge(std::string_view, double, std::optional<double>) override { return std::nullopt; }
  bool HoldsSecret(std::string_view) override { return false; }
  void ScriptFailed(const ScriptError& error) override { throw std::runtime_error(error.text); }
};

constexpr std::string_view kLine = "You find 42 coins lying in the dust.";
constexpr std::string_view kCaptures[] = {"You find 42 coins", "42"};

void FireTrigger(benchmark::State& state, const char* body, bool enabled) {
  QuietServices services;
  ScriptHost host(services);
  host.Run("bench.lua", std::string("total = 0\nt = kelda.trigger('/^You find (\\\\d+) coins/', function(line, c) ") +
                            body + " end)" + (enabled ? "" : " t:disable()"));
  const HookId id = services.lastTrigger;
  for (auto _ : state) benchmark::DoNotOptimize(host.FireTrigger(id, kLine, kCaptures));
}

void TriggerEmpty(benchmark::State& state) { FireTrigger(state, "", true); }
void TriggerReadsLine(benchmark::State& state) {
  FireTrigger(state, "if line.text:find('coins', 1, true) then total = total + tonumber(c[1]) end", true);
}
void TriggerSends(benchmark::State& state) { FireTrigger(state, "kelda.send('say lua ' .. c[1])", true); }
void TriggerGagsAndHighlights(benchmark::State& state) {
  FireTrigger(state, "line:gag() line:highlight('red')", true);
}
void TriggerSwitchedOff(benchmark::State& state) { FireTrigger(state, "", false); }

void GmcpVitals(benchmark::State& state) {
  QuietServices services;
  ScriptHost host(services);
  host.Run("bench.lua", "kelda.on('gmcp.Char.Vitals', function(v) kelda.gauge('HP', v.hp, v.maxhp) end)");
  const QJsonValue vitals(QJsonObject{{"hp", 250}, {"maxhp", 1000}, {"mp", 80}, {"maxmp", 120}});
  for (auto _ : state) host.ReceiveGmcp("Char.Vitals", vitals);
}

constexpr const char* kLoop = "local x = 0 for i = 1, 1000000 do x = x + i % 7 end";

// A million iterations in the host, whose hook looks at the clock every
// thousand instructions...
void LoopInHost(benchmark::State& state) {
  QuietServices services;
  ScriptHost host(services, ScriptLimits{.timePerCall = std::chrono::milliseconds(10000)});
  for (auto _ : state) host.Run("loop.lua", kLoop);
}

// ... and in a Lua state without a hook.
void LoopInPlainLua(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  for (auto _ : state) {
    luaL_loadstring(L, kLoop);
    lua_call(L, 0, 0);
  }
  lua_close(L);
}

// Lua patterns over game lines, a hundred thousand matches: the host's
// bounded matcher, and Lua's own in the plain state.
constexpr const char* kPatterns =
    "local line = 'Bob the Brave tells you: meet me at the north gate in ten minutes' local n = 0 "
    "for i = 1, 100000 do if line:find('^(%w+) .- tells you: (.*)$') then n = n + 1 end end";

void PatternsInHost(benchmark::State& state) {
  QuietServices services;
  ScriptHost host(services, ScriptLimits{.timePerCall = std::chrono::milliseconds(10000)});
  for (auto _ : state) host.Run("patterns.lua", kPatterns);
}

void PatternsInPlainLua(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (auto _ : state) {
    luaL_loadstring(L, kPatterns);
    lua_call(L, 0, 0);
  }
  lua_close(L);
}

BENCHMARK(TriggerEmpty);
BENCHMARK(TriggerReadsLine);
BENCHMARK(TriggerSends);
BENCHMARK(TriggerGagsAndHighlights);
BENCHMARK(TriggerSwitchedOff);
BENCHMARK(GmcpVitals);
BENCHMARK(LoopInHost)->Unit(benchmark::kMillisecond);
BENCHMARK(LoopInPlainLua)->Unit(benchmark::kMillisecond);
BENCHMARK(PatternsInHost)->Unit(benchmark::kMillisecond);
BENCHMARK(PatternsInPlainLua)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelda
