/*
 * Checks the terminal together with its real widgets: the scroll bar, the caption, the font and
 * line settings, and the layout. The tests start programs from ini texts, print lines into
 * numbered slots, move the bar or resize the window, and read back the runs on the surface. The
 * bar's value is the slot the shown lines end at, so the scrolling checks are sums over slot
 * numbers. The last test runs two programs side by side, one that reuses drawn lines and one that
 * doesn't, and each step must be made in both before they are compared.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include "session/Session.h"
#include "command/Dispatch.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "support/Surface.h"
#include "support/TestProgram.h"
#include "terminal/AnsiRenderer.h"
#include "terminal/ClassicTerminal.h"
#include "terminal/FullColourTerminal.h"
#include "screen/Scrollback.h"
#include "terminal/SurfaceRuns.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::TestProgram;

// Each test has a fresh program. The references below are bound in this order, each through the
// one before, so the members can't be moved about freely.
class Scrollback : public ::testing::Test {
 protected:
  TestProgram program;
  Session& session = program.Start();
  SharedState& state = session.state;
  SurfaceRuns& surface = *session.surface;

  // Prints the next `count` lines, numbered on from the last.
  void PrintNumbered(int count) {
    // The first line printed is "line1" in slot 1, so a line's number is also its slot, and its
    // scroll bar position, until the buffer empties.
    for (int i = 0; i < count; ++i) PrintToScreen(session, "line" + std::to_string(++printed_), kRecv);
  }
  int printed_ = 0;
};

// Reads only the newest line, so the closing notice has to be the last thing printed;
// AutoReconnect is 0 for this session.
TEST(ProgramLines, TheGameClosingTheConnectionIsANotice) {
  test::ConnectedProgram connected("Welcome\r\n", IniWith("Connection", "AutoReconnect", "0", test::ShippedIni()));
  const LineRing& lines = dynamic_cast<FullColourTerminal&>(*connected.session->terminal).Model().Lines();
  connected.server.CloseClient();
  // The close reaches the session through the event loop, so the loop must run until the state has
  // changed before the newest line is read.
  ASSERT_TRUE(test::PumpUntil([&] { return !connected.session->state.connection.connected; }));
  const LineRing::Line newest = lines.At(lines.End() - 1);
  EXPECT_NE(newest.text.find("closed the connection"), std::string_view::npos) << newest.text;
  EXPECT_EQ(newest.kind, kKeldaNotice);
}

TEST_F(Scrollback, ScrollingShowsTheWindowEndingAtThePosition) {
  PrintNumbered(60);
  QScrollBar& bar = *WindowsOf(session).terminalWindow->scrollBar;
  bar.setValue(0);
  std::string first;
  for (int i = 1; i <= 23; ++i) first += "line" + std::to_string(i) + "\n";
  EXPECT_EQ(surface.DrawnText(), first);
  bar.setValue(23);
  EXPECT_EQ(surface.DrawnText(), first);
  bar.setValue(30);
  EXPECT_EQ(surface.DrawnText().substr(0, 7), "line7\nl");
  bar.setValue(20);
  // The bar was left at 20. Printing moves it to the new line's slot, 60 + 1 = 61.
  PrintToScreen(session, "newest", kRecv);  // back to the newest line
  EXPECT_EQ(bar.value(), 61);
  EXPECT_EQ(surface.DrawnText().substr(surface.DrawnText().size() - 7), "newest\n");
}

// The bar ends at the newest line: its thumb is at the bottom there, and no
// position of it, dragged or paged to, shows the empty slots beyond.
TEST_F(Scrollback, TheScrollBarEndsAtTheNewestLine) {
  QScrollBar& bar = *WindowsOf(session).terminalWindow->scrollBar;
  // The drawn text ends in a line feed, so the search starts one character before it and finds the
  // end of the line above: "line149\nline150\n" gives "line150\n". With a single line there is no
  // such end, and the whole text is returned.
  auto lastShown = [this] {
    const std::string text = surface.DrawnText();
    const std::size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start == std::string::npos ? 0 : start + 1);
  };
  PrintNumbered(150);
  EXPECT_EQ(bar.value(), 150);
  EXPECT_EQ(bar.maximum(), 150);
  // A QScrollBar holds its value within its range, so each of these becomes 150, the newest line's
  // slot.
  for (int position : {151, 170, 5000}) {
    bar.setValue(position);
    EXPECT_EQ(lastShown(), "line150\n") << position;
  }
  bar.setValue(100);
  for (int press = 0; press < 4; ++press) QTest::keyClick(WindowsOf(session).terminalWindow->commandBox, Qt::Key_PageDown);
  EXPECT_EQ(bar.value(), 150);
  EXPECT_EQ(lastShown(), "line150\n") << "PageDown at the bottom stays on the newest line";

  // After the buffer empties the bar reaches slot 1 only.
  PrintNumbered(4900 - 150);
  // The 4900th line in all empties the buffer and leaves screenLast at 1. The bar's maximum has to
  // come down with it from 4899, and the next line, in slot 2, raises it to 2.
  EXPECT_EQ(state.display.screenLast, 1);
  EXPECT_EQ(bar.maximum(), 1);
  PrintNumbered(1);
  EXPECT_EQ(bar.maximum(), 2);
  EXPECT_EQ(bar.value(), 2);
}

// Right after a full redraw the surface holds one line more than a window
// near the start of the buffer shows; scrolling there must not keep it.
TEST(TerminalScroll, AWindowNearTheStartShowsNoLineMoreAfterAFullRedraw) {
  TestProgram program(IniWith("Display", "LinesPerScreen", "10", DefaultIni()));
  Session& session = program.Start();
  auto lines = [](int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += "line" + std::to_string(i) + "\n";
    return text;
  };
  // Goes to the newest line first, so each position is reached from the same view. It also makes
  // the second call a real change, as a QScrollBar reports only a value that differs from its
  // last.
  auto scrollTo = [&](int position) {
    WindowsOf(session).terminalWindow->scrollBar->setValue(11);
    WindowsOf(session).terminalWindow->scrollBar->setValue(position);
    return session.surface->DrawnText();
  };
  for (int i = 1; i <= 11; ++i) PrintToScreen(session, "line" + std::to_string(i), kRecv);
  for (int position : {10, 0, 5}) EXPECT_EQ(scrollTo(position), lines(1, 10)) << position;

  // The same after the buffer has been emptied: slot 1 stays empty, slots 2..11 are filled.
  while (session.state.display.screenLast != 1) PrintToScreen(session, "filler", kRecv);
  for (int i = 2; i <= 11; ++i) PrintToScreen(session, "line" + std::to_string(i), kRecv);
  for (int position : {10, 0}) EXPECT_EQ(scrollTo(position), lines(2, 10)) << position;
}

// Caption() has the new text as soon as the line is printed, while the sub-window's title is read
// after the event loop has run.
TEST_F(Scrollback, CaptionTellsTheServerOnceALineIsDone) {
  state.connection.mudAddress = "10.0.0.1";
  state.connection.mudPort = "23";
  PrintToScreen(session, "x", kRecv);
  EXPECT_EQ(WindowsOf(session).terminalWindow->Caption(), "10.0.0.1:23");
  QCoreApplication::processEvents();
  EXPECT_EQ(WindowsOf(session).terminalWindow->SubWindow()->windowTitle(), "10.0.0.1:23");
}

// The value is rounded before it is held against the range: 40.4 is over 40 but passes as 40, and
// its text stays as stored. A value out of range, one that is no number, or a missing key gives
// 23, and "23" is written back to the settings.
TEST(TerminalLoad, LineCountsOutsideTenToFortyBecome23) {
  struct Case {
    const char* stored;
    int lines;
    const char* after;
  } cases[] = {{"9", 23, "23"}, {"41", 23, "23"}, {"40.4", 40, "40.4"}, {"10", 10, "10"},
               {"x", 23, "23"}, {"39.5", 40, "39.5"}, {nullptr, 23, "23"}};
  for (const Case& c : cases) {
    TestProgram program(IniWith("Display", "LinesPerScreen", c.stored, DefaultIni()));
    Session& session = program.Start();
    EXPECT_EQ(session.state.display.linesPerScreen, c.lines) << (c.stored ? c.stored : "(missing)");
    EXPECT_EQ(ReadSetting(session.settings, key::kLinesPerScreen), c.after);
  }
}

// Only FontName is taken out of the ini text, yet the whole set of font keys is checked, and the
// surface has to use the same font that the settings then hold.
TEST(TerminalLoad, AMissingFontWritesTheDesignedOne) {
  TestProgram program(IniWith("Display", "FontName", nullptr, DefaultIni()));
  Session& session = program.Start();
  EXPECT_EQ(ReadSetting(session.settings, key::kFontName), "DejaVu Sans Mono");
  EXPECT_EQ(ReadSetting(session.settings, key::kFontSize), "9.75");
  EXPECT_EQ(ReadSetting(session.settings, key::kFontBold), "True");
  EXPECT_EQ(ReadSetting(session.settings, key::kFontItalic), "False");
  EXPECT_EQ(ReadSetting(session.settings, key::kFontUnderline), "False");
  EXPECT_EQ(ReadSetting(session.settings, key::kFontStrikethru), "False");
  EXPECT_EQ(ReadSetting(session.settings, key::kLinesPerScreen), "23");
  const SurfaceFont& font = session.surface->Font();
  EXPECT_EQ(font.name, "DejaVu Sans Mono");
  EXPECT_DOUBLE_EQ(font.size, 9.75);
  EXPECT_TRUE(font.bold);
}

TEST(TerminalLoad, AppliesTheStoredFont) {
  // Each call takes the ini text so far and returns it with one key changed, so the result must be
  // passed on to the next. The flags cover several spellings: "true" and "1" turn a style on,
  // "False" turns it off, and the missing FontStrikethru counts as off.
  std::string ini = IniWith("Display", "FontName", "Noto Sans Mono", DefaultIni());
  ini = IniWith("Display", "FontSize", "12.5", ini);
  ini = IniWith("Display", "FontItalic", "true", ini);
  ini = IniWith("Display", "FontBold", "False", ini);
  ini = IniWith("Display", "FontUnderline", "1", ini);
  ini = IniWith("Display", "FontStrikethru", nullptr, ini);
  TestProgram program(ini);
  const SurfaceFont& font = program.Start().surface->Font();
  EXPECT_EQ(font.name, "Noto Sans Mono");
  EXPECT_DOUBLE_EQ(font.size, 12.5);
  EXPECT_TRUE(font.italic);
  EXPECT_FALSE(font.bold);
  EXPECT_TRUE(font.underline);
  EXPECT_FALSE(font.strikethru);
}

TEST(TerminalLayout, WidthFollowsTheWindowAndHeightNever) {
  TestProgram program;
  Session& session = program.Start();
  TerminalWindow& terminal = *WindowsOf(session).terminalWindow;
  QMdiSubWindow& window = *terminal.SubWindow();
  EXPECT_EQ(window.width(), terminal.commandBox->width() + DesignedSize(500));
  EXPECT_EQ(window.height(), terminal.terminalSurface->height() + DesignedSize(1000));
  const int height = terminal.terminalSurface->height();

  // The new height of 300 must leave the surface's height as it was; only the width follows, less
  // the DesignedSize(500) margin. The scroll bar starts where the surface ends.
  window.resize(900, 300);
  EXPECT_EQ(terminal.terminalSurface->width(), 900 - DesignedSize(500));
  EXPECT_EQ(terminal.scrollBar->x(), terminal.terminalSurface->width());
  EXPECT_EQ(terminal.terminalSurface->height(), height);

  // Qt holds a resize to the widget's minimum size, so without this the window might never become
  // as narrow as the next line asks.
  window.setMinimumSize(0, 0);
  window.resize(DesignedSize(1000), 300);
  // The width is still the one laid out for a window of 900, not one worked out from the narrow
  // window.
  EXPECT_EQ(terminal.terminalSurface->width(), 900 - DesignedSize(500)) << "a narrow window leaves the layout alone";
}

}  // namespace
}  // namespace kelda

namespace kelda {
namespace {

// Keeping what is already drawn must never change what the terminal shows:
// the same lines printed with and without it give the same runs, in the same
// colours and fonts, on the same rows, and leave the same style behind. In
// every terminal: the classic one, and the full-colour one with and without
// wrapping (in a window narrow enough that long lines wrap).
struct RedrawMode {
  const char* name;
  // Both programs of a comparison start from this same text, so that reuse of drawn lines is the
  // only difference between them.
  std::string ini;
};

class TerminalRedraw : public ::testing::TestWithParam<RedrawMode> {};

TEST_P(TerminalRedraw, KeepingDrawnLinesShowsExactlyWhatDrawingAfreshShows) {
  TestProgram keeping(GetParam().ini);
  TestProgram afresh(GetParam().ini);
  Session& kept = keeping.Start();
  Session& fresh = afresh.Start();
  // The pointer casts give null for the other kind of terminal, so just the switch that fits the
  // mode is turned off. A new kind of terminal needs a line here too; otherwise both programs
  // would run alike and the comparison would prove nothing.
  if (auto* classic = dynamic_cast<ClassicTerminal*>(fresh.terminal.get())) classic->drawnLines.reuse = false;
  if (auto* full = dynamic_cast<FullColourTerminal*>(fresh.terminal.get())) full->reuse = false;
  // Both windows need the same size, since the width decides where long lines wrap and so which
  // rows are compared.
  for (Session* session : {&kept, &fresh}) WindowsOf(*session).terminalWindow->SubWindow()->resize(420, 500);

  const std::string esc = "\x1b";
  std::vector<std::pair<std::string, std::string_view>> lines;
  for (int i = 0; i < 140; ++i) {
    std::string text = "line " + std::to_string(i);
    if (i % 17 == 3) text += esc + "[1;1m bold from here";
    if (i % 23 == 5) text += esc + "[0;4m" + esc + "[0;44m under on blue";
    if (i % 31 == 7) text += esc + "[1;0m reset";
    if (i % 11 == 2) text += esc + "[1;33m yellow" + esc + "[0m";
    if (i % 9 == 4) text += esc + "[38;5;209;48;2;10;20;30m deep" + esc + "[7m reversed";
    if (i % 19 == 6) text += " and a long tail of words that goes on well past the right edge of the window";
    if (i % 29 == 8) text += "\r\nits second line";
    lines.emplace_back(text, i % 13 == 0 ? kKelda : (i % 7 == 0 ? kSend : kRecv));
  }
  // A failed ASSERT leaves only this lambda, so the test goes on with the next step after a
  // difference. The text is compared before the colours and the full runs, so the plainest
  // difference is reported first.
  auto expectSame = [&](const std::string& after) {
    SurfaceRuns& a = *kept.surface;
    SurfaceRuns& b = *fresh.surface;
    ASSERT_EQ(a.DrawnText(), b.DrawnText()) << after;
    ASSERT_EQ(test::ColouredRuns(a), test::ColouredRuns(b)) << after;
    ASSERT_TRUE(a.Runs() == b.Runs()) << after;
    ASSERT_TRUE(a.RowTags() == b.RowTags()) << after;
    ASSERT_EQ(a.BackColour(), b.BackColour());
    ASSERT_EQ(a.Font(), b.Font());
    QCoreApplication::processEvents();  // the full-colour scroll bar follows a burst once it is in
    ASSERT_EQ(WindowsOf(kept).terminalWindow->scrollBar->value(), WindowsOf(fresh).terminalWindow->scrollBar->value()) << after;
    ASSERT_EQ(WindowsOf(kept).terminalWindow->scrollBar->maximum(), WindowsOf(fresh).terminalWindow->scrollBar->maximum()) << after;
    ASSERT_EQ(WindowsOf(kept).terminalWindow->Caption(), WindowsOf(fresh).terminalWindow->Caption());
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& [text, kind] = lines[i];
    // Now and then the game's line is shown first while it waits for its
    // end, in two steps, cut anywhere (inside a sequence too), with a typed
    // line between now and then.
    if (kind == kRecv && i % 6 == 1 && text.find('\r') == std::string::npos) {
      for (std::size_t part : {text.size() / 3, text.size() * 2 / 3}) {
        ShowWaitingLine(kept, text.substr(0, part));
        ShowWaitingLine(fresh, text.substr(0, part));
        expectSame("waiting " + text.substr(0, part));
      }
      if (i % 12 == 1) {
        PrintToScreen(kept, "typed meanwhile", kSend);
        PrintToScreen(fresh, "typed meanwhile", kSend);
        expectSame("typed while " + text + " waits");
      }
    }
    PrintToScreen(kept, text, kind);
    PrintToScreen(fresh, text, kind);
    expectSame(text);
    ASSERT_EQ(kept.state.display.screenText, fresh.state.display.screenText);
  }
  // Scrolling back and forth by hand redraws the same way too, and so do
  // new lines while the window stands.
  for (int position : {30, 31, 5, 140, 139, 141, 0, 60}) {
    WindowsOf(kept).terminalWindow->scrollBar->setValue(position);
    WindowsOf(fresh).terminalWindow->scrollBar->setValue(position);
    expectSame("position " + std::to_string(position));
    PrintToScreen(kept, lines[static_cast<std::size_t>(position % 140)].first, kRecv);
    PrintToScreen(fresh, lines[static_cast<std::size_t>(position % 140)].first, kRecv);
    expectSame("a line at position " + std::to_string(position));
  }
}

// Builds on the shipped keys: the inner call sets FollowWindow to 0, the outer one sets Wrap to
// the given text.
std::string FullColourIni(const char* wrap) {
  return test::IniWith("Display", "Wrap", wrap, test::IniWith("Display", "FollowWindow", "0", test::ShippedIni()));
}

// The names become part of the test names, for which GoogleTest takes only letters, digits and
// underscores, and they must differ from one another.
INSTANTIATE_TEST_SUITE_P(EveryTerminal, TerminalRedraw,
                         ::testing::Values(RedrawMode{"Classic", DefaultIni()},
                                           RedrawMode{"FullColour", FullColourIni("1")},
                                           RedrawMode{"FullColourUnwrapped", FullColourIni("0")}),
                         [](const ::testing::TestParamInfo<RedrawMode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelda
