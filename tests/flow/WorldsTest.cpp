// Playing a world of the world list, on the session core against a game on
// loopback: the login at connect and after each reconnect, the password
// from the keyring or asked, the game's prompts answered, the start without
// a server, and a login typed by hand kept out of everything that keeps or
// shows a command.

#include <gtest/gtest.h>

#include <QTimer>
#include <Qt>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command/CommandLine.h"
#include "flow/Worlds.h"
#include "net/Connect.h"
#include "net/Reconnect.h"
#include "session/LoginLines.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "settings/Worlds.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/LoopbackServer.h"
#include "terminal/Terminal.h"

namespace kelda {
namespace {

using test::CoreProgram;
using test::IniWith;
using test::LoopbackServer;
using test::PumpFor;
using test::PumpUntil;

// The tests search files, terminal and history for this text as a plain substring, so no name,
// address or setting in a test may contain it by chance.
constexpr const char* kPassword = "lantern7";

// The address comes from a running server, so the world, and any kelda.ini made from it, can only
// be built once the server exists. With the default login the game should receive "connect Nell
// lantern7" and then "look". keepPassword starts on; tests that want the password box without the
// keyring turn it off.
World Mush(const LoopbackServer& server, LoginKind login = LoginKind::Command) {
  World world;
  world.name = "Nell's MUSH";
  world.address = server.Address();
  world.character = "Nell";
  world.login = login;
  world.afterLogin = "look";
  world.keepPassword = true;
  return world;
}

// The shipped kelda.ini with the log and its commands on, a reconnect after
// a second, and the worlds.
std::string IniWithWorlds(const std::vector<World>& worlds, std::string ini = test::ShippedIni()) {
  ini = IniWith("Switches", "Logging", "1", ini);
  ini = IniWith("Connection", "AutoReconnect", "1", ini);
  // Keys count from 1 without gaps: the first world is written as World1, World1Address and so on,
  // the second as World2. The password has no key here; a test puts it in the keyring or types it.
  int number = 1;
  for (const World& world : worlds) {
    const std::string key = "World" + std::to_string(number++);
    ini = IniWith("Worlds", key, world.name.c_str(), ini);
    ini = IniWith("Worlds", key + "Address", world.address.c_str(), ini);
    ini = IniWith("Worlds", key + "Character", world.character.c_str(), ini);
    // The std::string made here gives c_str() a terminated text, and it lives until the IniWith
    // call has returned.
    ini = IniWith("Worlds", key + "Login", std::string(LoginKindText(world.login)).c_str(), ini);
    ini = IniWith("Worlds", key + "LoginCommand", world.loginCommand.c_str(), ini);
    ini = IniWith("Worlds", key + "AfterLogin", world.afterLogin.c_str(), ini);
    ini = IniWith("Worlds", key + "KeepPassword", world.keepPassword ? "1" : "0", ini);
  }
  return ini;
}

std::vector<std::string> Shown(const Session& session) {
  std::vector<std::string> lines;
  const SearchedLines all = session.terminal->Lines();
  // The lines run from first up to, but not including, end, and first need not be 0. Each is
  // copied into a string, so the result stays valid when the terminal takes more text.
  for (std::uint64_t line = all.first; line < all.end; ++line) lines.emplace_back(all.text(line));
  return lines;
}

std::string AllShown(const Session& session) {
  std::string all;
  // The line end after each line keeps a search for a single-line text from matching across two
  // lines.
  for (const std::string& line : Shown(session)) all += line + "\n";
  return all;
}

// Looks once at what the terminal holds now and does not wait. Text that is still on its way from
// the server needs a PumpUntil around this call.
bool Showing(const Session& session, const std::string& text) {
  return AllShown(session).find(text) != std::string::npos;
}

// Every place the program keeps or shows what was typed and sent: its files,
// the terminal, the recall keys, the history, the captions.
std::string EverythingKept(const CoreProgram& program, const Session& session) {
  // The scripted keyring is left out on purpose, as it is the one place where the password may be
  // kept. Files are read as they are on disk at the time of the call, so call this after the step
  // under test has finished.
  std::string kept;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(program.folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    kept += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  kept += AllShown(session);
  for (const std::string& line : session.state.commandLine.recallBuffer) kept += line + "\n";
  for (const std::string& line : program.view.history) kept += line + "\n";
  for (const std::string& caption : program.view.captions) kept += caption + "\n";
  kept += program.view.mainCaption;
  return kept;
}

// Runs the event loop until the text has arrived or the limit is reached. Received() gathers
// everything since the last ClearReceived, so a test that waits for the same text twice must clear
// in between, or the first copy satisfies the second wait.
bool ServerGot(const LoopbackServer& server, const std::string& text) {
  return PumpUntil([&] { return server.Received().find(text) != std::string::npos; }, 10000);
}

// The server has received the texts, one after the other, whatever came
// between them (the client's telnet answers).
bool ServerGotInOrder(const LoopbackServer& server, const std::vector<std::string>& texts) {
  return PumpUntil(
      [&] {
        // Every poll starts over on the whole text, and each search begins behind the previous
        // find. In "Nell\r\nlantern7\r\nlook\r\n" the position moves from 0 to 6, 16 and 22; with
        // look before the password the last search would fail.
        const std::string received = server.Received();
        std::size_t at = 0;
        for (const std::string& text : texts) {
          at = received.find(text, at);
          if (at == std::string::npos) return false;
          at += text.size();
        }
        return true;
      },
      10000);
}

TEST(WorldLogin, ACommandLoginGoesAtConnectAndAfterEachReconnectAndItsPasswordIsKeptNowhere) {
  LoopbackServer server;
  server.SetGreeting("Welcome to the MUSH\r\n");
  const World world = Mush(server);
  CoreProgram program(IniWithWorlds({world}));
  // The password has to be in the keyring before the start-up runs, because the world named to
  // Start connects and logs in during it.
  program.beforeStartUp = [&](Session&) { program.secrets->kept[PasswordKey(world)] = kPassword; };
  Session& session = program.Start("nell's mush");  // kelda WORLDNAME, in any case

  ASSERT_TRUE(ServerGot(server, "connect Nell lantern7\r\nlook\r\n")) << AllShown(session);
  EXPECT_TRUE(program.desktop.inputs.empty()) << "the keyring had it: nothing is asked";
  // The whole list of calls is compared, so a second read, or writing back a password that was
  // just read, fails too.
  EXPECT_EQ(program.secrets->calls, (std::vector<std::string>{"read " + PasswordKey(world)}));
  ASSERT_TRUE(PumpUntil([&] { return Showing(session, "Welcome to the MUSH"); })) << AllShown(session);
  EXPECT_TRUE(Showing(session, "connect Nell ********")) << "the echo, masked:\n" << AllShown(session);

  // The game drops the connection: the client connects again and logs in
  // again, with the password it holds for this world.
  server.ClearReceived();
  server.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return session.ReconnectTimer->isActive(); })) << AllShown(session);
  // The active timer proves that a reconnect was planned. It is then stopped and the reconnect
  // made by hand, which saves the wait and keeps the timer from opening a further connection that
  // would upset the count of 2.
  session.ReconnectTimer->stop();
  ReconnectNow(session);
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 2; }, 10000)) << AllShown(session);
  // Received was cleared before the connection was dropped, so this can only be the second login.
  ASSERT_TRUE(ServerGot(server, "connect Nell lantern7\r\nlook\r\n")) << AllShown(session);
  EXPECT_TRUE(program.desktop.inputs.empty());

  // Taken after both logins, so it covers what the reconnect wrote and showed as well.
  const std::string kept = EverythingKept(program, session);
  EXPECT_EQ(kept.find(kPassword), std::string::npos) << kept;
  // Without this the check above would also pass if nothing had been logged. The masked line shows
  // that the login did reach the log.
  EXPECT_NE(program.Read("log.txt").find("> connect Nell ********"), std::string::npos) << program.Read("log.txt");
}

