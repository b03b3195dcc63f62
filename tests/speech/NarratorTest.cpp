// The rules of what is spoken, on the narrator alone: bursts, prompts, the
// order across batches, interrupting, the backlog, lines kept out of speech
// and reading back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/Narrator.h"
#include "support/FakeSpeaker.h"

namespace kelda {
namespace {

using Said = std::vector<std::string>;

// A narrator and a fake speaker that point at each other. Both pointers lead to this object's own
// members, so a Voice must not be copied or moved.
struct Voice {
  test::FakeSpeaker speaker;
  Narrator narrator;
  Voice() {
    narrator.rules.mode = SpeechMode::On;
    narrator.speaker = &speaker;
    speaker.narrator = &narrator;
  }
  // Hear only gathers lines; EndBatch settles what is spoken, since a burst can't be judged before
  // its last line is in.
  void Batch(const std::vector<std::string>& lines, HeardAs as = HeardAs::GameLine) {
    for (const std::string& line : lines) narrator.Hear(line, as);
    narrator.EndBatch();
  }
  // What is said once every utterance has been spoken to its end.
  Said All() {
    // The end of each utterance lets the narrator hand over the next. The list is not cleared, so
    // a second call returns the earlier texts too.
    speaker.DoneWithAll();
    return speaker.said;
  }
};

std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// Up to twelve lines are spoken whole. From thirteen on, the first six are spoken and the rest
// counted: 13 - 6 = 7, and 5000 - 6 = 4994.
TEST(Narrator, ABurstIsItsFirstLinesAndACount) {
  struct Case {
    int lines;
    Said said;
  } cases[] = {
      {1, {"line 1"}},
      {12, {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "line 9", "line 10",
            "line 11", "line 12"}},
      {13, {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "7 more lines"}},
      {5000, {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "4994 more lines"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Voice voice;
    voice.Batch(Lines(c.lines));
    EXPECT_EQ(voice.All(), c.said);
  }
}

TEST(Narrator, NewTextIsSpokenOnceInOrderOneLineAtATime) {
  Voice voice;
  // The empty line and the one of blanks are dropped and never wait.
  voice.Batch({"The orc hits you.", "", "   "});
  voice.Batch({"You hit the orc."});
  // The second batch waits for the first: nothing is cut off.
  EXPECT_EQ(voice.speaker.said, (Said{"The orc hits you."}));
  EXPECT_EQ(voice.narrator.Waiting(), (std::vector<QString>{"You hit the orc."}));
  EXPECT_EQ(voice.All(), (Said{"The orc hits you.", "You hit the orc."}));
}

TEST(Narrator, FallingBehindSkipsTheOldestWaitingLines) {
  Voice voice;
  // Ten lines stay under the burst limit, so each batch is queued whole and only the backlog limit
  // is at work.
  for (int batch = 0; batch < 3; ++batch) voice.Batch(Lines(10));
  // One line speaks; of the 29 waiting the five oldest gave way.
  const Said said = voice.All();
  ASSERT_EQ(said.size(), 26u);
  EXPECT_EQ(said[0], "line 1");
  EXPECT_EQ(said[1], "5 lines skipped");
  EXPECT_EQ(said[2], "line 7");
  EXPECT_EQ(said.back(), "line 10");
}

TEST(Narrator, ALongLineIsCutAtABlank) {
  Voice voice;
  std::string line;
  while (line.size() < 3000) line += "word ";
  voice.Batch({line});
  ASSERT_EQ(voice.speaker.said.size(), 1u);
  EXPECT_LE(voice.speaker.said[0].size(), static_cast<std::size_t>(Narrator::kLongestUtterance));
  // Ending in a full word shows that the cut fell at a blank and that the blank itself was left
  // off.
  EXPECT_EQ(voice.speaker.said[0].substr(voice.speaker.said[0].size() - 4), "word");
}

TEST(Narrator, PromptsAsTheRulesSay) {
  // Under Changed the second and fourth are repeats. The last is spoken although the same text
  // came earlier, because a prompt is compared with the one just before it.
  const std::vector<std::string> prompts = {"HP: 75 >", "HP: 75 >", "HP: 70 >", "HP: 70 >", "HP: 75 >"};
  struct Case {
    PromptSpeech rule;
    Said said;
  } cases[] = {
      {PromptSpeech::Changed, {"HP: 75 >", "HP: 70 >", "HP: 75 >"}},
      {PromptSpeech::All, {"HP: 75 >", "HP: 75 >", "HP: 70 >", "HP: 70 >", "HP: 75 >"}},
      {PromptSpeech::None, {}},
  };
  for (const Case& c : cases) {
    Voice voice;
    voice.narrator.rules.prompts = c.rule;
    for (const std::string& prompt : prompts) {
      voice.Batch({prompt}, HeardAs::Prompt);
      // Each prompt is spoken to its end before the next arrives, so whatever is left out is the
      // rule's doing and not the queue's.
      voice.speaker.DoneWithAll();
    }
    EXPECT_EQ(voice.All(), c.said) << static_cast<int>(c.rule);
  }
}

TEST(Narrator, ASentCommandInterruptsWhenTheRulesSaySo) {
  for (bool interrupt : {true, false}) {
    Voice voice;
    voice.narrator.rules.interruptOnSend = interrupt;
    voice.Batch(Lines(3));
    voice.narrator.CommandSent();
    voice.Batch({"The answer."});
    const Said interrupted = {"line 1", "<stop>", "The answer."};
    const Said heard = {"line 1", "line 2", "line 3", "The answer."};
    EXPECT_EQ(voice.All(), interrupt ? interrupted : heard) << interrupt;
  }
}

TEST(Narrator, ALineKeptOutOfSpeechIsNeitherSpokenNorCounted) {
  Voice voice;
  std::vector<std::string> lines = Lines(13);
  std::vector<std::size_t> places;
  // Hear returns the line's place in the batch, which NotSpoken takes to withdraw it; that has to
  // happen before EndBatch.
  for (const std::string& line : lines) places.push_back(voice.narrator.Hear(line, HeardAs::GameLine));
  voice.narrator.NotSpoken(places[1]);
  // The last argument keeps this line out from the start, so the count is 13 - 1 = 12 and no burst
  // is summed up.
  voice.narrator.Hear("spam", HeardAs::GameLine, false);
  voice.narrator.EndBatch();
  // Twelve lines are left to speak: all of them, as a batch of twelve is.
  const Said said = voice.All();
  EXPECT_EQ(said.size(), 12u);
  EXPECT_EQ(said[1], "line 3");
}

TEST(Narrator, ReadingBackTheLinesAreCounted) {
  Voice voice;
  voice.narrator.SetReadingBack(true);
  voice.Batch(Lines(2));
  // The first count is already being spoken, so it stands; the next one gives the running total, 2
  // + 3 = 5.
  voice.Batch(Lines(3));
  // The count so far takes the place of the count that still waited.
  EXPECT_EQ(voice.All(), (Said{"2 new lines", "5 new lines"}));
  voice.narrator.SetReadingBack(false);
  voice.Batch({"Back."});
  EXPECT_EQ(voice.All().back(), "Back.");
}

TEST(Narrator, WhenItSpeaks) {
  struct Case {
    SpeechMode mode;
    bool screenReader;
    // Empty means the player made no choice and the mode decides; a value overrules the mode
    // either way, as the last two cases show. Auto speaks only with a screen reader running.
    std::optional<bool> player;
    bool on;
  } cases[] = {
      {SpeechMode::Off, true, {}, false},       {SpeechMode::On, false, {}, true},
      {SpeechMode::Auto, false, {}, false},     {SpeechMode::Auto, true, {}, true},
      {SpeechMode::Auto, true, false, false},   {SpeechMode::Off, false, true, true},
  };
  for (const Case& c : cases) {
    Voice voice;
    voice.narrator.rules.mode = c.mode;
    voice.speaker.screenReader = c.screenReader;
    voice.narrator.playerSwitch = c.player;
    voice.Batch({"A line."});
    // What the player asks to hear is said either way.
    voice.narrator.Say("Asked.");
    const Said spoken = {"A line.", "Asked."};
    const Said asked = {"Asked."};
    EXPECT_EQ(voice.All(), c.on ? spoken : asked) << static_cast<int>(c.mode) << c.screenReader;
  }
}

TEST(Narrator, SayNowStopsWhatIsSaidAndWhatWaits) {
  Voice voice;
  voice.Batch(Lines(3));
  voice.narrator.SayNow("HP 75 of 100");
  EXPECT_EQ(voice.All(), (Said{"line 1", "<stop>", "HP 75 of 100"}));
}

}  // namespace
}  // namespace kelda
