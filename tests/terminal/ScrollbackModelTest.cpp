// The scrollback's rules on the session core: the slots, the line kinds
// and their colours, the redraw, the buffer's end.
#include <gtest/gtest.h>

#include "command/Dispatch.h"
#include "screen/Scrollback.h"
#include "session/Session.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/Surface.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/FullColourTerminal.h"
#include "terminal/SurfaceRuns.h"

namespace kelda {
namespace {

using test::CoreProgram;
using test::DefaultIni;
using test::IniWith;

// Every test gets a program of its own, so the slots start empty. The members below must stay in
// this order, since each reference is bound through the one before it.
class Scrollback : public ::testing::Test {
 protected:
  CoreProgram program;
  Session& session = program.Start();
  SharedState& state = session.state;
  SurfaceRuns& surface = *session.surface;

  // Prints the next `count` lines, numbered on from the last.
  void PrintNumbered(int count) {
    // Counts up before printing, so the first line is "line1". As the first line goes into slot 1,
    // line n stands in slot n until the buffer empties.
    for (int i = 0; i < count; ++i) PrintToScreen(session, "line" + std::to_string(++printed_), kRecv);
  }
  int printed_ = 0;
};

TEST_F(Scrollback, TheFirstLineGoesIntoSlotOne) {
  PrintToScreen(session, "hello", kRecv);
  EXPECT_EQ(state.display.screenLast, 1);
  EXPECT_EQ(state.display.screenText[1], "hello");
  EXPECT_EQ(state.display.screenKind[1], "RECV");
  EXPECT_EQ(state.display.scrollBar.value, 1);
  EXPECT_EQ(surface.DrawnText(), "hello\n") << "every line stands on a row of its own";
}

TEST_F(Scrollback, ProgramMessagesGetTheirPrefixAndLineEnd) {
  std::string message = "x";
  // The prefix is written into the string passed in, but the closing carriage return is only in
  // the stored slot. A caller that uses its string again after the call therefore has the prefixed
  // text.
  PrintToScreen(session, message, kKelda);
  EXPECT_EQ(message, "\rKELDA:-x") << "the caller's text holds the prefixed line";
  EXPECT_EQ(state.display.screenText[1], "\rKELDA:-x\r");

  PrintToScreen(session, "x", kKeldaNoPrefix);
  EXPECT_EQ(state.display.screenText[2], "x\r");
  // A message that already ends in a line feed gets no carriage return: slot 3 ends in "\n" alone,
  // while "x" in slot 2 became "x\r".
  PrintToScreen(session, "ends in lf\n", kKelda);
  EXPECT_EQ(state.display.screenText[3], "\rKELDA:-ends in lf\n");
}

// The entry is an index into the palette. "OTHER" stands for a kind the renderer has no colour of
// its own for, which falls to entry 8.
TEST_F(Scrollback, EachKindIsDrawnInItsColour) {
  struct Case {
    std::string_view kind;
    int entry;
  } cases[] = {{kRecv, 0}, {kRecvHighlighted, 9}, {kSend, 2}, {kKelda, 4}, {kKeldaNoPrefix, 5}, {"OTHER", 8}};
  for (const Case& c : cases) {
    // Without this the front run would still be that of an earlier case.
    surface.Clear();
    std::string text = "t";
    RenderLine(*session.surface, state.palette, state.display.ansiHandling != 0, *session.terminalOutlet, text, c.kind);
    ASSERT_EQ(test::ColouredRuns(surface).front().text, "t");
    EXPECT_EQ(test::ColouredRuns(surface).front().colour, state.palette[c.entry]) << c.kind;
  }
}

// The program's errors, notices and the player's echo: one kind and one
// colour of old, a kind and a colour each with MessageColours=1.
TEST(ProgramLines, ErrorsNoticesAndEchoesHaveAColourEachOnlyWithMessageColours) {
  struct Case {
    const char* messageColours;  // null: the key missing
    std::string_view stored[3];  // error, notice, echo
    int entry[3];
  } cases[] = {
      {nullptr, {kKelda, kKelda, kKelda}, {4, 4, 4}},
      {"0", {kKelda, kKelda, kKelda}, {4, 4, 4}},
      {"1", {kKeldaError, kKeldaNotice, kKeldaEcho}, {4, 3, 6}},
  };
  for (const Case& c : cases) {
    CoreProgram program(IniWith("Display", "MessageColours", c.messageColours, DefaultIni()));
    Session& session = program.Start();
    SharedState& state = session.state;
    // Counted from the last slot in use, so the test holds even if starting the program has
    // printed lines already.
    const int first = state.display.screenLast + 1;
    // The middle one is given as plain kKelda. With the setting at 1 it is stored as kKeldaNotice
    // and drawn in entry 3; otherwise all three are stored as kKelda and drawn in entry 4.
    const std::string_view given[3] = {kKeldaError, kKelda, kKeldaEcho};
    for (std::string_view kind : given) PrintToScreen(session, "x", kind);
    for (int i = 0; i < 3; ++i) {
      const int slot = first + i;
      EXPECT_EQ(state.display.screenText[slot], "\rKELDA:-x\r") << i;
      EXPECT_EQ(state.display.screenKind[slot], c.stored[i]) << i;
      session.surface->Clear();
      std::string text = state.display.screenText[slot];
      // Draws from the stored text and kind, as a later redraw would, so the colour has to follow
      // from what the slot holds and not from the kind first given.
      RenderLine(*session.surface, state.palette, state.display.ansiHandling != 0, *session.terminalOutlet, text, state.display.screenKind[slot]);
      EXPECT_EQ(test::ColouredRuns(*session.surface).front().colour, state.palette[c.entry[i]]) << i;
    }
  }
}

// With the shipped keys, which of the program's lines is which.
TEST(ProgramLines, EachLineTheProgramSaysIsAnErrorANoticeOrThePlayersEcho) {
  struct Case {
    const char* command;
    std::string_view kind;
  } cases[] = {
      {"#echo Could not connect", kKeldaEcho},  // the player's words, whatever they say
      {"#trigoff", kKeldaNotice},
      {"#nosuch thing", kKeldaError},
      {"/nosuchalias", kKeldaError},
      {"#type no-such-file.txt", kKeldaError},
      {"#write shown.txt hello", kKeldaNotice},
      {"#write kelda.ini hello", kKeldaError},
      {"look", kKeldaError},  // not sent: there is no connection
  };
  CoreProgram program(test::ShippedIni());
  Session& session = program.Start();
  const LineRing& lines = dynamic_cast<FullColourTerminal&>(*session.terminal).Model().Lines();
  for (const Case& c : cases) {
    std::string command = c.command;
    ProcessCommand(session, command);
    // End() is one past the newest line's number, so the newest is at End() - 1. A command that
    // printed nothing would show here as the kind of the line before it.
    const LineRing::Line newest = lines.At(lines.End() - 1);
    EXPECT_EQ(newest.kind, c.kind) << c.command << ": " << newest.text;
  }
}

TEST_F(Scrollback, ARedrawComesEveryLinesPerScreenLines) {
  PrintNumbered(23);
  EXPECT_EQ(state.display.linesSinceRedraw, 23);
  PrintNumbered(1);  // the 24th line
  EXPECT_EQ(state.display.linesSinceRedraw, 1);
  std::string expected;
  for (int i = 1; i <= 24; ++i) expected += "line" + std::to_string(i) + "\n";
  EXPECT_EQ(surface.DrawnText(), expected);

  PrintNumbered(23);  // lines 25..47: the next full redraw shows slots 24 to 47
  EXPECT_EQ(state.display.linesSinceRedraw, 1);
  EXPECT_EQ(surface.DrawnText().substr(0, 7), "line24\n");
}

// The line that would fill slot 4900 empties the whole buffer and is itself not kept. screenLast
// is then 1 although slot 1 is empty, so the next line goes into slot 2, unlike the very first
// line of a session, which goes into slot 1.
TEST_F(Scrollback, TheBufferEmptiesAfterSlot4900) {
  PrintNumbered(4899);
  EXPECT_EQ(state.display.screenLast, 4899);
  PrintToScreen(session, "line4900", kRecv);
  EXPECT_EQ(state.display.screenLast, 1);
  EXPECT_EQ(state.display.linesSinceRedraw, 1);
  EXPECT_EQ(state.display.screenText[4900], "");
  EXPECT_EQ(state.display.screenText[1], "");
  EXPECT_EQ(state.display.scrollBar.value, 1);
  EXPECT_EQ(surface.DrawnText(), "") << "the window goes blank";

  PrintToScreen(session, "after", kRecv);
  EXPECT_EQ(state.display.screenLast, 2);
  EXPECT_EQ(state.display.screenText[2], "after");
  EXPECT_EQ(state.display.screenText[1], "");
}

}  // namespace
}  // namespace kelda