TEST(WorldLogin, WithoutTheKeyringThePasswordIsAskedAndWhyIsSaid) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  struct Case {
    const char* what;
    bool keep;
    bool keyringAnswers;
    const char* said;  // in the terminal before the box
    bool kept;         // the keyring keeps what was typed
  };
  const std::vector<Case> cases = {
      {"no keyring answers", true, false, "No keyring answered (The name org.freedesktop.secrets was not provided", false},
      {"the keyring keeps none yet", true, true, "keeps no password of Nell at Nell's MUSH yet", true},
      {"the world keeps none", false, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world = Mush(server);
    world.keepPassword = c.keep;
    CoreProgram program(IniWithWorlds({world}));
    Session& session = program.Start();
    // Set before ConnectToWorld, since whether the keyring answers decides which message comes
    // before the password box.
    program.secrets->available = c.keyringAnswers;
    program.desktop.inputAnswers = {kPassword};
    // One server serves all the cases and its count goes on rising, so each case compares with the
    // count it found.
    const int before = server.Connections();
    ConnectToWorld(session, "Nell's MUSH");
    ASSERT_TRUE(PumpUntil([&] { return !program.desktop.inputs.empty(); })) << AllShown(session);
    EXPECT_EQ(program.desktop.inputs[0].prompt, "Password of Nell at Nell's MUSH:");
    EXPECT_TRUE(program.desktop.inputs[0].secret);
    if (c.said != nullptr) {
      EXPECT_TRUE(Showing(session, c.said)) << AllShown(session);
    }
    // A world that keeps no password must not even cause a question to the keyring.
    if (!c.keep) {
      EXPECT_TRUE(program.secrets->calls.empty());
    }
    ASSERT_TRUE(ServerGot(server, "connect Nell lantern7\r\n")) << AllShown(session);
    // Storing the password finishes later than the login, so the keyring's open calls are run out
    // before looking at what it holds.
    PumpUntil([&] { return program.secrets->Pending() == 0; });
    EXPECT_EQ(program.secrets->kept.count(PasswordKey(world)), c.kept ? 1u : 0u);
    EXPECT_EQ(server.Connections(), before + 1);
    server.ClearReceived();
    server.CloseClient();
    // The session must have seen the drop before the next case replaces this program and uses the
    // same server.
    PumpUntil([&] { return !session.state.connection.connected; });
  }
}

