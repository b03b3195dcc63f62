/*
 * Runs a Connector against loopback ports that refuse, accept or stay silent, and checks the
 * single Connection it hands to its callback: a socket, or a failure text without one. The answer
 * arrives through the Qt event loop, so each test calls Start and then pumps events. Cancelling
 * and destroying the connector are tried too.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <optional>

#include "platform/Connector.h"
#include "support/LoopbackPorts.h"
#include "support/LoopbackServer.h"

namespace kelda {
namespace {

using test::LoopbackAddress;
using test::LoopbackServer;
using test::PumpFor;
using test::PumpUntil;
using test::RefusingPort;
using test::SilentPort;

std::optional<Connection> Connect(Connector& connector, std::vector<NetworkAddress> addresses) {
  std::optional<Connection> result;
  connector.Start(std::move(addresses), [&](Connection connection) { result = std::move(connection); });
  EXPECT_FALSE(result) << "told from inside Start";
  // The 15 s limit outlasts the default connect timeout of 10 s, so one silent address still ends
  // in the connector's own answer.
  PumpUntil([&] { return result.has_value(); }, 15000);
  return result;
}

TEST(Connector, ARefusedConnectSaysSo) {
  RefusingPort refusing;
  Connector connector;
  std::optional<Connection> result = Connect(connector, {LoopbackAddress(refusing.Port())});
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->socket);
  EXPECT_EQ(result->failure, "the connection was refused");
}

TEST(Connector, EachAddressIsTriedInTurn) {
  RefusingPort refusing;
  LoopbackServer server;
  Connector connector;
  std::optional<Connection> result =
      Connect(connector, {LoopbackAddress(refusing.Port()), LoopbackAddress(server.Port())});
  ASSERT_TRUE(result);
  // The refusing port was tried first, so an empty text shows its failure was not carried into the
  // result.
  EXPECT_EQ(result->failure, "");
  ASSERT_TRUE(result->socket);
  EXPECT_EQ(result->address.Text(), "127.0.0.1");
  EXPECT_TRUE(PumpUntil([&] { return server.Connected(); }));
}

TEST(Connector, AServerThatNeverAnswersTimesOutWhileTheWindowStaysLive) {
  SilentPort silent;
  Connector connector(1000);
  int ticks = 0;
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
  ticking.start(10);
  auto started = std::chrono::steady_clock::now();
  std::optional<Connection> result = Connect(connector, {LoopbackAddress(silent.Port())});
  ASSERT_TRUE(result);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
  EXPECT_FALSE(result->socket);
  EXPECT_EQ(result->failure, "timed out after 1 s");
  // Ticks 10 ms apart over a second come to about 100; a Start that blocked the event loop would
  // leave next to none.
  EXPECT_GT(ticks, 10);
  EXPECT_EQ(Connector().TimeoutMs(), 10000);
  EXPECT_EQ(TimedOutAfter(kConnectTimeoutMs), "timed out after 10 s");
}

TEST(Connector, CancelStopsTheConnectAndNothingIsToldAfter) {
  SilentPort silent;
  Connector connector(1000);
  bool told = false;
  connector.Start({LoopbackAddress(silent.Port())}, [&](Connection) { told = true; });
  PumpFor(100);
  EXPECT_TRUE(connector.Busy());
  connector.Cancel();
  EXPECT_FALSE(connector.Busy());
  // With the 100 ms before, this runs past the 1000 ms timeout, so a deadline left pending by
  // Cancel would show as an answer.
  PumpFor(1500);
  EXPECT_FALSE(told);
}

TEST(Connector, AConnectorMayGoFromInsideItsOwnAnswer) {
  RefusingPort refusing;
  auto connector = std::make_unique<Connector>();
  std::string failure;
  connector->Start({LoopbackAddress(refusing.Port())}, [&](Connection connection) {
    // The text is copied out first, because reset destroys the connector while its callback is
    // still running.
    failure = connection.failure;
    connector.reset();
  });
  EXPECT_TRUE(PumpUntil([&] { return !connector; }));
  EXPECT_EQ(failure, "the connection was refused");
}

}  // namespace
}  // namespace kelda
