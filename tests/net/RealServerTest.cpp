// What a player of a busy game meets in the first evening: a burst of text,
// the game closing the connection, connecting again, and bytes that telnet
// reads as commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include "session/Session.h"
#include "automation/Triggers.h"
#include "command/Dispatch.h"
#include "command/Replay.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "screen/Scrollback.h"
#include "terminal/SurfaceRuns.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::DefaultIni;
using test::IniWith;


// Collects the scrollback lines stored under one kind, in slot order. The kind must match exactly,
// so a line a trigger has highlighted is missing from the kRecv list and turns up under
// kRecvHighlighted. Slots are read from 1 to screenLast, which is arrival order only while the
// scrollback has not gone round.
std::vector<std::string> TextsOfKind(const Session& session, std::string_view kind) {
  std::vector<std::string> texts;
  for (int slot = 1; slot <= session.state.display.screenLast; ++slot) {
    if (session.state.display.screenKind[slot] == kind) texts.push_back(session.state.display.screenText[slot]);
  }
  return texts;
}

std::string BurstLine(int i) { return "Heavy " + std::to_string(i / 50) + " line " + std::to_string(i % 50) + " 0123456789abcdefghij"; }

TEST(RealServer, ABurstArrivesWholeInTheTerminalTheLogAndTheTriggers) {
  std::string ini = test::WithLineLog(DefaultIni());
  // With the echo off, the commands the trigger sends add no lines of their own, so the wait on
  // screenLast below counts game lines.
  ini = IniWith("Switches", "EchoSends", "0", ini);
  ini = IniWith("Switches", "EnableTriggers", "1", ini);
  ConnectedProgram connected("hi\r\n", ini);
  Session& session = *connected.session;
  connected.program.Write("trigger.txt", "line 7 0123456789,seen\r\n");
  LoadTriggers(session);
  // Empties the log of the greeting, since the whole file is compared with the burst further down.
  connected.program.Write("log.txt", "");
  connected.server.ClearReceived();

  constexpr int kLines = 4800;  // the scrollback's round is 4900 slots
  std::string burst;
  for (int i = 0; i < kLines; ++i) burst += BurstLine(i) + "\r\n";
  connected.server.Send(burst);
  // The extra one is the greeting's slot: 4801 in all, still short of the 4900 at which slots
  // would be reused.
  ASSERT_TRUE(test::PumpUntil([&] { return session.state.display.screenLast >= kLines + 1; }, 20000));

  std::vector<std::string> received = TextsOfKind(session, kRecv);
  std::vector<std::string> fired = TextsOfKind(session, kRecvHighlighted);
  // A line has to be in one list or the other: 4705 received, the greeting among them, and 96
  // fired. Both sizes are asserted because the loop below indexes the lists without a bounds
  // check.
  ASSERT_EQ(received.size() + fired.size(), static_cast<std::size_t>(kLines) + 1);
  ASSERT_EQ(fired.size(), static_cast<std::size_t>(kLines / 50)) << "once for every matching line";
  for (int i = 0, r = 1, f = 0; i < kLines; ++i) {
    const std::string& shown = i % 50 == 7 ? fired[f++] : received[r++];
    ASSERT_EQ(shown, BurstLine(i));
  }
  std::string expectedLog;
  for (int i = 0; i < kLines; ++i) expectedLog += BurstLine(i) + "\r\n";
  EXPECT_EQ(connected.program.Read("log.txt"), expectedLog);
  std::string seen;
  for (int i = 0; i < kLines / 50; ++i) seen += "seen\r\n";
  EXPECT_TRUE(connected.WaitForServer(seen));
  // The wait ends once the 96 commands are in; the comparison then shows that nothing else was
  // sent.
  EXPECT_EQ(connected.server.Received(), seen);
}

TEST(RealServer, AClosedConnectionIsNoticedAndTheProgramStaysOpen) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  // The second line has no line end, so it is the close that must bring it to the terminal.
  connected.server.Send("Goodbye, come back soon!\r\nlast wor");
  connected.server.CloseClient();
  ASSERT_TRUE(test::PumpUntil([&] { return !session.state.connection.connected; }));
  std::vector<std::string> lines = connected.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "Goodbye, come back soon!");
  EXPECT_EQ(lines[2], "last wor") << "what the game sent last is shown";
  EXPECT_EQ(lines[3], "\rKELDA:-The game closed the connection. File > Connect connects again.\r");
  EXPECT_EQ(WindowsOf(session).mainWindow->Caption(), connected.server.Address() + " - connection closed");
  EXPECT_EQ(WindowsOf(session).terminalWindow->Caption(), "Connection closed.");

  connected.Type("look");
  connected.Type(".ns");
  connected.Type("#echo still here");
  EXPECT_TRUE(connected.program.desktop.messages.empty()) << "no error-number box";
  lines = connected.Lines();
  // Three entries add four lines, as ".ns" is taken apart into single commands. The last two lines
  // are checked by their count alone.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[4], "\rKELDA:-Not sent, there is no connection: look\r");
  EXPECT_EQ(lines[5], "\rKELDA:-Not sent, there is no connection: n\r");
  EXPECT_EQ(WindowsOf(session).terminalWindow->Caption(), "Connection closed.") << "until a new connection";

  // File > Connect connects again, to the same server.
  connected.server.SetGreeting("Welcome back\r\n");
  WindowsOf(session).mainWindow->connectAction->trigger();
  // Nothing pumps the event loop in between, so the action must have connected by the time it
  // returns. Only the greeting needs waiting for.
  ASSERT_TRUE(session.state.connection.connected);
  EXPECT_EQ(connected.server.Connections(), 2);
  ASSERT_TRUE(connected.WaitForLines(9));
  EXPECT_EQ(connected.Lines()[8], "Welcome back");
  connected.Type("look");
  EXPECT_TRUE(connected.WaitForServer("look\r\n"));
  connected.Type("#echo connected again");
  EXPECT_EQ(WindowsOf(session).terminalWindow->Caption(), connected.server.Address());
}

