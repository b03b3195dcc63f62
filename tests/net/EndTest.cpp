/*
 * Checks how the program ends while a game is connected or connecting, and then the socket calls
 * modelled on Winsock. Here the end of the program is the exception test::ProgramEnded, so a test
 * can catch it and go on to look at the messages shown, the settings written and the server's side
 * of the connection. The server may notice a closing a little later, hence the pumping before
 * those checks. An exception must not cross Qt's event loop, so callbacks run from a loop catch it
 * themselves and leave a flag.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstring>

#include "session/Session.h"
#include "flow/Startup.h"
#include "command/Dispatch.h"
#include "platform/EndSignals.h"
#include "platform/Sockets.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "ui/MainWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

TEST(End, GoingLinkDeadClosesTheConnectionAndSaysSo) {
  test::ConnectedProgram connected("hi\r\n");
  ASSERT_TRUE(connected.server.Connected());
  // Emitting the signal runs the slot inside this call, so the exception reaches EXPECT_THROW
  // without passing through event delivery.
  EXPECT_THROW(emit WindowsOf(*connected.session).mainWindow->linkDeadButton->clicked(), test::ProgramEnded);
  EXPECT_EQ(connected.program.desktop.MessageTexts(), std::vector<std::string>{"Going LinkDead at Request of User"});
  EXPECT_TRUE(test::PumpUntil([&] { return !connected.server.Connected(); }));
}

TEST(End, WithAskOnCloseTheLinkDeadButtonAsksFirstAndTheHashCommandDoesNot) {
  const std::string asking = test::IniWith("Connection", "AskOnClose", "1", test::DefaultIni());
  const std::vector<std::string> asked = {
      "Are you sure you want to go link-dead? The connection is dropped and the program ends."};
  {
    test::ConnectedProgram connected("hi\r\n", asking);
    test::ScriptedDesktop& desktop = connected.program.desktop;
    desktop.messageAnswers = {MessageAnswer::No};
    emit WindowsOf(*connected.session).mainWindow->linkDeadButton->clicked();
    EXPECT_EQ(desktop.MessageTexts(), asked);
    EXPECT_EQ(desktop.messages[0].title, "Go LinkDead and Quit");
    EXPECT_EQ(desktop.messages[0].buttons, MessageButtons::YesNo);
    // A refused question must leave no request behind, besides keeping the connection.
    EXPECT_FALSE(connected.session->state.connection.linkDeadRequested);
    EXPECT_TRUE(connected.server.Connected()) << "No keeps the game";

    // MessageTexts lists everything shown so far; without clearing, the first question would
    // appear again in the next comparison.
    desktop.messages.clear();
    desktop.messageAnswers = {MessageAnswer::Yes};
    EXPECT_THROW(emit WindowsOf(*connected.session).mainWindow->linkDeadButton->clicked(), test::ProgramEnded);
    EXPECT_EQ(desktop.MessageTexts(), (std::vector<std::string>{asked[0], "Going LinkDead at Request of User"}));
  }
  {
    // Typed on purpose: no question. (Run as the command line runs it: the
    // end of the program must not unwind through a button's click.)
    test::ConnectedProgram connected("hi\r\n", asking);
    std::string command = "#linkdead";
    EXPECT_THROW(ProcessCommand(*connected.session, command), test::ProgramEnded);
    // Empty means that the notice the button shows before ending is absent here too, not just the
    // question.
    EXPECT_TRUE(connected.program.desktop.messages.empty());
  }
}

TEST(End, QuittingClosesTheConnectionWithoutAMessage) {
  test::ConnectedProgram connected("hi\r\n");
  connected.program.desktop.messageAnswers = {MessageAnswer::Yes};
  // Called directly: the end of the program must not unwind through Qt's menu code.
  EXPECT_THROW(QuitCommand(*connected.session), test::ProgramEnded);
  EXPECT_EQ(connected.program.desktop.MessageTexts(), std::vector<std::string>{"Are you sure you want to leave?"});
  EXPECT_TRUE(test::PumpUntil([&] { return !connected.server.Connected(); }));
}

// A desktop logging out sends SIGTERM; it may come while a trigger's pause
// lets events run inside a batch of lines, whose settings are still held.
TEST(End, AnEndSignalQuitsAsQuitDoesWithoutAskingAndWritesWhatIsHeld) {
  test::ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  bool ended = false;
  EndSignals endSignals([&] {
    try {
      // Called from the event loop, so the exception is caught here and only the flag leaves the
      // callback.
      QuitWithoutAsking(session);
    } catch (const test::ProgramEnded&) {
      ended = true;
    }
  });
  {
    // While this object lives, written settings are held back from the file, as they are inside a
    // batch of lines.
    HeldSettings held(session.settings);
    WriteSetting(session.settings, "Variables", "hp", "42");
    // EndSignals must already exist, since SIGTERM's default action would kill the test process.
    // Its callback is awaited by pumping events.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(test::PumpUntil([&] { return ended; }, 2000));
    // Checked while `held` is still in scope: once it is gone, its release could have written the
    // value and hidden a quit that did not.
    EXPECT_NE(connected.program.Ini().find("hp=42"), std::string::npos) << "written before the end";
  }
  EXPECT_TRUE(connected.program.desktop.messages.empty()) << "nothing asked";
  EXPECT_TRUE(test::PumpUntil([&] { return !connected.server.Connected(); }));
}

// Closing the main window while a connect is still under way must end the
// program: before the main event loop runs, or from inside it.
TEST(End, ClosingTheMainWindowDuringAConnectEndsTheProgram) {
  test::TestProgram program;
  Session& session = program.Start();
  EXPECT_THROW(MainWindowClosed(session), test::ProgramEnded) << "at start-up, before the event loop";

  // The timer fires once the nested loop runs, so MainWindowClosed is called from inside an event
  // loop. The loop is left in both outcomes, and the return value tells whether the program ended.
  auto closeInsideTheLoop = [&session] {
    bool ended = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
      try {
        MainWindowClosed(session);
      } catch (const test::ProgramEnded&) {
        ended = true;
      }
      loop.quit();
    });
    loop.exec();
    return ended;
  };
  EXPECT_FALSE(closeInsideTheLoop()) << "otherwise the event loop ends as usual";
  // Setting the flag by hand stands for a connect under way; no server is needed. It is the only
  // difference from the call before, which returned normally.
  session.state.connection.connecting = true;
  EXPECT_TRUE(closeInsideTheLoop());
}

// One socket goes through its whole life, and each step relies on the one before: blocking at
// first, then registered for notices, closed by the server, closed here, and finally used after
// the clean-up.
TEST(Sockets, BlocksUntilRegisteredAndNeverAfter) {
  test::LoopbackServer server;
  server.SetGreeting("x");
  Sockets sockets;
  // Winsock packs the version into one word: 257 is 0x0101, version 1.1. The refused request for
  // version 0 must not undo this registration, as the socket opened next shows.
  ASSERT_EQ(sockets.WSAStartup(257), 0);
  EXPECT_EQ(sockets.WSAStartup(0), wsa::kVERNOTSUPPORTED);
  std::int32_t socket = sockets.socket(wsa::kAF_INET, wsa::kSOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  SocketAddress address;
  address.family = wsa::kAF_INET;
  address.port = Sockets::htons(static_cast<std::uint16_t>(server.Port()));
  address.address = Sockets::inet_addr("127.0.0.1");
  ASSERT_EQ(sockets.connect(socket, address, sizeof(address)), 0);
  EXPECT_EQ(sockets.connect(socket, address, sizeof(address)), wsa::kSOCKET_ERROR);
  EXPECT_EQ(sockets.WSAGetLastError(), wsa::kEISCONN);

  char buffer[16];
  EXPECT_EQ(sockets.recv(socket, buffer, sizeof(buffer), 0), 1) << "a blocking receive waits for the data";

  int notified = 0;
  // 22 is merely the message number the callback gets back, which tells a notice apart from the
  // initial 0. Registering also makes the socket non-blocking.
  ASSERT_EQ(sockets.WSAAsyncSelect(
                static_cast<std::int16_t>(socket), [&](int message, long) { notified = message; }, 22,
                wsa::kFD_READ | wsa::kFD_CLOSE),
            0);
  unsigned long blocking = 0;
  // A value of 0 asks for blocking mode again, which is refused as long as the notices are
  // registered.
  EXPECT_EQ(sockets.ioctlsocket(static_cast<std::int16_t>(socket), wsa::kFIONBIO, &blocking), wsa::kSOCKET_ERROR);
  EXPECT_EQ(sockets.WSAGetLastError(), wsa::kEINVAL);
  EXPECT_EQ(sockets.recv(socket, buffer, sizeof(buffer), 0), wsa::kSOCKET_ERROR) << "nothing waiting: at once";
  EXPECT_EQ(sockets.WSAGetLastError(), wsa::kEWOULDBLOCK);

  server.Send("more");
  ASSERT_TRUE(test::PumpUntil([&] { return notified == 22; }));
  // Reset so that a repeated notice would show. The four bytes stay unread meanwhile, and only a
  // receive allows the next notice.
  notified = 0;
  test::PumpFor(100);
  EXPECT_EQ(notified, 0) << "no second notice before the next receive";
  unsigned long waiting = 0;
  // Counts the waiting bytes without taking them: "more" gives 4, and the receive below still gets
  // all four.
  EXPECT_EQ(sockets.ioctlsocket(static_cast<std::int16_t>(socket), wsa::kFIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 4u);
  EXPECT_EQ(sockets.recv(socket, buffer, sizeof(buffer), 0), 4);

  server.CloseClient();
  ASSERT_TRUE(test::PumpUntil([&] { return notified == 22; })) << "a closed connection is noticed as one";
  // Zero bytes means that the other side closed in good order, as opposed to an error.
  EXPECT_EQ(sockets.recv(socket, buffer, sizeof(buffer), 0), 0);
  EXPECT_EQ(sockets.closesocket(static_cast<std::int16_t>(socket)), 0);
  EXPECT_EQ(sockets.closesocket(static_cast<std::int16_t>(socket)), wsa::kSOCKET_ERROR);
  // A handle it never opened (or has closed) is never touched, even when
  // its number now belongs to another descriptor of the process.
  for (std::int16_t other : {std::int16_t{0}, static_cast<std::int16_t>(socket)}) {
    EXPECT_EQ(sockets.send(other, "x", 1, 0), wsa::kSOCKET_ERROR);
    EXPECT_EQ(sockets.WSAGetLastError(), wsa::kENOTSOCK);
  }
  EXPECT_EQ(sockets.WSACleanup(), 0);
  EXPECT_EQ(sockets.socket(wsa::kAF_INET, wsa::kSOCK_STREAM, 0), wsa::kINVALID_SOCKET);
  EXPECT_EQ(sockets.WSAGetLastError(), wsa::kNOTINITIALISED);
}

TEST(Sockets, AddressesConvertBothWays) {
  std::uint32_t address = Sockets::inet_addr("10.0.0.1");
  unsigned char bytes[4];
  std::memcpy(bytes, &address, 4);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{10, 0, 0, 1})) << "network byte order";
  // The swapped value is what a little-endian machine gives; network order puts the high byte
  // first in memory.
  EXPECT_EQ(Sockets::htons(0x1234), 0x3412);
  // This address has all bits set, the same value that reports a text that cannot be read, so the
  // two cannot be told apart.
  EXPECT_EQ(Sockets::inet_addr("255.255.255.255"), wsa::kINADDR_NONE);
  EXPECT_EQ(Sockets::inet_addr("a.b.c.d"), wsa::kINADDR_NONE);
  EXPECT_EQ(Sockets::inet_ntoa(Sockets::inet_addr("192.168.1.20")).value(), "192.168.1.20");
}

}  // namespace
}  // namespace kelda
