// Selecting and copying with the mouse, the paging keys and the find bar:
// there for every kelda.ini, so each test runs on the classic terminal and
// on the full-colour one.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <chrono>

#include "session/Session.h"
#include "support/Ini.h"
#include "support/LoopbackServer.h"
#include "support/Surface.h"
#include "support/TestProgram.h"
#include "terminal/FullColourTerminal.h"
#include "screen/Scrollback.h"
#include "ui/FindBar.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::IniWith;
using test::TestProgram;

// The suite's parameter: the name ends the test's name, and fullColour picks both the ini and the
// paging sum that PageKeysScrollByAScreenAndCtrlEndReturnsToTheNewest expects.
struct Mode {
  const char* name;
  bool fullColour;
};

// FollowWindow 0 is laid over whichever base ini the mode picks, so both terminals run with the
// same value of it.
std::string IniOf(const Mode& mode) {
  std::string ini = mode.fullColour ? test::ShippedIniNotAsking() : test::DefaultIni();
  return IniWith("Display", "FollowWindow", "0", ini);
}

// Members are initialised in the order written, and each is reached through the one before: the
// program starts the session, the session leads to its window, the window to its surface. Moving a
// reference above its source would bind it through something not yet built.
class EveryTerminal : public ::testing::TestWithParam<Mode> {
 protected:
  TestProgram program{IniOf(GetParam())};
  Session& session = program.Start();
  TerminalWindow& window = *WindowsOf(session).terminalWindow;
  TerminalSurface& surface = *window.terminalSurface;

  void Print(const std::string& text) { PrintToScreen(session, text, kRecv); }
  // The point of a character of a row, as painted.
  QPoint PointOf(int row, int column) {
    QCoreApplication::processEvents();  // the window is on screen
    surface.repaint();
    // Whole-number division drops leftover pixels, so the error grows with the row and column; the
    // tests stay near the top left. One pixel past the left edge puts the point at the start of
    // the character, so a drag from there takes that character in.
    const int rowHeight = surface.height() / surface.RowsThatFit();
    const int charWidth = surface.width() / surface.ColumnsThatFit();
    return {column * charWidth + 1, row * rowHeight + rowHeight / 2};
  }
  std::vector<std::string> Rows() { return test::DrawnRows(*session.surface); }
  // The text a highlight covers, in the rows shown.
  std::string Highlighted(const TerminalSurface::Highlight& highlight) {
    // Tags run parallel to the drawn rows and tell which line a row belongs to and at which column
    // of it the row starts. The first row of the line is used, so the highlight must lie in that
    // row; one that spans lines gives the fallback text.
    const std::vector<SurfaceRuns::RowTag>& tags = session.surface->RowTags();
    std::vector<std::string> rows = Rows();
    for (std::size_t i = 0; i < rows.size() && i < tags.size(); ++i) {
      if (tags[i].line == highlight.from.line && highlight.from.line == highlight.to.line) {
        // Columns count from the start of the line, the string from the start of the row. In "The
        // Orc 65 snarls" a highlight from 4 to 7 on a row that starts at 0 takes three characters
        // from 4: "Orc".
        return rows[i].substr(highlight.from.column - tags[i].column, highlight.to.column - highlight.from.column);
      }
    }
    return "(not on screen)";
  }
};

TEST_P(EveryTerminal, TheMouseSelectsAndCtrlCCopies) {
  Print("first line of text");
  Print("second line");
  Print("third");
  // Column 6 of the first row is the "l" of "line"; column 6 of the second is the blank after
  // "second". The end is exclusive, so that blank stays out.
  QTest::mousePress(&surface, Qt::LeftButton, {}, PointOf(0, 6));
  QTest::mouseMove(&surface, PointOf(1, 6));
  QTest::mouseRelease(&surface, Qt::LeftButton, {}, PointOf(1, 6));
  EXPECT_EQ(window.SelectedText(), "line of text\nsecond");

  // Emptied first, so that old clipboard text can't pass for a copy. The key goes to the command
  // box, which has nothing selected of its own, and the terminal's selection is copied.
  QApplication::clipboard()->clear();
  QTest::keyClick(window.commandBox, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "line of text\nsecond");

  // What is selected in the command line itself is copied from there.
  window.commandBox->setText("typed");
  // Now both places hold a selection, and the command box's wins; the terminal's is kept, as the
  // last check shows.
  window.commandBox->selectAll();
  QTest::keyClick(window.commandBox, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "typed");

  // The selection stays on its text while newer lines come.
  Print("fourth");
  EXPECT_EQ(window.SelectedText(), "line of text\nsecond");
}

TEST_P(EveryTerminal, TheContextMenuCopiesAndFinds) {
  Print("some words here");
  std::unique_ptr<QMenu> menu = window.ContextMenu();
  QAction* copy = menu->findChild<QAction*>("terminalCopy");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isEnabled()) << "nothing selected";

  // The button is never released: a selection counts while it is still being dragged. Columns 5 to
  // 10 of "some words here" are "words".
  QTest::mousePress(&surface, Qt::LeftButton, {}, PointOf(0, 5));
  QTest::mouseMove(&surface, PointOf(0, 10));
  // Assigning the new menu destroys the old one along with its actions, so the copy action has to
  // be looked up again before it is used.
  menu = window.ContextMenu();
  copy = menu->findChild<QAction*>("terminalCopy");
  EXPECT_TRUE(copy->isEnabled());
  copy->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "words");
  menu->findChild<QAction*>("terminalFind")->trigger();
  EXPECT_TRUE(window.findBar->isVisible());
}

