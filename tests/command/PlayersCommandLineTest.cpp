// The command line as players of today know it: a long recall, the history
// search, Tab completion from the game's words and the keypad that walks.

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "command/CommandLine.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "support/TestProgram.h"
#include "ui/HistorySearchBar.h"
#include "ui/TerminalWindow.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {
namespace {

using test::ConnectedProgram;
using test::IniWith;
using test::WindowsOf;

// Builds on the default ini, so that the Recall entry is what sets these programs apart. The value
// is text because the tests also pass "many", which is no count, and a null pointer.
std::string RecallIni(const char* recall) { return IniWith("Commands", "Recall", recall, test::DefaultIni()); }

CommandLineBox* BoxOf(const Session& session) { return WindowsOf(session).terminalWindow->commandBox; }
std::string Shown(const Session& session) { return BoxOf(session)->text().toStdString(); }

// Replaces whatever the box held and then presses Return in it, so the line takes the same key
// path as one typed by hand. It does not wait for the server; a test that needs the line to have
// arrived waits for it itself.
void Submit(const Session& session, const std::string& line) {
  BoxOf(session)->setText(QString::fromStdString(line));
  QTest::keyClick(BoxOf(session), Qt::Key_Return);
}

TEST(PlayersCommandLine, RecallKeepsManyLinesStopsAtTheOldestAndComesBackToWhatWasTyped) {
  test::TestProgram program(RecallIni("500"));
  Session& session = program.Start();
  for (int line = 1; line <= 30; ++line) Submit(session, "line " + std::to_string(line));
  BoxOf(session)->setText("half typed");
  std::vector<std::string> seen;
  for (int press = 0; press < 31; ++press) {
    QTest::keyClick(BoxOf(session), Qt::Key_Up);
    seen.push_back(Shown(session));
  }
  EXPECT_EQ(seen.front(), "line 30");
  EXPECT_EQ(seen[29], "line 1");
  EXPECT_EQ(seen.back(), "line 1") << "Up stops at the oldest line";
  QTest::keyClick(BoxOf(session), Qt::Key_Down);
  EXPECT_EQ(Shown(session), "line 2");
  for (int press = 0; press < 40; ++press) QTest::keyClick(BoxOf(session), Qt::Key_Down);
  EXPECT_EQ(Shown(session), "half typed") << "Down ends at the line being typed";
  // One slot more than Recall asks for: sent lines start at index 1, as the next test reads them,
  // so 500 gives 501.
  EXPECT_EQ(session.state.commandLine.recallBuffer.size(), 501u);

  // A value that is no count keeps the twenty slots of old.
  test::TestProgram odd(RecallIni("many"));
  EXPECT_EQ(odd.Start().state.commandLine.recallBuffer.size(), 21u);
}

TEST(PlayersCommandLine, WhatIsTypedWhileTheGameHidesTheEchoIsNeitherRecalledNorListed) {
  // The cast gives both elements one type; a bare nullptr beside a string literal would leave the
  // loop's list without a type to deduce.
  for (const char* recallKey : {static_cast<const char*>(nullptr), "500"}) {
    test::TestProgram program(RecallIni(recallKey));
    Session& session = program.Start();
    Submit(session, "look");
    // Set by hand, as no server here hides the echo, and cleared again before "score" so that just
    // the one line counts as secret.
    session.state.connection.typingSecret = true;
    Submit(session, "hunter2");
    session.state.connection.typingSecret = false;
    Submit(session, "score");
    const auto& recall = session.state.commandLine.recallBuffer;
    // The newest line is at index 1. Had the secret been kept, it would stand at index 2 and push
    // "look" to 3. The history list runs the other way, oldest first.
    EXPECT_EQ(recall[1], "score");
    EXPECT_EQ(recall[2], "look");
    QListWidget* list = WindowsOf(session).history->historyList;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "look");
    // A search without a match leaves the typed text in the box, so "x" still showing means that
    // "hunter" found nothing.
    BoxOf(session)->setText("x");
    QTest::keyClick(BoxOf(session), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClicks(WindowsOf(session).terminalWindow->historySearch->searchText, "hunter");
    EXPECT_EQ(Shown(session), "x") << "the search finds no secret";
    QTest::keyClick(WindowsOf(session).terminalWindow->historySearch->searchText, Qt::Key_Escape);

    // Up in the middle of a password keeps nothing of it for Down.
    session.state.connection.typingSecret = true;
    BoxOf(session)->setText("hunter3");
    QTest::keyClick(BoxOf(session), Qt::Key_Up);
    QTest::keyClick(BoxOf(session), Qt::Key_Down);
    session.state.connection.typingSecret = false;
    // Recall works again from here, so a draft saved by the Up above would surface now. The loop
    // below also looks through each slot, as a copy could be kept without being shown.
    QTest::keyClick(BoxOf(session), Qt::Key_Down);
    EXPECT_NE(Shown(session), "hunter3");
    for (const std::string& slot : recall) EXPECT_NE(slot, "hunter3");
  }
}

TEST(PlayersCommandLine, UpAndDownLeaveHalfAPasswordWhereItIs) {
  test::TestProgram program(RecallIni("500"));
  Session& session = program.Start();
  Submit(session, "look");
  session.state.connection.typingSecret = true;
  BoxOf(session)->setText("hunt");
  QTest::keyClick(BoxOf(session), Qt::Key_Up);
  EXPECT_EQ(Shown(session), "hunt") << "no recalled command goes out as a password";
  session.state.connection.typingSecret = false;
  // With the box emptied, "hunt" could come back only from a draft saved while the echo was
  // hidden.
  BoxOf(session)->clear();
  QTest::keyClick(BoxOf(session), Qt::Key_Up);
  QTest::keyClick(BoxOf(session), Qt::Key_Down);
  EXPECT_EQ(Shown(session), "");
  for (const std::string& kept : session.state.commandLine.recallBuffer) EXPECT_NE(kept, "hunt");
}

TEST(PlayersCommandLine, CtrlRFindsSentLinesAsYouTypeAndEnterSendsTheOne) {
  ConnectedProgram connected("Welcome\r\n", RecallIni("500"));
  Session& session = *connected.session;
  // Two lines start with "kil" and two others lie between them, so searching further back has to
  // skip lines that do not match.
  for (const char* line : {"kill orc", "look", "say hello", "kill rat"}) connected.Type(line);
  ASSERT_TRUE(connected.WaitForServer("kill rat\r\n"));
  HistorySearchBar* search = WindowsOf(session).terminalWindow->historySearch;

  BoxOf(session)->setText("typed");
  QTest::keyClick(BoxOf(session), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(search->isVisible());
  QTest::keyClicks(search->searchText, "kil");
  EXPECT_EQ(Shown(session), "kill rat");
  // The search field has the keys now, so the repeated Ctrl+R goes there and not to the command
  // box.
  QTest::keyClick(search->searchText, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Shown(session), "kill orc") << "Ctrl+R again looks further back";
  QTest::keyClick(search->searchText, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Shown(session), "kill orc") << "no older match: the line found stays";
  // Adds to the text already in the field, making it "kilx".
  QTest::keyClicks(search->searchText, "x");
  EXPECT_EQ(Shown(session), "typed") << "nothing holds the text";
  EXPECT_EQ(search->status->text(), "not found");
  QTest::keyClick(search->searchText, Qt::Key_Escape);
  EXPECT_FALSE(search->isVisible());
  EXPECT_EQ(Shown(session), "typed") << "Escape puts back what was typed";

  // "say hello" already reached the server as one of the four lines; without clearing, the wait
  // below could be met by that first one.
  connected.server.ClearReceived();
  QTest::keyClick(BoxOf(session), Qt::Key_R, Qt::ControlModifier);
  QTest::keyClicks(search->searchText, "hel");
  QTest::keyClick(search->searchText, Qt::Key_Return);
  EXPECT_TRUE(connected.WaitForServer("say hello\r\n"));
  EXPECT_EQ(Shown(session), "");
  EXPECT_EQ(session.state.commandLine.recallBuffer[1], "say hello");
}

TEST(PlayersCommandLine, TabCompletesWordsTheGameSent) {
  ConnectedProgram connected("A goblin warrior stands here.\r\nThe gobbler eats.\r\n", test::DefaultIni());
  // Completion draws on the lines received, so both must be in before Tab is pressed.
  ASSERT_TRUE(connected.WaitForLines(2));
  Session& session = *connected.session;
  CommandLineBox* box = BoxOf(session);
  box->setFocus();
  QTest::keyClicks(box, "kill gob");
  QTest::keyClick(box, Qt::Key_Tab);
  // "gob" fits a word in each line, and the one from the later line is offered first.
  EXPECT_EQ(Shown(session), "kill gobbler");
  // A second Tab swaps the completed word for the next candidate instead of completing "gobbler"
  // itself.
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_EQ(Shown(session), "kill goblin");
  QTest::keyClicks(box, " now");
  EXPECT_EQ(Shown(session), "kill goblin now") << "the cursor stands after the word completed";
  // Qt normally moves the focus on Tab; the box has to keep it.
  EXPECT_TRUE(box->hasFocus());
}

TEST(PlayersCommandLine, WhileTheGameHidesTheEchoNeitherCtrlRNorTabReadsWhatIsTyped) {
  ConnectedProgram connected("The dragon sleeps.\r\nPassword:\r\n", RecallIni("500"));
  ASSERT_TRUE(connected.WaitForLines(2));
  Session& session = *connected.session;
  // Gives the search a line containing "dra", as the game's text gives Tab a word, so neither can
  // pass for want of a match.
  connected.Type("kill dragon");
  ASSERT_TRUE(connected.WaitForServer("kill dragon\r\n"));
  session.state.connection.typingSecret = true;
  CommandLineBox* box = BoxOf(session);
  box->setFocus();
  QTest::keyClicks(box, "dra");
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_EQ(Shown(session), "dra") << "a password is not completed from the game's words";
  QTest::keyClick(box, Qt::Key_R, Qt::ControlModifier);
  EXPECT_FALSE(WindowsOf(session).terminalWindow->historySearch->isVisible())
      << "no line found takes the password's place";
  connected.server.ClearReceived();
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_TRUE(connected.WaitForServer("dra\r\n")) << "the password goes out as typed, not a line found";
}

TEST(PlayersCommandLine, TheKeypadWalksWithNumLockOffAndTypesDigitsWithItOn) {
  std::string ini = test::DefaultIni();
  // Each call takes the ini made so far, so the three entries add up. Down gets none, which the
  // last check on this program relies on.
  ini = IniWith("Keypad", "KP8", "north", ini);
  ini = IniWith("Keypad", "KP5", "look", ini);
  ini = IniWith("Keypad", "KPPlus", "up", ini);
  ConnectedProgram connected("Welcome\r\n", ini);
  Session& session = *connected.session;
  CommandLineBox* box = BoxOf(session);
  // Puts a line in the recall, so that an Up that recalled instead of walking would leave "score"
  // in the box.
  Submit(session, "score");
  ASSERT_TRUE(connected.WaitForServer("score\r\n"));
  connected.server.ClearReceived();
  // With Num Lock off, the 8 arrives as Up and the 5 as Clear; the keypad modifier tells them from
  // the keys of the main block.
  QTest::keyClick(box, Qt::Key_Up, Qt::KeypadModifier);
  QTest::keyClick(box, Qt::Key_Clear, Qt::KeypadModifier);
  QTest::keyClick(box, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(connected.ReceivedBeforeMarker(), "north\r\nlook\r\nup\r\n");
  EXPECT_EQ(Shown(session), "");
  QTest::keyClick(box, Qt::Key_8, Qt::KeypadModifier);
  EXPECT_EQ(Shown(session), "8") << "Num Lock on: a digit";
  QTest::keyClick(box, Qt::Key_Down, Qt::KeypadModifier);
  EXPECT_EQ(Shown(session), "") << "a key not given a command keeps its meaning: Down recalls";

  // An old kelda.ini: the keypad's arrows recall as the arrows do.
  test::TestProgram old;
  Session& oldSession = old.Start();
  Submit(oldSession, "score");
  // The same key event that sent "north" above; here no command is set for it.
  QTest::keyClick(BoxOf(oldSession), Qt::Key_Up, Qt::KeypadModifier);
  EXPECT_EQ(Shown(oldSession), "score");
}

}  // namespace
}  // namespace kelda
