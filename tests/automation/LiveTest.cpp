// The automation against a game server on loopback: what the server receives
// and what the terminal shows, in order.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>

#include "session/Session.h"
#include "flow/Automation.h"
#include "automation/Rescue.h"
#include "automation/TimedAction.h"
#include "automation/Triggers.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "screen/Scrollback.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::DefaultIni;
using test::IniWith;

// One scrollback slot as the tests compare it. Equality covers text and kind together, so the
// right words shown as the wrong kind still fail. PrintTo makes gtest report a mismatch in
// readable form, for example SEND 'look'.
struct Shown {
  std::string text;
  std::string kind;
  bool operator==(const Shown&) const = default;
  friend void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.kind << " '" << shown.text << "'"; }
};

// The scrollback from slot `from` on, line ends left out.
std::vector<Shown> ShownFrom(const Session& session, int from) {
  std::vector<Shown> shown;
  // screenLast is itself a filled slot, so the loop includes it. A test that takes screenLast + 1
  // as `from` before the server sends gets just the lines added since then, and an empty list if
  // there are none.
  for (int slot = from; slot <= session.state.display.screenLast; ++slot) {
    std::string text = session.state.display.screenText[slot];
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    shown.push_back({text, session.state.display.screenKind[slot]});
  }
  return shown;
}

void LoadTriggerFile(ConnectedProgram& connected, const std::string& file) {
  connected.program.Write("trigger.txt", file);
  WindowsOf(*connected.session).mainWindow->refreshTriggersAction->trigger();
}

TEST(LiveTriggers, ActionsReachTheServerInOrderAboveTheLineThatFiredThem) {
  ConnectedProgram connected;  // echo on
  Session& session = *connected.session;
  LoadTriggerFile(connected, "ORC,Kill ORC\r\nis here,look;score\r\nelf,wave\r\nORC,kill orc\r\n");
  ASSERT_TRUE(connected.WaitForShown("Welcome"));
  const int first = session.state.display.screenLast + 1;
  connected.server.ClearReceived();
  connected.server.Send("A big orc is here, an ORC!\r\n");
  ASSERT_TRUE(connected.WaitForServer("kill orc\r\n" "look\r\n" "score\r\n" "kill orc\r\n"));
  EXPECT_EQ(connected.server.Received(), "kill orc\r\nlook\r\nscore\r\nkill orc\r\n");
  EXPECT_EQ(ShownFrom(session, first),
            (std::vector<Shown>{{"kill orc", "SEND"},
                                {"look", "SEND"},
                                {"score", "SEND"},
                                {"kill orc", "SEND"},
                                {"A big orc is here, an ORC!", "RECVH"}}));
}

// With KeepCase and ActionsAfterLine the same actions go out as written, in
// the same order, and the line that fired them is shown first.
TEST(LiveTriggers, WithTheNewRulesActionsRunAsWrittenBelowTheLineThatFiredThem) {
  ConnectedProgram connected("Welcome\r\n", IniWith("Triggers", "KeepCase", "1",
                                                    IniWith("Display", "ActionsAfterLine", "1", DefaultIni())));
  Session& session = *connected.session;
  LoadTriggerFile(connected, "ORC,Kill ORC\r\nis here,\"say Ouch, that hurt!;#echo RAT ALERT\"\r\n");
  ASSERT_TRUE(connected.WaitForShown("Welcome"));
  const int first = session.state.display.screenLast + 1;
  connected.server.ClearReceived();
  connected.server.Send("A big orc is here.\r\nquiet\r\n");
  ASSERT_TRUE(connected.WaitForServer("Kill ORC\r\nsay Ouch, that hurt!\r\n"));
  ASSERT_TRUE(connected.WaitForLines(first + 4));
  EXPECT_EQ(ShownFrom(session, first),
            (std::vector<Shown>{{"A big orc is here.", "RECVH"},
                                {"Kill ORC", "SEND"},
                                {"say Ouch, that hurt!", "SEND"},
                                {"KELDA:-RAT ALERT", "KELDA"},
                                {"quiet", "RECV"}}));
}

TEST(LiveTriggers, AnAnswerThatFiresTheSameTriggerWaitsForTheNextReceive) {
  ConnectedProgram connected;
  Session& session = *connected.session;
  LoadTriggerFile(connected, "is here,look\r\n");
  int looks = 0;
  connected.server.SetResponder([&looks](const std::string& line) {
    // Looks 1 and 2 are answered with a line that fires again and look 3 with an empty string, so
    // the chain ends after three commands.
    return line == "look" && ++looks < 3 ? std::string("An orc is here.\r\n") : std::string();
  });
  connected.server.ClearReceived();
  connected.server.Send("An orc is here.\r\n");
  ASSERT_TRUE(connected.WaitForServer("look\r\nlook\r\nlook\r\n"));
  // A surplus fourth look could arrive after the wait above has succeeded, so events run on for a
  // while before the commands are compared.
  test::PumpFor(300);
  EXPECT_EQ(connected.server.Received(), "look\r\nlook\r\nlook\r\n");
  // Each answer is read once the line that asked for it is shown, never
  // inside the trigger that sent the command.
  int lastFired = 0;
  // Two fired lines may not be neighbours: slots 5 and 7 pass, 5 and 6 fail. As lastFired starts
  // at 0, the first fired line must stand at slot 2 or later, which leaves room for its own SEND
  // line.
  for (int slot = 1; slot <= session.state.display.screenLast; ++slot) {
    if (session.state.display.screenKind[slot] == "RECVH") {
      EXPECT_GT(slot, lastFired + 1) << "a SEND line stands between two fired lines";
      lastFired = slot;
    }
  }
}

