/*
 * Raises SIGTERM and SIGHUP in the test process itself and checks that the callback runs later,
 * from the event loop, and that the default actions are back once the EndSignals object has gone
 * out of scope.
 */
#include "platform/EndSignals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "support/LoopbackServer.h"

namespace kelda {
namespace {

bool HasDefaultAction(int signal) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler == SIG_DFL;
}

TEST(EndSignals, EachEndSignalAsksOnceFromTheEventLoopAndTheDefaultsComeBack) {
  {
    int asked = 0;
    EndSignals endSignals([&] { ++asked; });
    for (int signal : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(signal);
      const int before = asked;
      ASSERT_EQ(::raise(signal), 0);
      EXPECT_EQ(asked, before) << "never from inside the handler";
      EXPECT_TRUE(test::PumpUntil([&] { return asked == before + 1; }, 2000));
    }
    // Two before the loop runs again are one request to end.
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    // A fixed wait, not PumpUntil, so that a surplus second call would still be caught.
    test::PumpFor(100);
    // One for each signal in the loop, then one for the pair: 2 + 1.
    EXPECT_EQ(asked, 3);
  }
  EXPECT_TRUE(HasDefaultAction(SIGTERM));
  EXPECT_TRUE(HasDefaultAction(SIGHUP));
}

}  // namespace
}  // namespace kelda