TEST(WorldLogin, CancellingThePasswordConnectsNothing) {
  LoopbackServer server;
  World world = Mush(server);
  world.keepPassword = false;
  CoreProgram program(IniWithWorlds({world}));
  Session& session = program.Start();
  program.desktop.inputAnswers = {test::ScriptedDesktop::kCancel};
  ConnectToWorld(session, "Nell's MUSH");
  // That nothing connects cannot be waited for as a condition, so the event loop runs for a fixed
  // time in which a wrong connection would show up.
  PumpFor(100);
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_FALSE(session.state.connection.dialing);
  EXPECT_TRUE(Showing(session, "Not connected to Nell's MUSH: no password was given.")) << AllShown(session);
}

// A game that asks for the name and then the password, with or without
// taking the echo for it.
TEST(WorldLogin, ThePromptsAreAnsweredOnceAndASecondPasswordPromptAsksThePlayer) {
  for (const bool echo : {false, true}) {
    SCOPED_TRACE(echo ? "the game takes the echo" : "a Password: line");
    LoopbackServer server;
    server.SetGreeting("Welcome!\r\nBy what name do you wish to be known? ");
    int passwords = 0;
    server.SetResponder([&](const std::string& line) -> std::string {
      // The bytes are telnet's IAC WILL ECHO, with which a game takes over the echo before a
      // password. This variant prints no prompt text, so the client has only the echo to go by.
      if (line == "Nell") return echo ? std::string("\xff\xfb\x01") : std::string("Password: ");
      // The counter rises only on lines that hold the password, and only the first of them is
      // refused with a new prompt. If the client wrongly sent it again, the game would stay silent
      // and the count of passwords below would catch it.
      if (line.find(kPassword) != std::string::npos && ++passwords == 1) return "Wrong password.\r\nPassword: ";
      return "";
    });
    const World world = Mush(server, LoginKind::Prompts);
    CoreProgram program(IniWithWorlds({world}));
    program.beforeStartUp = [&](Session&) { program.secrets->kept[PasswordKey(world)] = kPassword; };
    // This answer is for the box that the second prompt opens in the variant without echo. The
    // first prompt must not use it, as the keyring holds the password.
    program.desktop.inputAnswers = {"typed by hand"};
    Session& session = program.Start("Nell's MUSH");
    ASSERT_TRUE(ServerGotInOrder(server, {"Nell\r\n", "lantern7\r\n", "look\r\n"})) << server.Received() << AllShown(session);
    if (echo) {
      // The game still hides the echo: the player types the second one in
      // the masked command line.
      EXPECT_TRUE(session.state.connection.typingSecret);
    } else {
      ASSERT_TRUE(PumpUntil([&] { return !program.desktop.inputs.empty(); })) << AllShown(session);
      EXPECT_EQ(program.desktop.inputs.back().prompt, "Enter Your Password") << "the second prompt is the player's";
      ASSERT_TRUE(ServerGot(server, "typed by hand\r\n"));
    }
    // The inner find gives the first password and the outer one searches from the character after
    // it, so npos means there is no second. The order check above has already made sure that there
    // is a first.
    EXPECT_EQ(server.Received().find("lantern7", server.Received().find("lantern7") + 1), std::string::npos)
        << "the password goes once";
    EXPECT_EQ(EverythingKept(program, session).find(kPassword), std::string::npos);
  }
}

