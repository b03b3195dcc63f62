/*
 * Draws stored lines as the session's terminal would and checks what reaches the surface: runs of
 * text with their colours, the background and the font flags. The fixture starts a program, and
 * its Render clears the surface, draws one line and hands back the runs. Tests of what carries
 * over to the next line go through PrintToScreen instead, which ends the lines and prefixes the
 * program's own. The last test needs no session and draws on a bare surface.
 */
#include <gtest/gtest.h>

#include "session/Session.h"
#include "support/CoreProgram.h"
#include "support/Surface.h"
#include "terminal/AnsiRenderer.h"
#include "screen/Scrollback.h"
#include "terminal/SurfaceRuns.h"

namespace kelda {
namespace {

using test::ColouredRuns;
using test::ColouredText;
using Runs = std::vector<ColouredText>;

class Renderer : public ::testing::Test {
 protected:
  // The order of these members matters: the session comes from program.Start(), and the surface
  // and the palette are references into that session.
  test::CoreProgram program;
  Session& session = program.Start();
  SurfaceRuns& surface = *session.surface;
  const std::array<Colour, 15>& palette = session.state.palette;

  // Drawn as the session's terminal draws a slot.
  bool RenderLine(std::string& text, std::string_view kind) {
    return kelda::RenderLine(surface, palette, session.state.display.ansiHandling != 0, *session.terminalOutlet, text,
                             kind);
  }

