// The connection's life with the [Connection] keys: the server box, failures
// in words that leave the program open, connecting again, and encrypted games.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <Qt>
#include <deque>
#include <fstream>

#include "session/Session.h"
#include "command/Runs.h"
#include "command/CommandLine.h"
#include "net/Connect.h"
#include "net/Dialer.h"
#include "net/LineAssembler.h"
#include "net/Reconnect.h"
#include "net/Send.h"
#include "platform/Sockets.h"
#include "settings/Settings.h"
#include "support/CoreProgram.h"
#include "screen/Caption.h"
#include "support/Ini.h"
#include "support/LoopbackPorts.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"
#include "support/TlsGame.h"
#include "screen/Caption.h"

namespace kelda {
namespace {

using test::CoreProgram;
using test::IniWith;
using test::LoopbackServer;
using test::PumpFor;
using test::PumpUntil;
using test::ScriptedDesktop;
using test::ShownMessage;

// Turns a port number into the text that the addresses, box answers and expected messages are
// built from.
std::string Port(int port) { return std::to_string(port); }

// The shipped keys of the connection on the classic terminal, whose slots
// the tests read back.
std::string ConnectionIni(const char* autoReconnect = "0", std::string ini = test::DefaultIni()) {
  ini = IniWith("Connection", "ServerBox", "1", ini);
  ini = IniWith("Connection", "StayOpen", "1", ini);
  return IniWith("Connection", "AutoReconnect", autoReconnect, ini);
}

// The terminal's lines, without the marks of a local line.
std::vector<std::string> Shown(const Session& session) {
  // Slots count from 1 up to and including screenLast, so an empty terminal gives an empty list.
  std::vector<std::string> lines;
  const SharedState& state = session.state;
  for (int slot = 1; slot <= state.display.screenLast; ++slot) {
    std::string line = state.display.screenText[static_cast<std::size_t>(slot)];
    // The mark is eight characters long, the carriage return included, so substr(8) leaves just
    // the words. rfind with position 0 matches only at the start, so the same text further along
    // in a line is left alone.
    if (line.rfind("\rKELDA:-", 0) == 0) line = line.substr(8);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The whole line has to match, not a part of it. A test that knows only some of the words searches
// AllShown instead.
bool ShowsLine(const Session& session, const std::string& text) {
  for (const std::string& line : Shown(session)) {
    if (line == text) return true;
  }
  return false;
}

// Puts the lines into one text, each closed by a newline, both for the messages of failed checks
// and for searching by a fragment.
std::string AllShown(const Session& session) {
  std::string all;
  for (const std::string& line : Shown(session)) all += line + "\n";
  return all;
}

// Short limits, so that a silent server times out within the test.
void QuickDialer(Session& session, std::shared_ptr<TlsContext> tls = nullptr) {
  // Both limits are 1000 ms, which the timeout message gives as "timed out after 1 s". The session
  // owns the dialer, so this replaces the one it had; it has to happen in beforeStartUp, before
  // Start dials the server on the command line.
  session.dialer = std::make_unique<Dialer>(DialOptions{1000, 1000, NameResolver::SystemLookup, std::move(tls)});
}

// Pumps events until the connection is made and gives false after 15 s. The game's greeting may
// still be on its way when this returns, so a test that needs it waits for that line as well.
bool WaitConnected(Session& session) {
  return PumpUntil([&] { return session.state.connection.connected; }, 15000);
}

// Holds as soon as no dial is under way, whether it ended in a connection or a failure. It is also
// true if no dial has begun, so the checks after it have to tell which it was.
bool WaitDialled(Session& session) {
  return PumpUntil([&] { return !session.state.connection.dialing; }, 15000);
}

TEST(ServerBox, TheCommandLineNamesTheServerAsPlayersWriteItAndItIsRemembered) {
  LoopbackServer server;
  server.SetGreeting("Hello there\r\n");
  CoreProgram program(ConnectionIni());
  // The blanks around the address are there to be dropped: the caption, the settings and the
  // recent list below hold it without them.
  Session& session = program.Start("  localhost:" + Port(server.Port()) + " ");
  EXPECT_TRUE(session.state.connection.dialing) << "the window is live while the name is looked up";
  ASSERT_TRUE(WaitConnected(session)) << AllShown(session);
  ASSERT_TRUE(PumpUntil([&] { return ShowsLine(session, "Hello there"); })) << AllShown(session);
  EXPECT_TRUE(ShowsLine(session, "Connected to localhost:" + Port(server.Port()) + ".")) << AllShown(session);
  EXPECT_TRUE(program.desktop.inputs.empty());
  EXPECT_TRUE(program.desktop.messages.empty());
  // The caption carries the host and port as typed, with no mark, since this connection is plain.
  EXPECT_EQ(program.view.mainCaption, "localhost:" + Port(server.Port()));
  // The name as typed, so that it survives a change of the game's address.
  EXPECT_EQ(ReadSetting(session.settings, key::kMudName), "localhost");
  EXPECT_EQ(ReadSetting(session.settings, key::kMudPort), Port(server.Port()));
  EXPECT_EQ(ReadSetting(session.settings, key::kMudTls.key), "0");
  // Recent1 is the newest entry; a plain server is kept there without a scheme in front.
  EXPECT_EQ(ReadSetting(session.settings, section::kConnection, "Recent1"), "localhost:" + Port(server.Port()));
}

TEST(ServerBox, OffersTheSavedServerAndTheRecentOnesNewestFirstAndKeepsTen) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  const std::string here = "127.0.0.1:" + Port(server.Port());
  std::string ini = ConnectionIni();
  ini = IniWith("Mud", "Mudname", "mud.example.org", ini);
  ini = IniWith("Mud", "Port", "4000", ini);
  ini = IniWith("Mud", "TLS", "1", ini);
  std::vector<std::string> recent;
  // Fills every slot of the list, game1 in the first and newest, so that any server added has to
  // push another one out.
  for (int slot = 1; slot <= kRecentServers; ++slot) {
    recent.push_back("game" + std::to_string(slot) + ".example.org:23");
    ini = IniWith("Connection", "Recent" + std::to_string(slot), recent.back().c_str(), ini);
  }
  CoreProgram program(ini);
  Session& session = program.Start();

  // The scripted desktop takes its answers from this queue while ConnectCommand runs, so the
  // answer has to be there before the call.
  program.desktop.inputAnswers = {here};
  ConnectCommand(session);
  ASSERT_EQ(program.desktop.inputs.size(), 1u);
  EXPECT_EQ(program.desktop.inputs[0].prompt, "Server (host:port)");
  EXPECT_EQ(program.desktop.inputs[0].offered, "tls://mud.example.org:4000") << "[Mud] TLS=1";
  EXPECT_EQ(program.desktop.inputs[0].choices, recent);
  ASSERT_TRUE(WaitConnected(session));
  // Two entries came in at the front, the server just connected to and the one [Mud] named before.
  // That leaves room for game1 to game8, so now[9] is recent[7], and game9 and game10 are gone.
  std::vector<std::string> now = RecentServers(session);
  ASSERT_EQ(now.size(), 10u) << "the oldest went";
  EXPECT_EQ(now[0], here);
  EXPECT_EQ(now[1], "tls://mud.example.org:4000") << "[Mud] names another now: kept as played, encrypted";
  EXPECT_EQ(now[9], recent[7]);

  // One that is there already moves to the front, once.
  program.desktop.inputAnswers = {here};
  ConnectCommand(session);
  // The connected flag alone could still be that of the first connection, so the server's count of
  // two is what shows that a new one was made.
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 2 && session.state.connection.connected; }));
  now = RecentServers(session);
  EXPECT_EQ(now.size(), 10u);
  EXPECT_EQ(std::count(now.begin(), now.end(), here), 1);
  EXPECT_EQ(program.desktop.inputs[1].offered, here) << "the last server is offered next";
  // There is one question in the whole test, asked by the second connect only, because at the
  // first there was no connection to close.
  EXPECT_EQ(program.desktop.MessageTexts(),
            std::vector<std::string>{"You are connected to " + here + ". Close that connection and connect again?"});
}

