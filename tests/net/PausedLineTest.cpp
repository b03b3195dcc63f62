// A game that pauses inside a line, on loopback: the start is shown while the
// rest is awaited, but the stages and the log see the line once and whole,
// and the terminal ends with the whole line in one row, in both terminals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include "session/Session.h"
#include "automation/Rescue.h"
#include "automation/Targets.h"
#include "net/Receive.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "support/Surface.h"
#include "terminal/Terminal.h"
#include "ui/Latin1.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::IniWith;
using Lines = std::vector<std::string>;

const std::string kGa = "\xff\xf9";

struct Mode {
  const char* name;
  bool fullColour;
};

std::string IniOf(bool fullColour) {
  std::string ini = fullColour ? test::WithoutPlayRules(test::ShippedIni()) : test::DefaultIni();
  return test::WithLineLog(IniWith("Display", "FollowWindow", "0", ini));
}

class PausedLine : public ::testing::TestWithParam<Mode> {
 protected:
  ConnectedProgram connected{"Welcome\r\n", IniOf(GetParam().fullColour)};
  Session& session = *connected.session;

  void LoadTriggers(const std::string& file) {
    connected.program.Write("trigger.txt", file);
    WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  }
  // Every line the terminal holds after the greeting, as the player sees it.
  Lines Held() {
    SearchedLines lines = session.terminal->Lines();
    Lines held;
    bool greeted = false;
    for (std::uint64_t line = lines.first; line < lines.end; ++line) {
      if (greeted) held.emplace_back(lines.text(line));
      greeted = greeted || lines.text(line) == "Welcome";
    }
    return held;
  }
  long RowsShowing(const std::string& text) {
    Lines rows = test::DrawnRows(*session.surface);
    return std::count(rows.begin(), rows.end(), text);
  }
  std::string Log() { return connected.program.Read("log.txt"); }
};

// A game that has not marked a prompt: a pause shorter than the long quiet
// does not split the line, so a trigger on the whole of it fires once.
TEST_P(PausedLine, APauseOnAGameThatMarksNoPromptsKeepsTheLineWhole) {
  LoadTriggers("the orc hits you hard,flee\r\n");
  long whole = 0;
  for (int pauseMs : {150, 300}) {
    connected.server.ClearReceived();
    const std::string log = Log();
    const std::size_t held = Held().size();
    connected.server.Send("the orc hits");
    test::PumpFor(pauseMs);
    connected.server.Send(" you hard\r\n");
    ASSERT_TRUE(connected.WaitForServer("flee\r\n")) << pauseMs << " ms";
    test::PumpFor(50);
    ++whole;
    EXPECT_EQ(connected.server.Received(), "flee\r\n") << pauseMs << " ms";
    EXPECT_EQ(Log(), log + "the orc hits you hard\r\n") << pauseMs << " ms";
    // Shown early, the line stands above the command its trigger sent;
    // otherwise below it.
    Lines added = Held();
    added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(held));
    EXPECT_THAT(added, ::testing::UnorderedElementsAre("the orc hits you hard", "flee")) << pauseMs << " ms";
    EXPECT_EQ(RowsShowing("the orc hits you hard"), whole) << pauseMs << " ms";
    EXPECT_EQ(RowsShowing("the orc hits"), 0) << pauseMs << " ms";
  }
}

// Once the game has marked a prompt, unmarked text waits for its line end or
// its mark however long the game is quiet; it is shown meanwhile.
TEST_P(PausedLine, AGameThatMarksPromptsHasItsUnmarkedTextWaitForItsEnd) {
  LoadTriggers("orc is here,kill orc\r\n");
  connected.server.Send("HP: 20> " + kGa);
  ASSERT_TRUE(test::PumpUntil([&] { return Log() == "Welcome\r\nHP: 20> \r\n"; }));
  connected.server.Send("A big orc is he");
  test::PumpFor(1000);
  EXPECT_EQ(Held(), (Lines{"HP: 20> ", "A big orc is he"})) << "shown while it waits";
  EXPECT_EQ(RowsShowing("A big orc is he"), 1);
  EXPECT_EQ(Log(), "Welcome\r\nHP: 20> \r\n") << "not yet handed on";
  EXPECT_EQ(TargetCaption(WindowsOf(session).mainWindow->AutoTarget), "Auto");
  connected.server.Send("re.\r\n");
  ASSERT_TRUE(connected.WaitForServer("kill orc\r\n"));
  EXPECT_EQ(TargetCaption(WindowsOf(session).mainWindow->AutoTarget), "orc") << "the target watch saw the whole line";
  EXPECT_EQ(Held(), (Lines{"HP: 20> ", "A big orc is here.", "kill orc"}));
  EXPECT_EQ(RowsShowing("A big orc is here."), 1);
  EXPECT_EQ(RowsShowing("A big orc is he"), 0);
  EXPECT_EQ(Log(), "Welcome\r\nHP: 20> \r\nA big orc is here.\r\n");

  // A new prompt mark hands on what waits at once.
  connected.server.Send("HP: 19> " + kGa);
  ASSERT_TRUE(test::PumpUntil([&] { return Log().ends_with("HP: 19> \r\n"); }));
}

// A game that drips its text a byte at a time, each byte a little slower
// than the moment after which a waiting line is shown: the row grows byte by
// byte, and the line is read once, whole.
TEST_P(PausedLine, ALineDrippedAByteAtATimeIsOneLine) {
  const std::string line = "drip, drip";
  for (char c : line + "\r\n") {
    connected.server.Send(std::string(1, c));
    test::PumpFor(kPromptQuietMs + 20);
  }
  ASSERT_TRUE(test::PumpUntil([&] { return Log() == "Welcome\r\n" + line + "\r\n"; }));
  EXPECT_EQ(Held(), (Lines{line}));
  EXPECT_EQ(RowsShowing(line), 1);
}

INSTANTIATE_TEST_SUITE_P(Terminal, PausedLine, ::testing::Values(Mode{"Classic", false}, Mode{"FullColour", true}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

// The health gauge reads a prompt whose number the game sent in two parts as
// the whole number, and an armed rescue stays armed at full health.
TEST(PausedPrompt, TheGaugeReadsTheWholePromptAndTheRescueHolds) {
  ConnectedProgram connected("Welcome\r\n", IniWith("Health", "Spacing", "0", IniOf(false)));
  Session& session = *connected.session;
  ArmRescue(session);  // at 30 HP, "rest"
  connected.server.ClearReceived();
  connected.server.Send("HP:1");
  test::PumpFor(150);
  connected.server.Send("00 MP:40 > ");
  ASSERT_TRUE(test::PumpUntil([&] { return FromQt(WindowsOf(session).mainWindow->Hits->text()) == "100"; }));
  EXPECT_EQ(FromQt(WindowsOf(session).mainWindow->Mana->text()), "40");
  EXPECT_TRUE(session.state.health.rescueArmed);
  test::PumpFor(100);
  EXPECT_EQ(connected.server.Received(), "");
  EXPECT_EQ(connected.Lines(), (Lines{"Welcome", "HP:100 MP:40 > "}));
  EXPECT_EQ(connected.program.Read("log.txt"), "Welcome\r\nHP:100 MP:40 > \r\n");
}

}  // namespace
}  // namespace kelda
