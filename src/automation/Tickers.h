#pragma once
// Tickers: named timers that run their commands again and again, every so
// many seconds (a tenth of a second at least), kept in [Tickers] of
// kelda.ini as name = "SECONDS COMMANDS", or "off SECONDS COMMANDS" while
// switched off. They keep time whether or not a game is connected; what
// they run is the flow's to say (it runs nothing without a game).

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/Outcome.h"

namespace kelda {

class SettingsStore;

inline constexpr double kShortestTicker = 0.1;  // seconds
inline constexpr double kLongestTicker = 86400.0;

struct Ticker {
  std::string name;
  int milliseconds = 0;
  std::string commands;
  bool on = true;
};

// "2.5" read as seconds for a ticker: a plain decimal number from 0.1 to a
// day; nothing for anything else.
std::optional<double> TickerSeconds(std::string_view text);
// "2.5", "10": seconds as the player reads them back.
std::string SecondsText(int milliseconds);

class Tickers {
 public:
  // `fire` runs a ticker's commands when it comes due.
  Tickers(SettingsStore& settings, std::function<void(const std::string& commands)> fire);
  ~Tickers();
  Tickers(const Tickers&) = delete;
  Tickers& operator=(const Tickers&) = delete;

  // Every ticker of [Tickers], started; one that does not read as a ticker
  // is said in the returned lines and left as it is in the file.
  std::vector<std::string> Load();

  // Defines a ticker, or changes the one of that name (without regard to
  // case), and starts it anew; saved at once.
  Outcome Define(std::string_view name, std::string_view seconds, std::string_view commands);
  Outcome Remove(std::string_view name);
  Outcome Switch(std::string_view name, bool on);

  const std::vector<Ticker>& All() const { return tickers_; }
  // Whether the ticker of that name is running (for tests: its timer).
  const QTimer* TimerOf(std::string_view name) const;

 private:
  struct Running;
  int Find(std::string_view name) const;
  bool Save(const Ticker& ticker);
  void Start(std::size_t index);

  SettingsStore& settings_;
  std::function<void(const std::string&)> fire_;
  std::vector<Ticker> tickers_;
  std::vector<std::unique_ptr<QTimer>> timers_;  // one per ticker, in the same order
  // A ticker removed by its own commands keeps its timer until they are done:
  // a timer must not go while it fires.
  bool firing_ = false;
  std::vector<std::unique_ptr<QTimer>> retired_;
};

}  // namespace kelda