TEST(RealServer, ConnectWhileConnectedAsksAndNeverKeepsTwoConnections) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  // Queued before the action runs, because the question is asked and answered inside trigger().
  connected.program.desktop.messageAnswers = {MessageAnswer::No};
  WindowsOf(session).mainWindow->connectAction->trigger();
  ASSERT_EQ(connected.program.desktop.MessageTexts(),
            std::vector<std::string>{"You are connected to " + connected.server.Address() +
                                     ". Close that connection and connect again?"});
  EXPECT_EQ(connected.program.desktop.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(connected.server.Connections(), 1);
  EXPECT_TRUE(session.state.connection.connected);

  connected.program.desktop.messageAnswers = {MessageAnswer::Yes};
  WindowsOf(session).mainWindow->connectAction->trigger();
  // The server serves one player at a time: it accepts the second
  // connection only once the first one has closed.
  ASSERT_TRUE(session.state.connection.connected);
  EXPECT_EQ(connected.server.Connections(), 2);
  // A command reaching the server shows that the session writes to the new connection and not to
  // the closed one.
  connected.Type("who");
  EXPECT_TRUE(connected.WaitForServer("who\r\n"));
}

TEST(RealServer, SentTextIsTelnetDataAndKeepsEveryWord) {
  ConnectedProgram connected("hi\r\n");
  connected.server.ClearReceived();
  connected.Type("say x\xe9\xffz");
  // Byte 0xFF opens a telnet command, so as data it goes out doubled; 0xE9 has no such meaning and
  // goes out once.
  EXPECT_TRUE(connected.WaitForServer("say x\xe9\xff\xffz\r\n"));

  std::string many = "say";
  for (int i = 1; i <= 300; ++i) many += " w" + std::to_string(i);
  connected.server.ClearReceived();
  connected.Type(many);
  // The last word is waited for first, so that the comparison sees the complete line of 1395
  // characters and its CR LF.
  EXPECT_TRUE(connected.WaitForServer("w300\r\n"));
  EXPECT_EQ(connected.server.Received(), many + "\r\n");
}

// A long paste or a big PLAY fills the socket's buffers faster than a game
// reads; the send waits for the game rather than ending the program.
TEST(RealServer, ASendLargerThanTheSocketsBuffersWaitsForTheGame) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.connection.echoSends = false;
  connected.server.ClearReceived();
  connected.server.StopReading();
  // Set before the send, since Type may not return until the game reads again.
  connected.server.ResumeReadingAfter(500);
  const std::string paste(512 << 10, 'p');
  connected.Type(paste);
  // 512 KiB and the CR LF make 524290 bytes.
  ASSERT_TRUE(test::PumpUntil([&] { return connected.server.Received().size() >= paste.size() + 2; }, 20000));
  EXPECT_EQ(connected.server.Received(), paste + "\r\n");
  EXPECT_TRUE(connected.program.desktop.messages.empty());
  EXPECT_TRUE(session.state.connection.connected);

  std::string file;
  for (int i = 0; i < 40000; ++i) file += "say line " + std::to_string(i) + "\r\n";
  connected.program.Write("big.txt", file);
  connected.server.ClearReceived();
  connected.server.StopReading();
  connected.server.ResumeReadingAfter(500);
  SendFile(session, "big.txt");
  // Each command goes out raw: its CR is the cut, and the LF after it starts
  // the next one; the last one ends with the line end.
  const std::size_t expected = file.size() - 40000 - 1 + 2;
  // The file holds 628890 bytes; without its 40000 CRs and final LF, and with the closing CR LF,
  // 588891 arrive. Only the size is compared here, not the text.
  ASSERT_TRUE(test::PumpUntil([&] { return connected.server.Received().size() >= expected; }, 20000));
  EXPECT_EQ(connected.server.Received().size(), expected);
  EXPECT_TRUE(connected.program.desktop.messages.empty());
  EXPECT_TRUE(session.state.connection.connected);
}

TEST(RealServer, EchoesAndMessagesStandOnRowsOfTheirOwn) {
  ConnectedProgram connected("hi\r\n");  // echo on
  Session& session = *connected.session;
  connected.program.Write("trigger.txt", "orc,kill orc\r\n");
  LoadTriggers(session);
  connected.server.Send("An orc is here.\r\nThe orc dies.\r\n");
  ASSERT_TRUE(connected.WaitForServer("kill orc\r\n"));
  ASSERT_TRUE(connected.WaitForLines(4));
  std::string shown = session.surface->DrawnText();
  // Both lines contain "orc", so the trigger fires twice, and each echo stands above the line that
  // caused it. The text is cut at the greeting, leaving out whatever was drawn before it.
  EXPECT_EQ(shown.substr(shown.find("hi\n")), "hi\nkill orc\nAn orc is here.\nkill orc\nThe orc dies.\n");
}

}  // namespace
}  // namespace kelda
