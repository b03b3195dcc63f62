#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include <QAction>

#include "session/Session.h"
#include "flow/Incoming.h"
#include "automation/TriggerMatcher.h"
#include "automation/Triggers.h"
#include "net/Receive.h"
#include "platform/ProfileFile.h"
#include "platform/TextRules.h"
#include "support/Lines.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::TestProgram;

struct Trigger {
  std::string pattern;
  std::string action;
  bool operator==(const Trigger&) const = default;
};

std::vector<Trigger> Table(const Session& session) {
  std::vector<Trigger> table;
  for (int slot = 1; slot <= session.state.triggers.triggerCount; ++slot) {
    table.push_back({session.state.triggers.triggerPatterns[slot], session.state.triggers.triggerActions[slot]});
  }
  return table;
}

TEST(LoadTriggers, ReadsPairsTrimmedAndInLowerCase) {
  struct Case {
    std::string file;
    std::vector<Trigger> table;
  } cases[] = {
      {"Orc , Kill ORC\r\nHungry,\"EAT BREAD, DRINK WATER\"\r\n",
       {{"orc", "kill orc"}, {"hungry", "eat bread, drink water"}}},
      // A line with one field takes its action from the next line.
      {"lonely\r\nafraid,flee\r\nhp,rest\r\n", {{"lonely", "afraid"}, {"flee", "hp"}}},
      // Blank lines and every kind of line end; a last pattern without an action is no trigger.
      {"a,1\n\n\rb,2\r\r\nc", {{"a", "1"}, {"b", "2"}}},
      {"\"unbalanced,x\r\ny,z\r\n", {}},
      {"\"unbalanced,x\r\ny,z\r\n\",w", {{"unbalanced,x\r\ny,z\r\n", "w"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TestProgram program;
    program.Write("trigger.txt", c.file);
    Session& session = program.Start();
    EXPECT_EQ(Table(session), c.table) << c.file;
    EXPECT_EQ(WindowsOf(session).mainWindow->Caption(),
              Decimal(static_cast<long long>(c.table.size())) + " Triggers defined");
  }
}

// The file is read as it stands, but a quote that never closes takes in the
// rest of the file: the player is told which line and how many triggers
// came of it, at start-up and at each refresh.
TEST(LoadTriggers, AQuoteThatNeverClosesIsReportedWithItsLine) {
  TestProgram program;
  program.Write("Trigger.txt", "hello\r\n\"bad, say x\r\nfoo, bar\r\norc, flee\r\n");
  Session& session = program.Start();
  ASSERT_EQ(Table(session), (std::vector<Trigger>{{"hello", "bad, say x\r\nfoo, bar\r\norc, flee\r\n"}}));
  const std::vector<std::string> told{"Trigger.txt: line 2 opens a quote that never closes; 1 trigger read."};
  EXPECT_EQ(test::Messages(session), told);

  program.Write("Trigger.txt", "a,1\r\nb,2\r\n\"c,3\r\n");
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  EXPECT_EQ(test::Messages(session).back(), "Trigger.txt: line 3 opens a quote that never closes; 2 triggers read.");
  EXPECT_EQ(WindowsOf(session).mainWindow->Caption(), "2 Triggers defined");

  program.Write("Trigger.txt", "a,1\r\nb,\"2, 3\"\r\n");
  const std::size_t before = test::Messages(session).size();
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  EXPECT_EQ(test::Messages(session).size(), before) << "a sound file is not talked about";
}

TEST(LoadTriggers, KeepsTheFirst255Records) {
  TestProgram program;
  std::string file;
  for (int i = 1; i <= 300; ++i) file += "p" + Decimal(i) + ",a" + Decimal(i) + "\r\n";
  program.Write("trigger.txt", file);
  Session& session = program.Start();
  EXPECT_EQ(session.state.triggers.triggerCount, 255);
  EXPECT_EQ(session.state.triggers.triggerPatterns[255], "p255");
  EXPECT_EQ(WindowsOf(session).mainWindow->Caption(), "255 Triggers defined");
}

TEST(LoadTriggers, WithoutAFileTheTableIsEmpty) {
  TestProgram program;
  program.Write("trigger.txt", "orc,kill orc\r\n");
  Session& session = program.Start();
  ASSERT_EQ(session.state.triggers.triggerCount, 1);
  std::remove(program.Path("trigger.txt").c_str());
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  EXPECT_EQ(session.state.triggers.triggerCount, 0);
  EXPECT_EQ(session.state.triggers.triggerPatterns[1], "");
  EXPECT_EQ(WindowsOf(session).mainWindow->Caption(), "No Trigger.txt file in current directory");
  EXPECT_TRUE(program.desktop.messages.empty());
}

TEST(LoadTriggers, RefreshPicksUpTheEditedFileInAnyLetterCase) {
  TestProgram program;
  program.Write("Trigger.txt", "orc,kill orc\r\n");
  Session& session = program.Start();
  EXPECT_EQ(Table(session), (std::vector<Trigger>{{"orc", "kill orc"}}));
  program.Write("Trigger.txt", "elf,greet elf\r\ndwarf,greet dwarf\r\n");
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  EXPECT_EQ(Table(session), (std::vector<Trigger>{{"elf", "greet elf"}, {"dwarf", "greet dwarf"}}));
  EXPECT_EQ(WindowsOf(session).mainWindow->Caption(), "2 Triggers defined");
}

TEST(LoadTriggers, AFileThatCannotBeOpenedEndsTheProgram) {
  TestProgram program;
  // A socket passes the existence test but refuses to be opened, even for root.
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = program.Path("trigger.txt");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(program.StartExpectingEnd(), 1);
  ::close(listener);
  EXPECT_EQ(program.desktop.MessageTexts(),
            std::vector<std::string>{" 75 while opening file trigger.txt. Don't know why. Try again."});
}

TEST(LoadTriggers, AFileLargerThanAnyTriggerFileIsNotRead) {
  TestProgram program;
  program.Write("trigger.txt", "orc,flee\r\n");
  ASSERT_EQ(::truncate(program.Path("trigger.txt").c_str(), (64 << 20) + 1), 0);
  Session& session = program.Start();
  EXPECT_EQ(session.state.triggers.triggerCount, 0);
  EXPECT_EQ(WindowsOf(session).mainWindow->Caption(), "0 Triggers defined");
  // The empty table is not passed off as an empty file.
  EXPECT_EQ(test::Messages(session),
            std::vector<std::string>{"trigger.txt not read (Larger than 64 MB): no triggers defined."});
}

TEST(MatchTriggers, ALineThatFiresIsHighlightedAndASoundIsTold) {
  TestProgram program;
  program.Write("trigger.txt", "ORC,kill orc\r\n");
  Session& session = program.Start();
  struct Case {
    const char* line;
    bool fires;
  } cases[] = {{"An orc is here.", true}, {"AN ORC", true}, {"\x1b[1;31mO\x1b[0;37mRC", false},
               {"An elf is here.", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(!MatchTriggers(session, c.line).empty(), c.fires) << c.line;
  }

  TestProgram quiet;
  Session& noTriggers = quiet.Start();
  EXPECT_TRUE(MatchTriggers(noTriggers, "A bell rings }s}ding").empty());
  EXPECT_EQ(WindowsOf(noTriggers).terminalWindow->Caption(), "Sound Not supported in this release, sorry :(..");
}

TEST(CheckTriggers, EditTriggersOpensTheFileInTheEditor) {
  TestProgram program;
  program.Write("trigger.txt", "orc,kill orc\r\n");
  Session& session = program.Start();
  WindowsOf(session).mainWindow->editTriggersAction->trigger();
  ASSERT_EQ(program.desktop.started.size(), 1u);
  EXPECT_EQ(program.desktop.started[0].arguments,
            (std::vector<std::string>{session.state.editor.editorPath, "trigger.txt"}));
  EXPECT_EQ(session.state.triggers.triggerCount, 1);  // nothing is reloaded
}

// A trigger that sets a variable on every line of a burst: kelda.ini is
// written once for the burst, holds the last value at its end, and every
// action in between reads the value just set.
TEST(TriggerVariables, ABatchOfLinesWritesKeldaIniOnceAndCompletely) {
  TestProgram program;
  Session& session = program.Start();
  program.Write("trigger.txt", "hp,#var last @1\r\nhp 7,#echo @last\r\ncue,#var seen yes;#linkdead\r\n");
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  std::string burst;
  for (int i = 1; i <= 50; ++i) burst += "hp " + std::to_string(i) + "\r\n";
  const std::size_t writes = session.settings.files->FileWrites();
  HandleReceived(session, burst, false);
  EXPECT_EQ(session.settings.files->FileWrites(), writes + 1);
  EXPECT_NE(program.Ini().find("\nlast=50\n"), std::string::npos) << program.Ini();
  EXPECT_EQ(test::Messages(session), std::vector<std::string>{"7"});

  // The program ends in the middle of a batch: what it set is written all the same.
  EXPECT_THROW(HandleReceived(session, "hp 51\r\ncue\r\nhp 52\r\n", false), test::ProgramEnded);
  EXPECT_NE(program.Ini().find("\nlast=51\nseen=yes\n"), std::string::npos) << program.Ini();
}

// Every place a phrase stands in a line, found by comparing it at each end,
// as (end, slot).
std::vector<std::pair<std::size_t, int>> OccurrencesOneByOne(const std::vector<std::pair<int, std::string>>& phrases,
                                                             const std::string& line) {
  const std::string upper = ToUpper(line);
  std::vector<std::pair<std::size_t, int>> found;
  for (const auto& [slot, phrase] : phrases) {
    for (std::size_t end = phrase.size(); end <= upper.size(); ++end) {
      if (upper.compare(end - phrase.size(), phrase.size(), phrase) == 0) found.emplace_back(end, slot);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A phrase set, and lines made of its phrases and of text around them: at
// the line's start and end, on either side of a 16-byte boundary, overlapping
// one another, in either letter case.
struct PhraseCase {
  std::vector<std::pair<int, std::string>> phrases;  // upper case
  std::vector<std::string> lines;
};

PhraseCase RandomPhraseCase(std::mt19937& random, const std::string& alphabet, int most, std::size_t shortest,
                            std::size_t longest) {
  auto text = [&](std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += alphabet[random() % alphabet.size()];
    return out;
  };
  PhraseCase c;
  const int count = 1 + static_cast<int>(random() % static_cast<unsigned>(most));
  for (int slot = 1; slot <= count; ++slot) {
    c.phrases.emplace_back(slot, ToUpper(text(shortest + random() % (longest - shortest + 1))));
  }
  auto planted = [&] {
    const std::string& phrase = c.phrases[random() % c.phrases.size()].second;
    return random() % 2 ? phrase : ToLower(phrase);
  };
  for (int round = 0; round < 20; ++round) {
    std::string line = text(random() % 100);
    switch (round % 4) {
      case 0: line = planted() + line; break;
      case 1: line += planted(); break;
      case 2: {
        const std::size_t boundary = 16 * (1 + random() % 4);
        if (line.size() < boundary) line.resize(boundary, alphabet[0]);
        line.insert(boundary - random() % 2, planted());
        break;
      }
      default:
        for (int i = 0; i < 4; ++i) line.insert(random() % (line.size() + 1), planted());
    }
    c.lines.push_back(line);
  }
  c.lines.push_back("");
  c.lines.push_back(c.phrases.front().second);
  return c;
}

// The automaton starts only where a phrase may: it must still report every
// occurrence, in the order of their ends.
TEST(PhraseAutomaton, ReportsEveryOccurrenceAPlainSearchFinds) {
  std::mt19937 random(17);
  std::string everyByte;
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  const struct {
    std::string alphabet;
    int most;                        // phrases
    std::size_t shortest, longest;  // of a phrase
  } kinds[] = {
      {"abAB c", 8, 1, 3},                              // short phrases, one letter long too
      {"abcdefghijklmnopqrstuvwxyz .,'", 255, 1, 12},  // a table of trigger phrases
      {"abcde .", 12, 5, 16},                           // a watch list: few long phrases, so places are sampled
      {"ab \xe9\xc9\xc3\xa9\xa9\x89", 40, 1, 6},          // Latin-1 and UTF-8 letters in either case
      {"ab \xe9\xc9\xc3\xa9", 6, 6, 12},                  // the same, sampled
      {everyByte, 255, 1, 8},                          // every byte, so that classes fill 8 bits
  };
  for (const auto& kind : kinds) {
    for (int round = 0; round < 60; ++round) {
      PhraseCase c = RandomPhraseCase(random, kind.alphabet, kind.most, kind.shortest, kind.longest);
      PhraseAutomaton automaton;
      ASSERT_TRUE(automaton.Build(c.phrases).empty());
      for (const std::string& line : c.lines) {
        std::vector<std::pair<std::size_t, int>> found;
        automaton.Scan(line, [&](int slot, std::size_t end) { found.emplace_back(end, slot); });
        ASSERT_TRUE(std::is_sorted(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; }))
            << line;
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, OccurrencesOneByOne(c.phrases, line)) << "round " << round << " line " << line;
      }
    }
  }
}

// The compiled matcher against the plain rule: the upper-cased line holds the
// upper-cased pattern.
TEST(TriggerMatcher, FiresExactlyThePatternsTheLineHolds) {
  std::mt19937 random(5);
  const std::string alphabet = "abAB c\xe9\xc9\x1b[;1m}0";
  auto text = [&](std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += alphabet[random() % alphabet.size()];
    return out;
  };
  for (int round = 0; round < 200; ++round) {
    std::array<std::string, kTableSlots + 1> patterns;
    int count = 1 + static_cast<int>(random() % kTableSlots);
    for (int slot = 1; slot <= count; ++slot) patterns[slot] = ToLower(text(random() % 6));
    if (round % 10 == 0) patterns[1 + random() % count] = std::string(20000, 'a');  // past the budget
    std::vector<CompiledPattern> compiled(static_cast<std::size_t>(count) + 1);
    std::vector<const CompiledPattern*> entries(static_cast<std::size_t>(count) + 1, nullptr);
    for (int slot = 1; slot <= count; ++slot) {
      compiled[static_cast<std::size_t>(slot)] = ReadPattern(patterns[slot], false).pattern;
      entries[static_cast<std::size_t>(slot)] = &compiled[static_cast<std::size_t>(slot)];
    }
    TriggerMatcher matcher(entries);
    std::vector<TriggerMatcher::Hit> hits;
    for (int line = 0; line < 20; ++line) {
      std::string received = text(random() % 160);
      // A pattern at the start, at the end, or across a 16-byte boundary.
      const std::string& planted = patterns[1 + random() % count];
      if (line % 3 == 0) received = planted + received;
      if (line % 3 == 1) received += planted;
      if (line % 3 == 2 && received.size() > 32) received.insert(32 - random() % 2, planted);
      if (line == 0) received = std::string(20001, 'A');
      std::vector<int> expected;
      for (int slot = 1; slot <= count; ++slot) {
        if (ToUpper(received).find(ToUpper(patterns[slot])) != std::string::npos) expected.push_back(slot);
      }
      matcher.Match(received, EncodingSetting::SingleBytes, hits);
      std::vector<int> fired;
      for (const TriggerMatcher::Hit& hit : hits) fired.push_back(hit.entry);
      ASSERT_EQ(fired, expected) << "round " << round << " line " << received;
    }
  }
}

// The watch list as it was searched before it was compiled: phrase by phrase
// in list order, the first missing one ending the list.
std::optional<WatchMatcher::Match> FirstWatchedOneByOne(const std::array<std::string, kTableSlots + 1>& list,
                                                       const std::string& line) {
  for (int slot = 1; slot <= kTableSlots; ++slot) {
    if (EqualsNoCase(list[slot], "no default")) return std::nullopt;
    if (std::size_t at = FindNoCase(line, list[slot]); at != std::string::npos) return WatchMatcher::Match{slot, at};
  }
  return std::nullopt;
}

TEST(WatchMatcher, FindsWhatThePhraseByPhraseSearchFound) {
  struct Case {
    std::vector<std::string> list;  // from Watch1; the rest missing
    std::string line;
  } cases[] = {
      {{"is here.", "arrives from the"}, "A big orc is here."},
      {{"here", "arrives"}, "here a wolf arrives"},        // the list's order, not the line's
      {{"arrives", "here"}, "here a wolf arrives"},
      {{"here", "No Default", "wolf"}, "a wolf"},          // a missing key ends the list
      {{"xyz", "", "wolf"}, "a wolf"},                     // an empty phrase stands at the start
      {{"ab", "b", "abc"}, "xxabcab"},                     // phrases inside one another
      {{"b", "b"}, "abab"},                                // the first occurrence of the first slot
      {{"IS HERE"}, "a rat is here"},
      {{"\xc9t\xe9"}, "un \xe9T\xc9 ici"},                // accented letters in either case
      {{"nothing", "at all"}, "a line with none of them"},
      {{std::string(20000, 'a'), "a"}, std::string(20001, 'A')},  // past the automaton's budget
      {{}, "anything"},
  };
  for (const Case& c : cases) {
    std::array<std::string, kTableSlots + 1> list;
    list.fill("No default");
    for (std::size_t i = 0; i < c.list.size(); ++i) list[i + 1] = c.list[i];
    EXPECT_EQ(WatchMatcher(list).First(c.line), FirstWatchedOneByOne(list, c.line)) << c.line;
  }

  std::mt19937 random(9);
  const std::string alphabet = "abAB c\xe9\xc9\x1b[.";
  auto text = [&](std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += alphabet[random() % alphabet.size()];
    return out;
  };
  for (int round = 0; round < 200; ++round) {
    std::array<std::string, kTableSlots + 1> list;
    list.fill("No default");
    int count = 1 + static_cast<int>(random() % kTableSlots);
    for (int slot = 1; slot <= count; ++slot) list[slot] = text(1 + random() % 5);
    if (round % 7 == 0) list[1 + random() % count] = round % 2 ? "" : "no default";
    WatchMatcher matcher(list);
    for (int line = 0; line < 20; ++line) {
      std::string received = text(random() % 160);
      const std::string& planted = list[1 + random() % count];
      if (line % 3 == 0) received = planted + received;
      if (line % 3 == 1) received += planted;
      if (line % 3 == 2 && received.size() > 16) received.insert(16 - random() % 2, planted);
      ASSERT_EQ(matcher.First(received), FirstWatchedOneByOne(list, received)) << "round " << round << " line " << received;
    }
  }
}

}  // namespace
}  // namespace kelda
