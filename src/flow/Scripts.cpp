#include "flow/Scripts.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#include "automation/Health.h"
#include "automation/TriggerTable.h"
#include "command/CommandLine.h"
#include "command/Dispatch.h"
#include "flow/Automation.h"
#include "net/Gmcp.h"
#include "net/Send.h"
#include "net/TelnetEngine.h"
#include "platform/RegularFiles.h"
#include "platform/TextRules.h"
#include "scripting/PatternEscapes.h"
#include "screen/Scrollback.h"
#include "session/LoginLines.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "settings/StoredText.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalColours.h"

namespace kelda {

namespace {

constexpr const char* kDefaultScriptFolder = "scripts";

// The pieces of a text at its line ends, CR LF or LF; a text without one is
// one piece.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// A variable's name is a key of [Variables]: kelda.ini could not give back
// one that holds these, or blanks at its ends.
bool NameFitsTheSettings(std::string_view name) {
  return !name.empty() && name == TrimView(name) && name.find_first_of("=[]\r\n", 0) == std::string_view::npos &&
         name.find('\0') == std::string_view::npos && name.size() <= static_cast<std::size_t>(kMaxStoredLength);
}

// The gauges as scripts name them, in any letter case.
std::optional<std::string_view> GaugeId(std::string_view name) {
  if (EqualsNoCase(name, "HP") || EqualsNoCase(name, "hits")) return "HP";
  if (EqualsNoCase(name, "MP") || EqualsNoCase(name, "mana")) return "MP";
  if (EqualsNoCase(name, "CR") || EqualsNoCase(name, "carry")) return "CR";
  return std::nullopt;
}

}  // namespace

Scripts::Scripts(Session& session) : session_(session) {
  session_.triggerTable->fireScript = [this](HookId id, std::string_view line,
                                             std::span<const std::string_view> captures) {
    return FireTrigger(id, line, captures);
  };
  disconnected_.setSingleShot(true);
  disconnected_.setInterval(0);
  QObject::connect(&disconnected_, &QTimer::timeout, [this] { TellDisconnected(); });
}

// The host goes first: it tells nothing on its way out, and the timers and
// aliases it would have removed go with this object; its triggers leave the
// table here.
Scripts::~Scripts() {
  host_.reset();
  session_.triggerTable->fireScript = nullptr;
  session_.triggerTable->RemoveScriptTriggers();
}

void Scripts::Load() {
  enabled_ = ReadTruth(ReadSetting(session_.settings, key::kScriptsEnabled), false);
  if (!enabled_) {
    // Off: everything the scripts held goes. The host itself stays, since
    // a script's own #lua reload may be what turned them off.
    if (host_) host_->Reset();
    return;
  }
  if (!host_) host_ = std::make_unique<ScriptHost>(*this);
  host_->Reload(ReadScriptFiles());
}

std::vector<ScriptSource> Scripts::ReadScriptFiles() {
  std::string listed = Trim(ReadSetting(session_.settings, key::kScriptFiles));
  const bool byDefault = listed.empty();
  if (byDefault) listed = kDefaultScriptFolder;
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start <= listed.size()) {
    std::size_t end = listed.find(';', start);
    if (end == std::string::npos) end = listed.size();
    const std::string name = Trim(std::string_view(listed).substr(start, end - start));
    start = end + 1;
    if (name.empty()) continue;
    const QString path = QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
    const QFileInfo info(path);
    if (info.isDir()) {
      const QStringList files = QDir(path).entryList({"*.lua"}, QDir::Files | QDir::Readable, QDir::Name);
      for (const QString& file : files) paths.push_back(name + "/" + file.toLocal8Bit().toStdString());
    } else if (!info.exists() && byDefault) {
      // The folder of the player's scripts is theirs to make.
      continue;
    } else {
      paths.push_back(name);
    }
  }
  std::vector<ScriptSource> sources;
  for (const std::string& path : paths) {
    int error = 0;
    std::optional<std::string> text = ReadRegularFile(path, &error);
    if (!text) {
      PrintToScreen(session_, "Script " + path + " not run: " + FileErrorText(error), kKeldaError);
      continue;
    }
    sources.push_back({path, KeepPatternBackslashes(*text)});
  }
  return sources;
}

