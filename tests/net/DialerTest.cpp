/*
 * Dials servers on this machine and checks what the dialer reports: the stages it passes, the
 * stream or failure text it ends with, and its silence after a cancel. Dial() starts an attempt
 * and pumps events until the result callback has run, so a test reads from top to bottom;
 * ReadSome() then takes bytes from the resulting stream. The encrypted tests share a fixture with
 * an authority, a server and a store of accepted certificates. A doubtful certificate does not
 * fail the dial: it comes back with the stream, and DecideTrust judges it afterwards.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "net/CertificateTrust.h"
#include "net/Dialer.h"
#include "support/LoopbackPorts.h"
#include "support/LoopbackServer.h"
#include "support/MemoryPins.h"
#include "support/TestCertificates.h"
#include "support/TlsGame.h"

namespace kelda {
namespace {

using test::LoopbackServer;
using test::MemoryPins;
using test::PumpFor;
using test::PumpUntil;
using test::RefusingPort;
using test::SelfSigned;
using test::SilentPort;
using test::TestAuthority;
using test::TlsGame;

// A text that cannot be read is recorded as a test failure with the reader's error, and the test
// goes on with a default address instead of stopping.
ServerAddress Server(const std::string& written) {
  ServerAddressReading reading = ReadServerAddress(written);
  EXPECT_TRUE(reading.address) << reading.error;
  return reading.address.value_or(ServerAddress());
}

std::string Port(int port) { return std::to_string(port); }

// "mud.test" is this machine, without asking any name server.
Resolution MudTestIsHere(const std::string& host, std::uint16_t port) {
  // The certificates are issued for a name, so the address dialled must carry that name while the
  // connection still goes to the loopback server.
  if (host == "mud.test") return NameResolver::SystemLookup("127.0.0.1", port);
  return NameResolver::SystemLookup(host, port);
}

// Runs one attempt to its end: the result callback fills `result`, and pumping events lets the
// dialer get there. If nothing is told in time, the caller gets a default DialResult, without a
// stream.
DialResult Dial(Dialer& dialer, const std::string& written, std::vector<DialStage>* stages = nullptr) {
  std::optional<DialResult> result;
  dialer.Start(
      Server(written), [&](DialResult dialed) { result = std::move(dialed); },
      [stages](DialStage stage) {
        if (stages != nullptr) stages->push_back(stage);
      });
  // The result must come through later events, even for a failure known at once, so that a caller
  // can finish its own set-up after Start.
  EXPECT_FALSE(result) << "told from inside Start";
  EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }, 15000));
  return result ? std::move(*result) : DialResult();
}

// What the stream gives within five seconds, up to `count` bytes.
std::string ReadSome(ByteStream& stream, std::size_t count) {
  std::string read;
  char buffer[1024];
  // `count` decides when to stop, not how much one Read may take. At most 100 passes of up to 50
  // ms each make the five seconds.
  for (int waits = 0; read.size() < count && waits < 100; ++waits) {
    StreamResult result = stream.Read(buffer, sizeof(buffer));
    if (result.status == StreamResult::Status::Done) {
      read.append(buffer, result.count);
      continue;
    }
    // An ended or failed stream stops the loop; what was read so far is returned, and the caller's
    // comparison shows what is missing.
    if (result.status != StreamResult::Status::WouldBlock) break;
    pollfd watch{stream.Descriptor(), POLLIN, 0};
    ::poll(&watch, 1, 50);
  }
  return read;
}

// With this context a certificate issued by the authority in `pem` passes, while a self-signed one
// leaves the decision to the player.
std::shared_ptr<TlsContext> Trusting(const std::string& pem) {
  std::string failure;
  return TlsContext::Create({pem}, &failure);
}

TEST(Dialer, APlainGameIsOpenedStepByStep) {
  LoopbackServer game;
  game.SetGreeting("Welcome\r\n");
  Dialer dialer;
  std::vector<DialStage> stages;
  DialResult result = Dial(dialer, "127.0.0.1:" + Port(game.Port()), &stages);
  ASSERT_TRUE(result.stream) << result.failure;
  EXPECT_EQ(result.failure, "");
  EXPECT_FALSE(result.stream->Encrypted());
  EXPECT_FALSE(result.certificate);
  EXPECT_EQ(ReadSome(*result.stream, 9), "Welcome\r\n");
  // The whole list is compared, so a repeated stage, or an encrypting stage on a plain connection,
  // fails too.
  EXPECT_EQ(stages, (std::vector<DialStage>{DialStage::LookingUp, DialStage::Connecting}));
}

TEST(Dialer, EachFailureSaysWhatWentWrongWithTheServersName) {
  RefusingPort refusing;
  SilentPort silent;
  // Sends readable text where a TLS client expects a handshake. The mute server below sends
  // nothing at all, so that attempt runs into the time limit instead.
  LoopbackServer plainGame;
  plainGame.SetGreeting("Welcome\r\n");
  LoopbackServer mute;  // accepts, and never says a word
  const std::pair<std::string, std::string> cases[] = {
      {"127.0.0.1:" + Port(refusing.Port()),
       "Could not connect to 127.0.0.1:" + Port(refusing.Port()) + ": the connection was refused."},
      {"nosuchhost.invalid:4000", "Could not connect to nosuchhost.invalid:4000: no such host."},
      {"127.0.0.1:" + Port(silent.Port()),
       "Could not connect to 127.0.0.1:" + Port(silent.Port()) + ": timed out after 1 s."},
      {"tls://127.0.0.1:" + Port(plainGame.Port()),
       "Could not connect to 127.0.0.1:" + Port(plainGame.Port()) +
           ": it did not answer as an encrypted server (it may not offer encrypted connections on this port)."},
      {"tls://127.0.0.1:" + Port(mute.Port()),
       "Could not connect to 127.0.0.1:" + Port(mute.Port()) +
           ": timed out after 1 s while setting up the encryption."},
  };
  // Limits of 1000 ms appear in the expected texts as 1 s. One dialer serves all the cases, so
  // each attempt after the first also shows that a failure leaves it ready for another.
  Dialer dialer({1000, 1000, NameResolver::SystemLookup, Trusting(TestAuthority().Pem())});
  for (const auto& [written, failure] : cases) {
    SCOPED_TRACE(written);
    DialResult result = Dial(dialer, written);
    EXPECT_FALSE(result.stream);
    EXPECT_EQ(result.failure, failure);
  }
}

TEST(Dialer, CancelStopsEveryStepAndTheWindowStaysLive) {
  // A look-up that answers only when the test has finished with it.
  struct Held {
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
  };
  // Shared and captured by value, so that a look-up still waiting after its cancel keeps the mutex
  // and condition alive.
  auto held = std::make_shared<Held>();
  auto slowLookup = [held](const std::string&, std::uint16_t port) {
    std::unique_lock<std::mutex> lock(held->mutex);
    // The predicate covers a wake-up without cause and a release that came before the wait began.
    held->released.wait(lock, [&] { return held->done; });
    return NameResolver::SystemLookup("127.0.0.1", port);
  };
  SilentPort silent;
  LoopbackServer mute;
  int ticks = 0;
  QTimer ticking;
  QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
  ticking.start(10);

  struct Case {
    const char* step;
    std::string written;
    DialStage stage;
  };
  const Case cases[] = {
      {"looking up", "mud.example.org:4000", DialStage::LookingUp},
      {"connecting", "127.0.0.1:" + Port(silent.Port()), DialStage::Connecting},
      {"encrypting", "tls://127.0.0.1:" + Port(mute.Port()), DialStage::Encrypting},
  };
  // Short limits, so that waiting past them costs little.
  Dialer dialer({400, 400, slowLookup, Trusting(TestAuthority().Pem())});
  Dialer quick({400, 400, NameResolver::SystemLookup, Trusting(TestAuthority().Pem())});
  for (const Case& each : cases) {
    SCOPED_TRACE(each.step);
    // Only the first case may hang in the look-up; the other two must get past it to reach the
    // step they cancel.
    Dialer& used = each.stage == DialStage::LookingUp ? dialer : quick;
    bool told = false;
    std::vector<DialStage> stages;
    used.Start(
        Server(each.written), [&](DialResult) { told = true; }, [&](DialStage stage) { stages.push_back(stage); });
    const int ticksBefore = ticks;
    // The cancel comes at about 150 ms, inside the 400 ms limit. The 600 ms pumped afterwards lead
    // to about 750 ms, so a time-out that survived the cancel would be told by then.
    PumpFor(150);
    EXPECT_TRUE(used.Busy());
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), each.stage);
    // A 10 ms timer can fire about 15 times in 150 ms. Asking for more than five leaves room for a
    // slow machine, yet fails if a step blocks the event loop.
    EXPECT_GT(ticks, ticksBefore + 5);
    used.Cancel();
    EXPECT_FALSE(used.Busy());
    // Beyond every limit: nothing comes after a cancel.
    PumpFor(600);
    EXPECT_FALSE(told);
  }
  {
    // Set under the mutex, so the waiting look-up cannot miss the change between its check and its
    // sleep. Without this release it would wait for ever.
    std::lock_guard<std::mutex> lock(held->mutex);
    held->done = true;
  }
  held->released.notify_all();
}

// The order of the members matters: `game` and `dialer` are both built from `authority`, which
// must therefore be declared first. GoogleTest makes a new fixture for each test, so a certificate
// accepted in one test is unknown in the next.
class EncryptedDial : public ::testing::Test {
 protected:
  ServerAddress MudTest() const { return Server("tls://mud.test:" + Port(game.Port())); }
  // The address goes through Text() and is read again by Dial, so its written form must keep the
  // encryption, the host and the port.
  DialResult DialMudTest() { return Dial(dialer, MudTest().Text()); }

  TestAuthority authority;
  TlsGame game{authority.Issue({"DNS:mud.test"})};
  Dialer dialer{{1000, 1000, MudTestIsHere, Trusting(authority.Pem())}};
  MemoryPins pins;
};

TEST_F(EncryptedDial, ACertificateFromATrustedAuthorityForTheHostIsTrusted) {
  game.SetGreeting("Welcome, encrypted\r\n");
  std::vector<DialStage> stages;
  DialResult result = Dial(dialer, MudTest().Text(), &stages);
  ASSERT_TRUE(result.stream) << result.failure;
  EXPECT_TRUE(result.stream->Encrypted());
  ASSERT_TRUE(result.certificate);
  // Nothing has been accepted in `pins`, so this verdict rests on the authority and the host name
  // alone.
  EXPECT_EQ(DecideTrust(MudTest(), *result.certificate, pins).verdict, TrustVerdict::Trusted);
  EXPECT_EQ(ReadSome(*result.stream, 20), "Welcome, encrypted\r\n");
  EXPECT_EQ(stages, (std::vector<DialStage>{DialStage::LookingUp, DialStage::Connecting, DialStage::Encrypting}));
}

TEST_F(EncryptedDial, ACertificateForAnotherHostMakesThePlayerDecide) {
  // The same trusted authority issues it, which leaves the host name as the only thing to object
  // to.
  game.SetCertificate(authority.Issue({"DNS:other.test"}));
  DialResult result = DialMudTest();
  ASSERT_TRUE(result.certificate) << result.failure;
  TrustDecision decision = DecideTrust(MudTest(), *result.certificate, pins);
  EXPECT_EQ(decision.verdict, TrustVerdict::AskPlayer);
  EXPECT_NE(decision.message.find("it is for other.test, not for mud.test."), std::string::npos) << decision.message;
}

TEST_F(EncryptedDial, ASelfSignedCertificateAcceptedOnceIsTrustedAndAChangedOneRefused) {
  // It names the right host, so that being self-signed is the only reason to ask.
  game.SetCertificate(SelfSigned({"DNS:mud.test"}));
  game.SetGreeting("Hello again\r\n");
  DialResult first = DialMudTest();
  ASSERT_TRUE(first.certificate) << first.failure;
  TrustDecision asked = DecideTrust(MudTest(), *first.certificate, pins);
  EXPECT_EQ(asked.verdict, TrustVerdict::AskPlayer);
  EXPECT_NE(asked.message.find("it is self-signed"), std::string::npos) << asked.message;
  // The player needs the fingerprint in the question to compare it with one learned elsewhere.
  EXPECT_NE(asked.message.find(first.certificate->fingerprint), std::string::npos);
  // The player agrees: the game is played on the connection already made.
  AcceptCertificate(MudTest(), *first.certificate, pins);
  EXPECT_EQ(ReadSome(*first.stream, 13), "Hello again\r\n");
  // Ends the first connection, so that the next verdict concerns a newly presented certificate and
  // rests on what was accepted.
  first.stream.reset();

  DialResult again = DialMudTest();
  ASSERT_TRUE(again.certificate) << again.failure;
  EXPECT_EQ(DecideTrust(MudTest(), *again.certificate, pins).verdict, TrustVerdict::Trusted);
  again.stream.reset();

  // A second self-signed certificate for the same name has another fingerprint. Because one is
  // already accepted for this server, the verdict is Refused and not another question.
  game.SetCertificate(SelfSigned({"DNS:mud.test"}));
  DialResult changed = DialMudTest();
  ASSERT_TRUE(changed.certificate) << changed.failure;
  TrustDecision refused = DecideTrust(MudTest(), *changed.certificate, pins);
  EXPECT_EQ(refused.verdict, TrustVerdict::Refused);
  // Searching backwards from position 0 can match only at the very start, so 0 means that the
  // message begins with this text.
  EXPECT_EQ(refused.message.rfind("WARNING: the certificate of mud.test:" + Port(game.Port()) +
                                      " has changed since you accepted it",
                                  0),
            0u)
      << refused.message;
}

}  // namespace
}  // namespace kelda