TEST(ServerBox, AFormThatNamesNoServerSaysWhyAndAsksAgainAndCancelChangesNothing) {
  CoreProgram program(ConnectionIni());
  Session& session = program.Start();
  const std::string before = program.Ini();
  // The first answer has a blank where the colon belongs. The second cancels the box, which ends
  // the asking.
  program.desktop.inputAnswers = {"mud.example.org 4000", ScriptedDesktop::kCancel};
  ConnectCommand(session);
  ASSERT_EQ(program.desktop.messages.size(), 1u);
  // The message has to show the form that would have worked, host and port joined by a colon.
  EXPECT_NE(program.desktop.messages[0].text.find("mud.example.org:4000"), std::string::npos)
      << program.desktop.messages[0].text;
  ASSERT_EQ(program.desktop.inputs.size(), 2u);
  EXPECT_EQ(program.desktop.inputs[1].offered, "mud.example.org 4000") << "what was typed, to mend";
  EXPECT_FALSE(session.state.connection.dialing);
  // The whole ini is compared, so neither the text that was refused nor the cancel may leave a
  // trace, for instance in the recent list.
  EXPECT_EQ(program.Ini(), before);
}

TEST(StayOpen, EachFailureIsToldInWordsWithTheServersNameAndTheProgramStays) {
  // One port turns connections away and the other does not answer, which gives a failure at once
  // and one that has to run into the dialer's limit.
  test::RefusingPort refusing;
  test::SilentPort silent;
  struct Case {
    std::string server;
    std::string words;
  };
  // The name ends in .invalid, a top-level domain reserved so that it does not resolve, which
  // makes the lookup fail on any network.
  const std::vector<Case> cases = {
      {"127.0.0.1:" + Port(refusing.Port()),
       "Could not connect to 127.0.0.1:" + Port(refusing.Port()) + ": the connection was refused."},
      {"nosuchhost.invalid:4000", "Could not connect to nosuchhost.invalid:4000: no such host."},
      {"127.0.0.1:" + Port(silent.Port()),
       "Could not connect to 127.0.0.1:" + Port(silent.Port()) + ": timed out after 1 s."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.server);
    // A new program for each case, so that the lines and captions of one failure can't satisfy the
    // checks of the next.
    CoreProgram program(ConnectionIni());
    program.beforeStartUp = [](Session& session) { QuickDialer(session); };
    // A pointer, since the assignment happens inside ASSERT_NO_THROW and a reference could not be
    // declared there and used after it.
    Session* session = nullptr;
    ASSERT_NO_THROW(session = &program.Start(each.server));
    ASSERT_TRUE(WaitDialled(*session));
    EXPECT_TRUE(ShowsLine(*session, each.words)) << AllShown(*session);
    EXPECT_TRUE(program.desktop.messages.empty()) << "told in the terminal, not in a box";
    EXPECT_FALSE(session->state.connection.connected);
    EXPECT_EQ(session->state.display.caption, "Not connected to " + each.server + ".");
    // The Winsock numbers for these failures, 10061 for refused, 10060 for timed out and 11001 for
    // host not found, all contain "100", so one search covers the three.
    EXPECT_EQ(AllShown(*session).find("100"), std::string::npos) << "no error number of another system";
  }
}

