// The per-line stages without a window: game lines handed to
// ProcessIncoming as a receive hands them on, and what each stage leaves
// behind (the words for word references, the password asked for, the
// gauges, the automatic target, the triggers' actions) and the kind the line
// is stored with. The session has no connection, so what the stages send is
// said not to have gone out, and the game's part is left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "session/Session.h"
#include "flow/Incoming.h"
#include "automation/Rescue.h"
#include "automation/Targets.h"
#include "net/Receive.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "screen/Scrollback.h"

namespace kelda {
namespace {

using test::CoreProgram;
using test::DefaultIni;
using test::IniWith;
using Lines = std::vector<std::string>;

// The shipped triggers: "is dead!" says another one falls, "hits you hard!"
// says ouch, "You have died!" asks for the score.
constexpr const char* kTriggers =
    "is dead!,say Another one falls.\r\n"
    "hits you hard!,\"say Ouch, that hurt!\"\r\n"
    "You have died!,score\r\n";

// A started program without windows, its triggers loaded and nothing shown yet.
struct Program {
  explicit Program(const std::string& ini = DefaultIni()) : program(ini) {
    program.Write("trigger.txt", kTriggers);
    program.Start();
    program.view.shown.clear();
    program.view.captions.clear();
  }
  Session& session() { return *program.session; }
  // The line handed on, and the last kind stored.
  std::string Receive(const std::string& line) {
    ProcessIncoming(session(), {line});
    const SharedState& state = session().state;
    return state.display.screenKind[static_cast<std::size_t>(state.display.screenLast)];
  }
  Lines Words() const {
    const LineWords& words = program.session->state.words.lineWords;
    Lines kept;
    for (std::size_t slot = 0; slot < words.Count(); ++slot) kept.emplace_back(words.Word(slot));
    return kept;
  }

