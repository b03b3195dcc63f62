#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QTimer>
#include <algorithm>
#include <chrono>

#include <thread>

#include "automation/Triggers.h"
#include "session/Session.h"
#include "net/OutputQueue.h"
#include "net/Send.h"
#include "platform/Sockets.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "support/RecordingView.h"
#include "screen/Scrollback.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;

// The client's own send buffer kept small, as a slow network keeps it, so
// that half a megabyte is more than the socket takes.
void SmallSendBuffer(Session& session) {
  // Needs an open connection, since it sets the option on the session's own socket. Linux doubles
  // the size it is given, which is still far below the half megabyte that the tests send.
  int size = 32 * 1024;
  ::setsockopt(session.state.connection.mudSocket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
}

// A connection whose triggers answer every coin, gathering the commands of
// a batch or not.
struct CoinGame {
  explicit CoinGame(bool gather)
      : connected("Welcome\r\n", test::IniWith("Connection", "GatherSends", gather ? "1" : nullptr, test::DefaultIni())) {
    connected.program.Write("trigger.txt", "coin,get coin\r\n");
    LoadTriggers(*connected.session);
  }
  std::uint64_t Sends() const { return connected.session->sockets->SendCalls(); }
  ConnectedProgram connected;
};

std::string Times(int count, const std::string& text) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

TEST(Send, TheCommandsOfABatchGoOutTogetherWhenGathered) {
  for (bool gather : {false, true}) {
    SCOPED_TRACE(gather ? "gathered" : "one by one");
    CoinGame game(gather);
    const std::uint64_t before = game.Sends();
    // Several receives' worth, read in one batch.
    game.connected.server.Send(Times(300, "a coin glints\r\n"));
    ASSERT_TRUE(game.connected.WaitForServer(Times(300, "get coin\r\n")));
    EXPECT_EQ(game.connected.server.Received(), Times(300, "get coin\r\n"));
    if (gather) {
      EXPECT_LE(game.Sends() - before, 2u);
    } else {
      EXPECT_EQ(game.Sends() - before, 300u);
    }
  }
}

// What a batch gathered never waits behind the player: it goes out before
// the password box opens, and before the program closes the connection.
TEST(Send, GatheredCommandsGoOutBeforeAQuestionAndBeforeAClose) {
  CoinGame game(true);
  Session& session = *game.connected.session;
  test::LoopbackServer& server = game.connected.server;
  std::string receivedWhileAsked;
  game.connected.program.desktop.whileInputOpen = [&](const test::AskedInput&) {
    for (int wait = 0; wait < 500 && server.Received().empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    receivedWhileAsked = server.Received();
  };
  game.connected.program.desktop.inputAnswers = {"secret"};
  server.Send("a coin glints\r\nPassword:\r\n");
  ASSERT_TRUE(game.connected.WaitForServer("get coin\r\nsecret\r\n"));
  EXPECT_EQ(receivedWhileAsked, "get coin\r\n");

  server.ClearReceived();
  {
    GatheredSends batch(session);
    SendToMud(session, "say bye");
    CloseConnection(session);
  }
  EXPECT_TRUE(test::PumpUntil([&] { return server.Received() == "say bye\r\n"; }));
}

TEST(Send, WithoutAConnectionNothingGoesOutAndTheTerminalSaysSo) {
  test::TestProgram program;
  Session& session = program.Start();
  SendToMud(session, "look");
  // No greeting came before it, so the notice is in slot 1.
  ASSERT_EQ(session.state.display.screenLast, 1);
  EXPECT_EQ(session.state.display.screenText[1], "\rKELDA:-Not sent, there is no connection: look\r");
  EXPECT_TRUE(program.desktop.messages.empty());
}

TEST(Send, TextGoesOutWithItsLineEndAndIsEchoed) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  ASSERT_TRUE(session.state.connection.echoSends);
  SendToMud(session, "look");
  SendToMud(session, "");
  ASSERT_TRUE(connected.WaitForServer("look\r\n\r\n"));
  EXPECT_EQ(connected.server.Received(), "look\r\n\r\n");
  EXPECT_EQ(session.state.display.screenText[2], "look\r\n");
  EXPECT_EQ(session.state.display.screenKind[2], "SEND");
  EXPECT_EQ(WindowsOf(session).terminalWindow->Caption(), "Send complete.");
}

TEST(Send, WhileAFilePlaysNoLineEndIsAdded) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.connection.echoSends = false;
  // Nothing marks the end of this text, so the "!" sent next joins it and the server sees the one
  // line "look!".
  SendToMud(session, "look", LineEnd::None);
  SendToMud(session, "!");
  ASSERT_TRUE(connected.WaitForServer("look!\r\n"));
  EXPECT_EQ(session.state.display.screenLast, 1) << "nothing echoed";
}