TEST(StayOpen, WithoutItTheFirstConnectsFailureEndsTheProgramInWords) {
  test::RefusingPort refusing;
  // Only ServerBox is set here; StayOpen keeps what the default ini says.
  CoreProgram program(IniWith("Connection", "ServerBox", "1", test::DefaultIni()));
  Session& session = program.Start("127.0.0.1:" + Port(refusing.Port()));
  bool ended = false;
  QElapsedTimer waited;
  waited.start();
  // The end of the program arrives as an exception thrown while events are processed, after Start
  // has returned. The loop is therefore written out with a catch of its own, and gives up after 10
  // s if nothing is thrown.
  while (!ended && waited.elapsed() < 10000) {
    try {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } catch (const test::ProgramEnded&) {
      ended = true;
    }
    QThread::msleep(5);
  }
  ASSERT_TRUE(ended);
  // Here the words go into a message box, the only one, and not just into the terminal, which
  // closes with the program.
  EXPECT_EQ(program.desktop.MessageTexts(),
            std::vector<std::string>{"Could not connect to 127.0.0.1:" + Port(refusing.Port()) +
                                     ": the connection was refused."});
  (void)session;
}

TEST(StayOpen, KeepsTheProgramOpenWithTheTwoBoxesOfOldToo) {
  test::RefusingPort refusing;
  // Without ServerBox the connect is tried and fails within Start itself, so the box is there on
  // return and no events have to be pumped.
  CoreProgram program(IniWith("Connection", "StayOpen", "1", test::DefaultIni()));
  Session* session = nullptr;
  ASSERT_NO_THROW(session = &program.Start("127.0.0.1:" + Port(refusing.Port())));
  ASSERT_EQ(program.desktop.messages.size(), 1u);
  // Only the start of the text is checked, by rfind at position 0; what follows the dash is left
  // open.
  EXPECT_EQ(program.desktop.messages[0].text.rfind("Connect failed - ", 0), 0u);
  EXPECT_FALSE(session->state.connection.connected);
  EXPECT_TRUE(ShowsLine(*session, "Not connected. File > Connect tries again.")) << AllShown(*session);
}

TEST(StayOpen, ASendThatFailsIsToldInWordsWithoutABox) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  CoreProgram program(ConnectionIni());
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(WaitConnected(session));
  // The socket is gone from under the connection, so every send is refused.
  session.sockets->closesocket(static_cast<std::int16_t>(session.state.connection.mudSocket));
  ASSERT_NO_THROW(SendToMud(session, "look"));
  EXPECT_TRUE(program.desktop.messages.empty());
  // The failed send itself marks the connection closed: no events are pumped between SendToMud and
  // this check.
  EXPECT_FALSE(session.state.connection.connected);
  EXPECT_TRUE(ShowsLine(session, "The connection to " + server.Address() +
                                     " failed (the connection is closed) and is closed. File > Connect connects again."))
      << AllShown(session);
}

TEST(Connecting, EscapeStopsAConnectUnderWayAndNothingIsToldAfter) {
  test::SilentPort silent;
  CoreProgram program(ConnectionIni());
  program.beforeStartUp = [](Session& session) { QuickDialer(session); };
  Session& session = program.Start("127.0.0.1:" + Port(silent.Port()));
  // 200 ms is well within the dialer's limit of 1000 ms, so the dial is still under way when
  // Escape is pressed.
  PumpFor(200);
  ASSERT_TRUE(session.state.connection.dialing);
  // True means that the key was used to stop something. The last check of this test sees false for
  // the same key once nothing is being dialled.
  EXPECT_TRUE(CommandLineKeyDown(session, Qt::Key_Escape));
  EXPECT_FALSE(session.state.connection.dialing);
  EXPECT_TRUE(ShowsLine(session, "Connecting stopped."));
  // About 800 ms of the dial's limit were left, so after another 1500 ms a dial that was still
  // alive would have reported its timeout.
  PumpFor(1500);
  EXPECT_EQ(AllShown(session).find("Could not connect"), std::string::npos) << AllShown(session);
  EXPECT_FALSE(CommandLineKeyDown(session, Qt::Key_Escape)) << "nothing left to stop";
}