// The terminal's text as a screen reader reads it.
std::string AccessibleText(Session& session) {
  QAccessibleInterface* terminal = QAccessible::queryAccessibleInterface(WindowsOf(session).terminalWindow->terminalSurface);
  QAccessibleTextInterface* text = terminal->textInterface();
  return text->text(0, text->characterCount()).toStdString();
}

// With the shipped kelda.ini, triggers typed on the command line act on the
// game's lines at once and are in trigger.txt afterwards, which an old
// kelda.ini reads as it always has.
TEST(LiveTriggers, TriggersDefinedOnTheCommandLineActOnTheGameAndStayInTheFile) {
  ConnectedProgram connected("Welcome\r\n", test::ShippedIni());
  Session& session = *connected.session;
  connected.Type(R"(#trigger "/^You find (\d+) coins/","say found %1")");
  connected.Type(R"(#trigger "/^(\w+) tells you: (.*)$/","say %1 said %2")");
  connected.Type(R"(#trigger "noisy spam","#gag")");
  connected.server.ClearReceived();
  connected.server.Send("You find 42 coins here.\r\n");
  ASSERT_TRUE(connected.WaitForServer("say found 42\r\n"));
  connected.server.ClearReceived();
  // What the game put in a capture goes out as one command, and is never
  // read as the client's own.
  connected.server.Send("Bob tells you: hi; #trigoff\r\n");
  ASSERT_TRUE(connected.WaitForServer("say Bob said hi; #trigoff\r\n"));
  EXPECT_EQ(connected.ReceivedBeforeMarker(), "say Bob said hi; #trigoff\r\n");
  EXPECT_TRUE(session.state.triggers.triggersEnabled);

  connected.server.Send("noisy spam 1\r\nafter one\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return AccessibleText(session).find("after one") != std::string::npos; }));
  EXPECT_EQ(AccessibleText(session).find("noisy spam 1"), std::string::npos);
  connected.Type(R"(#untrigger "noisy spam")");
  connected.server.Send("noisy spam 2\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return AccessibleText(session).find("noisy spam 2") != std::string::npos; }));

  const std::string file = connected.program.Read("trigger.txt");
  // Each as it was typed after #trigger: a line of trigger.txt.
  EXPECT_EQ(file, "\"/^You find (\\d+) coins/\",\"say found %1\"\r\n"
                  "\"/^(\\w+) tells you: (.*)$/\",\"say %1 said %2\"\r\n");
  test::TestProgram old;
  old.Write("trigger.txt", file);
  Session& oldSession = old.Start();
  EXPECT_EQ(oldSession.state.triggers.triggerCount, 2);
  EXPECT_EQ(oldSession.state.triggers.triggerPatterns[1], "/^you find (\\d+) coins/");
  EXPECT_EQ(oldSession.state.triggers.triggerActions[2], "say %1 said %2");
}

TEST(LiveRescue, TheRescueGoesOutBeforeTheLineAndOnlyOnce) {
  ConnectedProgram connected(
      "Welcome\r\n", IniWith("Critical", "CriticalAction", "quaff heal;flee", DefaultIni()));
  Session& session = *connected.session;
  ArmRescue(session);
  ASSERT_TRUE(connected.WaitForShown("Welcome"));
  const int first = session.state.display.screenLast + 1;
  connected.server.ClearReceived();
  connected.server.Send("HP: 25 MP: 10\r\n");
  ASSERT_TRUE(connected.WaitForLines(first + 2));
  // One command, ";" and all, as the dispatcher sends it.
  EXPECT_EQ(connected.server.Received(), "quaff heal;flee\r\n");
  EXPECT_EQ(ShownFrom(session, first),
            (std::vector<Shown>{{"quaff heal;flee", "SEND"},
                                {"KELDA:-Emergency! - quaff heal;flee activated!", "KELDA"},
                                {"HP: 25 MP: 10", "RECV"}}));
  EXPECT_FALSE(session.state.health.rescueArmed);
  connected.server.Send("HP: 20 MP: 10\r\n");
  ASSERT_TRUE(connected.WaitForLines(first + 3));
  EXPECT_EQ(connected.server.Received(), "quaff heal;flee\r\n");
}

TEST(LiveTimedAction, EachTickRunsTheChosenKeysCommands) {
  std::string ini = IniWith("FunctionKeys", "F5", "look;score", DefaultIni());
  ConnectedProgram connected("Welcome\r\n", ini);
  Session& session = *connected.session;
  connected.program.desktop.inputAnswers = {"5"};
  WindowsOf(session).mainWindow->timedActionAction->trigger();
  ASSERT_TRUE(session.state.timedAction.timerEnabled);
  connected.server.ClearReceived();
  MinuteTimerTick(session);  // as the minute timer does
  ASSERT_TRUE(connected.WaitForServer("look\r\nscore\r\n"));
  EXPECT_EQ(connected.server.Received(), "look\r\nscore\r\n");
}

TEST(LiveTimedAction, WithoutAChosenKeyTheTickRunsNothing) {
  ConnectedProgram connected("Welcome\r\n", IniWith("FunctionKeys", "Timer", nullptr, DefaultIni()));
  Session& session = *connected.session;
  emit WindowsOf(session).mainWindow->timerSwitch->clicked();
  connected.server.ClearReceived();
  MinuteTimerTick(session);  // key F0, which no one defines
  EXPECT_EQ(connected.ReceivedBeforeMarker(), "");
}

}  // namespace
}  // namespace kelda