TEST(Send, SecretTextIsNeitherShownNorEchoed) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  test::RecordingView recorder(session);
  std::vector<std::string>& captions = recorder.captions;
  SendToMud(session, "pa55", LineEnd::Add, true);
  ASSERT_TRUE(connected.WaitForServer("pa55\r\n"));
  // The whole list is compared: "Sending " stands without the text, and there is no further
  // caption that could carry it.
  EXPECT_EQ(captions, (std::vector<std::string>{"Sending ", "Send complete."}));
  // The greeting is still the last line, although this test leaves the echo switch as it was.
  EXPECT_EQ(session.state.display.screenLast, 1);
}

TEST(Send, LongTextsReachTheServerWhole) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.connection.echoSends = false;
  std::string big(100000, 'z');
  SendToMud(session, big);
  // 100000 bytes and two for the line end; a single write may take less than that, so the rest has
  // to follow.
  ASSERT_TRUE(test::PumpUntil([&] { return connected.server.Received().size() >= big.size() + 2; }));
  EXPECT_EQ(connected.server.Received(), big + "\r\n");
}

// A send that fails for good tells its error, as it always did, and ends
// the connection; the program stays open on the scrollback.
TEST(Send, AFailedSendTellsItsErrorAndClosesTheConnectionButNeverEndsTheProgram) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.connection.echoSends = false;
  // The socket is gone from under the connection, so every send is refused.
  session.sockets->closesocket(static_cast<std::int16_t>(session.state.connection.mudSocket));
  test::RecordingView recorder(session);
  std::vector<std::string>& captions = recorder.captions;
  ASSERT_NO_THROW(SendToMud(session, "look"));
  EXPECT_EQ(connected.program.desktop.MessageTexts(),
            std::vector<std::string>{" 10038: Unable to continue socket may be closed "});
  auto retry = std::find(captions.begin(), captions.end(), "send look\r\n retry returned-1");
  ASSERT_NE(retry, captions.end());
  EXPECT_EQ(*std::prev(retry), "send look\r\n returned  10038");
  EXPECT_FALSE(session.state.connection.connected);
  std::vector<std::string> lines = connected.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "\rKELDA:-The connection failed and is closed. File > Connect connects again.\r");
  EXPECT_EQ(lines[2], "\rKELDA:-Not sent, there is no connection: look\r");
}

TEST(OutputQueue, KeepsTheOrderAndSendsEachWaitingAnswerOnce) {
  OutputQueue queue(nullptr);
  const std::string wont24 = "\xff\xfc\x18";
  EXPECT_TRUE(queue.Append("look\r\n"));
  EXPECT_TRUE(queue.AppendReplies(wont24));
  EXPECT_TRUE(queue.AppendReplies(wont24)) << "still waiting: taken as sent";
  EXPECT_TRUE(queue.AppendReplies("\xff\xfe\x18"));
  EXPECT_TRUE(queue.Append("say hi\r\n"));
  EXPECT_EQ(queue.Front(), "look\r\n" + wont24 + "\xff\xfe\x18" "say hi\r\n");

  queue.Consume(7);  // the answer has begun to go out: it still stands
  EXPECT_TRUE(queue.AppendReplies(wont24));
  EXPECT_EQ(queue.Size(), 13u);
  queue.Consume(2);
  EXPECT_TRUE(queue.AppendReplies(wont24)) << "gone out: a new offer has a new answer";
  EXPECT_EQ(queue.Front(), "\xff\xfe\x18" "say hi\r\n" + wont24);

  // A change of mind behind a waiting answer: the game must hear it, and the
  // change back, or it would be left believing the middle one.
  const std::string will24 = "\xff\xfb\x18";
  EXPECT_TRUE(queue.AppendReplies(will24 + wont24));
  EXPECT_EQ(queue.Front(), "\xff\xfe\x18" "say hi\r\n" + wont24 + will24 + wont24);
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
}