TEST(WorldLogin, ANamePromptIsReadAsOne) {
  struct Case {
    const char* line;
    bool asks;
  };
  // The lines that must be refused each have only part of a name prompt: "Password:" ends like one
  // but asks for something else, "Your name is Nell." has the word but asks nothing, and "Hello
  // there:" has just the colon.
  const std::vector<Case> cases = {
      {"By what name do you wish to be known? ", true},
      {"What is your name?", true},
      {"Login:", true},
      {"Enter your account name: ", true},
      {"Password:", false},
      {"Your name is Nell.", false},
      {"Hello there:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(AsksForName(c.line), c.asks) << c.line;
}

// Typed by hand: the password goes to the game as typed, whole, and nowhere
// else. With no world, only the shipped kelda.ini reads connect NAME
// PASSWORD as a login.
TEST(TypedLogin, KeepsItsPasswordOutOfEverythingThatKeepsOrShowsACommand) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  World world = Mush(server);
  // A form other than connect, so the second case can only be recognised through the world. It is
  // typed as LOGIN, which shows that the match ignores case while the game still gets the line as
  // typed.
  world.loginCommand = "login %n %p";
  struct Case {
    const char* what;
    std::string ini;
    std::string typed;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {"the shipped kelda.ini, no world", IniWithWorlds({}), "connect Nell lantern7;x@y", true},
      {"a world's form, any kelda.ini", IniWithWorlds({world}, test::DefaultIni()), "LOGIN Nell lantern7;x@y", true},
      {"a kelda.ini of old, no world", IniWithWorlds({}, test::DefaultIni()), "connect Nell lantern7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoreProgram program(IniWith("Connection", "ServerBox", "1", c.ini));
    Session& session = program.Start(server.Address());
    ASSERT_TRUE(PumpUntil([&] { return session.state.connection.connected; }, 10000));
    session.state.connection.echoSends = true;
    // Drops what arrived while connecting, so the checks below see only what the typed line
    // caused.
    server.ClearReceived();
    program.view.commandLine = c.typed;
    SubmitCommandLine(session);
    if (!c.hidden) {
      ASSERT_TRUE(ServerGot(server, c.typed + "\r\n"));
      // The line submitted last stands at index 1 of the recall buffer. It is unmasked here
      // because nothing in this kelda.ini marks it as a login, and the masking checks below are
      // skipped for the same reason.
      EXPECT_EQ(session.state.commandLine.recallBuffer[1], c.typed) << "as of old";
      continue;
    }
    // Whole, as typed: nothing cut it at ";" or read "@y" as a reference.
    ASSERT_TRUE(ServerGot(server, c.typed + "\r\n")) << server.Received();
    // The mask replaces everything from the password on, so "connect Nell lantern7;x@y" becomes
    // "connect Nell ********". The tail ";x@y" belongs to the password and must go too, and eight
    // stars for twelve characters do not give its length away.
    const std::string masked = c.typed.substr(0, c.typed.find(kPassword)) + "********";
    EXPECT_EQ(session.state.commandLine.recallBuffer[1], masked);
    EXPECT_EQ(program.view.history.back(), masked);
    EXPECT_TRUE(Showing(session, masked)) << AllShown(session);
    const std::string kept = EverythingKept(program, session);
    EXPECT_EQ(kept.find(kPassword), std::string::npos) << kept;
    server.CloseClient();
    PumpUntil([&] { return !session.state.connection.connected; });
    // Not connected, it says so without the password.
    program.view.commandLine = c.typed;
    SubmitCommandLine(session);
    EXPECT_TRUE(Showing(session, "Not sent, there is no connection: " + masked)) << AllShown(session);
    EXPECT_EQ(EverythingKept(program, session).find(kPassword), std::string::npos);
  }
}

// A login that a function key or an alias sends goes through the
// dispatcher: it is echoed, logged and captioned masked too.
TEST(TypedLogin, ALoginFromAFunctionKeyIsShownMasked) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  std::string ini = IniWith("FunctionKeys", "F13", "connect Nell lantern7", IniWithWorlds({}));
  CoreProgram program(ini);
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(PumpUntil([&] { return session.state.connection.connected; }, 10000));
  CommandLineKeyDown(session, Qt::Key_F13);
  // The game must get the real password; only the copies that are shown or logged are masked.
  ASSERT_TRUE(ServerGot(server, "connect Nell lantern7\r\n"));
  EXPECT_TRUE(Showing(session, "connect Nell ********")) << AllShown(session);
  EXPECT_NE(program.Read("log.txt").find("> connect Nell ********"), std::string::npos) << program.Read("log.txt");
  for (const std::string& caption : program.view.captions) EXPECT_EQ(caption.find(kPassword), std::string::npos);
  EXPECT_EQ(AllShown(session).find(kPassword), std::string::npos);
}

TEST(StartWithoutServer, AsksWhereToPlayWithTheNewKeyOnly) {
  LoopbackServer server;
  struct Case {
    const char* what;
    std::string ini;
    bool worldList;
    bool serverBox;
  };
  const std::vector<Case> cases = {
      {"a kelda.ini of old", IniWith("Connection", "AskAtStart", nullptr, IniWithWorlds({Mush(server)})), false, false},
      {"no world yet", IniWithWorlds({}), false, true},
      {"a world", IniWithWorlds({Mush(server)}), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoreProgram program(c.ini);
    // Closes the server box if one opens. Where the world list or nothing is shown, the answer
    // stays unused.
    program.desktop.inputAnswers = {test::ScriptedDesktop::kCancel};
    program.Start();
    const auto& shown = program.view.shown;
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "worlds") != shown.end(), c.worldList);
    // The size is tested first, as inputs[0] does not exist when no box was opened.
    EXPECT_EQ(!program.desktop.inputs.empty() && program.desktop.inputs[0].prompt == "Server (host:port)", c.serverBox);
    // Even with a world in the list, a start without a server only offers it and does not connect.
    EXPECT_EQ(server.Connections(), 0);
    // The way in stays written once the box or the list is closed.
    EXPECT_EQ(AllShown(*program.session).find(kWhereToPlay) != std::string::npos, c.worldList || c.serverBox);
  }
}