  // Takes the line by value, so a CR that RenderLine adds to it is lost here; tests that look at
  // the stored text call RenderLine themselves.
  Runs Render(std::string text, std::string_view kind = kRecv) {
    surface.Clear();
    RenderLine(text, kind);
    return ColouredRuns(surface);
  }
};

std::string Esc(const std::string& sequence) { return "\x1b" + sequence; }

TEST_F(Renderer, ColourSequencesRecolourTheRestOfTheLine) {
  EXPECT_EQ(Render("abc" + Esc("[1;31m") + "def"), (Runs{{"abc", palette[0]}, {"def", palette[4]}}));
  // A line end at the start of a stored line is not drawn: the line has a row of its own.
  EXPECT_EQ(Render("\n" + Esc("[1;32m") + "go"), (Runs{{"go", palette[2]}}));
  EXPECT_EQ(Render(Esc("[0;34m") + "a" + Esc("[0;36m") + "b", kSend),
            (Runs{{"a", palette[1]}, {"b", palette[3]}}));
}

TEST_F(Renderer, WithAnsiOffSequencesAreShownAsText) {
  session.state.display.ansiHandling = 0;
  std::string line = "\n" + Esc("[1;32m") + "go";
  EXPECT_EQ(Render(line), (Runs{{Esc("[1;32m") + "go", palette[0]}}));
}

// Two leads times nineteen sequences: eight text colours, eight backgrounds, bold, underline and
// reset.
TEST_F(Renderer, All38SequencesHaveTheirEffect) {
  const char* colours[] = {"0", "4", "2", "6", "1", "5", "3", "7"};  // palette entry of ANSI 0..7
  for (const char* lead : {"0", "1"}) {
    for (int ansi = 0; ansi < 8; ++ansi) {
      // The palette swaps the red and blue bits of the ANSI number: ANSI 1 (001) is entry 4 (100),
      // ANSI 3 (011) is entry 6 (110).
      int entry = std::stoi(colours[ansi]);
      std::string fore = Esc(std::string("[") + lead + ";3" + std::to_string(ansi) + "m");
      EXPECT_EQ(Render(fore + "x"), (Runs{{"x", palette[entry]}})) << fore.substr(1);
      std::string back = Esc(std::string("[") + lead + ";4" + std::to_string(ansi) + "m");
      Render(back + "x");
      EXPECT_EQ(surface.BackColour(), palette[entry]) << back.substr(1);
    }
    surface.SetBold(false);
    Render(Esc(std::string("[") + lead + ";1m") + "x");
    EXPECT_TRUE(surface.Font().bold);
    surface.SetUnderline(false);
    Render(Esc(std::string("[") + lead + ";4m") + "x");
    EXPECT_TRUE(surface.Font().underline);

    // None of the 38 sequences turns these two on, so they are set by hand to show that the reset
    // clears them too.
    surface.SetItalic(true);
    surface.SetStrikethru(true);
    EXPECT_EQ(Render(Esc("[1;31m") + Esc(std::string("[") + lead + ";0m") + "x", kKelda),
              (Runs{{"x", palette[0]}}));
    EXPECT_EQ(surface.BackColour(), palette[7]);
    EXPECT_FALSE(surface.Font().bold || surface.Font().italic || surface.Font().underline ||
                 surface.Font().strikethru);
  }
}

TEST_F(Renderer, UnknownSequencesVanishWithoutEffect) {
  for (const char* sequence : {"[0m", "[m", "[31m", "[1;31;40m", "[2;31m", "[1;38m", "[1;3m"}) {
    EXPECT_EQ(Render("a" + Esc(sequence) + "b"), (Runs{{"ab", palette[0]}})) << sequence;
    EXPECT_EQ(surface.BackColour(), 0xFFFFFFu);
  }
}

// The J ends nothing: the first "m" is the one inside "Welcome", so just the "e" after it is left
// to draw.
TEST_F(Renderer, ASequenceRunsToTheFirstM) {
  EXPECT_EQ(Render(Esc("[2J") + "Welcome"), (Runs{{"e", palette[0]}}));
}

TEST_F(Renderer, AShortRemainderIsDroppedUnapplied) {
  EXPECT_EQ(Render("a" + Esc("[1;1m") + "b" + Esc("[0m")), (Runs{{"ab", palette[0]}}));
  surface.SetBold(false);
  EXPECT_EQ(Render("a" + Esc("[1;31m") + "b" + Esc("[1m")), (Runs{{"a", palette[0]}, {"b", palette[4]}}));
  // A lone ESC at the end stops the line too.
  EXPECT_EQ(Render("a" + Esc("[1;31m") + "b\x1b"), (Runs{{"a", palette[0]}, {"b", palette[4]}}));
}

TEST_F(Renderer, ALineEndingInAnEscWithoutMStillFinishes) {
  EXPECT_EQ(Render("ready" + Esc("[0;32m") + "go" + Esc("[K")), (Runs{{"ready", palette[0]}, {"go", palette[2]}}));
  EXPECT_EQ(Render("a" + Esc("[H") + " b" + Esc("[2J")), (Runs{{"a b", palette[0]}}));
  EXPECT_EQ(Render("x\x1b"), (Runs{{"x", palette[0]}}));
  std::string text = "abc\x1b";
  RenderLine(text, kKelda);
  EXPECT_EQ(text, "abc\x1b\r");
}

TEST_F(Renderer, ForeColourHoldsToTheEndOfTheLineOnly) {
  PrintToScreen(session, "one " + Esc("[1;0m") + "black", kKelda);
  PrintToScreen(session, "two", kKelda);
  Runs runs = ColouredRuns(surface);
  // The first line ends in palette[0], yet the second starts in palette[4] again, the colour of
  // its kind.
  Runs expected = {{"KELDA:-one ", palette[4]}, {"black", palette[0]}, {"\n", 0},
                   {"KELDA:-two", palette[4]}, {"\n", 0}};
  EXPECT_EQ(runs, expected);
}

TEST_F(Renderer, BackgroundAndAttributesHoldAcrossLines) {
  PrintToScreen(session, Esc("[0;44m") + Esc("[0;4m") + "blue", kRecv);
  PrintToScreen(session, "next", kRecv);
  EXPECT_EQ(surface.BackColour(), palette[1]);
  EXPECT_TRUE(surface.Font().underline);
}

TEST_F(Renderer, AProgramLineGetsItsTrailingCrOnce) {
  std::string slot = "listing";
  // The second call stands for a redraw of the same slot: it must find the CR already there and
  // add none.
  RenderLine(slot, kKeldaNoPrefix);
  RenderLine(slot, kKeldaNoPrefix);
  EXPECT_EQ(slot, "listing\r");
  std::string received = "no cr";
  RenderLine(received, kRecv);
  EXPECT_EQ(received, "no cr");
}

TEST(Surface, LineBreaksComeFromCrLfAndPairs) {
  SurfaceRuns surface;
  // CR LF is one break, a lone CR or LF is one each, and LF CR is two, hence the empty row before
  // "e".
  surface.Draw("a\r\nb\rc\nd\n\re");
  EXPECT_EQ(surface.DrawnText(), "a\nb\nc\nd\n\ne");
  surface.DrawLine("f");
  EXPECT_EQ(surface.DrawnText(), "a\nb\nc\nd\n\nef\n");
  surface.Clear();
  EXPECT_EQ(surface.DrawnText(), "");
}

}  // namespace
}  // namespace kelda
