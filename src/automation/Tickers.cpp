/*
 * Keeps a list of named tickers, a timer for each, and their stored form in the settings file, all
 * in step. Load builds the list from the file; Define, Remove and Switch write the file first and
 * touch memory only once that has worked. Start then sets a timer from its ticker, and on each
 * timeout the ticker's commands go to the fire_ callback. Those commands may themselves change the
 * list, so a timer taken out meanwhile is parked in retired_ rather than destroyed.
 */
#include "automation/Tickers.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "settings/StoredText.h"

namespace kelda {

namespace {

// The blank belongs to the mark: a value has to start with the whole word "off" to count as
// switched off.
constexpr std::string_view kOff = "off ";

// A name as [Tickers] can hold it and the player can type it: one word.
bool IsTickerName(std::string_view name) {
  return !name.empty() && name.find_first_of(" \t=[]\r\n") == std::string_view::npos && name.front() != ';';
}

// The form Load reads back: a ticker of 2500 ms running "look" gives "2.5 look", or "off 2.5 look"
// while switched off.
std::string ValueOf(const Ticker& ticker) {
  return (ticker.on ? "" : std::string(kOff)) + SecondsText(ticker.milliseconds) + " " + ticker.commands;
}

std::string Said(const Ticker& ticker) {
  return "every " + SecondsText(ticker.milliseconds) + " s: " + ticker.commands + (ticker.on ? "" : " (off)");
}

}  // namespace

std::optional<double> TickerSeconds(std::string_view text) {
  const std::string number = Trim(text);
  // Digits and points only, which keeps out what strtod would otherwise take: signs, exponents,
  // hexadecimal, "inf" and "nan".
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double seconds = std::strtod(number.c_str(), &end);
  // A second point stops strtod early, so "1.2.3" fails the end test. The small allowance lets a
  // value a rounding error under 0.1 through; it still becomes 100 ms.
  if (end != number.c_str() + number.size() || !(seconds >= kShortestTicker - 1e-9) || seconds > kLongestTicker) {
    return std::nullopt;
  }
  return seconds;
}

std::string SecondsText(int milliseconds) { return ShortestDecimal(milliseconds / 1000.0); }

Tickers::Tickers(SettingsStore& settings, std::function<void(const std::string&)> fire)
    : settings_(settings), fire_(std::move(fire)) {}

Tickers::~Tickers() = default;

std::vector<std::string> Tickers::Load() {
  tickers_.clear();
  for (std::unique_ptr<QTimer>& timer : timers_) timer->stop();
  // Load may be called by a ticker's own commands, so the old timers are only stopped and moved
  // here. They are destroyed at once when nothing is firing, otherwise by a later Load or Remove
  // that runs outside a firing.
  retired_.insert(retired_.end(), std::make_move_iterator(timers_.begin()), std::make_move_iterator(timers_.end()));
  timers_.clear();
  if (!firing_) retired_.clear();
  std::vector<std::string> problems;
  SelectIniTarget(settings_, section::kTickers, settings_.iniPath);
  const std::string names = ReadIniSection(settings_, section::kTickers);
  // The names come one after another, each closed by a NUL; an empty name ends the list.
  for (std::size_t start = 0; start < names.size();) {
    const std::size_t end = names.find('\0', start);
    if (end == std::string::npos || end == start) break;
    const std::string name = names.substr(start, end - start);
    start = end + 1;
    std::string_view value = TrimView(ReadSetting(settings_, section::kTickers, name));
    const std::string stored(value);
    Ticker ticker;
    ticker.name = name;
    if (value.substr(0, kOff.size()) == kOff) {
      ticker.on = false;
      value.remove_prefix(kOff.size());
    }
    const std::size_t blank = value.find(' ');
    const std::optional<double> seconds = TickerSeconds(value.substr(0, blank));
    // Of two names that differ only in case the first stands and the second is reported. A value
    // without a blank has a time but no commands, and is reported too.
    if (!IsTickerName(name) || !seconds || blank == std::string_view::npos || Find(name) >= 0) {
      problems.push_back("kelda.ini [Tickers] " + name + "=" + stored +
                         " is no ticker (name=SECONDS COMMANDS, from 0.1 seconds): it does not run.");
      continue;
    }
    ticker.milliseconds = static_cast<int>(std::lround(*seconds * 1000.0));
    ticker.commands = Trim(value.substr(blank + 1));
    tickers_.push_back(std::move(ticker));
    timers_.push_back(std::make_unique<QTimer>());
    Start(tickers_.size() - 1);
  }
  return problems;
}

// A ticker defined again is switched on, even if it was off, and its interval starts from the
// beginning. The name keeps the spelling it has in the list.
Outcome Tickers::Define(std::string_view name, std::string_view secondsText, std::string_view commands) {
  if (!IsTickerName(name)) return Refused("Ticker not defined: its name is one word, without = [ or ].");
  const std::optional<double> seconds = TickerSeconds(secondsText);
  if (!seconds) {
    return Refused("Ticker not defined: " + std::string(secondsText) +
                   " is no time; a ticker runs every 0.1 to 86400 seconds (2.5, say).");
  }
  const std::string list = Trim(commands);
  if (list.empty()) return Refused("Ticker not defined: it needs commands to run. Usage: #ticker name seconds commands");
  Ticker ticker{std::string(name), static_cast<int>(std::lround(*seconds * 1000.0)), list, true};
  // Saved before the list is touched: if the write fails, the old ticker goes on running
  // unchanged.
  if (!Save(ticker)) return Refused("Ticker " + ticker.name + " not defined: kelda.ini could not be written.");
  const int at = Find(name);
  const bool changed = at >= 0;
  if (changed) {
    ticker.name = tickers_[static_cast<std::size_t>(at)].name;
    tickers_[static_cast<std::size_t>(at)] = ticker;
    Start(static_cast<std::size_t>(at));
  } else {
    tickers_.push_back(ticker);
    timers_.push_back(std::make_unique<QTimer>());
    Start(tickers_.size() - 1);
  }
  return Done("Ticker " + ticker.name + (changed ? " changed: " : " defined: ") + Said(ticker));
}

Outcome Tickers::Remove(std::string_view name) {
  const int at = Find(name);
  if (at < 0) return Refused("No ticker " + std::string(name) + ".");
  const std::string stored = tickers_[static_cast<std::size_t>(at)].name;
  if (!DeleteSetting(settings_, section::kTickers, stored)) {
    return Refused("Ticker " + stored + " not removed: kelda.ini could not be written.");
  }
  timers_[static_cast<std::size_t>(at)]->stop();
  retired_.push_back(std::move(timers_[static_cast<std::size_t>(at)]));
  if (!firing_) retired_.clear();
  // Both vectors lose the same index, since a ticker and its timer are matched by position alone.
  tickers_.erase(tickers_.begin() + at);
  timers_.erase(timers_.begin() + at);
  return Done("Ticker " + stored + " removed.");
}

Outcome Tickers::Switch(std::string_view name, bool on) {
  const int at = Find(name);
  if (at < 0) return Refused("No ticker " + std::string(name) + ".");
  // Works on a copy, so a failed save leaves the ticker as it was. Switching on one that already
  // runs restarts its interval.
  Ticker ticker = tickers_[static_cast<std::size_t>(at)];
  ticker.on = on;
  if (!Save(ticker)) return Refused("Ticker " + ticker.name + " not switched: kelda.ini could not be written.");
  tickers_[static_cast<std::size_t>(at)] = ticker;
  Start(static_cast<std::size_t>(at));
  return Done("Ticker " + ticker.name + (on ? " switched on." : " switched off."));
}

// The timer stays owned by this object. A ticker that is switched off still has one, though
// inactive; null means there is no such name.
const QTimer* Tickers::TimerOf(std::string_view name) const {
  const int at = Find(name);
  return at < 0 ? nullptr : timers_[static_cast<std::size_t>(at)].get();
}

int Tickers::Find(std::string_view name) const {
  for (std::size_t i = 0; i < tickers_.size(); ++i) {
    if (EqualsNoCase(tickers_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

bool Tickers::Save(const Ticker& ticker) {
  // WriteIniKey is given neither file nor section, so both must be selected just before it.
  SelectIniTarget(settings_, section::kTickers, settings_.iniPath);
  return WriteIniKey(settings_, ticker.name, StoredForm(ValueOf(ticker))) != 0;
}

void Tickers::Start(std::size_t index) {
  QTimer& timer = *timers_[index];
  timer.stop();
  // Without this, each restart would add one more connection and the commands would run several
  // times per timeout.
  QObject::disconnect(&timer, nullptr, nullptr, nullptr);
  const Ticker& ticker = tickers_[index];
  if (!ticker.on) return;
  // A tenth of a second must be kept to the millisecond, not to the
  // coarse steps a timer may otherwise take.
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(ticker.milliseconds);
  // The commands as they stand when it fires: the ticker may be changed meanwhile.
  QObject::connect(&timer, &QTimer::timeout, [this, &timer] {
    // The ticker is looked up by its timer's address, as its index shifts when an earlier one is
    // removed. The commands are copied because fire_ may change or erase the entry, and the loop
    // is left straight after for the same reason.
    for (std::size_t i = 0; i < timers_.size(); ++i) {
      if (timers_[i].get() == &timer) {
        const std::string commands = tickers_[i].commands;
        firing_ = true;
        fire_(commands);
        firing_ = false;
        return;
      }
    }
  });
  timer.start();
}

}  // namespace kelda