TEST(OutputQueue, HoldsAtMostItsLimitBesideOneWholeText) {
  OutputQueue queue(nullptr);
  const std::string paste(3 * OutputQueue::kLimitBytes, 'p');
  EXPECT_TRUE(queue.Append(paste)) << "an empty queue takes a text whole";
  EXPECT_FALSE(queue.Append("x"));
  EXPECT_FALSE(queue.AppendReplies("\xff\xfc\x18"));
  EXPECT_EQ(queue.Size(), paste.size()) << "what does not fit is not cut";
  queue.Consume(paste.size() - 10);
  EXPECT_TRUE(queue.Append(std::string(OutputQueue::kLimitBytes - 10, 'q')));
  EXPECT_FALSE(queue.Append("x"));
  EXPECT_EQ(queue.Size(), OutputQueue::kLimitBytes);
  EXPECT_EQ(queue.Front().substr(0, 11), "pppppppppp" "q");
}

// A game that stops reading never holds up the window: what the socket
// cannot take waits, in order, and goes out once the game reads again.
TEST(Send, WhatTheSocketCannotTakeWaitsInOrderUntilTheGameReads) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.connection.echoSends = false;
  connected.server.ClearReceived();
  // Reading stops before the send, so the paste can leave no faster than the buffers fill.
  connected.server.StopReading();
  SmallSendBuffer(session);
  const std::string paste(512 << 10, 'p');
  auto start = std::chrono::steady_clock::now();
  SendToMud(session, paste);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "a send never waits for the game";
  // If the buffers had taken the whole paste, nothing would be waiting and the checks on order
  // below would prove nothing.
  ASSERT_FALSE(session.output->Empty()) << "the buffers took it all: nothing was tested";

  // Offers that arrive meanwhile are answered behind the paste, each once.
  std::string offers;
  // Each DONT withdraws the DO before it, so the next DO is a new question. The answer to the
  // first is still waiting behind the paste and serves for the other 499.
  for (int i = 0; i < 500; ++i) offers += "\xff\xfd\x18\xff\xfe\x18";
  connected.server.Send(offers + "offers done\r\n");
  // The text after the offers shows that receiving goes on while sending is stuck, and that the
  // offers before it have been dealt with.
  ASSERT_TRUE(test::PumpUntil(
      [&] { return session.state.display.screenText[session.state.display.screenLast] == "offers done"; }));
  connected.Type("look");
  ASSERT_TRUE(session.state.connection.connected);
  EXPECT_TRUE(connected.program.desktop.messages.empty());

  connected.server.ResumeReadingAfter(0);
  // The paste with its line end, one WONT for option 0x18, then the command typed last: the order
  // in which they were queued.
  const std::string expected = paste + "\r\n\xff\xfc\x18look\r\n";
  ASSERT_TRUE(test::PumpUntil([&] { return connected.server.Received().size() >= expected.size(); }, 20000));
  EXPECT_TRUE(connected.server.Received() == expected) << "every byte once, in the order given";
  EXPECT_TRUE(session.output->Empty());
}

