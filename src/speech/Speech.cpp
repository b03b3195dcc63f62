/*
 * Joins a session's narrator to its settings, terminal and gauges. Lines heard in passing go into
 * the narrator's batch, and a timer closes that batch when the event loop comes round again; what
 * the player asks for by key is said at once instead. LoadSpeech gives the narrator its rules and
 * the function that turns a stored line into spoken words, so it belongs before anything is heard.
 * Every path reaches the narrator through the session's speech pointer, which must be set by then.
 */
#include "speech/Speech.h"

#include <algorithm>

#include "platform/TextRules.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "speech/Speaker.h"
#include "speech/SpeechWords.h"
#include "terminal/Find.h"
#include "terminal/Terminal.h"

namespace kelda {

namespace {

constexpr std::string_view kProgramMark = "KELDA:-";

Speech& Of(Session& session) { return *session.speech; }

// What was heard is spoken once the turn of events that heard it is done.
void BatchUnderWay(Session& session) {
  Speech& speech = Of(session);
  // Hear can leave the batch empty (speech off), and then there is nothing to end. A timer already
  // running is left alone, since starting it again would begin its wait anew.
  if (speech.narrator.BatchOpen() && !speech.batchEnd.isActive()) speech.batchEnd.start();
}

// Any other value, an empty one included, means Off. The comparison is with the whole word, so the
// caller trims first.
SpeechMode ReadMode(const std::string& value) {
  if (EqualsNoCase(value, "Auto")) return SpeechMode::Auto;
  if (EqualsNoCase(value, "On") || value == "1") return SpeechMode::On;
  return SpeechMode::Off;
}

// An unknown or empty value falls to All, the same as the default in SpeechRules.
PromptSpeech ReadPrompts(const std::string& value) {
  if (EqualsNoCase(value, "Changed")) return PromptSpeech::Changed;
  if (EqualsNoCase(value, "None")) return PromptSpeech::None;
  return PromptSpeech::All;
}

// Auto is looked for first because ReadTruth can only answer yes or no; what it can't read counts
// as no, so Never.
NumLockWalks ReadNumLock(const std::string& value) {
  if (EqualsNoCase(value, "Auto")) return NumLockWalks::WithScreenReader;
  return ReadTruth(value, false) ? NumLockWalks::Always : NumLockWalks::Never;
}

}  // namespace

Speech::Speech() {
  batchEnd.setSingleShot(true);
  // With an interval of 0 the timer fires as soon as the event loop has dealt with the events
  // already pending, so lines that arrive together end up in one batch.
  batchEnd.setInterval(0);
  QObject::connect(&batchEnd, &QTimer::timeout, [this] { narrator.EndBatch(); });
}

// Only the rules are replaced: the player's own #speech switch stays as it was when the settings
// are read again.
void LoadSpeech(Session& session) {
  Speech& speech = Of(session);
  SpeechRules& rules = speech.narrator.rules;
  rules.mode = ReadMode(Trim(ReadSetting(session.settings, key::kSpeech)));
  rules.interruptOnSend = ReadTruth(ReadSetting(session.settings, key::kInterruptOnSend), false);
  rules.prompts = ReadPrompts(Trim(ReadSetting(session.settings, key::kSpeakPrompts)));
  speech.numLockWalks = ReadNumLock(Trim(ReadSetting(session.settings, key::kNumLockWalks)));
  // The session is held by reference and its terminal looked up for each line, so a terminal set
  // later is used too. The session must outlive this function.
  speech.narrator.spokenText = [&session](const std::string& line) { return SpokenText(session, line); };
}

QString SpokenText(Session& session, const std::string& line) {
  QString text;
  if (session.terminal) {
    const FindOptions as = session.terminal->ShownAs();
    const std::u32string shown = ShownCharacters(line, as.interpretSequences, as.encoding);
    text = QString::fromUcs4(shown.data(), static_cast<qsizetype>(shown.size()));
  } else {
    // Without a terminal there is no encoding to go by: each byte becomes one Latin-1 character.
    text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  }
  // Line ends and blanks at the front go first, or the mark wouldn't be found at the start:
  // "\r\nKELDA:- Saved" becomes "KELDA:- Saved", then " Saved", and the last trim leaves "Saved".
  text = text.simplified();
  if (text.startsWith(QLatin1String(kProgramMark.data(), kProgramMark.size()))) {
    text.remove(0, static_cast<qsizetype>(kProgramMark.size()));
  }
  return text.trimmed();
}

bool ScreenReaderRunning(Session& session) {
  Speaker* speaker = Of(session).narrator.speaker;
  return speaker != nullptr && speaker->ScreenReaderRunning();
}

std::string SpeechStateWords(Session& session) {
  const Narrator& narrator = Of(session).narrator;
  std::string words = std::string("Speech is ") + (narrator.On() ? "on" : "off");
  // The player's switch goes over the mode in the settings, so it is named as the reason before
  // the mode is looked at.
  if (narrator.playerSwitch) return words + " (#speech).";
  switch (narrator.rules.mode) {
    case SpeechMode::On: return words + " ([Accessibility] Speech=On).";
    case SpeechMode::Off: return words + " ([Accessibility] Speech=Off; #speech on switches it on).";
    case SpeechMode::Auto:
      return words + (ScreenReaderRunning(session) ? " (Speech=Auto, a screen reader is running)."
                                                   : " (Speech=Auto, no screen reader is running).");
  }
  return words + ".";
}

std::size_t HearGameLine(Session& session, const std::string& line, bool prompt, bool spoken) {
  const std::size_t place = Of(session).narrator.Hear(line, prompt ? HeardAs::Prompt : HeardAs::GameLine, spoken);
  BatchUnderWay(session);
  return place;
}

void HearMessage(Session& session, const std::string& text) {
  Of(session).narrator.Hear(text, HeardAs::Message);
  BatchUnderWay(session);
}

void SpeakAsked(Session& session, const std::string& text) {
  Narrator& narrator = Of(session).narrator;
  // Said among the lines of the batch that asked for it, in its place.
  if (session.state.receive.handledLine != nullptr || narrator.BatchOpen()) {
    narrator.Hear(text, HeardAs::Asked);
    BatchUnderWay(session);
    return;
  }
  // Say takes finished words where Hear takes the raw line, so the text is converted here.
  narrator.Say(SpokenText(session, text));
}

void CommandSent(Session& session) { Of(session).narrator.CommandSent(); }

void SpeakGauges(Session& session) { Of(session).narrator.SayNow(AllGaugesWords(session.state.health)); }

// Taken before a reading is applied and given to HearBandChanges afterwards, which compares the
// two.
GaugeBands BandsOf(const HealthState& health) {
  GaugeBands bands;
  for (std::size_t i = 0; i < bands.colours.size(); ++i) {
    bands.colours[i] = health.gauges[i].colour;
    bands.read[i] = health.gauges[i].value.has_value();
  }
  return bands;
}

void HearBandChanges(Session& session, const GaugeBands& before) {
  const HealthState& health = session.state.health;
  for (Gauge which : {Gauge::Hits, Gauge::Mana, Gauge::Carry}) {
    const auto i = static_cast<std::size_t>(which);
    // The first reading sets the band; only a move from one band to
    // another is news.
    if (!before.read[i] || health.gauges[i].colour == before.colours[i]) continue;
    HearMessage(session, BandChangeWords(which, health).toStdString());
  }
}

void SpeakSwitch(Session& session, const QString& name, bool on) {
  SpeakNotice(session, name + (on ? QStringLiteral(" on") : QStringLiteral(" off")));
}

void SpeakNotice(Session& session, const QString& text) {
  Narrator& narrator = Of(session).narrator;
  // SayNow speaks even with speech off, so the check has to be made here.
  if (narrator.On()) narrator.SayNow(text);
}

QString NewestLine(Session& session, int number) {
  if (!session.terminal || number < 1) return {};
  const SearchedLines lines = session.terminal->Lines();
  int found = 0;
  // Blank lines are passed over, but not without end.
  constexpr std::uint64_t kMostLooked = 1000;
  const std::uint64_t oldest = lines.end - std::min(lines.end - lines.first, kMostLooked);
  for (std::uint64_t line = lines.end; line > oldest; --line) {
    // Blank is judged on the spoken words, so a line holding only the program's mark is passed
    // over too.
    QString text = SpokenText(session, std::string(lines.text(line - 1)));
    if (!text.isEmpty() && ++found == number) return text;
  }
  return {};
}

std::optional<QString> RecentLineKey(Session& session, int number, std::chrono::steady_clock::time_point now) {
  Speech& speech = Of(session);
  const bool twice = speech.lastRecentKey == number && now - speech.lastRecentKeyAt <= Speech::kPressedTwice;
  // A third press is a first one again: it speaks.
  speech.lastRecentKey = twice ? 0 : number;
  speech.lastRecentKeyAt = now;
  const QString line = NewestLine(session, number);
  if (line.isEmpty()) {
    speech.narrator.SayNow(QStringLiteral("No line %1 yet").arg(number));
    return std::nullopt;
  }
  if (!twice) {
    speech.narrator.SayNow(line);
    return std::nullopt;
  }
  speech.narrator.SayNow(QStringLiteral("Copied"));
  return line;
}

}  // namespace kelda
