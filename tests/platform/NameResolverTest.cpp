/*
 * Checks that NameResolver turns a host and port into addresses or a failure text, and hands them
 * over through the Qt event loop rather than from inside Start. Most tests put their own look-up
 * function in place of the system's: one counts its calls, another blocks until released. The
 * blocking one holds a look-up open while the test cancels or destroys the resolver, then lets it
 * finish to see whether a late answer gets through.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <QTimer>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/NameResolver.h"
#include "support/LoopbackServer.h"

namespace kelda {
namespace {

using test::PumpFor;
using test::PumpUntil;

// A look-up that waits until the test lets it answer, as a slow name server
// keeps the system's resolver waiting.
class HeldLookup {
 public:
  NameResolver::Lookup Lookup() {
    // The function holds its own copy of the state pointer. Waiting gives up the mutex, so Started
    // and Release can take it meanwhile. Since released is never set back, a look-up that begins
    // after Release returns at once.
    return [state = state_](const std::string&, std::uint16_t) {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->started = true;
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return state->released; });
      return NameResolver::SystemLookup("127.0.0.1", 4000);
    };
  }
  bool Started() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->started;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
  };
  // Shared with the worker, which may outlive the test's own objects.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

int PortOf(const NetworkAddress& address) {
  // The port sits in a different struct for each family, in network byte order: 4000 is stored as
  // bytes 0F A0, which a little-endian machine would read as 40975 without ntohs.
  if (address.Family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address.storage)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&address.storage)->sin_port);
}

std::optional<Resolution> Resolve(NameResolver& resolver, const std::string& host, std::uint16_t port) {
  std::optional<Resolution> result;
  resolver.Start(host, port, [&](Resolution resolution) { result = std::move(resolution); });
  EXPECT_FALSE(result) << "told from inside Start";
  PumpUntil([&] { return result.has_value(); });
  return result;
}

TEST(NameResolver, NumericAddressesOfBothFamiliesWithTheSystemResolver) {
  // Numeric forms: the system reads them without asking any name server.
  NameResolver resolver;
  std::optional<Resolution> ipv4 = Resolve(resolver, "127.0.0.1", 4000);
  ASSERT_TRUE(ipv4);
  ASSERT_EQ(ipv4->addresses.size(), 1u) << ipv4->failure;
  EXPECT_EQ(ipv4->addresses[0].Family(), AF_INET);
  EXPECT_EQ(ipv4->addresses[0].Text(), "127.0.0.1");
  EXPECT_EQ(PortOf(ipv4->addresses[0]), 4000);

  std::optional<Resolution> ipv6 = Resolve(resolver, "::1", 23);
  ASSERT_TRUE(ipv6);
  ASSERT_EQ(ipv6->addresses.size(), 1u) << ipv6->failure;
  EXPECT_EQ(ipv6->addresses[0].Family(), AF_INET6);
  EXPECT_EQ(ipv6->addresses[0].Text(), "::1");
  EXPECT_EQ(PortOf(ipv6->addresses[0]), 23);
}

TEST(NameResolver, AnInvalidNameIsNoSuchHostWithoutAskingAnyNameServer) {
  int asked = 0;
  NameResolver resolver([&asked](const std::string&, std::uint16_t) {
    ++asked;
    return Resolution{};
  });
  // The three names cover a plain ending, mixed case with a trailing dot, and the bare label.
  for (const char* name : {"nosuchhost.invalid", "Mud.Example.INVALID.", "invalid"}) {
    SCOPED_TRACE(name);
    std::optional<Resolution> result = Resolve(resolver, name, 4000);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->addresses.empty());
    EXPECT_EQ(result->failure, "no such host");
  }
  EXPECT_EQ(asked, 0);
  // Only a whole last label counts: the first name ends in org, and in the second the word is just
  // part of a label.
  EXPECT_FALSE(NameResolver::IsInvalidName("invalid.example.org"));
  EXPECT_FALSE(NameResolver::IsInvalidName("myinvalid"));
}

TEST(NameResolver, TheWindowStaysLiveWhileANameResolvesAndCancelDropsTheAnswer) {
  HeldLookup held;
  NameResolver resolver(held.Lookup());
  bool told = false;
  resolver.Start("mud.example.org", 4000, [&](Resolution) { told = true; });
  int ticks = 0;
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
  ticking.start(10);
  // Waiting for the look-up to start makes Cancel meet one that is really running; the five ticks
  // show the event loop turning meanwhile.
  ASSERT_TRUE(PumpUntil([&] { return held.Started() && ticks >= 5; }));
  EXPECT_TRUE(resolver.Busy());

  resolver.Cancel();
  EXPECT_FALSE(resolver.Busy());
  // Released only after Cancel, so the look-up does produce an answer that has to be dropped.
  held.Release();
  PumpFor(200);
  EXPECT_FALSE(told);

  // The next look-up is answered as usual.
  std::optional<Resolution> next = Resolve(resolver, "127.0.0.1", 23);
  // The same look-up function answers here with its fixed address and port 4000, not the 23 asked
  // for, so only the number of addresses is checked.
  ASSERT_TRUE(next);
  EXPECT_EQ(next->addresses.size(), 1u);
  EXPECT_FALSE(told);
}

TEST(NameResolver, AResolverThatGoesWhileItsLookupRunsIsNeverTold) {
  HeldLookup held;
  bool told = false;
  {
    // The inner scope destroys the resolver while its look-up is still blocked. A destructor that
    // waited for the look-up would hang, as Release comes only after the scope ends.
    NameResolver resolver(held.Lookup());
    resolver.Start("mud.example.org", 4000, [&](Resolution) { told = true; });
    ASSERT_TRUE(PumpUntil([&] { return held.Started(); }));
  }
  held.Release();
  PumpFor(200);
  EXPECT_FALSE(told);
}

}  // namespace
}  // namespace kelda