  CoreProgram program;
};

TEST(Stages, EachLineLeavesWhatItsStagesRead) {
  struct Case {
    const char* line;
    Lines words;
    Lines shown;  // what the stages showed, as the view recorded it
    const char* kind;
    Lines messages;  // the program's own lines the stages printed
  } cases[] = {
      {"A big orc is here.", {"A", "big", "orc", "is", "here."}, {"targets orc / Man manual"}, "RECV", {}},
      {"HP: 45 MP: 90 CR: 10",
       {"HP:", "45", "MP:", "90", "CR:", "10"},
       // 45 of 100 is yellow; 90 of 100 stays dark green; 10 of 50 carried
       // is light green, the carry gauge running the other way.
       {"gauge HP 45 00c000", "gauge HP 45 ffff00", "gauge MP 90 00c000", "gauge CR 10 00c000",
        "gauge CR 10 00ff00"},
       "RECV",
       {}},
      {"The rat is dead!", {"The", "rat", "is", "dead!"}, {}, "RECVH",
       {"Not sent, there is no connection: say another one falls."}},
      {"A troll attacks you and hits you hard!",
       {"A", "troll", "attacks", "you", "and", "hits", "you", "hard!"},
       {"targets troll / Man manual"},
       "RECVH",
       {"Not sent, there is no connection: say ouch, that hurt!"}},
      {"  two  blanks", {"", "", "two", "", "blanks"}, {}, "RECV", {}},
      {"", {}, {}, "RECV", {}},
  };
  for (const Case& c : cases) {
    Program program;
    EXPECT_EQ(program.Receive(c.line), c.kind) << c.line;
    EXPECT_EQ(program.Words(), c.words) << c.line;
    EXPECT_EQ(program.program.view.shown, c.shown) << c.line;
    EXPECT_EQ(test::Messages(program.session()), c.messages) << c.line;
  }
}

TEST(Stages, RunInTheirOrderAndBeforeTheLineIsShown) {
  Program program(IniWith("Critical", "CriticalAction", "quaff", DefaultIni()));
  Session& session = program.session();
  ArmRescue(session);
  program.program.view.shown.clear();
  ProcessIncoming(session, {"HP: 20 The orc is dead!", "A wolf is here."});
  // The rescue once the health stage has read the gauges, then the trigger,
  // then the line; the next line's target follows, and no word of the first
  // line is left.
  EXPECT_EQ(test::LinesOfKind(session, kKelda),
            (Lines{"Not sent, there is no connection: quaff", "Emergency! - quaff activated!",
                   "Not sent, there is no connection: say another one falls."}));
  const DisplayState& display = session.state.display;
  ASSERT_GE(display.screenLast, 5);
  EXPECT_EQ(display.screenText[static_cast<std::size_t>(display.screenLast - 1)], "HP: 20 The orc is dead!");
  EXPECT_EQ(display.screenKind[static_cast<std::size_t>(display.screenLast - 1)], "RECVH");
  EXPECT_EQ(display.screenText[static_cast<std::size_t>(display.screenLast)], "A wolf is here.");
  EXPECT_EQ(display.screenKind[static_cast<std::size_t>(display.screenLast)], "RECV");
  EXPECT_EQ(program.program.view.shown,
            (Lines{"gauge HP 20 00c000", "gauge HP 20 c04000", "switch Rescue off", "targets wolf / Man manual"}));
  EXPECT_EQ(program.Words(), (Lines{"A", "wolf", "is", "here."}));
}

TEST(Stages, ALockedTargetAndTriggersSwitchedOffLeaveTheLineAlone) {
  Program program(IniWith("Switches", "EnableTriggers", "0", DefaultIni()));
  Session& session = program.session();
  SelectAutoTarget(session, true);
  program.program.view.shown.clear();
  EXPECT_EQ(program.Receive("A goblin is here. The rat is dead!"), "RECV");
  EXPECT_TRUE(program.program.view.shown.empty());
  EXPECT_EQ(session.state.targets.autoTarget, "Auto");
  EXPECT_TRUE(test::Messages(session).empty());
}

TEST(Stages, OnlyALineEndingInAPasswordPromptAsksForThePassword) {
  struct Case {
    const char* line;
    bool asks;
  } cases[] = {
      {"Password:", true},  {"password:   ", true}, {"Your PASSWORD:", true}, {"Password: again?", false},
      {"Password", false},  {"  :", false},         {"", false},
  };
  for (const Case& c : cases) {
    Program program;
    program.program.desktop.inputAnswers = {"hunter2"};
    program.Receive(c.line);
    const std::vector<test::AskedInput>& asked = program.program.desktop.inputs;
    ASSERT_EQ(asked.size(), c.asks ? 1u : 0u) << "[" << c.line << "]";
    if (!c.asks) continue;
    EXPECT_EQ(asked[0].prompt, "Enter Your Password");
    EXPECT_EQ(asked[0].title, "Password requested");
    EXPECT_TRUE(asked[0].secret);
    const Lines& captions = program.program.view.captions;
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Sending Password"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Password sent."), captions.end());
    // The password is never shown, not even as a send that failed.
    for (int slot = 1; slot <= program.session().state.display.screenLast; ++slot) {
      EXPECT_EQ(program.session().state.display.screenText[static_cast<std::size_t>(slot)].find("hunter2"),
                std::string::npos);
    }
    for (const std::string& caption : captions) EXPECT_EQ(caption.find("hunter2"), std::string::npos) << caption;
  }
}

// The stages read what the player sees: with the full-colour terminal a
// line's escape sequences are left out of it; the classic terminal hands on
// the line as it came.
TEST(Stages, ReadTheLineAsTheTerminalShowsIt) {
  const std::string line = "\x1b[1;31mOgre\x1b[0m is here. HP: \x1b[32m77";
  struct Case {
    const char* terminal;
    std::string ini;
    std::string target;
    std::optional<std::int16_t> hitPoints;
  } cases[] = {
      {"classic", DefaultIni(), "\x1b[1;31mOgre\x1b[0m", 0},  // the field after HP: holds the escape
      {"full colour", IniWith("Display", "ColourMode", "Full", DefaultIni()), "Ogre", 77},
  };
  for (const Case& c : cases) {
    Program program(c.ini);
    program.Receive(line);
    EXPECT_EQ(program.session().state.targets.autoTarget, c.target) << c.terminal;
    EXPECT_EQ(program.session().state.health.Of(Gauge::Hits).value, c.hitPoints) << c.terminal;
  }
}

}  // namespace
}  // namespace kelda