TEST(Reconnect, TheWaitsGrowUpToTheirBound) {
  // The first argument is the first wait in seconds, the second the number of the try. The wait
  // doubles with each try: 5, 10, 20, 40.
  EXPECT_EQ(ReconnectWait(5, 1), 5);
  EXPECT_EQ(ReconnectWait(5, 2), 10);
  EXPECT_EQ(ReconnectWait(5, 4), 40);
  // Doubling alone would give 5 times 64, or 320 s, which is over the bound. The thousandth try,
  // in the next line, shows that the doubling stops there and does not overflow.
  EXPECT_EQ(ReconnectWait(5, 7), kLongestReconnectWaitS);
  EXPECT_EQ(ReconnectWait(5, 1000), kLongestReconnectWaitS);
}

TEST(Reconnect, AfterTheGameDropsThePlayerButNotAfterQuit) {
  LoopbackServer server;
  server.SetGreeting("Welcome\r\n");
  CoreProgram program(ConnectionIni("1"));
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(WaitConnected(session));
  session.state.connection.echoSends = false;

  // The game drops the player: connected again after a second, each step
  // told in one line. The second is the reconnect timer's: it is seen set,
  // and runs out at once.
  server.Send("half a li");
  server.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return session.ReconnectTimer->isActive(); })) << AllShown(session);
  EXPECT_EQ(session.ReconnectTimer->interval(), 1000);
  // The timer is stopped first, because it would otherwise fire later and start a second try
  // beside the one made here.
  session.ReconnectTimer->stop();
  ReconnectNow(session);  // as the timer does
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 2 && ShowsLine(session, "Welcome"); }, 15000))
      << AllShown(session);
  std::vector<std::string> shown = Shown(session);
  // Cuts away everything up to and including the unfinished line, so that the list compared next
  // holds only what was told after the drop, in its order.
  shown.erase(shown.begin(), std::find(shown.begin(), shown.end(), "half a li") + 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"The game closed the connection; connecting again in 1 s (Escape stops it).",
                                             "Connecting again to " + server.Address() + " (try 1).",
                                             "Connected to " + server.Address() + ".", "Welcome"}))
      << AllShown(session);
  EXPECT_TRUE(session.lineAssembler->Waiting().empty()) << "nothing of the old connection is left";
  EXPECT_FALSE(session.state.connection.reconnecting);

  // The player leaves: the game's closing the connection then is no drop.
  SendToMud(session, "QUIT");
  // The close has to come after the game has read QUIT; closing sooner would test a plain drop
  // instead.
  ASSERT_TRUE(PumpUntil([&] { return server.Received().find("QUIT\r\n") != std::string::npos; }));
  server.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return !session.state.connection.connected; }));
  // Gives a reconnect that was wrongly planned the time to show itself before the timer and the
  // count are looked at.
  PumpFor(50);
  EXPECT_FALSE(session.ReconnectTimer->isActive()) << "no try is due";
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_FALSE(session.state.connection.reconnecting);
}

// A game that takes the connection and drops it at once is tried ever more
// slowly; one that kept the player for a while starts the waits afresh.
TEST(Reconnect, AConnectionThatEndsSoonAfterItWasMadeIsAFailedTry) {
  LoopbackServer server;
  server.SetGreeting("Welcome\r\n");
  CoreProgram program(ConnectionIni("1"));
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(WaitConnected(session));
  // Closes the player's connection and waits until the session plans to reconnect. The unchanged
  // count shows that the next try has not been made yet.
  auto dropped = [&](int connections) {
    server.CloseClient();
    return PumpUntil([&] { return session.state.connection.reconnecting; }) && server.Connections() == connections;
  };
  // Takes the place of the timer running out, and waits until the server has counted the new
  // connection, since only that tells it from the one before.
  auto tryNow = [&](int connections) {
    // The timer's wait, without waiting it.
    session.ReconnectTimer->stop();
    ReconnectNow(session);
    return PumpUntil([&] { return server.Connections() == connections && session.state.connection.connected; });
  };
  auto told = [&](int seconds) {
    return ShowsLine(session, "The game closed the connection; connecting again in " + std::to_string(seconds) +
                                  " s (Escape stops it).");
  };
  // Each connection is made and then dropped at once. Were a made connection enough to start the
  // waits afresh, 1 s would be told three times instead of 1, 2 and 4.
  for (int wait : {1, 2, 4}) {
    SCOPED_TRACE(wait);
    const int connections = server.Connections();
    ASSERT_TRUE(dropped(connections)) << AllShown(session);
    EXPECT_TRUE(told(wait)) << AllShown(session);
    ASSERT_TRUE(tryNow(connections + 1)) << AllShown(session);
  }
  EXPECT_TRUE(ShowsLine(session, "Connecting again to " + server.Address() + " (try 3)."));

  // From here a connection counts as short only below 50 ms. This one lives for at least 100 ms,
  // so its drop is told with a wait of 1 s and not with the 8 s that would come next.
  session.state.connection.shortConnectionMs = 50;
  PumpFor(100);
  ASSERT_TRUE(dropped(server.Connections()));
  // The last line is compared instead of calling told(1), because the line with 1 s is in the
  // terminal from the first round already.
  EXPECT_EQ(Shown(session).back(), "The game closed the connection; connecting again in 1 s (Escape stops it).");
}