// A hostile game floods negotiations and never reads. The window keeps
// turning, the client's memory stays put, and once the game has taken
// nothing for the stall limit it is taken for gone; the program stays.
TEST(Send, AGameThatFloodsOffersAndNeverReadsIsTakenForGoneAndTheWindowNeverStops) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.connection.echoSends = false;
  // Shortened to 2000 ms so the test need not wait out the usual limit; the notice checked at the
  // end names the same 2 seconds.
  session.output->SetStallLimitForTest(2000);
  connected.server.StopReading();
  SmallSendBuffer(session);
  SendToMud(session, std::string(512 << 10, 'p'));
  ASSERT_FALSE(session.output->Empty());
  // Taken before the flood, as the base for the bound below: a refusal is 3 bytes, so one waiting
  // answer allows 3 more.
  const std::size_t waiting = session.output->Size();
  std::string flood;
  // 200000 pairs of 6 bytes, 1.2 MB. Had each DO its own answer in the queue, that would be 600000
  // bytes.
  for (int i = 0; i < 200000; ++i) flood += "\xff\xfd\x18\xff\xfe\x18";
  connected.server.Send(flood);

  // How long the window's events wait, at worst, while the flood lasts.
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  Clock::duration longest{};
  QTimer beat;
  // The timer is due every 10 ms, but it fires only when events are handled. A window held up
  // shows as a long gap, which is measured at the first tick after it.
  QObject::connect(&beat, &QTimer::timeout, [&] {
    longest = std::max(longest, Clock::now() - last);
    last = Clock::now();
  });
  beat.start(10);
  int echoes = 0;
  ASSERT_NO_THROW(test::PumpUntil(
      [&] {
        // The condition does the testing too: on each round it types a command that needs no
        // connection and checks that its line appears at once, then looks whether the connection
        // has ended.
        connected.Type("#echo alive " + std::to_string(++echoes));
        EXPECT_EQ(session.state.display.screenText[session.state.display.screenLast],
                  "\rKELDA:-alive " + std::to_string(echoes) + "\r");
        EXPECT_LE(session.output->Size(), waiting + 3) << "one waiting answer at most";
        return !session.state.connection.connected;
      },
      20000));
  beat.stop();
  EXPECT_LT(longest, std::chrono::seconds(3)) << "a stall of the old send lasted 10 s";
  EXPECT_FALSE(session.state.connection.connected);
  EXPECT_TRUE(connected.program.desktop.messages.empty());
  std::vector<std::string> lines = connected.Lines();
  // Searched for instead of indexed, because the number of #echo lines before it depends on how
  // often the condition ran.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "\rKELDA:-The game has read nothing of what was sent for 2 seconds, so it is taken for gone "
                      "and the connection is closed. File > Connect connects again.\r"),
            lines.end());
}

// More than the queue holds while the game reads nothing: taken for gone,
// and the command that did not fit is told, never silently dropped.
TEST(Send, AFullQueueEndsTheConnectionAndTellsTheCommandThatDidNotFit) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.connection.echoSends = false;
  connected.server.StopReading();
  SmallSendBuffer(session);
  // Pieces of 32000 bytes are small beside the limit, so the queue fills step by step and one of
  // them finds no room. The bound of 1000 sends, 32 MB, ends the loop even if the connection stays
  // open.
  const std::string chunk(32000, 'f');
  int sent = 0;
  while (session.state.connection.connected && sent < 1000) {
    // The loop pumps no events of its own, so the full queue has to end the connection within a
    // send and not at a later timer tick.
    SendToMud(session, chunk);
    ++sent;
  }
  ASSERT_FALSE(session.state.connection.connected);
  EXPECT_TRUE(session.output->Empty()) << "what waited went with the connection";
  EXPECT_TRUE(connected.program.desktop.messages.empty());
  std::vector<std::string> lines = connected.Lines();
  // The greeting and the two lines checked below are the least there can be; those two are counted
  // from the end.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2],
            "\rKELDA:-The game has stopped reading: more than 1 MB waits to go out, so the connection is closed. "
            "File > Connect connects again.\r");
  // The piece that did not fit is told whole, after the reason for the close.
  EXPECT_EQ(lines.back(), "\rKELDA:-Not sent, there is no connection: " + chunk + "\r");
}

}  // namespace
}  // namespace kelda
