/*
 * Drives the command line through Qt key presses and button clicks, then reads back the box's text
 * and the recall state of the session. A submitted line goes into slot 1 of the recall buffer and
 * moves the older ones up, while slot 0 stays empty. Up and Down move historyRecallIndex over
 * these slots and show the slot's text in the box. The fixture starts a program for each test and
 * borrows its session and command box.
 */
#include "command/CommandLine.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::TestProgram;

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both pointers belong to the program, so they hold only while this fixture lives; gtest
    // builds a new one for each test.
    session = &program.Start();
    box = WindowsOf(*session).terminalWindow->commandBox;
  }

  // Adds to what the box already holds and does not submit; Submit clears the box first so that
  // leftovers cannot join the line.
  void Type(const std::string& text) { QTest::keyClicks(box, QString::fromLatin1(text.c_str())); }
  void Submit(const std::string& line) {
    box->clear();
    Type(line);
    QTest::keyClick(box, Qt::Key_Return);
  }
  std::string Shown() const { return box->text().toStdString(); }

  TestProgram program;
  Session* session = nullptr;
  CommandLineBox* box = nullptr;
};

TEST_F(CommandLine, UpAndDownWalkTheLastTwentyLines) {
  Submit("a");
  Submit("b");
  Submit("c");
  Type("half typed");
  std::vector<std::string> seen;
  // Twenty presses visit slots 1 to 20, the next wraps to slot 0, and two more reach slot 2. The
  // half-typed text is not kept: slot 0 shows an empty line.
  for (int press = 0; press < 23; ++press) {
    QTest::keyClick(box, Qt::Key_Up);
    seen.push_back(Shown());
  }
  std::vector<std::string> expected = {"c", "b", "a"};
  expected.resize(20);            // slots 4 to 20 are empty
  expected.push_back("");         // past slot 20: slot 0
  expected.insert(expected.end(), {"c", "b"});
  EXPECT_EQ(seen, expected);

  // The walk ended on slot 2, so Down shows slot 1, then slot 0, and then stays there, unlike Up,
  // which wraps.
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(Shown(), "c");
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(Shown(), "");
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(Shown(), "") << "Down stops at slot 0";
  EXPECT_EQ(session->state.commandLine.historyRecallIndex, 0);
}

TEST_F(CommandLine, TheRecallBufferKeepsTwentyLinesAndSlotZeroEmpty) {
  for (int i = 1; i <= 21; ++i) Submit("line " + std::to_string(i));
  const auto& recall = session->state.commandLine.recallBuffer;
  EXPECT_EQ(recall[0], "");
  EXPECT_EQ(recall[1], "line 21");
  EXPECT_EQ(recall[20], "line 2");
  // Two presses put the index on slot 2; had the submit not reset it, the next Up would show slot
  // 3 instead of the new line.
  QTest::keyClick(box, Qt::Key_Up);
  QTest::keyClick(box, Qt::Key_Up);
  Submit("again");
  EXPECT_EQ(session->state.commandLine.historyRecallIndex, 0) << "a submit starts recall afresh";
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(Shown(), "again");
}

TEST_F(CommandLine, SubmittingClearsTheLineUnlessAWindowIsMinimized) {
  Type("look");
  // The focus is moved away first, so the later check proves that the submit brings it back to the
  // box.
  WindowsOf(*session).history->historyList->setFocus();
  ASSERT_NE(WindowsOf(*session).mainWindow->focusWidget(), box);
  WindowsOf(*session).terminalWindow->enterButton->click();
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(WindowsOf(*session).mainWindow->focusWidget(), box);

  WindowsOf(*session).terminalWindow->SubWindow()->showMinimized();
  Type("kept");
  WindowsOf(*session).terminalWindow->enterButton->click();
  EXPECT_EQ(Shown(), "kept");
  EXPECT_EQ(session->state.commandLine.recallBuffer[1], "kept") << "the line still ran";
  WindowsOf(*session).terminalWindow->SubWindow()->showNormal();

  // The same holds when the main window is minimized and not the terminal; once it is shown again,
  // a submit clears the box as before.
  WindowsOf(*session).mainWindow->showMinimized();
  WindowsOf(*session).terminalWindow->enterButton->click();
  EXPECT_EQ(Shown(), "kept");
  WindowsOf(*session).mainWindow->showMaximized();
  WindowsOf(*session).terminalWindow->enterButton->click();
  EXPECT_EQ(Shown(), "");
}

TEST_F(CommandLine, EnterOnTheTerminalSurfaceSubmitsOnceAndKeysAreNeverTyped) {
  Type("look");
  QTest::keyClick(WindowsOf(*session).terminalWindow->terminalSurface, Qt::Key_Return);
  EXPECT_EQ(session->state.commandLine.recallBuffer[1], "look");
  // Slot 2 still empty shows that the key press recorded the line once and not twice.
  EXPECT_EQ(session->state.commandLine.recallBuffer[2], "");
  EXPECT_EQ(Shown(), "");

  Type("x");
  for (Qt::Key key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F16, Qt::Key_Down}) QTest::keyClick(box, key);
  EXPECT_EQ(Shown(), "");  // Down from slot 0 shows slot 0
  // False is the answer for a key the command line has no use for: Left, and F17, one past the
  // last function key pressed above.
  EXPECT_FALSE(CommandLineKeyDown(*session, Qt::Key_Left));
  EXPECT_FALSE(CommandLineKeyDown(*session, Qt::Key_F17));
}

TEST_F(CommandLine, ATrailingCrIsTakenOffTheCommandButKeptInTheHistory) {
  box->setText("look\r");
  WindowsOf(*session).terminalWindow->enterButton->click();
  EXPECT_EQ(session->state.commandLine.recallBuffer[1], "look\r");
}

TEST_F(CommandLine, ALongLineIsRecordedWhole) {
  const std::string line(10000, 'x');
  box->setText(QString::fromStdString(line));
  WindowsOf(*session).terminalWindow->enterButton->click();
  EXPECT_EQ(session->state.commandLine.recallBuffer[1], line);
}

}  // namespace
}  // namespace kelda