TEST(Reconnect, EscapeStopsTheWaitAndFileReconnectConnectsAtOnce) {
  LoopbackServer server;
  server.SetGreeting("Welcome\r\n");
  // With a first wait of 30 s the timer can't run out during the test, so the second connection
  // comes from the command alone.
  CoreProgram program(ConnectionIni("30"));
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(WaitConnected(session));
  server.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return session.state.connection.reconnecting; }));
  EXPECT_TRUE(CommandLineKeyDown(session, Qt::Key_Escape));
  EXPECT_FALSE(session.ReconnectTimer->isActive());
  EXPECT_TRUE(ShowsLine(session, "Connecting again stopped."));

  // Works although Escape has just stopped the reconnecting: that ends the waiting, not the
  // knowledge of which server was last.
  ReconnectCommand(session);
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 2 && session.state.connection.connected; }));
  EXPECT_TRUE(program.desktop.inputs.empty()) << "no box: the last server";
}

TEST(Reconnect, AfterAFailedConnectToAnotherServerGoesToTheLastOneMadeAndTheCaptionsNameTheFailedOne) {
  LoopbackServer server;
  server.SetGreeting("Welcome\r\n");
  test::RefusingPort refusing;
  // An address that is refused, so the connect to it fails after the first connection has been
  // given up.
  const std::string other = "127.0.0.1:" + Port(refusing.Port());
  CoreProgram program(ConnectionIni());
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(WaitConnected(session));

  program.desktop.inputAnswers = {other};
  program.desktop.messageAnswers = {MessageAnswer::Yes};  // close the connection there is
  ConnectCommand(session);
  ASSERT_TRUE(WaitDialled(session));
  ASSERT_TRUE(ShowsLine(session, "Could not connect to " + other + ": the connection was refused."))
      << AllShown(session);
  EXPECT_EQ(session.state.display.caption, "Not connected to " + other + ".");
  EXPECT_EQ(program.view.mainCaption, other + " - not connected");
  // With this switch the terminal's caption is put in words, server first and state after. The
  // caption held in the session state, checked above, keeps its own form.
  session.state.desktop.captionsInWords = true;
  EXPECT_EQ(ShownTerminalCaption(session), other + " - not connected");

  // The failed address was the last one typed, yet the command goes to the server that a
  // connection was really made to.
  ReconnectCommand(session);
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 2 && session.state.connection.connected; }))
      << AllShown(session);
  EXPECT_EQ(ShownTerminalCaption(session), server.Address() + " - connected");
  EXPECT_EQ(program.desktop.inputs.size(), 1u) << "no box: the last server a connection was made to";
}

// A file of commands, a pause in it, the rest of the line that read it and a
// pause typed meanwhile all belong to the connection they began under: the
// game drops it during the pause, and none of them reaches the next one,
// where the game would read them as a login name.
TEST(Reconnect, WhatWaitsOnAPauseStopsWithItsConnection) {
  LoopbackServer server;
  server.SetGreeting("Welcome\r\n");
  CoreProgram program(IniWith("Replay", "AnyLineEnd", "1", ConnectionIni("1")));
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(WaitConnected(session));
  program.Write("login.txt", "say one\r\n#pause 5\r\nsay two\r\n");
  // Does what a player does: puts the line on the command line and submits it.
  auto type = [&](const std::string& line) {
    program.view.commandLine = line;
    SubmitCommandLine(session);
  };
  // Both timers are set before the file is read, so they fall into its pause of 5 s. The second
  // pause is typed at 100 ms and has to queue behind the first; the drop comes at 200 ms, with
  // both still waiting.
  QTimer::singleShot(100, [&] { type("#pause 1;say held"); });
  QTimer::singleShot(200, [&] { server.CloseClient(); });
  QElapsedTimer waited;
  waited.start();
  type("#read login.txt;say after");
  ASSERT_TRUE(PumpUntil([&] { return session.runs->Waiting() < 0; }, 3000));
  // Left to run out, the file's pause would take 5 s, so anything under 2 s shows that the drop
  // ended it.
  EXPECT_LT(waited.elapsed(), 2000) << "the pause stopped with its connection";
  EXPECT_TRUE(ShowsLine(session, "Pausing for 1 seconds after the pause under way")) << AllShown(session);
  EXPECT_TRUE(ShowsLine(session, "Pause stopped: the connection has ended, and nothing after the pause is run."));
  EXPECT_TRUE(ShowsLine(session, "File login.txt stopped: the connection has ended."));

  // Here the reconnect timer is left to run its own second, so that the new connection comes about
  // as it would in play.
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 2 && session.state.connection.connected; }))
      << AllShown(session);
  EXPECT_TRUE(PumpUntil([&] {
    return ShowsLine(session, "A pause held behind another is not run, nor what came after it: the connection has ended.");
  })) << AllShown(session);
  // Longer than the held pause of 1 s, so a "say held" that had survived would have reached the
  // new connection by now.
  PumpFor(1200);
  EXPECT_EQ(server.Received(), "") << "nothing of the old connection goes into the new one";

  // A pause on the new connection waits its time and what follows it runs.
  type("#pause 0.1;say later");
  ASSERT_TRUE(PumpUntil([&] { return server.Received() == "say later\r\n"; })) << server.Received();
}

