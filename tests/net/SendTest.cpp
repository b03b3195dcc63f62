#include <gtest/gtest.h>

#include "app/Session.h"
#include "net/Send.h"
#include "platform/Winsock.h"
#include "support/Network.h"
#include "terminal/Scrollback.h"
#include "terminal/Statform.h"

namespace kelda {
namespace {

using test::ConnectedProgram;

TEST(Send, WithoutAConnectionNothingGoesOutAndTheTerminalSaysSo) {
  test::TestProgram program;
  Session& session = program.Start();
  SendToMud(session, "look");
  ASSERT_EQ(session.state.screenLast, 1);
  EXPECT_EQ(session.state.screenText[1], "\rKELDA:-Not sent, there is no connection: look\r");
  EXPECT_TRUE(program.desktop.messages.empty());
}

TEST(Send, TextGoesOutWithItsLineEndAndIsEchoed) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  ASSERT_TRUE(session.state.echoSends);
  SendToMud(session, "look");
  SendToMud(session, "");
  ASSERT_TRUE(connected.WaitForServer("look\r\n\r\n"));
  EXPECT_EQ(connected.server.Received(), "look\r\n\r\n");
  EXPECT_EQ(session.state.screenText[2], "look\r\n");
  EXPECT_EQ(session.state.screenKind[2], "SEND");
  EXPECT_EQ(session.statform->Caption(), "Send complete.");
}

TEST(Send, WhileAFilePlaysNoLineEndIsAdded) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.filePlaying = true;
  session.state.echoSends = false;
  SendToMud(session, "look");
  session.state.filePlaying = false;
  SendToMud(session, "!");
  ASSERT_TRUE(connected.WaitForServer("look!\r\n"));
  EXPECT_EQ(session.state.screenLast, 1) << "nothing echoed";
}

TEST(Send, SecretTextIsNeitherShownNorEchoed) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  std::vector<std::string> captions;
  session.statform->captionLog = &captions;
  SendToMud(session, "pa55", true);
  ASSERT_TRUE(connected.WaitForServer("pa55\r\n"));
  EXPECT_EQ(captions, (std::vector<std::string>{"Sending ", "Send complete."}));
  EXPECT_EQ(session.state.screenLast, 1);
}

TEST(Send, LongTextsReachTheServerWhole) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  session.state.echoSends = false;
  std::string big(100000, 'z');
  SendToMud(session, big);
  ASSERT_TRUE(test::PumpUntil([&] { return connected.server.Received().size() >= big.size() + 2; }));
  EXPECT_EQ(connected.server.Received(), big + "\r\n");
}

TEST(Send, AServerThatStopsReadingEndsTheProgramAfterTheRetry) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  // Each stall is waited out for a while before it counts as a failure.
  session.winsock->SetLimitsForTest(Winsock::kConnectLimitMs, Winsock::kReceiveLimitMs, 300);
  session.state.echoSends = false;
  connected.server.StopReading();
  std::vector<std::string> captions;
  session.statform->captionLog = &captions;
  const std::string chunk(32000, 'f');
  bool ended = false;
  for (int i = 0; i < 4000 && !ended; ++i) {
    try {
      SendToMud(session, chunk);
    } catch (const test::ProgramEnded&) {
      ended = true;
    }
  }
  ASSERT_TRUE(ended) << "the socket's buffers never filled";
  EXPECT_EQ(connected.program.desktop.MessageTexts(),
            std::vector<std::string>{" 10035: Unable to continue socket may be closed "});
  ASSERT_GE(captions.size(), 3u);
  EXPECT_EQ(captions[captions.size() - 2], "send ffffffffff returned  10035");
  EXPECT_EQ(captions.back(), "send ffffffffff retry returned-1");
}

}  // namespace
}  // namespace kelda
