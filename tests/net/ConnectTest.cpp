/*
 * Runs a session's connect sequence over real loopback sockets, from the command line and from the
 * menu, and checks what it shows, stores and leaves open. Answers to the input boxes are queued in
 * the scripted desktop before the step that asks for them; afterwards its records of boxes,
 * messages and sleeps are compared with what is expected. A command line given to the program
 * makes it connect during start-up, so socket limits have to be set in beforeStartUp. Starts that
 * should give a usable session go through Start or ConnectedProgram, and those that should end the
 * program through StartExpectingEnd.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QTimer>
#include <deque>

#include "session/Session.h"
#include "net/Connect.h"
#include "net/ReceiveTimers.h"
#include "platform/Sockets.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "support/RecordingView.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::DefaultIni;
using test::IniWith;
using test::LoopbackServer;
using test::ScriptedDesktop;
using test::TestProgram;

// A loopback port that nothing listens on.
int ClosedPort() {
  // The port in the address stays 0, so bind lets the system pick a free one and getsockname reads
  // back which. The socket never listens and is closed before the return, so a connect to the port
  // is refused at once instead of timing out.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

TEST(Connect, FromTheCommandLineWithoutPrompts) {
  ConnectedProgram connected("Hello there\r\n");
  Session& session = *connected.session;
  EXPECT_TRUE(connected.program.desktop.inputs.empty());
  EXPECT_TRUE(connected.program.desktop.messages.empty());
  EXPECT_TRUE(session.state.connection.connected);
  EXPECT_TRUE(session.state.connection.autoConnect);
  std::string port = std::to_string(connected.server.Port());
  EXPECT_EQ(WindowsOf(session).mainWindow->Caption(), "127.0.0.1:" + port);
  EXPECT_EQ(ReadSetting(session.settings, key::kMudName), "127.0.0.1");
  EXPECT_EQ(ReadSetting(session.settings, key::kMudPort), port);
  EXPECT_EQ(session.receiveTimers->Reader.interval(), 300);
  EXPECT_TRUE(session.receiveTimers->Reader.isActive());
  EXPECT_TRUE(session.sockets->IsRegistered(session.state.connection.mudSocket));
  // The first receive was made by the connect itself.
  ASSERT_GE(session.state.display.screenLast, 1);
  // Screen slots count from 1, and the line is kept without its CR and LF. The assertion before
  // this stops the test when no line has arrived.
  EXPECT_EQ(session.state.display.screenText[1], "Hello there");
  // A connect that succeeds at once pauses a single time, for 250; failed attempts pause for 1000
  // each, as the tests further down show.
  EXPECT_EQ(connected.program.desktop.sleeps, (std::vector<int>{250}));
}

TEST(Connect, AHostNameIsResolvedAndStoredInItsNumericForm) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  TestProgram program;
  Session& session = program.Start("localhost:" + std::to_string(server.Port()));
  // Both the state and the settings hold the resolved address, so the name that was typed is not
  // what the next connect offers.
  EXPECT_EQ(session.state.connection.mudAddress, "127.0.0.1");
  EXPECT_EQ(ReadSetting(session.settings, key::kMudName), "127.0.0.1");
  EXPECT_TRUE(server.Connected());
}

TEST(Connect, AMalformedCommandLineFallsBackToThePrompts) {
  // In turn: no colon at all, no address before it, and no port after it. Each makes the whole
  // line invalid, so both boxes are asked even where one half was usable.
  for (std::string line : {"127.0.0.1", ":23", "127.0.0.1:"}) {
    LoopbackServer server;
    server.SetGreeting("hi\r\n");
    TestProgram program;
    // The blanks around the address are part of the case: the connection must still be made and
    // the address kept without them.
    program.desktop.inputAnswers = {" 127.0.0.1 ", std::to_string(server.Port())};
    Session& session = program.Start(line);
    ASSERT_EQ(program.desktop.messages.size(), 1u) << line;
    EXPECT_EQ(program.desktop.messages[0].text, "Invalid command line! " + line);
    ASSERT_EQ(program.desktop.inputs.size(), 2u);
    EXPECT_EQ(program.desktop.inputs[0].prompt,
              "Enter the Telnet address for the MUD. Do NOT include the port number");
    EXPECT_EQ(program.desktop.inputs[0].title, "Internet address for the Mud");
    EXPECT_EQ(program.desktop.inputs[1].prompt, "Enter the port #");
    EXPECT_EQ(program.desktop.inputs[1].title, "Port :");
    EXPECT_TRUE(server.Connected()) << line;
    EXPECT_EQ(session.state.connection.mudAddress, "127.0.0.1");
  }
}

TEST(Connect, TheMenuOffersTheLastServer) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  // The stored port differs from the one the server listens on, so the 4000 offered below can only
  // come from the settings, while the connection follows what is typed.
  TestProgram program(IniWith("Mud", "Port", "4000", DefaultIni()));
  Session& session = program.Start();
  // Attached after start-up, so that the first caption it holds is the first one of this connect.
  test::RecordingView recorder(session);
  std::vector<std::string>& captions = recorder.captions;
  program.desktop.inputAnswers = {"127.0.0.1", std::to_string(server.Port())};
  WindowsOf(session).mainWindow->connectAction->trigger();

  ASSERT_EQ(program.desktop.inputs.size(), 2u);
  EXPECT_EQ(program.desktop.inputs[0].prompt,
            "Enter the Telnet address in numeric format. Do NOT include the port number");
  EXPECT_EQ(program.desktop.inputs[0].offered, "127.0.0.1");
  EXPECT_EQ(program.desktop.inputs[1].offered, "4000");
  EXPECT_TRUE(server.Connected());
  std::string socket = std::to_string(session.state.connection.mudSocket);
  char host[128] = {};
  ::gethostname(host, sizeof(host));
  ASSERT_GE(captions.size(), 3u);
  // The caption grows in three steps, each repeating the one before and adding to it: the socket,
  // then the local host, then the server and the result.
  EXPECT_EQ(captions[0], "Opening Socket  " + socket);
  EXPECT_EQ(captions[1], "Opening Socket  " + socket + " from " + host);
  EXPECT_EQ(captions[2], "Opening Socket  " + socket + " from " + host + " to 127.0.0.1:" +
                             std::to_string(server.Port()) + " - Connection Established!");
}

TEST(Connect, WithoutStoredServerBothPromptsOfferNoDefault) {
  std::string ini = IniWith("Mud", "Mudname", nullptr, DefaultIni());
  ini = IniWith("Mud", "Port", nullptr, ini);
  TestProgram program(ini);
  Session& session = program.Start();
  // An empty address is an answer and not a cancel: the port box still follows, and cancelling
  // that one ends the command before anything is opened.
  program.desktop.inputAnswers = {"", ScriptedDesktop::kCancel};
  ConnectCommand(session);
  ASSERT_EQ(program.desktop.inputs.size(), 2u);
  EXPECT_EQ(program.desktop.inputs[0].offered, "No default");
  EXPECT_EQ(program.desktop.inputs[1].offered, "No default");
}

// A port is a whole number from 1 to 65535. Anything else is refused with a
// message and asked for again, from the command line as from the menu.
TEST(Connect, APortThatIsNoneIsRefusedAndAskedForAgain) {
  // 0 and 65536 lie just outside the range. "12x", "2.5" and "1e2" begin with a valid number, so
  // they are refused only if the whole text is checked.
  for (const char* port : {"abc", "12x", "70000", "65536", "0", "-1", "2.5", "1e2", "+23"}) {
    LoopbackServer server;
    server.SetGreeting("hi\r\n");
    TestProgram program;
    const std::string good = std::to_string(server.Port());
    // The bad port is met twice, first in the command line and then as typed into the box. That
    // gives two refusals and three boxes: the address, the port, and the port again without asking
    // for the address anew.
    program.desktop.inputAnswers = {"127.0.0.1", port, good};
    Session& session = program.Start(std::string("127.0.0.1:") + port);
    const std::string refused = std::string("'") + port + "' is not a port: enter a whole number from 1 to 65535.";
    EXPECT_EQ(program.desktop.MessageTexts(), (std::vector<std::string>{refused, refused})) << port;
    ASSERT_EQ(program.desktop.inputs.size(), 3u) << port;
    EXPECT_EQ(program.desktop.inputs[0].offered, "127.0.0.1");
    EXPECT_EQ(program.desktop.inputs[1].offered, port) << "what was typed, to mend";
    EXPECT_EQ(program.desktop.inputs[2].prompt, "Enter the port #");
    EXPECT_TRUE(session.state.connection.connected) << port;
    EXPECT_TRUE(server.Connected()) << port;
    EXPECT_EQ(ReadSetting(session.settings, key::kMudPort), good);
  }
}

// Cancel in either box leaves everything as it was: no connection is made
// or closed, nothing is stored, and the program goes on.
TEST(Connect, CancelInEitherBoxLeavesEverythingAsItWas) {
  TestProgram program(IniWith("Mud", "Port", "4000", DefaultIni()));
  Session& session = program.Start();
  // One session goes through all three passes, so anything a cancelled pass left behind would show
  // in the next. The passes cancel at the address, at the port, and at the port asked again after
  // a refusal.
  for (std::deque<std::string> answers :
       std::vector<std::deque<std::string>>{{ScriptedDesktop::kCancel},
                                            {"127.0.0.1", ScriptedDesktop::kCancel},
                                            {"127.0.0.1", "x", ScriptedDesktop::kCancel}}) {
    program.desktop.inputAnswers = answers;
    const std::string ini = program.Ini();
    ASSERT_NO_THROW(WindowsOf(session).mainWindow->connectAction->trigger());
    EXPECT_FALSE(session.state.connection.connected);
    EXPECT_FALSE(session.state.connection.connecting);
    EXPECT_EQ(session.state.connection.mudAddress, "");
    EXPECT_EQ(session.state.connection.mudPort, "");
    EXPECT_EQ(program.Ini(), ini);
  }
  // Messages add up over the passes, so this also shows that cancelling itself brings up no
  // message: only the "x" of the last pass does.
  EXPECT_EQ(program.desktop.MessageTexts(),
            std::vector<std::string>{"'x' is not a port: enter a whole number from 1 to 65535."});

  // At start-up, after a command line that names no port, likewise.
  TestProgram started;
  started.desktop.inputAnswers = {ScriptedDesktop::kCancel};
  Session& atStart = started.Start("127.0.0.1:abc");
  EXPECT_FALSE(atStart.state.connection.connected);
  EXPECT_EQ(started.desktop.inputs.size(), 1u);

  // While connected: the connection stays open and in use.
  ConnectedProgram connected("hi\r\n");
  connected.program.desktop.messageAnswers = {MessageAnswer::Yes};
  connected.program.desktop.inputAnswers = {ScriptedDesktop::kCancel};
  connected.session->state.connection.autoConnect = false;
  WindowsOf(*connected.session).mainWindow->connectAction->trigger();
  EXPECT_TRUE(connected.session->state.connection.connected);
  // Still one connection means no second one was opened; the typed command arriving at the server
  // then shows that the first is still the one in use.
  EXPECT_EQ(connected.server.Connections(), 1);
  connected.Type("look");
  EXPECT_TRUE(connected.WaitForServer("look\r\n"));
}

TEST(Connect, WholePortNumbersGoOnTheWireAsTheyAre) {
  struct Case {
    const char* port;
    int wire;
  } cases[] = {{"40000", 40000}, {" 23 ", 23}, {"65535", 65535}, {"0002", 2}};
  for (const Case& c : cases) {
    TestProgram program;
    program.beforeStartUp = [](Session& session) { session.sockets->SetLimitsForTest(500, 500, 500); };
    // Nothing listens on these ports here, so each attempt fails; the
    // address record shows what was tried.
    program.StartExpectingEnd(std::string("127.0.0.1:") + c.port);
    // The record holds the port in network byte order, hence ntohs. Port 23 is stored as the bytes
    // 00 17 (hex), which a little-endian machine would read as 5888 without it.
    EXPECT_EQ(ntohs(program.session->state.connection.serverAddress.port), c.wire) << c.port;
  }
}

TEST(Connect, AnAddressThatDoesNotResolveEnds) {
  TestProgram program;
  // The top-level name "invalid" is reserved and never resolves, so the outcome does not depend on
  // the network the test runs in.
  EXPECT_EQ(program.StartExpectingEnd("nosuchhost.invalid:23"), 0);
  EXPECT_EQ(program.desktop.MessageTexts(),
            std::vector<std::string>{"DNS addressing not currently supported - Please use numeric IP address"});
}

TEST(Connect, ARefusedConnectionTriesThreeTimesThenEnds) {
  TestProgram program;
  int port = ClosedPort();
  EXPECT_EQ(program.StartExpectingEnd("127.0.0.1:" + std::to_string(port)), 0);
  // 10061 is the Winsock number for a refused connection. Three attempts leave three pauses but a
  // single message, so the error is told only once they have all failed.
  EXPECT_EQ(program.desktop.MessageTexts(), std::vector<std::string>{"Connect failed - 10061"});
  EXPECT_EQ(program.desktop.sleeps, (std::vector<int>{1000, 1000, 1000}));
  EXPECT_TRUE(program.session->state.connection.connected) << "set before the address is known";
}

// A loopback server whose queue of connections waiting to be accepted is
// full, so that a new connect hears nothing and times out.
class FullServer {
 public:
  FullServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 0);
    // The same record then carries the port the system chose, and the fillers use it to connect.
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Nobody accepts, and Linux still queues a connection at a backlog of 0, so several fillers
    // are needed to use up the room. They are non-blocking because a connect that finds the queue
    // full would otherwise hang here; the pause after the loop gives the handshakes time to
    // finish.
    for (int& filler : fillers_) {
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    ::usleep(50000);
  }
  ~FullServer() {
    for (int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  int fillers_[3] = {-1, -1, -1};
};

TEST(Connect, EveryAttemptIsARealOneAndTellsItsOwnError) {
  FullServer server;
  TestProgram program;
  program.beforeStartUp = [](Session& session) { session.sockets->SetLimitsForTest(300, 300, 300); };
  EXPECT_EQ(program.StartExpectingEnd("127.0.0.1:" + std::to_string(server.Port())), 0);
  // A socket left half-way through a timed-out connect would refuse the
  // next attempts at once with 10037.
  EXPECT_EQ(program.desktop.MessageTexts(), std::vector<std::string>{"Connect failed - 10060"});
  // A timeout is retried with the same pauses as a refusal.
  EXPECT_EQ(program.desktop.sleeps, (std::vector<int>{1000, 1000, 1000}));
}

TEST(Connect, TheFirstReceiveWaitsOnlySoLongForASilentServer) {
  LoopbackServer server;  // says nothing
  TestProgram program;
  program.beforeStartUp = [](Session& session) { session.sockets->SetLimitsForTest(2000, 300, 2000); };
  Session& session = program.Start(server.Address());
  // Start-up has returned without a line from the server, yet the socket is registered, so text
  // that comes later can still be received.
  EXPECT_TRUE(session.sockets->IsRegistered(session.state.connection.mudSocket));
  EXPECT_EQ(session.state.display.screenLast, 0);
  server.Send("late\r\n");
  // The line is sent after the first receive has given up, so it reaches the screen only while
  // events are being processed.
  EXPECT_TRUE(test::PumpUntil([&] { return session.state.display.screenLast >= 1; }));
  EXPECT_EQ(session.state.display.screenText[1], "late");
}

}  // namespace
}  // namespace kelda
