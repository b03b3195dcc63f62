#include "command/WordCompletion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "session/SharedState.h"
#include "command/CommandLine.h"

namespace kelda {
namespace {

TEST(RecentWords, KeepsTheNewestDistinctWordsOfGameLines) {
  RecentWords words(8);
  words.Heard("A goblin warrior, and 'Gobbo' the gob-lord, stand here.");
  // Short words, quotes and dashes around a word are left out; a dash
  // inside one stays.
  EXPECT_EQ(words.StartingWith("gob"), (std::vector<std::string>{"gob-lord", "Gobbo", "goblin"}));
  words.Heard("the goblin flees");
  EXPECT_EQ(words.StartingWith("GOB"), (std::vector<std::string>{"goblin", "gob-lord", "Gobbo"}))
      << "a word heard again is the newest; case is not looked at";
  EXPECT_EQ(words.Size(), 8u);
  EXPECT_TRUE(words.StartingWith("war").empty()) << "the oldest word goes when the store is full";
  EXPECT_TRUE(words.StartingWith("goblin").empty()) << "a word as typed is no completion";
}

// Words are sorted out only when asked for; the list is the one a store that
// took every word as it came would hold, whenever it is asked.
TEST(RecentWords, AskedAtAnyTimeGivesWhatTakingEachWordAtOnceGives) {
  const std::vector<std::string> lines = {"the goblin hits you", "HP: 20 MP: 30", "you hit the goblin",
                                          "a rat is here",       "HP: 20 MP: 30", "the rat bites you",
                                          "goblin rat goblin",   "", "'quoted' gob-lord words"};
  std::mt19937 random(7);
  for (std::size_t capacity : {1u, 3u, 6u, 50u}) {
    RecentWords words(capacity);
    std::vector<std::string> expected;  // newest first, taken word by word
    for (int i = 0; i < 400; ++i) {
      const std::string& line = lines[random() % lines.size()];
      words.Heard(line);
      RecentWords one(1000);
      one.Heard(line);
      std::vector<std::string> ofLine = one.StartingWith("");
      for (auto word = ofLine.rbegin(); word != ofLine.rend(); ++word) {
        expected.erase(std::remove(expected.begin(), expected.end(), *word), expected.end());
        expected.insert(expected.begin(), *word);
      }
      if (expected.size() > capacity) expected.resize(capacity);
      if (random() % 5 == 0) {
        ASSERT_EQ(words.StartingWith(""), expected) << capacity << " after " << i;
      }
    }
    EXPECT_EQ(words.StartingWith(""), expected) << capacity;
  }
}

TEST(WordCompleter, TabCyclesThroughTheWordsAndBackToWhatWasTyped) {
  WordCompleter completer;
  completer.words.Heard("goblin warrior gobbler");
  struct Step {
    LineEdit typed;
    std::optional<LineEdit> shown;
  };
  const std::vector<Step> steps = {
      {{"kill gob", 8}, LineEdit{"kill gobbler", 12}},
      {{"kill gobbler", 12}, LineEdit{"kill goblin", 11}},
      {{"kill goblin", 11}, LineEdit{"kill gob", 8}},
      {{"kill gob", 8}, LineEdit{"kill gobbler", 12}},
      // An edit starts a fresh cycle; the text after the cursor stays.
      {{"kill wa now", 7}, LineEdit{"kill warrior now", 12}},
      {{"kill zz", 7}, LineEdit{"kill zz", 7}},  // no word: the line stays
      {{"kill ", 5}, std::nullopt},              // nothing before the cursor
      {{"", 0}, std::nullopt},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(completer.Complete(step.typed), step.shown) << step.typed.text;
  }
}

TEST(FindInRecall, FindsTheNewestLineHoldingTheTextFromASlotOn) {
  CommandLineState commandLine;
  commandLine.recallBuffer = {"", "kill rat", "look", "Kill orc", "", ""};
  commandLine.recallFilled = 3;
  for (bool stopsAtOldest : {false, true}) {
    commandLine.recallStopsAtOldest = stopsAtOldest;
    EXPECT_EQ(FindInRecall(commandLine, "kill", 1), 1);
    EXPECT_EQ(FindInRecall(commandLine, "kill", 2), 3) << "case is not looked at";
    EXPECT_EQ(FindInRecall(commandLine, "kill", 4), std::nullopt);
    EXPECT_EQ(FindInRecall(commandLine, "north", 1), std::nullopt);
    EXPECT_EQ(FindInRecall(commandLine, "", 0), 1) << "slot 0 is the line being typed, never a match";
  }
}

}  // namespace
}  // namespace kelda
