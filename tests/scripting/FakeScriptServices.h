#pragma once
// A session as the script host sees it: it records everything a script
// asked for and answers as the real one would, with a few colours, three
// gauges and a pattern rule small enough to read in a test. `onCommand`
// lets a test make kelda.command reach the host again, as the dispatcher
// does when a command runs an alias or a reload.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scripting/ScriptHost.h"
#include "scripting/ScriptServices.h"

namespace kelda::test {

class FakeScriptServices : public ScriptServices {
 public:
  struct Echoed {
    std::string text;
    std::optional<Colour> colour;
    bool operator==(const Echoed&) const = default;
  };
  struct Timer {
    std::chrono::milliseconds interval{0};
    bool repeat = false;
    bool running = false;
  };
  struct Gauge {
    double value = 0;
    std::optional<double> maximum;
  };

  std::vector<std::string> sent;
  std::vector<std::string> commands;
  std::vector<Echoed> echoes;
  std::map<HookId, std::string> triggers;  // id -> pattern
  std::map<HookId, std::string> aliases;
  std::set<HookId> disabled;               // triggers and aliases switched off
  std::map<HookId, Timer> timers;
  std::map<std::string, std::string> variables;
  std::map<std::string, Gauge> gauges;
  std::vector<ScriptError> errors;
  bool secretTyping = false;
  std::function<void(std::string_view)> onCommand;
  std::function<void(std::string_view)> onSend;

  void Send(std::string_view text) override {
    sent.emplace_back(text);
    if (onSend) onSend(text);
  }
  void Command(std::string_view text) override {
    commands.emplace_back(text);
    if (onCommand) onCommand(text);
  }
  void Echo(std::string_view text, std::optional<Colour> colour) override {
    echoes.push_back({std::string(text), colour});
  }
  std::optional<Colour> ReadColour(std::string_view name) override {
    if (name == "red") return 0xFF0000;
    if (name == "yellow") return 0xFFFF00;
    if (name.size() == 7 && name[0] == '#') return static_cast<Colour>(std::stoul(std::string(name.substr(1)), nullptr, 16));
    return std::nullopt;
  }

  // A pattern with "(" and no ")" does not compile, as a regular expression
  // with an open group does not.
  Refusal AddTrigger(HookId id, std::string_view pattern) override { return AddPattern(triggers, id, pattern); }
  void EnableTrigger(HookId id, bool enabled) override { Enable(id, enabled); }
  void RemoveTrigger(HookId id) override { Remove(triggers, id); }
  Refusal AddAlias(HookId id, std::string_view pattern) override { return AddPattern(aliases, id, pattern); }
  void EnableAlias(HookId id, bool enabled) override { Enable(id, enabled); }
  void RemoveAlias(HookId id) override { Remove(aliases, id); }

  void StartTimer(HookId id, std::chrono::milliseconds interval, bool repeat) override {
    timers[id] = {interval, repeat, true};
  }
  void StopTimer(HookId id) override {
    if (timers.contains(id)) timers[id].running = false;
  }

  std::optional<std::string> Variable(std::string_view name) override {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }
  Refusal SetVariable(std::string_view name, std::optional<std::string_view> value) override {
    if (name.find('=') != std::string_view::npos) return "a variable's name holds no \"=\"";
    if (value) {
      variables[std::string(name)] = std::string(*value);
    } else {
      variables.erase(std::string(name));
    }
    return std::nullopt;
  }

  Refusal SetGauge(std::string_view name, double value, std::optional<double> maximum) override {
    if (name != "HP" && name != "MP" && name != "CR") return "there is no gauge \"" + std::string(name) + "\"";
    gauges[std::string(name)] = {value, maximum};
    return std::nullopt;
  }

  bool HoldsSecret(std::string_view) override { return secretTyping; }

  void ScriptFailed(const ScriptError& error) override { errors.push_back(error); }

  // The hook the script made for a pattern; 0 when there is none.
  HookId TriggerFor(std::string_view pattern) const { return Find(triggers, pattern); }
  HookId AliasFor(std::string_view pattern) const { return Find(aliases, pattern); }
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> texts;
    for (const ScriptError& error : errors) texts.push_back(error.text);
    return texts;
  }
  std::vector<std::string> EchoTexts() const {
    std::vector<std::string> texts;
    for (const Echoed& echo : echoes) texts.push_back(echo.text);
    return texts;
  }

 private:
  Refusal AddPattern(std::map<HookId, std::string>& table, HookId id, std::string_view pattern) {
    const auto open = pattern.find('(');
    if (open != std::string_view::npos && pattern.find(')', open) == std::string_view::npos) {
      return "missing closing parenthesis at column " + std::to_string(open + 1);
    }
    table[id] = std::string(pattern);
    return std::nullopt;
  }
  void Enable(HookId id, bool enabled) {
    if (enabled) {
      disabled.erase(id);
    } else {
      disabled.insert(id);
    }
  }
  void Remove(std::map<HookId, std::string>& table, HookId id) {
    table.erase(id);
    disabled.erase(id);
  }
  static HookId Find(const std::map<HookId, std::string>& table, std::string_view pattern) {
    for (const auto& [id, text] : table) {
      if (text == pattern) return id;
    }
    return 0;
  }
};

}  // namespace kelda::test
