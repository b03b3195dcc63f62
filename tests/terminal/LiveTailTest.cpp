// The full-colour terminal read back: the window splits, its foot keeps the
// newest lines with a marker of how many came, and a command or Ctrl+End
// joins it again.

#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "session/Session.h"
#include "support/Network.h"
#include "support/Surface.h"
#include "terminal/FullColourTerminal.h"
#include "ui/FindBar.h"
#include "ui/LiveTail.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"

namespace kelda {
namespace {

using test::ConnectedProgram;
using test::DrawnRows;
using test::WindowsOf;

std::string Numbered(int from, int to) {
  std::string text;
  for (int line = from; line < to; ++line) text += "line " + std::to_string(line) + "\r\n";
  return text;
}

class LiveTailTest : public ::testing::Test {
 protected:
  LiveTailTest() : connected(Numbered(0, 100), test::ShippedIni()) {}

  // The cast to a reference throws std::bad_cast when the session runs another terminal, so a
  // wrong setup fails at once.
  const TerminalModel& Model() { return dynamic_cast<FullColourTerminal&>(*session.terminal).Model(); }
  // Runs the event loop until the last drawn row is `text`. Once the window is split, its upper
  // part no longer ends at the newest line, so the foot's rows are read instead.
  bool WaitForLine(const std::string& text) {
    return test::PumpUntil([&] {
      std::vector<std::string> rows = DrawnRows(*session.surface);
      if (window.liveTail != nullptr && window.liveTail->isVisible()) rows = DrawnRows(Tail());
      return !rows.empty() && rows.back() == text;
    });
  }
  // Dereferences liveTail without a check, so the foot must exist; WaitForLine tests the pointer
  // first.
  const SurfaceRuns& Tail() { return window.liveTail->surface->Drawn(); }

  // The order matters: session is taken from connected, and window from session, as the members
  // are initialised.
  ConnectedProgram connected;
  Session& session = *connected.session;
  TerminalWindow& window = *WindowsOf(session).terminalWindow;
};

TEST_F(LiveTailTest, ReadingBackSplitsTheWindowAndTheFootKeepsTheNewestLines) {
  ASSERT_TRUE(WaitForLine("line 99"));
  // Taken before the split, as the measure for both parts together and for the window once it is
  // joined again.
  const int fullHeight = window.terminalSurface->height();
  ASSERT_NE(window.liveTail, nullptr);
  EXPECT_FALSE(window.liveTail->isVisible());

  QTest::keyClick(window.commandBox, Qt::Key_PageUp);
  ASSERT_TRUE(window.liveTail->isVisible());
  EXPECT_LT(window.terminalSurface->height(), fullHeight);
  EXPECT_EQ(window.terminalSurface->height() + window.liveTail->height(), fullHeight);
  EXPECT_EQ(DrawnRows(Tail()).back(), "line 99");
  EXPECT_EQ(DrawnRows(Tail()).size(), 5u);
  // The top row of the part read back. If arriving lines scrolled that part, this row would
  // change.
  const std::string readingAt = DrawnRows(*session.surface).front();
  EXPECT_NE(DrawnRows(*session.surface).back(), "line 99");

  connected.server.Send(Numbered(100, 103));
  ASSERT_TRUE(WaitForLine("line 102"));
  EXPECT_EQ(DrawnRows(*session.surface).front(), readingAt) << "the part read back stays";
  EXPECT_TRUE(window.liveTail->marker->text().contains("3 new lines")) << window.liveTail->marker->text().toStdString();

  // Sending a command joins them again, and its answer is in sight.
  connected.Type("look");
  ASSERT_TRUE(connected.WaitForServer("look\r\n"));
  EXPECT_FALSE(window.liveTail->isVisible());
  EXPECT_EQ(window.terminalSurface->height(), fullHeight);
  EXPECT_TRUE(Model().Following());

  // Splitting again after a join starts a new count: no line has come since, so the marker says
  // "Scrolled back" and not "3 new lines".
  QTest::keyClick(window.commandBox, Qt::Key_PageUp);
  ASSERT_TRUE(window.liveTail->isVisible());
  EXPECT_TRUE(window.liveTail->marker->text().contains("Scrolled back"));
  QTest::keyClick(window.commandBox, Qt::Key_End, Qt::ControlModifier);
  EXPECT_FALSE(window.liveTail->isVisible()) << "Ctrl+End joins them";
  EXPECT_EQ(window.terminalSurface->height(), fullHeight);
}

TEST_F(LiveTailTest, DraggingTheMarkerShowsMoreOfTheNewestLines) {
  ASSERT_TRUE(WaitForLine("line 99"));
  QTest::keyClick(window.commandBox, Qt::Key_PageUp);
  ASSERT_TRUE(window.liveTail->isVisible());
  const int rowHeight = window.terminalSurface->RowHeight();
  const int tailHeight = window.liveTail->height();
  QLabel* marker = window.liveTail->marker;
  QTest::mousePress(marker, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
  // Moves the pointer up by three row heights, from y = 5 to 5 - 3 * rowHeight, which is above the
  // marker itself. No button changes during a move, hence NoButton, while the next argument says
  // the left one is still held. The foot grows from 5 rows to 8.
  QMouseEvent drag(QEvent::MouseMove, QPointF(10, 5 - 3 * rowHeight),
                   marker->mapToGlobal(QPointF(10, 5 - 3 * rowHeight)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(marker, &drag);
  QTest::mouseRelease(marker, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5 - 3 * rowHeight));
  EXPECT_EQ(window.liveTail->rows, 8);
  EXPECT_EQ(window.liveTail->height(), tailHeight + 3 * rowHeight);
  EXPECT_EQ(DrawnRows(Tail()).size(), 8u);
  EXPECT_EQ(DrawnRows(Tail()).back(), "line 99");
}

TEST_F(LiveTailTest, FindingKeepsTheCountOfNewLines) {
  ASSERT_TRUE(WaitForLine("line 99"));
  QTest::keyClick(window.commandBox, Qt::Key_PageUp);
  connected.server.Send(Numbered(100, 103));
  ASSERT_TRUE(WaitForLine("line 102"));
  ASSERT_TRUE(window.liveTail->marker->text().contains("3 new lines"));

  // The newest match is among the new lines, then further back: the window
  // stays split and the count stays.
  window.OpenFindBar();
  // From the newest back, the lines holding this text are 102, 101, 100, 19, 18 and so on, so four
  // presses of Return carry the search out of the three new lines and into the older ones.
  QTest::keyClicks(window.findBar->findText, "line 1");
  for (int press = 0; press < 4; ++press) {
    // A find goes on while events are pumped; checking before it is done would only see the state
    // the previous one left.
    ASSERT_TRUE(test::PumpUntil([&] { return !window.Finding(); }));
    EXPECT_TRUE(window.liveTail->isVisible()) << "after find " << press;
    EXPECT_TRUE(window.liveTail->marker->text().contains("3 new lines"))
        << press << ": " << window.liveTail->marker->text().toStdString();
    QTest::keyClick(window.findBar->findText, Qt::Key_Return);
  }
  ASSERT_TRUE(test::PumpUntil([&] { return !window.Finding(); }));
  const std::vector<std::string> upper = DrawnRows(*session.surface);
  EXPECT_NE(std::find(upper.begin(), upper.end(), "line 18"), upper.end()) << "an older match is in sight";
  EXPECT_TRUE(window.liveTail->marker->text().contains("3 new lines"));
}

}  // namespace
}  // namespace kelda