// An encrypted game on this machine, with the test's own authority in
// place of the system's store.
class EncryptedGame : public ::testing::Test {
 protected:
  // Starts a new program in place of the one before, which is destroyed. A Session reference from
  // an earlier call is therefore dead after the next one. The dialer with the test's authority is
  // put in by the hook, before the command line's server is dialled.
  Session& Play(const std::string& commandLine, const std::string& ini) {
    program = std::make_unique<CoreProgram>(ini);
    program->beforeStartUp = [this](Session& session) {
      std::string failure;
      QuickDialer(session, TlsContext::Create({authority.Pem()}, &failure));
    };
    return program->Start(commandLine);
  }
  Session& Play(const std::string& commandLine) { return Play(commandLine, ConnectionIni()); }
  std::string Tls() const { return "tls://127.0.0.1:" + Port(game.Port()); }
  std::string Server() const { return "127.0.0.1:" + Port(game.Port()); }

  // Has to stand before the game, since members are built in the order they are declared and the
  // game's certificate is issued by this authority. The program stands last and so goes first,
  // while its game is still there.
  test::TestAuthority authority;
  test::TlsGame game{authority.Issue({"IP:127.0.0.1"})};
  std::unique_ptr<CoreProgram> program;
};

TEST_F(EncryptedGame, IsPlayedAsAPlainOneAndTheCaptionsSayItIsEncrypted) {
  game.SetGreeting("Welcome, encrypted\r\n");
  Session& session = Play(Tls());
  ASSERT_TRUE(WaitConnected(session)) << AllShown(session);
  ASSERT_TRUE(PumpUntil([&] { return ShowsLine(session, "Welcome, encrypted"); })) << AllShown(session);
  EXPECT_TRUE(program->desktop.messages.empty()) << "a certificate that passes asks nothing";
  EXPECT_TRUE(session.state.connection.encrypted);
  EXPECT_EQ(program->view.mainCaption, Server() + " (encrypted)");
  // The captions in words say it too.
  session.state.desktop.captionsInWords = true;
  EXPECT_EQ(ShownTerminalCaption(session), Server() + " (encrypted) - connected");
  EXPECT_EQ(ShownMainCaption(session, ""), Server() + " (encrypted) - connected - " + session.state.appTitle);
  session.state.desktop.captionsInWords = false;
  EXPECT_TRUE(ShowsLine(session, "Connected to " + Server() + " (encrypted)."));
  EXPECT_EQ(ReadSetting(session.settings, key::kMudTls.key), "1");
  SendToMud(session, "look");
  ASSERT_TRUE(PumpUntil([&] { return game.Received().find("look\r\n") != std::string::npos; }));

  // The game closing the connection is noticed, as on a plain one.
  game.ClosePlayer(false);
  ASSERT_TRUE(PumpUntil([&] { return !session.state.connection.connected; })) << AllShown(session);
  session.state.desktop.captionsInWords = true;
  // The mark for encryption is gone as soon as the connection is.
  EXPECT_EQ(ShownTerminalCaption(session), Server() + " - connection closed");
}

TEST_F(EncryptedGame, TheSavedServerIsEncryptedWithMudTls) {
  std::string ini = ConnectionIni();
  ini = IniWith("Mud", "Mudname", "127.0.0.1", ini);
  ini = IniWith("Mud", "Port", Port(game.Port()).c_str(), ini);
  ini = IniWith("Mud", "TLS", "1", ini);
  Session& session = Play("", ini);
  ConnectCommand(session);
  ASSERT_EQ(program->desktop.inputs.size(), 1u);
  EXPECT_EQ(program->desktop.inputs[0].offered, Tls());
  ASSERT_TRUE(WaitConnected(session));
  EXPECT_TRUE(session.state.connection.encrypted);
}