// A name that is both a world's and a server's is the world's: the world
// carries the login the player set up for it.
TEST(StartWithoutServer, ANameThatIsAWorldAndAServerIsTheWorld) {
  LoopbackServer server;
  LoopbackServer other;
  World world = Mush(server, LoginKind::None);
  // The world is named after one server's address but points to the other, so the server that gets
  // the connection tells which reading won.
  world.name = other.Address();
  CoreProgram program(IniWithWorlds({world}));
  Session& session = program.Start(other.Address());
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 1; }, 10000)) << AllShown(session);
  EXPECT_EQ(other.Connections(), 0);
  // LoginKind::None leaves out the login line but still sends the world's commands after login.
  EXPECT_TRUE(ServerGot(server, "look\r\n")) << "the commands after login, with no login";
}

TEST(ServerBox, ListsTheWorldsAndConnectsToOneByItsName) {
  LoopbackServer server;
  World world = Mush(server);
  world.keepPassword = false;
  CoreProgram program(IniWithWorlds({world}));
  Session& session = program.Start();
  // Answers are used in the order the boxes open: first the server box, which takes the world's
  // name in any case, then the password box, which appears because keepPassword is off.
  program.desktop.inputAnswers = {"NELL'S MUSH", kPassword};
  ConnectCommand(session);
  ASSERT_FALSE(program.desktop.inputs.empty());
  EXPECT_EQ(program.desktop.inputs[0].worlds, (std::vector<std::string>{"Nell's MUSH"}));
  ASSERT_TRUE(ServerGot(server, "connect Nell lantern7\r\n")) << AllShown(session);
  // A server chosen by its address afterwards logs in as no world.
  server.CloseClient();
  PumpUntil([&] { return !session.state.connection.connected; });
  // IniWithWorlds turns reconnecting on. Without this call the world's own reconnect could become
  // the second connection counted below, with its login.
  StopConnecting(session);
  server.ClearReceived();
  program.desktop.inputAnswers = {server.Address()};
  ConnectCommand(session);
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 2; }, 10000));
  // Gives a login that should not come the time to arrive before its absence is checked.
  PumpFor(200);
  EXPECT_EQ(server.Received().find("connect"), std::string::npos) << server.Received();
  EXPECT_FALSE(session.state.worlds.login.has_value());
}

TEST(WorldList, SavingSaysWhatIsWrongAndKeepsThePasswordOnlyInTheKeyring) {
  LoopbackServer server;
  CoreProgram program(IniWithWorlds({Mush(server)}));
  Session& session = program.Start();
  struct Case {
    const char* what;
    std::function<void(World&)> change;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"no name", [](World& w) { w.name = "  "; }, "A world needs a name."},
      {"a name taken, in another case", [](World& w) { w.name = "NELL'S mush"; }, "There is a world named"},
      {"a control character", [](World& w) { w.name = "a\tb"; }, "holds a control character"},
      {"no port", [](World& w) { w.address = "mud.example.org"; }, "The address:"},
      {"a login without a character", [](World& w) { w.character.clear(); }, "A login needs the character's name."},
      {"too long", [](World& w) { w.afterLogin = std::string(300, 'x'); }, "too long for kelda.ini"},
  };
  const std::string before = program.Ini();
  for (const Case& c : cases) {
    World world = Mush(server);
    // A new name makes the world valid by itself, so each case fails for its one change. Left as
    // "Nell's MUSH" it would clash with the world already in the list.
    world.name = "Another";
    c.change(world);
    std::optional<std::string> problem = SaveWorld(session, world, "", SecretText(kPassword));
    ASSERT_TRUE(problem.has_value()) << c.what;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << c.what << ": " << *problem;
  }
  // The file is compared as a whole, so a save that wrote some keys before finding the problem
  // would fail too.
  EXPECT_EQ(program.Ini(), before) << "nothing saved";
  EXPECT_TRUE(program.secrets->calls.empty());

  // Saved with a password: kept in the keyring, never in kelda.ini.
  World other = Mush(server);
  // Brackets and the equals sign have a meaning of their own in an ini file. As a value they must
  // come back unchanged, which the reading below checks.
  other.name = "Another [one] = 2";
  other.character = "Bo";
  ASSERT_EQ(SaveWorld(session, other, "", SecretText(kPassword)), std::nullopt);
  PumpUntil([&] { return program.secrets->Pending() == 0; });
  EXPECT_EQ(program.secrets->kept[PasswordKey(other)], kPassword);
  EXPECT_EQ(program.Ini().find(kPassword), std::string::npos);
  EXPECT_EQ(ReadWorlds(session.settings).back().name, "Another [one] = 2");
  EXPECT_TRUE(Showing(session, "The desktop's keyring keeps the password of Bo at Another [one] = 2."))
      << AllShown(session);

  // Kept no more: the keyring lets go of it; a world deleted likewise.
  other.keepPassword = false;
  // The third argument is the name the world had before, empty for a new one. Given here, it makes
  // this a change to an existing world, so its own name does not count as taken.
  ASSERT_EQ(SaveWorld(session, other, other.name, SecretText()), std::nullopt);
  PumpUntil([&] { return program.secrets->Pending() == 0; });
  EXPECT_EQ(program.secrets->kept.count(PasswordKey(other)), 0u);
  // The first world came from kelda.ini alone and has nothing in the keyring, so a password is put
  // there for the deletion to remove. The deletion below names the world in another case.
  program.secrets->kept[PasswordKey(Mush(server))] = kPassword;
  DeleteWorld(session, "nell's mush");
  PumpUntil([&] { return program.secrets->Pending() == 0; });
  EXPECT_TRUE(program.secrets->kept.empty());
  // Of the two worlds in the list just the deleted one is gone.
  ASSERT_EQ(ReadWorlds(session.settings).size(), 1u);
}

}  // namespace
}  // namespace kelda
