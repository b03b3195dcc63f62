#pragma once
// What is spoken, and when. The lines of one batch (what arrived in one turn
// of the window's events) are heard, then spoken in order, one utterance a
// line, after what is still waiting:
//
// - a batch of at most kWholeBatch lines is spoken whole; a longer one as
//   its first kBurstHead lines and "N more lines";
// - while more than kMostWaiting lines wait to be spoken, the oldest give
//   way, and "N lines skipped" is said in their place, so that speech never
//   falls far behind the game;
// - a line longer than kLongestUtterance characters is cut there;
// - a prompt is spoken as PromptSpeech says (Changed: only when it differs
//   from the last prompt);
// - a line whose trigger said #nospeak is shown but never spoken;
// - while the player reads back in the terminal, a batch is only counted:
//   "N new lines";
// - a command the player sends interrupts what is being said and forgets
//   what waits (InterruptOnSend).
//
// Nothing here knows of an engine or a window: the speaker says what it is
// given and tells when it is done.

#include <QString>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelda {

class Speaker;

// [Accessibility] Speech: Auto speaks while a screen reader runs.
enum class SpeechMode { Off, On, Auto };
// [Accessibility] SpeakPrompts.
enum class PromptSpeech { Changed, All, None };

struct SpeechRules {
  SpeechMode mode = SpeechMode::Off;
  bool interruptOnSend = false;
  PromptSpeech prompts = PromptSpeech::All;
};

// What a heard line is.
enum class HeardAs { GameLine, Prompt, Message, Asked };

class Narrator {
 public:
  // A fight round or a room is a dozen lines; a burst is hundreds.
  static constexpr std::size_t kWholeBatch = 12;
  static constexpr std::size_t kBurstHead = 6;
  static constexpr std::size_t kMostWaiting = 24;
  static constexpr int kLongestUtterance = 1000;

  SpeechRules rules;
  // #speech on or off: the player's word for this run, over the rules' mode.
  std::optional<bool> playerSwitch;
  Speaker* speaker = nullptr;
  // The text a heard line is spoken as (what the player sees of it); the
  // line as it is when none is given.
  std::function<QString(const std::string&)> spokenText;

  // Whether what arrives is spoken now.
  bool On() const;

  // A line of the batch under way; its place in the batch (or one past any,
  // with speech off).
  std::size_t Hear(const std::string& line, HeardAs as, bool spoken = true);
  // The line at `place` is not to be spoken after all (#nospeak in an
  // action that ran after the line was shown).
  void NotSpoken(std::size_t place);
  bool BatchOpen() const { return !batch_.empty(); }
  // The batch is done: what of it is spoken joins what waits.
  void EndBatch();

  // What the player asked to hear (#speak, the keys): spoken after what
  // waits, with speech on or off.
  void Say(const QString& text);
  // The same at once: what is being said stops and what waits is forgotten.
  void SayNow(const QString& text);
  // #shutup: silence, and nothing waits.
  void Interrupt();
  // The player sent a command.
  void CommandSent();
  // The speaker has said what it was given.
  void Finished();

  // The player reads back in the terminal, away from the newest line: the
  // game's lines are counted from now until the player is back.
  void SetReadingBack(bool back);
  bool ReadingBack() const { return readingBack_; }

  bool Speaking() const { return speaking_; }
  // What waits to be spoken, oldest first.
  std::vector<QString> Waiting() const;

 private:
  struct Line {
    std::string text;
    HeardAs as;
    bool spoken;
  };
  struct Utterance {
    QString text;
    std::size_t lines = 1;  // game lines it stands for
    bool skippedNotice = false;
    bool newLinesNotice = false;
  };

  QString Spoken(const std::string& line) const;
  void Queue(Utterance utterance);
  void KeepUp();
  void SpeakNext();

  std::vector<Line> batch_;
  std::deque<Utterance> waiting_;
  bool speaking_ = false;
  bool readingBack_ = false;
  std::optional<std::string> lastPrompt_;
  std::size_t newWhileReadingBack_ = 0;
};

// Cuts a text to at most `most` characters, at a blank when one is near.
QString CutForSpeech(const QString& text, int most);

}  // namespace kelda
