// The game's line shown while it still waits for its end: its row is brought
// up to date, and the line that completes it fills that row, once, in the
// classic terminal and in the full-colour one.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <algorithm>

#include "session/Session.h"
#include "support/Ini.h"
#include "support/Surface.h"
#include "support/TestProgram.h"
#include "screen/Scrollback.h"
#include "screen/SessionTerminal.h"
#include "terminal/Terminal.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::IniWith;
using test::TestProgram;
using Lines = std::vector<std::string>;

struct Mode {
  const char* name;
  bool fullColour;
};

class WaitingLine : public ::testing::TestWithParam<Mode> {
 protected:
  TestProgram program{IniWith("Display", "FollowWindow", "0",
                              GetParam().fullColour ? test::ShippedIniNotAsking() : test::DefaultIni())};
  Session& session = program.Start();
  TerminalWindow& window = *WindowsOf(session).terminalWindow;

  // Every line the terminal holds, as the player sees it.
  Lines Held() {
    SearchedLines lines = session.terminal->Lines();
    Lines held;
    for (std::uint64_t line = lines.first; line < lines.end; ++line) held.emplace_back(lines.text(line));
    return held;
  }
  Lines Rows() { return test::DrawnRows(*session.surface); }
  static long Count(const Lines& lines, const std::string& text) {
    return std::count(lines.begin(), lines.end(), text);
  }
};

TEST_P(WaitingLine, TheLineThatCompletesItFillsItsRowOnce) {
  PrintToScreen(session, "before", kRecv);
  ShowWaitingLine(session, "the orc hits");
  EXPECT_EQ(Held(), (Lines{"before", "the orc hits"}));
  EXPECT_EQ(Rows().back(), "the orc hits");
  ShowWaitingLine(session, "the orc hits you");
  EXPECT_EQ(Held(), (Lines{"before", "the orc hits you"})) << "brought up to date in its row";
  EXPECT_EQ(Rows().back(), "the orc hits you");

  // The program's own lines may come between; the game's line fills its row.
  PrintToScreen(session, "flee", kSend);
  PrintToScreen(session, "the orc hits you hard", kRecvHighlighted);
  PrintToScreen(session, "after", kRecv);
  EXPECT_EQ(Held(), (Lines{"before", "the orc hits you hard", "flee", "after"}));
  Lines rows = Rows();
  EXPECT_EQ(Count(rows, "the orc hits you hard"), 1) << ::testing::PrintToString(rows);
  EXPECT_EQ(Count(rows, "the orc hits you"), 0);
  EXPECT_EQ(Count(rows, "the orc hits"), 0);
  if (!GetParam().fullColour) {
    EXPECT_EQ(session.state.display.screenKind[2], kRecvHighlighted);
  }

  // Scrolled away and back, the row is still whole.
  for (int i = 0; i < 60; ++i) PrintToScreen(session, "line " + std::to_string(i), kRecv);
  QCoreApplication::processEvents();  // the full-colour scroll bar follows a burst once it is in
  window.scrollBar->setValue(0);
  EXPECT_EQ(Count(Rows(), "the orc hits you hard"), 1);
  ScrollToNewest(session);
  QCoreApplication::processEvents();
  EXPECT_EQ(Rows().back(), "line 59");
}

TEST_P(WaitingLine, AFillOffScreenIsShownWhenScrolledTo) {
  ShowWaitingLine(session, "Name");
  for (int i = 0; i < 60; ++i) PrintToScreen(session, "note " + std::to_string(i), kKelda);
  PrintToScreen(session, "Name? Bob", kRecv);
  EXPECT_EQ(Held().front(), "Name? Bob");
  EXPECT_EQ(Count(Rows(), "Name? Bob"), 0) << "off screen";
  QCoreApplication::processEvents();  // the full-colour scroll bar follows a burst once it is in
  window.scrollBar->setValue(0);
  EXPECT_EQ(Rows().front(), "Name? Bob");
}

TEST_P(WaitingLine, AForgottenWaitingLineStaysAndTheNextLineTakesARowOfItsOwn) {
  ShowWaitingLine(session, "half a li");
  ForgetWaitingLine(session);
  PrintToScreen(session, "Welcome", kRecv);
  EXPECT_EQ(Held(), (Lines{"half a li", "Welcome"}));
  ShowWaitingLine(session, "HP: 20>");
  PrintToScreen(session, "HP: 20> ", kRecv);
  EXPECT_EQ(Held(), (Lines{"half a li", "Welcome", "HP: 20> "}));
}

INSTANTIATE_TEST_SUITE_P(Terminal, WaitingLine, ::testing::Values(Mode{"Classic", false}, Mode{"FullColour", true}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelda
