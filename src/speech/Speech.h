#pragma once
// The session's speech: the narrator of what arrives, the [Accessibility]
// keys it follows, and what the flow, the commands and the keys ask of it.
// With speech off nothing of a line is kept or worked out.

#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "session/SharedState.h"
#include "speech/Narrator.h"

namespace kelda {

class Session;

// [Keypad] NumLockWalks: whether the keypad's digits walk with Num Lock on
// too (a screen reader's desktop layout takes the keypad with it off).
enum class NumLockWalks { Never, Always, WithScreenReader };

class Speech {
 public:
  Speech();

  Narrator narrator;
  // Everything heard in one turn of the window's events is one batch,
  // spoken when the turn is done.
  QTimer batchEnd;
  NumLockWalks numLockWalks = NumLockWalks::Never;

  // The same key of the newest lines twice within this copies its line.
  static constexpr std::chrono::milliseconds kPressedTwice{1000};
  int lastRecentKey = 0;
  std::chrono::steady_clock::time_point lastRecentKeyAt;
};

// Reads the [Accessibility] keys and [Keypad] NumLockWalks.
void LoadSpeech(Session& session);

// A game line as it is shown, once its trigger actions have run; its place
// in the batch (see Narrator::NotSpoken).
std::size_t HearGameLine(Session& session, const std::string& line, bool prompt, bool spoken);
// A line of the program's own, as PrintToScreen shows it.
void HearMessage(Session& session, const std::string& text);
// #speak: in a trigger's action, in its place among the batch's lines.
void SpeakAsked(Session& session, const std::string& text);
// The player sent a command (Enter, a function key, the keypad).
void CommandSent(Session& session);
// The gauges' key: "HP 75 of 100, MP 40 of 50, CR 5 of 20", at once.
void SpeakGauges(Session& session);
// A reading may have moved gauges into other bands: each that moved is
// said once. `before` are their colours, and whether they had a reading.
struct GaugeBands {
  std::array<Colour, 3> colours;
  std::array<bool, 3> read;
};
GaugeBands BandsOf(const HealthState& health);
void HearBandChanges(Session& session, const GaugeBands& before);
// A switch the player toggled from the menu: "Triggers on".
void SpeakSwitch(Session& session, const QString& name, bool on);
// What a screen reader user must hear at once, when speech is on: a find's
// answer, a reading mode's notice.
void SpeakNotice(Session& session, const QString& text);

// Ctrl+1..Ctrl+0: line `number` of the newest ten (1 the newest) is spoken;
// pressed again at once, the line is returned to be copied.
std::optional<QString> RecentLineKey(Session& session, int number, std::chrono::steady_clock::time_point now);
// The newest non-blank line `number` (1 the newest) of the terminal, as it
// is spoken; empty when there are fewer.
QString NewestLine(Session& session, int number);

// What a line is spoken as: what the player sees of it, the program's own
// mark left out.
QString SpokenText(Session& session, const std::string& line);
bool ScreenReaderRunning(Session& session);
// How speech stands, for #speech alone: "Speech is on (Speech=Auto, a
// screen reader is running)."
std::string SpeechStateWords(Session& session);

}  // namespace kelda