TEST_P(EveryTerminal, TheFindBarFindsEarlierLinesAndShowsThem) {
  for (int i = 0; i < 80; ++i)
    Print(i % 20 == 5 ? "The Orc " + std::to_string(i) + " snarls" : "line " + std::to_string(i));
  QTest::keyClick(window.commandBox, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(window.findBar->isVisible());
  QTest::keyClicks(window.findBar->findText, "orc");
  ASSERT_EQ(surface.Highlights().size(), 1u) << "case-insensitive by default; the newest match first";
  EXPECT_EQ(Highlighted(surface.Highlights()[0]), "Orc");
  EXPECT_NE(session.surface->DrawnText().find("The Orc 65 snarls"), std::string::npos);

  QTest::keyClick(window.findBar->findText, Qt::Key_Return);  // further back
  QTest::keyClick(window.findBar->findText, Qt::Key_Return);
  EXPECT_NE(session.surface->DrawnText().find("The Orc 25 snarls"), std::string::npos) << "scrolled into view";
  EXPECT_EQ(Highlighted(surface.Highlights()[0]), "Orc");
  QTest::keyClick(window.findBar->findText, Qt::Key_Return, Qt::ShiftModifier);  // forward again
  EXPECT_NE(session.surface->DrawnText().find("The Orc 45 snarls"), std::string::npos);

  // Ticking the box searches again without a key. The lines hold "Orc" with a capital, so the
  // typed "orc" now matches nothing.
  window.findBar->matchCase->setChecked(true);
  EXPECT_TRUE(surface.Highlights().empty());
  EXPECT_EQ(window.findBar->status->text(), "Not found");

  QTest::keyClick(window.findBar->findText, Qt::Key_Escape);
  EXPECT_FALSE(window.findBar->isVisible());
  EXPECT_TRUE(surface.Highlights().empty());
}

TEST_P(EveryTerminal, ALongSearchGoesOnWhileTheWindowRunsAndTheNextKeyTakesItsPlace) {
  // Both matches sit near the oldest end, so a search backwards has almost 2000 lines to pass
  // first. "wy" would stop at "a wyvern", the newer of the two; "wyr" fits the wyrmling line
  // alone, which tells the two searches apart.
  for (int i = 0; i < 2000; ++i) Print(i == 3 ? "a wyrmling sleeps here" : i == 4 ? "a wyvern" : "line " + std::to_string(i));
  window.findSlice = std::chrono::nanoseconds(0);  // a few lines a slice
  QTest::keyClick(window.commandBox, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(window.findBar->findText, "wy");
  EXPECT_TRUE(window.Finding()) << "the search goes on after the key";
  EXPECT_EQ(window.findBar->status->text(), "Searching...");
  QTest::keyClicks(window.findBar->findText, "r");
  ASSERT_TRUE(test::PumpUntil([&] { return !window.Finding(); }));
  ASSERT_EQ(surface.Highlights().size(), 1u);
  EXPECT_EQ(Highlighted(surface.Highlights()[0]), "wyr") << "the last key's search, not the one before";
  EXPECT_EQ(window.findBar->status->text(), "");

  // "wyrx" is in no line, so the search can't end early on a match and is still running when
  // Escape arrives.
  QTest::keyClicks(window.findBar->findText, "x");
  EXPECT_TRUE(window.Finding());
  QTest::keyClick(window.findBar->findText, Qt::Key_Escape);
  EXPECT_FALSE(window.Finding()) << "closing the bar ends the search";
  // Gives a slice still queued its chance to run; even then no highlight may appear after the bar
  // is closed.
  QCoreApplication::processEvents();
  EXPECT_TRUE(surface.Highlights().empty());
}

TEST_P(EveryTerminal, PageKeysScrollByAScreenAndCtrlEndReturnsToTheNewest) {
  for (int i = 0; i < 100; ++i) Print("line " + std::to_string(i));
  const std::string newest = Rows().back();
  QTest::keyClick(window.commandBox, Qt::Key_PageUp);
  QTest::keyClick(window.commandBox, Qt::Key_PageUp, Qt::ShiftModifier);
  const std::string top = Rows().front();
  // The classic window shows a line more than the screen it pages by; the
  // full-colour one pages by all it shows, and once scrolled back by the
  // rows the newest lines in its foot leave it.
  const int lines = session.state.display.linesPerScreen;
  // Read after the two page keys, since the count changes once the window is scrolled back. The
  // cast holds because it is reached in full-colour mode alone.
  const int readBack =
      GetParam().fullColour ? static_cast<int>(static_cast<FullColourTerminal&>(*session.terminal).Model().RowsShown())
                            : 0;
  const int shownFirst = GetParam().fullColour ? 100 - 2 * (lines + 1) - readBack : 100 - 3 * lines - 1;
  EXPECT_EQ(top, "line " + std::to_string(shownFirst));
  QTest::keyClick(window.commandBox, Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_NE(Rows().front(), top);
  QTest::keyClick(window.commandBox, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Rows().back(), newest);
  QTest::keyClick(window.commandBox, Qt::Key_PageDown);
  EXPECT_EQ(Rows().back(), newest) << "there is nothing past the newest line";
}

// The names become part of the test names, where GoogleTest takes letters, digits and underscores
// but no blanks.
INSTANTIATE_TEST_SUITE_P(Terminal, EveryTerminal, ::testing::Values(Mode{"Classic", false}, Mode{"FullColour", true}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelda
