// The desktop's keyring through QtKeychain, against a real Secret Service
// (a GNOME keyring on a session bus of the test's own), and a bus where no
// keyring answers: the store says why, and a world's password is asked.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <optional>
#include <string>

#include "flow/Worlds.h"
#include "platform/KeychainStore.h"
#include "session/Session.h"
#include "settings/Worlds.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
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

// The program's own path, with the real store: a world saved with its
// password logs in from the keyring; where no keyring answers, the password
// is asked, and the terminal says why.
class WorldOnTheBus : public ::testing::TestWithParam<SessionBus::Keyring> {};

TEST_P(WorldOnTheBus, LogsInWithTheKeyringsPasswordOrAsksForIt) {
  const bool keyring = GetParam() == SessionBus::Keyring::Running;
  SessionBus bus(GetParam());
  ASSERT_EQ(bus.Problem(), "");
  test::LoopbackServer server;
  server.SetGreeting("hi\r\n");
  test::CoreProgram program(test::ShippedIni());
  program.beforeStartUp = [](Session& session) { session.secrets = std::make_unique<KeychainStore>("kelda-test"); };
  Session& session = program.Start();
  if (keyring) {
    KeychainStore probe("kelda-test");
    ASSERT_TRUE(KeyringReady(probe));
  }
  World world;
  world.name = "Nell's MUSH";
  world.address = server.Address();
  world.character = "Nell";
  world.login = LoginKind::Command;
  world.keepPassword = true;
  ASSERT_EQ(SaveWorld(session, world, "", SecretText("lantern7")), std::nullopt);
  // The keyring's answer to the save is told in the terminal.
  program.desktop.inputAnswers = {"typed"};
  test::PumpFor(500);
  ConnectToWorld(session, "Nell's MUSH");
  ASSERT_TRUE(PumpUntil([&] { return server.Received().find("connect Nell ") != std::string::npos; }, 10000));
  if (keyring) {
    EXPECT_NE(server.Received().find("connect Nell lantern7\r\n"), std::string::npos);
    for (const test::AskedInput& asked : program.desktop.inputs) EXPECT_FALSE(asked.secret) << "no password asked";
  } else {
    EXPECT_NE(server.Received().find("connect Nell typed\r\n"), std::string::npos);
    ASSERT_FALSE(program.desktop.inputs.empty());
    EXPECT_EQ(program.desktop.inputs.back().prompt, "Password of Nell at Nell's MUSH:");
  }
  EXPECT_EQ(program.Ini().find("lantern7"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Keyring, WorldOnTheBus,
                         ::testing::Values(SessionBus::Keyring::Running, SessionBus::Keyring::None),
                         [](const auto& info) {
                           return info.param == SessionBus::Keyring::Running ? "SecretService" : "NoKeyring";
                         });

}  // namespace
}  // namespace kelda