void Scripts::LuaCommand(const std::string& argument) {
  const std::string code = Trim(argument);
  if (code.empty()) {
    PrintToScreen(session_, "Usage: #LUA code runs Lua code; #LUA reload runs the script files again", kKeldaError);
    return;
  }
  if (EqualsNoCase(code, "reload")) {
    Load();
    if (!enabled_) {
      PrintToScreen(session_, "Scripts are off: [Scripts] Enabled=0 in kelda.ini", kKelda);
      return;
    }
    PrintToScreen(session_, "Scripts reloaded.", kKelda);
    return;
  }
  if (!enabled_) {
    PrintToScreen(session_,
                  "Scripts are off: set Enabled=1 under [Scripts] in kelda.ini, then type #lua reload", kKeldaError);
    return;
  }
  host_->Run("#lua", KeepPatternBackslashes(argument));
}

LineVerdict Scripts::FireTrigger(HookId id, std::string_view line, std::span<const std::string_view> captures) {
  if (!enabled_ || !host_) return {};
  const bool outer = std::exchange(holding_, session_.state.rules.actionsAfterLine);
  const LineVerdict verdict = host_->FireTrigger(id, line, captures);
  holding_ = outer;
  return verdict;
}

void Scripts::RunHeldActions() {
  for (const std::function<void()>& action : std::exchange(held_, {})) action();
}

void Scripts::RunOrHold(std::function<void()> action) {
  if (holding_) {
    held_.push_back(std::move(action));
  } else {
    action();
  }
}

void Scripts::Show(std::string_view text, std::string_view kind, std::optional<Colour> colour) {
  for (std::string_view line : LinesOf(text)) {
    RunOrHold([this, line = std::string(line), kind, colour] {
      if (colour) {
        PrintToScreen(session_, line, kind, *colour);
      } else {
        PrintToScreen(session_, line, kind);
      }
    });
  }
}

bool Scripts::TypedCommand(const std::string& command) {
  if (!enabled_ || aliases_.empty() || TrimView(command).empty() || HoldsSecret(command)) return false;
  const TextCoding coding =
      CodingOfLine(session_.terminal ? session_.terminal->options.encoding : EncodingSetting::SingleBytes, command);
  // Every alias that matches is settled before any runs, as a line's
  // triggers are; the first whose function takes the command ends it.
  struct Matched {
    HookId id;
    std::vector<std::string> captures;
  };
  std::vector<Matched> matched;
  ExpressionMatch match;
  for (const AliasHook& alias : aliases_) {
    if (alias.enabled && MatchPattern(alias.pattern, command, coding, match) == MatchOutcome::Matched) {
      matched.push_back({alias.id, std::move(match.captures)});
    }
  }
  for (const Matched& alias : matched) {
    std::vector<std::string_view> captures(alias.captures.begin(), alias.captures.end());
    if (host_->FireAlias(alias.id, command, captures)) return true;
  }
  return false;
}

void Scripts::Prompt(std::string_view text) {
  if (enabled_) host_->Prompt(text);
}

void Scripts::HearGmcp(const std::vector<TelnetEvent>& events) {
  for (const TelnetEvent& event : events) {
    if (!enabled_) return;
    if (event.kind != TelnetEvent::Kind::Gmcp) continue;
    if (std::optional<GmcpMessage> message = ReadGmcp(event.text)) host_->ReceiveGmcp(message->package, message->data);
  }
}

void Scripts::Connected() {
  // An end not yet told goes before the new connection.
  if (disconnected_.isActive()) {
    disconnected_.stop();
    TellDisconnected();
  }
  connected_ = true;
  if (enabled_) host_->Connected();
}

void Scripts::ConnectionChanged() {
  if (connected_ && !session_.state.connection.connected) disconnected_.start();
}

void Scripts::TellDisconnected() {
  if (!connected_) return;
  connected_ = false;
  if (enabled_) host_->Disconnected();
}

// What a script asks of the program.

void Scripts::Send(std::string_view text) {
  for (std::string_view line : LinesOf(text)) {
    RunOrHold([this, line = std::string(line)] { SendToMud(session_, line, LineEnd::Add); });
  }
}

void Scripts::Command(std::string_view text) {
  for (std::string_view line : LinesOf(text)) {
    RunOrHold([this, line = std::string(line)] { RunTypedCommands(session_, CutTypedLine(session_, line)); });
  }
}

void Scripts::Echo(std::string_view text, std::optional<Colour> colour) { Show(text, kKeldaEcho, colour); }

std::optional<Colour> Scripts::ReadColour(std::string_view name) { return ReadColourName(name); }