// A game the player has played encrypted is never connected in clear: not
// by the boxes of old, nor written as a plain host:port once a start with
// another server on the command line has taken [Mud] over.
TEST_F(EncryptedGame, AServerPlayedEncryptedIsEncryptedHoweverItIsReached) {
  const std::string tlsPort = Port(game.Port());
  auto savedEncrypted = [&](std::string ini) {
    ini = IniWith("Mud", "Mudname", "127.0.0.1", ini);
    ini = IniWith("Mud", "Port", tlsPort.c_str(), ini);
    return IniWith("Mud", "TLS", "1", ini);
  };
  // Returns nothing, because ASSERT_TRUE needs a void function; when it fails it leaves this
  // lambda only, not the test around it. Finding the password in the TLS game's received text
  // shows that it came over the encrypted connection.
  auto sendsThePasswordEncrypted = [&](Session& session) {
    ASSERT_TRUE(WaitConnected(session)) << AllShown(session);
    EXPECT_TRUE(session.state.connection.encrypted);
    SendToMud(session, "secretpassword");
    EXPECT_TRUE(PumpUntil([&] { return game.Received().find("secretpassword\r\n") != std::string::npos; }));
  };
  {
    SCOPED_TRACE("File > Connect with the boxes of old offers the saved server");
    Session& session = Play("", savedEncrypted(test::DefaultIni()));
    ConnectCommand(session);
    // The boxes of old ask for host and port one after the other, so there are two inputs, and
    // neither shows that the server is encrypted.
    ASSERT_EQ(program->desktop.inputs.size(), 2u);
    EXPECT_EQ(program->desktop.inputs[0].offered, "127.0.0.1");
    sendsThePasswordEncrypted(session);
  }
  struct Case {
    const char* name;
    std::string ini;
    std::deque<std::string> typed;  // the encrypted game, written plain
  };
  const Case cases[] = {
      {"the boxes of old", test::DefaultIni(), {"127.0.0.1", tlsPort}},
      {"the server box", ConnectionIni(), {"127.0.0.1:" + tlsPort}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    LoopbackServer plain;
    plain.SetGreeting("plain\r\n");
    // The first evening: the ini names the encrypted game, but the command line names a plain one,
    // which takes over [Mud].
    Session& session = Play(plain.Address(), savedEncrypted(each.ini));
    ASSERT_TRUE(WaitConnected(session));
    EXPECT_FALSE(session.state.connection.encrypted) << "a plain game is played plain";
    EXPECT_EQ(ReadSetting(session.settings, key::kMudPort), Port(plain.Port()));
    // With TLS back at 0 this key can no longer tell that the other game is encrypted. The second
    // start has to know it from something else in the same ini.
    EXPECT_EQ(ReadSetting(session.settings, key::kMudTls.key), "0") << "[Mud] TLS says how the server [Mud] names is played";

    // Another evening, with the kelda.ini that start left.
    Session& later = Play("", program->Ini());
    program->desktop.inputAnswers = each.typed;
    ConnectCommand(later);
    sendsThePasswordEncrypted(later);
  }
}

TEST_F(EncryptedGame, ACertificateForAnotherHostConnectsOnlyIfThePlayerAgrees) {
  // Issued by the authority that the program trusts, so the host name is the only thing wrong with
  // it.
  game.SetCertificate(authority.Issue({"DNS:other.test"}));
  program = nullptr;
  Session& refused = Play(Tls());
  // Setting the answer after Play is early enough, since the question comes up only once events
  // are pumped.
  program->desktop.messageAnswers = {MessageAnswer::No};
  ASSERT_TRUE(WaitDialled(refused));
  ASSERT_EQ(program->desktop.messages.size(), 1u);
  const ShownMessage& asked = program->desktop.messages[0];
  EXPECT_EQ(asked.buttons, MessageButtons::YesNoDefaultNo) << "Enter and Escape say no";
  EXPECT_NE(asked.text.find("it is for other.test, not for 127.0.0.1"), std::string::npos) << asked.text;
  EXPECT_FALSE(refused.state.connection.connected);
  EXPECT_TRUE(ShowsLine(refused, "Not connected to " + Server() + ": its certificate was not accepted."));
  // Nothing is stored for this server after a no. After the yes further down the same key has a
  // value.
  EXPECT_TRUE(IsNoDefault(ReadSetting(refused.settings, section::kCertificates, "127.0.0.1:" + Port(game.Port()))));

  // A new program with a fresh ini, so the question comes again. The references to the refused
  // session and its message are not to be used from here on.
  Session& agreed = Play(Tls());
  program->desktop.messageAnswers = {MessageAnswer::Yes};
  ASSERT_TRUE(WaitConnected(agreed));
  EXPECT_EQ(program->desktop.messages.size(), 1u);
  EXPECT_FALSE(IsNoDefault(ReadSetting(agreed.settings, section::kCertificates, "127.0.0.1:" + Port(game.Port()))));
}

TEST_F(EncryptedGame, ASelfSignedCertificateAcceptedOnceIsPinnedAndAChangedOneRefused) {
  // Made for the right address but signed by itself, so it is the missing authority that is asked
  // about.
  test::TestCertificate first = test::SelfSigned({"IP:127.0.0.1"});
  game.SetCertificate(first);
  Session& session = Play(Tls());
  program->desktop.messageAnswers = {MessageAnswer::Yes};
  ASSERT_TRUE(WaitConnected(session));
  ASSERT_EQ(program->desktop.messages.size(), 1u);
  EXPECT_NE(program->desktop.messages[0].text.find("self-signed"), std::string::npos);
  // The pin is the certificate's fingerprint, stored under host:port, so the same host on another
  // port has an entry of its own.
  EXPECT_EQ(ReadSetting(session.settings, section::kCertificates, "127.0.0.1:" + Port(game.Port())), first.fingerprint);

  // The same certificate again: trusted without a question about it (the
  // one question is whether to leave the connection that is open).
  const std::string leave =
      "You are connected to " + Server() + " (encrypted). Close that connection and connect again?";
  program->desktop.messages.clear();
  ReconnectCommand(session);
  // The flag is still true from the first connection, so the second handshake is what shows that
  // the new one was made.
  ASSERT_TRUE(PumpUntil([&] { return game.Handshakes() == 2 && session.state.connection.connected; }));
  EXPECT_EQ(program->desktop.MessageTexts(), std::vector<std::string>{leave});

  // Another one: refused with a warning.
  game.SetCertificate(test::SelfSigned({"IP:127.0.0.1"}));
  program->desktop.messages.clear();
  ReconnectCommand(session);
  // The first message is the question about leaving the open connection, the second the warning,
  // which is why messages[1] is read below.
  ASSERT_TRUE(PumpUntil([&] { return program->desktop.messages.size() == 2; }));
  ASSERT_TRUE(WaitDialled(session));
  EXPECT_FALSE(session.state.connection.connected);
  const ShownMessage& warning = program->desktop.messages[1];
  EXPECT_EQ(warning.icon, MessageIcon::Critical);
  EXPECT_EQ(warning.text.rfind("WARNING: the certificate of " + Server() + " has changed", 0), 0u) << warning.text;
  // The pin stays as it was: refusing the new certificate must not put its fingerprint in place of
  // the accepted one.
  EXPECT_EQ(ReadSetting(session.settings, section::kCertificates, "127.0.0.1:" + Port(game.Port())), first.fingerprint);
}

// Nothing waits on the player: the connection is closed and the terminal
// warns before the box is shown, and the box only tells.
TEST_F(EncryptedGame, AChangedCertificateIsRefusedAtOnceWithItsWarning) {
  game.SetCertificate(test::SelfSigned({"IP:127.0.0.1"}));
  const std::string pin = "127.0.0.1:" + Port(game.Port());
  // "AA:BB" is too short to be the fingerprint of a real certificate, so the very first connect
  // already meets a changed one.
  Session& session = Play(Tls(), IniWith("Certificates", pin.c_str(), "AA:BB", ConnectionIni()));
  bool endedWhileOpen = false;
  bool warnedWhileOpen = false;
  bool closedWhileOpen = false;
  // Runs while the box is on the screen and not yet answered. It only notes what it sees; the
  // checks come after the box is gone.
  program->desktop.whileMessageOpen = [&](const ShownMessage& shown) {
    // Pumps events under the open box until the game sees its connection end, so the closing can't
    // depend on the player's answer.
    endedWhileOpen = PumpUntil([&] { return game.Ended() == 1; }, 5000);
    warnedWhileOpen = !Shown(session).empty() && Shown(session).back() == shown.text;
    closedWhileOpen = !session.state.connection.dialing && !session.state.connection.connected &&
                      session.state.display.caption == "Not connected to " + Server() + ".";
  };
  ASSERT_TRUE(PumpUntil([&] { return !program->desktop.messages.empty(); }, 15000)) << AllShown(session);
  EXPECT_EQ(program->desktop.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(program->desktop.messages[0].text.rfind("WARNING: the certificate of " + Server() + " has changed", 0), 0u);
  EXPECT_TRUE(endedWhileOpen) << "the game saw the connection end before the box was answered";
  EXPECT_TRUE(warnedWhileOpen) << AllShown(session);
  EXPECT_TRUE(closedWhileOpen);
  // The warning is the only line: no "Could not connect" or "Not connected" line follows it for
  // the same refusal.
  EXPECT_EQ(Shown(session).size(), 1u) << "said once: " << AllShown(session);
  EXPECT_EQ(ReadSetting(session.settings, section::kCertificates, pin), "AA:BB");
}

// TLS 1.2 refuses in the handshake, TLS 1.3 at the first read: either way
// the terminal says what the game wants.
TEST_F(EncryptedGame, AGameThatWantsAClientCertificateSaysSoInWords) {
  const std::string wants =
      "it accepts only players who show a certificate of their own, a client certificate, which this program does "
      "not offer";
  game.RequireClientCertificate();
  // TLS 1.3 goes first, because both rounds use the same game and the second one lowers what it
  // offers.
  for (bool tls12 : {false, true}) {
    SCOPED_TRACE(tls12 ? "TLS 1.2" : "TLS 1.3");
    if (tls12) game.OfferTls12AtMost();
    Session& session = Play(Tls());
    // Under TLS 1.3 the client has finished its handshake before the server judges its
    // certificate, so the program has a connection that then fails. Under TLS 1.2 the refusal
    // comes within the handshake, and no connection was made.
    const std::string said = tls12 ? "Could not connect to " + Server() + ": " + wants + "."
                                   : "The connection to " + Server() + " failed (" + wants + ") and is closed.";
    EXPECT_TRUE(PumpUntil([&] { return AllShown(session).find(said) != std::string::npos; }, 10000))
        << AllShown(session);
    EXPECT_FALSE(session.state.connection.connected);
  }
}

TEST_F(EncryptedGame, AFiveThousandLineBurstArrivesWhole) {
  std::string burst;
  // The lines come to 168,893 bytes. A TLS record holds at most 16,384 bytes of text, so the burst
  // needs at least eleven records, and lines are cut at their borders.
  for (int line = 1; line <= 5000; ++line) burst += "Line " + std::to_string(line) + " of the burst, in order\r\n";
  Session& session = Play(Tls());
  ASSERT_TRUE(WaitConnected(session));
  // Logging is turned on before the burst is sent, so that its first line is in the file too.
  session.state.log.logFileName = program->Path("burst.log");
  session.state.log.loggingEnabled = true;
  game.Send(burst);
  // Opens and reads the file afresh on each call, since it grows while events are pumped. A log
  // that is not there yet reads as empty text.
  auto logged = [&] {
    std::ifstream in(program->Path("burst.log"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Waits for the last line only; whether the others are there, and in order, is checked below.
  ASSERT_TRUE(PumpUntil([&] { return logged().find("Line 5000 of the burst") != std::string::npos; }, 20000));
  std::string log = logged();
  std::string expected;
  std::size_t at = 0;
  for (int line = 1; line <= 5000; ++line) {
    std::string text = "Line " + std::to_string(line) + " of the burst, in order";
    at = log.find(text, at);
    ASSERT_NE(at, std::string::npos) << "line " << line;
    at += text.size();
  }
}

}  // namespace
}  // namespace kelda
