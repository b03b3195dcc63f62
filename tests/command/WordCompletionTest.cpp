#include "command/WordCompletion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "session/Session.h"
#include "session/SharedState.h"
#include "command/CommandLine.h"
#include "flow/Incoming.h"
#include "screen/Scrollback.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "terminal/Terminal.h"

namespace kelda {
namespace {

// The lines given, oldest first, as a terminal gives them: newest first.
OlderLines NewestFirst(const std::vector<std::string>& lines) {
  return [&lines, next = lines.size()](std::string& line) mutable {
    if (next == 0) return false;
    line = lines[--next];
    return true;
  };
}

TEST(RecentWords, KeepsTheNewestDistinctWordsOfGameLines) {
  std::vector<std::string> lines = {"A goblin warrior, and 'Gobbo' the gob-lord, stand here."};
  // Short words, quotes and dashes around a word are left out; a dash
  // inside one stays.
  EXPECT_EQ(RecentWords(NewestFirst(lines), "gob", 8), (std::vector<std::string>{"gob-lord", "Gobbo", "goblin"}));
  lines.push_back("the goblin flees");
  EXPECT_EQ(RecentWords(NewestFirst(lines), "GOB", 8), (std::vector<std::string>{"goblin", "gob-lord", "Gobbo"}))
      << "a word heard again is the newest; case is not looked at";
  EXPECT_EQ(RecentWords(NewestFirst(lines), "", 8).size(), 8u);
  EXPECT_TRUE(RecentWords(NewestFirst(lines), "war", 8).empty()) << "only the newest words count";
  EXPECT_TRUE(RecentWords(NewestFirst(lines), "goblin", 8).empty()) << "a word as typed is no completion";
}

// The list is the one a store that took every word as it came would hold.
TEST(RecentWords, GivesWhatTakingEachWordAtOnceGives) {
  const std::vector<std::string> choices = {"the goblin hits you", "HP: 20 MP: 30", "you hit the goblin",
                                            "a rat is here",       "HP: 20 MP: 30", "the rat bites you",
                                            "goblin rat goblin",   "", "'quoted' gob-lord words"};
  std::mt19937 random(7);
  for (std::size_t capacity : {1u, 3u, 6u, 50u}) {
    std::vector<std::string> lines;
    std::vector<std::string> expected;  // newest first, taken word by word
    for (int i = 0; i < 400; ++i) {
      const std::string& line = choices[random() % choices.size()];
      lines.push_back(line);
      const std::vector<std::string> one = {line};
      std::vector<std::string> ofLine = RecentWords(NewestFirst(one), "");
      for (auto word = ofLine.rbegin(); word != ofLine.rend(); ++word) {
        expected.erase(std::remove(expected.begin(), expected.end(), *word), expected.end());
        expected.insert(expected.begin(), *word);
      }
      if (expected.size() > capacity) expected.resize(capacity);
      if (random() % 5 == 0) {
        ASSERT_EQ(RecentWords(NewestFirst(lines), "", capacity), expected) << capacity << " after " << i;
      }
    }
    EXPECT_EQ(RecentWords(NewestFirst(lines), "", capacity), expected) << capacity;
  }
}

TEST(WordCompleter, TabCyclesThroughTheWordsAndBackToWhatWasTyped) {
  WordCompleter completer;
  const std::vector<std::string> lines = {"goblin warrior gobbler"};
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
    EXPECT_EQ(completer.Complete(step.typed, NewestFirst(lines)), step.shown) << step.typed.text;
  }
}

// Tab's words are those of the game's lines the terminal holds, as the
// stages saw them: never a command sent or a line of the program's own, nor
// a colour sequence; and the classic terminal's lines from before it
// emptied itself still count.
TEST(TabWords, AreThoseOfTheGamesLinesAsTheStagesSawThem) {
  for (bool fullColour : {false, true}) {
    SCOPED_TRACE(fullColour ? "full colour" : "classic");
    test::CoreProgram program(fullColour ? test::IniWith("Display", "ColourMode", "Full", test::DefaultIni())
                                         : test::DefaultIni());
    Session& session = program.Start();
    ProcessIncoming(session, {"\x1b[1;31mThe goblin\x1b[0m flees.", "Gobbo waves."});
    PrintToScreen(session, "gobstopper", kKelda);
    PrintToScreen(session, "say gobsmacked\r\n", kSend);
    auto words = [&session](std::string_view prefix) {
      return RecentWords(session.terminal->GameLinesNewestFirst(), prefix);
    };
    EXPECT_EQ(words("gob"), (std::vector<std::string>{"Gobbo", "goblin"}));
    // The classic terminal's stages read a line as it came.
    EXPECT_EQ(words("31"), fullColour ? std::vector<std::string>{} : std::vector<std::string>{"31mThe"});
    EXPECT_EQ(words("fle"), (std::vector<std::string>{"flees"}));
    ProcessIncoming(session, std::vector<std::string>(kScreenResetAt, "a filler line"));
    EXPECT_EQ(words("gob"), (std::vector<std::string>{"Gobbo", "goblin"}));
    EXPECT_EQ(words("fil"), (std::vector<std::string>{"filler"}));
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
