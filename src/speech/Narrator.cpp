/*
 * Turns the game's lines into speech, one utterance at a time. Hear gathers lines into a batch,
 * and EndBatch shortens it to utterances in a waiting queue, which KeepUp bounds. SpeakNext hands
 * the front one to the speaker and marks it as speaking; nothing more starts until Finished or
 * Interrupt clears that mark, so the speaker's end of speech has to be reported back. Say skips
 * the batch but shares the queue.
 */
#include "speech/Narrator.h"

#include <algorithm>
#include <utility>

#include "speech/Speaker.h"

namespace kelda {

namespace {

// The place given for a line that was not kept; as the largest size_t it fails the bounds check in
// NotSpoken, so callers can pass it on untested.
constexpr std::size_t kNotHeard = static_cast<std::size_t>(-1);

QString Counted(std::size_t count, const char* one, const char* many) {
  return count == 1 ? QString::fromLatin1(one) : QString::number(count) + QLatin1Char(' ') + QLatin1String(many);
}

}  // namespace

QString CutForSpeech(const QString& text, int most) {
  if (text.size() <= most) return text;
  QString cut = text.left(most);
  // A word cut in half is heard as another word.
  const qsizetype blank = cut.lastIndexOf(QLatin1Char(' '));
  // Backs up to a blank only in the last quarter: with most at 100, a blank at 80 cuts there, but
  // one at 60 would lose too much, so all 100 characters stay.
  if (blank > most * 3 / 4) cut.truncate(blank);
  return cut;
}

bool Narrator::On() const {
  if (playerSwitch) return *playerSwitch;
  switch (rules.mode) {
    case SpeechMode::On: return true;
    case SpeechMode::Off: return false;
    case SpeechMode::Auto: return speaker != nullptr && speaker->ScreenReaderRunning();
  }
  return false;
}

std::size_t Narrator::Hear(const std::string& line, HeardAs as, bool spoken) {
  // With speech off the lines cost nothing: they are not even kept.
  if (as != HeardAs::Asked && !On()) return kNotHeard;
  if (as == HeardAs::Prompt) {
    const bool changed = !lastPrompt_ || *lastPrompt_ != line;
    if (rules.prompts == PromptSpeech::None || (rules.prompts == PromptSpeech::Changed && !changed)) spoken = false;
    // Remembered even when the prompt is not to be spoken, so a later change is judged against the
    // last one heard.
    if (changed) lastPrompt_ = line;
  }
  batch_.push_back({line, as, spoken});
  return batch_.size() - 1;
}

// A place holds good only until EndBatch, which empties the batch and starts the numbering again.
void Narrator::NotSpoken(std::size_t place) {
  if (place < batch_.size()) batch_[place].spoken = false;
}

QString Narrator::Spoken(const std::string& line) const {
  const QString text = spokenText ? spokenText(line) : QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  return CutForSpeech(text.simplified(), kLongestUtterance);
}

void Narrator::EndBatch() {
  // Taken out first, so a line heard while this runs falls into the next batch.
  std::vector<Line> batch = std::move(batch_);
  batch_.clear();
  std::vector<QString> spoken;
  std::size_t counted = 0;
  for (const Line& line : batch) {
    if (!line.spoken) continue;
    // Read back, the game's lines are only counted; what the player asked
    // to hear is still said.
    if (readingBack_ && line.as != HeardAs::Asked) {
      ++counted;
      continue;
    }
    QString text = Spoken(line.text);
    if (!text.isEmpty()) spoken.push_back(std::move(text));
  }
  if (counted > 0) {
    newWhileReadingBack_ += counted;
    // One notice with the count so far, not one a batch.
    std::erase_if(waiting_, [](const Utterance& waiting) { return waiting.newLinesNotice; });
    // The count runs on across batches: 3 lines, then 2, give "5 new lines". The notice stands for
    // 0 lines, so dropping it adds nothing to the skipped count.
    Queue({Counted(newWhileReadingBack_, "1 new line", "new lines"), 0, false, true});
  }
  if (spoken.size() <= kWholeBatch) {
    for (QString& text : spoken) Queue({std::move(text)});
  } else {
    // kBurstHead must not exceed kWholeBatch, as the index is not checked here. With a head of 3,
    // twelve lines become three utterances and "9 more lines", which carries 9 for KeepUp to
    // count.
    for (std::size_t i = 0; i < kBurstHead; ++i) Queue({std::move(spoken[i])});
    const std::size_t rest = spoken.size() - kBurstHead;
    Queue({Counted(rest, "1 more line", "more lines"), rest});
  }
  KeepUp();
  SpeakNext();
}

void Narrator::SetReadingBack(bool back) {
  // Setting the same state again must not reset the running count.
  if (back == readingBack_) return;
  readingBack_ = back;
  newWhileReadingBack_ = 0;
  if (!back) std::erase_if(waiting_, [](const Utterance& waiting) { return waiting.newLinesNotice; });
}

void Narrator::Say(const QString& text) {
  QString said = CutForSpeech(text.simplified(), kLongestUtterance);
  if (said.isEmpty()) return;
  Queue({std::move(said)});
  KeepUp();
  SpeakNext();
}

void Narrator::SayNow(const QString& text) {
  Interrupt();
  Say(text);
}

void Narrator::Interrupt() {
  // Emptied before Stop, so a Finished that arrives during it finds nothing to start.
  waiting_.clear();
  if (!speaking_) return;
  speaking_ = false;
  if (speaker != nullptr) speaker->Stop();
}

void Narrator::CommandSent() {
  if (rules.interruptOnSend) Interrupt();
}

void Narrator::Finished() {
  speaking_ = false;
  SpeakNext();
}

std::vector<QString> Narrator::Waiting() const {
  std::vector<QString> texts;
  for (const Utterance& waiting : waiting_) texts.push_back(waiting.text);
  return texts;
}

void Narrator::Queue(Utterance utterance) { waiting_.push_back(std::move(utterance)); }

// Drops the oldest utterances beyond the limit and puts one notice in front for them. The notice
// itself is left out of the count, or it would push out a line.
void Narrator::KeepUp() {
  std::size_t skipped = 0;
  auto counts = [](const Utterance& waiting) { return !waiting.skippedNotice; };
  while (static_cast<std::size_t>(std::count_if(waiting_.begin(), waiting_.end(), counts)) > kMostWaiting) {
    auto oldest = std::find_if(waiting_.begin(), waiting_.end(), counts);
    skipped += oldest->lines;
    waiting_.erase(oldest);
  }
  if (skipped == 0) return;
  if (!waiting_.empty() && waiting_.front().skippedNotice) {
    // Merges with a notice still waiting: 2 skipped before and 3 now read "5 lines skipped".
    skipped += waiting_.front().lines;
    waiting_.pop_front();
  }
  waiting_.push_front({Counted(skipped, "1 line skipped", "lines skipped"), skipped, true});
}

void Narrator::SpeakNext() {
  if (speaking_ || waiting_.empty() || speaker == nullptr) return;
  Utterance next = std::move(waiting_.front());
  waiting_.pop_front();
  // Set before Say, so a Finished called from inside it is not overwritten.
  speaking_ = true;
  speaker->Say(next.text);
}

}  // namespace kelda
