// The desktop's keyring through QtKeychain, against a real Secret Service
// (a GNOME keyring on a session bus of the test's own), and a bus where no
// keyring answers: the store says why.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <optional>
#include <string>

#include "platform/KeychainStore.h"
#include "support/LoopbackServer.h"
#include "support/SessionBus.h"

namespace kelda {
namespace {

using test::PumpUntil;
using test::SessionBus;

// One call's answer, waited for within ten seconds.
template <typename Call>
std::optional<SecretAnswer> Answer(Call call) {
  std::optional<SecretAnswer> answer;
  call([&answer](SecretAnswer given) { answer = std::move(given); });
  PumpUntil([&] { return answer.has_value(); }, 10000);
  return answer;
}

// The keyring takes a moment to open its login collection after it is on
// the bus: writes are tried until one is kept, for ten seconds at most.
bool KeyringReady(KeychainStore& store) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 10000) {
    std::optional<SecretAnswer> answer =
        Answer([&](SecretStore::Answered done) { store.Write("kelda test probe", SecretText("probe"), done); });
    if (answer && answer->Done()) return true;
    test::PumpFor(100);
  }
  return false;
}

TEST(Keyring, KeepsReadsAndLetsGoOfAPasswordThroughTheSecretService) {
  SessionBus bus(SessionBus::Keyring::Running);
  ASSERT_EQ(bus.Problem(), "");
  KeychainStore store("kelda-test");
  ASSERT_TRUE(KeyringReady(store));
  const std::string key = "Nell at 127.0.0.1:4201";
  const std::string password = "lantern7 \xc3\xbc";  // a blank and a letter beyond ASCII

  std::optional<SecretAnswer> answer =
      Answer([&](SecretStore::Answered done) { store.Write(key, SecretText(password), done); });
  ASSERT_TRUE(answer && answer->Done()) << (answer ? answer->why : "no answer");
  answer = Answer([&](SecretStore::Answered done) { store.Read(key, done); });
  ASSERT_TRUE(answer && answer->Done());
  EXPECT_EQ(answer->secret.Text(), password);
  answer = Answer([&](SecretStore::Answered done) { store.Read("Bo at 127.0.0.1:4201", done); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, SecretAnswer::Outcome::Missing);

  answer = Answer([&](SecretStore::Answered done) { store.Remove(key, done); });
  ASSERT_TRUE(answer && answer->Done());
  answer = Answer([&](SecretStore::Answered done) { store.Read(key, done); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, SecretAnswer::Outcome::Missing);
}

TEST(Keyring, WhereNoKeyringAnswersEachCallSaysWhy) {
  SessionBus bus(SessionBus::Keyring::None);
  ASSERT_EQ(bus.Problem(), "");
  KeychainStore store("kelda-test");
  for (const char* call : {"read", "write"}) {
    std::optional<SecretAnswer> answer = Answer([&](SecretStore::Answered done) {
      if (std::string(call) == "read") return store.Read("Nell at 127.0.0.1:4201", done);
      store.Write("Nell at 127.0.0.1:4201", SecretText("lantern7"), done);
    });
    ASSERT_TRUE(answer) << call;
    EXPECT_EQ(answer->outcome, SecretAnswer::Outcome::NoAnswer) << call;
    EXPECT_NE(answer->why.find("org.freedesktop.secrets"), std::string::npos) << call << ": " << answer->why;
  }
}

}  // namespace
}  // namespace kelda