Refusal Scripts::AddTrigger(HookId id, std::string_view pattern) {
  if (std::optional<PatternRefusal> refused = session_.triggerTable->AddScriptTrigger(id, pattern)) {
    return refused->Text(pattern);
  }
  return std::nullopt;
}

void Scripts::EnableTrigger(HookId id, bool enabled) { session_.triggerTable->EnableScriptTrigger(id, enabled); }
void Scripts::RemoveTrigger(HookId id) { session_.triggerTable->RemoveScriptTrigger(id); }
std::size_t Scripts::TriggerCount() const { return session_.triggerTable->ScriptTriggerCount(); }

Refusal Scripts::AddAlias(HookId id, std::string_view pattern) {
  PatternReading reading = ReadPattern(pattern, true);
  if (reading.refusal) return reading.refusal->Text(pattern);
  // Ids only grow, so the aliases stay in the order the scripts made them.
  aliases_.push_back({id, std::move(reading.pattern), true});
  return std::nullopt;
}

void Scripts::EnableAlias(HookId id, bool enabled) {
  for (AliasHook& alias : aliases_) {
    if (alias.id == id) alias.enabled = enabled;
  }
}

void Scripts::RemoveAlias(HookId id) {
  std::erase_if(aliases_, [id](const AliasHook& alias) { return alias.id == id; });
}

void Scripts::StartTimer(HookId id, std::chrono::milliseconds interval, bool repeat) {
  std::unique_ptr<QTimer>& timer = timers_[id];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [this, id] {
      if (host_) host_->FireTimer(id);
    });
  }
  timer->setSingleShot(!repeat);
  timer->start(static_cast<int>(std::min<std::chrono::milliseconds::rep>(interval.count(), INT32_MAX)));
}

void Scripts::StopTimer(HookId id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  // A timer may be stopped from its own call: it goes once the call is over.
  found->second->stop();
  found->second.release()->deleteLater();
  timers_.erase(found);
}

std::optional<std::string> Scripts::Variable(std::string_view name) {
  if (!NameFitsTheSettings(name)) return std::nullopt;
  std::string value = ReadSetting(session_.settings, section::kVariables, std::string(name));
  if (IsNoDefault(value) || value.empty()) return std::nullopt;
  return value;
}

Refusal Scripts::SetVariable(std::string_view name, std::optional<std::string_view> value) {
  if (!NameFitsTheSettings(name)) {
    return "a variable's name is a word of kelda.ini: not empty, no blanks at its ends, no =, [, ], or line end";
  }
  const std::string_view text = value.value_or("");
  if (text.size() > static_cast<std::size_t>(kMaxStoredLength) ||
      text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return "kelda.ini keeps a variable of at most " + Decimal(kMaxStoredLength) + " characters, on one line";
  }
  SelectIniTarget(session_.settings, section::kVariables, session_.settings.iniPath);
  if (WriteIniKey(session_.settings, std::string(name), StoredForm(text)) == 0) {
    return "kelda.ini did not take the variable " + std::string(name);
  }
  return std::nullopt;
}

Refusal Scripts::SetGauge(std::string_view name, double value, std::optional<double> maximum) {
  const std::optional<std::string_view> gauge = GaugeId(name);
  if (!gauge) return "there is no gauge named \"" + std::string(name) + "\" (HP, MP or CR)";
  const auto reading = [](double number) { return ToInt16(std::floor(number)); };
  const std::optional<std::int16_t> shown = reading(value);
  if (!shown) return "a gauge shows a whole number from -32768 to 32767";
  HealthState& health = session_.state.health;
  if (maximum) {
    const std::optional<std::int16_t> most = reading(*maximum);
    if (!most) return "a gauge's maximum is a whole number from -32768 to 32767";
    (*gauge == "HP" ? health.healthLeftMax : *gauge == "MP" ? health.healthCenterMax : health.healthRightMax) = *most;
  }
  // A script's reading is the game's, read out of band: the armed rescue
  // fires on it as on Char.Vitals.
  if (CheckCritical(session_, *gauge, *shown, ReadFrom::Message)) RunRescue(session_);
  return std::nullopt;
}

// What the program keeps out of the echo, the log and recall is a secret to
// the scripts too: anything typed while the game hides the echo, and a login
// command with its password.
bool Scripts::HoldsSecret(std::string_view typed) {
  return session_.state.connection.typingSecret || MaskedLogin(session_, typed).has_value();
}

void Scripts::ScriptFailed(const ScriptError& error) {
  Show(error.text, kKeldaError);
}

}  // namespace kelda
