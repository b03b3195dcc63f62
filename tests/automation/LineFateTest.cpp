// What triggers do to the line that fired them, on the session core: hidden
// (#gag), coloured (#highlight), shown as another text (#sub), and the
// captures of an expression put into the action's commands as plain text.
// The session has no game, so what an action sends is said not to have gone
// out: those lines are the witness of what would have been sent.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "automation/TriggerTable.h"
#include "automation/Triggers.h"
#include "command/Dispatch.h"
#include "command/WordRefs.h"
#include "flow/Incoming.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "terminal/FullColourTerminal.h"
#include "terminal/TerminalColours.h"

namespace kelda {
namespace {

using test::CoreProgram;
using test::DefaultIni;
using test::IniWith;
using Lines = std::vector<std::string>;

// The rules of today's play for triggers, on the classic terminal whose
// slots the tests read.
std::string Today(std::string ini = DefaultIni()) {
  ini = IniWith("Triggers", "Regex", "1", ini);
  return IniWith("Triggers", "KeepCase", "1", ini);
}

constexpr const char* kTriggers =
    "noisy spam,#gag\r\n"
    "/^(\\w+) tells you: (.*)$/,say %1 said %2\r\n"
    "/^You find (\\d+) coins/,say found %1\r\n"
    "bright,#highlight red\r\n"
    "/(goblin)s?/,#highlight #00ff00\r\n"
    "/^(\\w+) arrives\\.$/,\"#sub >> %1 is here <<;look\"\r\n"
    "mixed,\"#gag;say hidden\"\r\n"
    "/^(\\w+) shouts: (.*)$/,%2\r\n";

struct Program {
  explicit Program(const std::string& ini = Today(), const char* triggers = kTriggers) : program(ini) {
    program.Write("trigger.txt", triggers);
    program.Start();
  }
  Session& session() { return *program.session; }
  // What the lines put on screen, and what their actions would have sent.
  struct Shown {
    Lines lines;
    Lines sent;
  };
  Shown Receive(const Lines& lines) {
    const int firstSlot = session().state.display.screenLast + 1;
    const std::size_t said = test::Messages(session()).size();
    ProcessIncoming(session(), lines);
    Shown shown;
    const DisplayState& display = session().state.display;
    for (int slot = firstSlot; slot <= display.screenLast; ++slot) {
      if (display.screenKind[static_cast<std::size_t>(slot)] == kKelda) continue;
      shown.lines.push_back(display.screenText[static_cast<std::size_t>(slot)]);
    }
    const Lines messages = test::Messages(session());
    const std::string notSent = "Not sent, there is no connection: ";
    for (std::size_t i = said; i < messages.size(); ++i) {
      shown.sent.push_back(messages[i].rfind(notSent, 0) == 0 ? messages[i].substr(notSent.size()) : "said: " + messages[i]);
    }
    return shown;
  }
  std::optional<Colour> LastHighlight() {
    const DisplayState& display = session().state.display;
    return display.screenHighlight[static_cast<std::size_t>(display.screenLast)];
  }
  CoreProgram program;
};

TEST(LineFate, WhatTheTriggersMakeOfALineIsWhatIsShownAndSent) {
  struct Case {
    const char* line;
    Lines shown;
    Lines sent;
    std::optional<Colour> highlight = std::nullopt;
  } cases[] = {
      {"noisy spam 1", {}, {}},
      {"You find 42 coins here.", {"You find 42 coins here."}, {"say found 42"}},
      // A capture is text: never cut at ";", never unescaped, never a command.
      {"Bob tells you: hi; #trigoff \\; \\\\ x", {"Bob tells you: hi; #trigoff \\; \\\\ x"},
       {"say Bob said hi; #trigoff \\; \\\\ x"}},
      {"Ann shouts: #away", {"Ann shouts: #away"}, {"#away"}},
      {"A BRIGHT light.", {"A BRIGHT light."}, {}, ReadColourName("red")},
      {"Two goblins.", {"Two goblins."}, {}, Colour{0x00FF00}},  // the classic terminal colours the whole line
      {"Ann arrives.", {">> Ann is here <<"}, {"look"}},
      {"a mixed bag", {}, {"say hidden"}},
  };
  for (const Case& c : cases) {
    Program program;
    const Program::Shown shown = program.Receive({c.line});
    EXPECT_EQ(shown.lines, c.shown) << c.line;
    EXPECT_EQ(shown.sent, c.sent) << c.line;
    EXPECT_TRUE(program.session().state.triggers.triggersEnabled) << c.line;
    EXPECT_FALSE(program.session().state.commandLine.awayMode) << c.line;
    if (!c.shown.empty()) {
      EXPECT_EQ(program.LastHighlight(), c.highlight) << c.line;
    }
  }
}

// An action quotes the words of the line that fired it as the stages saw
// it, whether it runs before or after the line is shown: a hidden line and
// one shown as another text keep their own words, a coloured one has them
// without its colours; after the batch a command quotes the last line.
TEST(LineFate, ActionsQuoteTheWordsOfTheLineThatFiredThem) {
  constexpr const char* kQuoting =
      "hidden,\"#gag;#var hid @1 @0\"\r\n"
      "/^(\\w+) arrives\\.$/,\"#sub >> %1 is here <<;#var sub @0 @1\"\r\n"
      "glows,#var glow @2 @3 x\r\n";
  for (const char* after : {"0", "1"}) {
    std::string ini = IniWith("Display", "ColourMode", "Full", DefaultIni());
    Program program(Today(IniWith("Display", "ActionsAfterLine", after, ini)), kQuoting);
    Session& session = program.session();
    program.Receive({"a hidden line", "Ann arrives.", "\x1b[1;33mthe sword\x1b[0m glows"});
    EXPECT_EQ(ReadSetting(session.settings, "Variables", "hid"), "hidden a") << after;
    EXPECT_EQ(ReadSetting(session.settings, "Variables", "sub"), "Ann arrives.") << after;
    EXPECT_EQ(ReadSetting(session.settings, "Variables", "glow"), "glows  x") << after;
    EXPECT_EQ(ExpandWordRefs(session, "say @0 @1 @2"), "say the sword glows") << after;
  }
}

// The full-colour terminal colours what an expression matched, and the line
// as a whole for a phrase; the colours stay with the line when it is drawn
// again.
TEST(LineFate, TheFullColourTerminalColoursTheMatch) {
  Program program(Today(IniWith("Display", "ColourMode", "Full", DefaultIni())));
  program.Receive({"\x1b[33mTwo goblins\x1b[0m here.", "a bright day"});
  TerminalModel& model = static_cast<FullColourTerminal&>(*program.session().terminal).Model();
  const std::uint64_t newest = model.Lines().End() - 1;
  auto colours = [&](std::uint64_t line) {
    WrappedLine rows;
    model.StyleRows(line, rows);
    std::vector<std::pair<std::string, Colour>> runs;
    for (const StyledRun& run : rows.pieces) runs.emplace_back(std::string(run.text), run.fore);
    return runs;
  };
  const Colour yellow = kTerminalColours[3];
  EXPECT_EQ(colours(newest - 1),
            (std::vector<std::pair<std::string, Colour>>{{"Two ", yellow}, {"goblins", 0x00FF00}, {" here.", DarkKindColour(kRecvHighlighted)}}));
  EXPECT_EQ(colours(newest), (std::vector<std::pair<std::string, Colour>>{{"a bright day", *ReadColourName("red")}}));
}

// A group switched off keeps its triggers quiet, and the Triggers switch
// stays above every group.
TEST(LineFate, GroupsSwitchTheirTriggersUnderTheTriggersSwitch) {
  Program program(Today(), "orc,say orc seen\r\nelf,say elf seen\r\n");
  program.program.Write("trigger-groups.txt", "group off fights\r\ntrigger fights on orc\r\n");
  Session& session = program.session();
  RefreshTriggersCommand(session);
  EXPECT_EQ(program.Receive({"an orc and an elf"}).sent, Lines{"say elf seen"});
  std::string command = "#group fights on";
  ProcessCommand(session, command);
  EXPECT_EQ(program.Receive({"an orc and an elf"}).sent, (Lines{"say orc seen", "say elf seen"}));
  command = "#trigoff";
  ProcessCommand(session, command);
  EXPECT_EQ(program.Receive({"an orc and an elf"}).sent, Lines{});
}

TEST(LineFate, ARunawayPatternIsStoppedTheLineShowsAndThePlayerIsToldOnce) {
  Program program(Today(), "/(x+x+)+y/,say never\r\n");
  const std::string line = std::string(40, 'x') + "!y";
  const Program::Shown first = program.Receive({line, line});
  EXPECT_EQ(first.lines, (Lines{line, line}));
  EXPECT_EQ(first.sent, Lines{"said: Trigger 1 (/(x+x+)+y/) was stopped on a line by the match limit: its pattern "
                              "backtracks too much, and lines it takes that long over are shown as ones it does not "
                              "match."});
  EXPECT_EQ(program.session().state.display.screenKind[static_cast<std::size_t>(program.session().state.display.screenLast)],
            kRecv);
}

// A kelda.ini of old reads the same trigger.txt as it always did: /.../ is a
// phrase like any other, and %1 in an action is text.
TEST(LineFate, AKeldaIniOfOldReadsSlashesAsAPhrase) {
  Program program(DefaultIni(), "/^You find (\\d+) coins/,say found %1\r\norc,say %1 seen\r\n");
  EXPECT_EQ(program.session().state.triggers.triggerPatterns[1], "/^you find (\\d+) coins/");
  EXPECT_EQ(program.Receive({"You find 42 coins"}).sent, Lines{});
  EXPECT_EQ(program.Receive({"x /^YOU FIND (\\d+) coins/ y"}).sent, Lines{"say found %1"});
  EXPECT_EQ(program.Receive({"an orc"}).sent, Lines{"say %1 seen"});
}

// [Logging] Gagged=0 leaves hidden lines out of the log; the log of old, and
// the shipped one, keep everything the game sent.
TEST(LineFate, AGaggedLineIsLoggedUnlessTheSettingsSayNot) {
  for (const char* gagged : {"1", "0"}) {
    std::string ini = test::WithLineLog(Today());
    ini = IniWith("Logging", "Gagged", gagged, ini);
    Program program(ini, "spam,#gag\r\n");
    HandleReceived(program.session(), "keep 1\r\nspam 2\r\nkeep 3\r\n", false);
    const std::string log = program.program.Read("log.txt");
    EXPECT_NE(log.find("keep 1\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("keep 3\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("spam 2") != std::string::npos, std::string(gagged) == "1") << log;
  }
}

// A script's trigger goes through the same patterns and pre-filter, and its
// verdict folds into the line's fate.
TEST(LineFate, AScriptsTriggerIsCalledWithItsCapturesAndItsVerdictTakesTheLine) {
  Program program(Today(), "");
  Session& session = program.session();
  std::vector<Lines> calls;
  session.triggerTable->fireScript = [&](HookId id, std::string_view line, std::span<const std::string_view> captures) {
    Lines call{std::to_string(id), std::string(line)};
    for (std::string_view capture : captures) call.emplace_back(capture);
    calls.push_back(call);
    LineVerdict verdict;
    verdict.gag = id == 7;
    return verdict;
  };
  EXPECT_FALSE(session.triggerTable->AddScriptTrigger(7, "/^(\\w+) waves/"));
  EXPECT_FALSE(session.triggerTable->AddScriptTrigger(8, "bows"));
  EXPECT_TRUE(session.triggerTable->AddScriptTrigger(9, "/(unclosed/"));
  EXPECT_EQ(program.Receive({"Ann waves", "Bob bows", "nothing"}).lines, (Lines{"Bob bows", "nothing"}));
  EXPECT_EQ(calls, (std::vector<Lines>{{"7", "Ann waves", "Ann waves", "Ann"}, {"8", "Bob bows"}}));
}

}  // namespace
}  // namespace kelda
