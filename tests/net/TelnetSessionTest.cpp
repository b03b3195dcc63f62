// Telnet negotiation in the session, against a game on loopback: what the
// client answers with the shipped kelda.ini and with single options switched
// off, the window size on a resize, game data feeding the gauges and the
// rescue, compressed output, and what the hash commands show of it.

#include <gtest/gtest.h>
#include <zlib.h>

#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "session/Session.h"
#include "command/CommandLine.h"
#include "command/Dispatch.h"
#include "net/Receive.h"
#include "net/TelnetSession.h"
#include "support/CoreProgram.h"
#include "support/Ini.h"
#include "support/LoopbackServer.h"
#include "screen/SessionTerminal.h"
#include "terminal/Terminal.h"

namespace kelda {
namespace {

using test::IniWith;

const std::string IAC = "\xff";
const std::string WILL = "\xfb";
const std::string WONT = "\xfc";
const std::string DO = "\xfd";
const std::string DONT = "\xfe";
const std::string SB = "\xfa";
const std::string SE = "\xf0";
const std::string kEor = std::string(1, '\x19');
const std::string kNaws = std::string(1, '\x1f');
const std::string kTtype = std::string(1, '\x18');
const std::string kCharset = std::string(1, '\x2a');
const std::string kMccp = std::string(1, '\x56');
const std::string kGmcp = std::string(1, '\xc9');
const std::string kMssp = std::string(1, '\x46');
const std::string kEnviron = std::string(1, '\x27');

std::string Sb(const std::string& option, const std::string& payload) { return IAC + SB + option + payload + IAC + SE; }

// The classic terminal (whose slots the tests read back) with negotiation on.
std::string NegotiatingIni(std::string ini = test::DefaultIni()) {
  return IniWith("Telnet", "Negotiate", "1", std::move(ini));
}

// A program connected to a loopback game that greets with `greeting`.
struct Game {
  explicit Game(const std::string& greeting, const std::string& ini = NegotiatingIni()) : program(ini) {
    server.SetGreeting(greeting);
    session = &program.Start(server.Address());
  }
  bool Heard(const std::string& bytes) {
    return test::PumpUntil([&] { return server.Received().find(bytes) != std::string::npos; });
  }
  std::vector<std::string> Lines() const {
    const SharedState& state = session->state;
    return {state.display.screenText.begin() + 1, state.display.screenText.begin() + 1 + state.display.screenLast};
  }
  // A game line, or the client's own line starting so.
  bool Shows(const std::string& line) {
    return test::PumpUntil([&] {
      for (const std::string& shown : Lines()) {
        if (shown == line || shown.rfind("\rKELDA:-" + line, 0) == 0) return true;
      }
      return false;
    });
  }

  test::LoopbackServer server;
  test::CoreProgram program;
  Session* session = nullptr;
};

TEST(TelnetSession, TheShippedSettingsTakeUpWhatTheGameOffers) {
  Game game(IAC + WILL + kEor + IAC + DO + kNaws + IAC + DO + kTtype + IAC + WILL + kCharset + "Welcome\r\n",
            test::ShippedIni());
  const std::string answers = IAC + DO + kEor + IAC + WILL + kNaws;
  ASSERT_TRUE(game.Heard(answers));
  const TerminalSize fits = game.program.view.fits;
  EXPECT_TRUE(game.Heard(Sb(kNaws, std::string{0, static_cast<char>(fits.columns), 0, static_cast<char>(fits.rows)})));
  EXPECT_TRUE(game.Heard(IAC + WILL + kTtype + IAC + DO + kCharset));

  // The terminal type cycle: the client's name, what the terminal shows, its
  // capability bits, and the last again.
  game.server.Send(Sb(kTtype, "\x01") + Sb(kTtype, "\x01") + Sb(kTtype, "\x01") + Sb(kTtype, "\x01"));
  const std::string is(1, '\0');
  EXPECT_TRUE(game.Heard(Sb(kTtype, is + "KELDA-MASTER") + Sb(kTtype, is + "XTERM-256COLOR") +
                         Sb(kTtype, is + "MTTS 269") + Sb(kTtype, is + "MTTS 269")));
  // Colours switched off: the capability bits say so from then on.
  std::string ansiOff = "#ansioff";
  ProcessCommand(*game.session, ansiOff);
  game.server.Send(Sb(kTtype, "\x01"));
  EXPECT_TRUE(game.Heard(Sb(kTtype, is + "MTTS 4")));

  // UTF-8 offered is taken, and typed text then goes out as UTF-8.
  game.server.Send(Sb(kCharset, "\x01;ISO-8859-1;UTF-8"));
  EXPECT_TRUE(game.Heard(Sb(kCharset, "\x02UTF-8")));
  EXPECT_TRUE(test::PumpUntil([&] { return game.session->terminal->gameEncoding.ForSending() == TextCoding::Utf8; }));

  // A prompt the game marks is handed on at its mark; once the game marks
  // its prompts, a quiet after an unmarked one hands nothing on.
  game.server.Send("HP: 45 > " + IAC + "\xef");
  EXPECT_TRUE(test::PumpUntil([&] { return game.session->state.health.Of(Gauge::Hits).value == 45; }));
  game.server.Send("HP: 50 > ");
  test::PumpFor(2 * kUnmarkedPromptQuietMs);
  EXPECT_EQ(game.session->state.health.Of(Gauge::Hits).value, 45);
}

TEST(TelnetSession, AnOldKeldaIniRefusesEveryOptionAsAlways) {
  // What a MUSH server offers at once, each refused once, and nothing else said.
  Game game(IAC + WILL + kEor + IAC + DO + kEor + IAC + DO + "\x03" + IAC + DO + kTtype + IAC + DO + kNaws + IAC +
                DO + kEnviron + IAC + WILL + kCharset + IAC + DO + kCharset + IAC + WILL + "\x01" + "Welcome\r\n",
            test::DefaultIni());
  ASSERT_TRUE(game.Shows("Welcome"));
  test::PumpFor(100);
  EXPECT_EQ(game.server.Received(), IAC + DONT + kEor + IAC + WONT + kEor + IAC + WONT + "\x03" + IAC + WONT + kTtype +
                                        IAC + WONT + kNaws + IAC + WONT + kEnviron + IAC + DONT + kCharset + IAC +
                                        WONT + kCharset + IAC + DONT + "\x01");
  EXPECT_FALSE(game.session->state.connection.typingSecret);
}

TEST(TelnetSession, EachOptionSwitchedOffIsRefused) {
  struct Case {
    const char* key;
    std::string offer;
    std::string refusal;
  } cases[] = {
      {"NAWS", IAC + DO + kNaws, IAC + WONT + kNaws},       {"TTYPE", IAC + DO + kTtype, IAC + WONT + kTtype},
      {"EOR", IAC + WILL + kEor, IAC + DONT + kEor},        {"MCCP", IAC + WILL + kMccp, IAC + DONT + kMccp},
      {"GMCP", IAC + WILL + kGmcp, IAC + DONT + kGmcp},     {"MSSP", IAC + WILL + kMssp, IAC + DONT + kMssp},
      {"CHARSET", IAC + WILL + kCharset, IAC + DONT + kCharset},
      {"NEWENVIRON", IAC + DO + kEnviron, IAC + WONT + kEnviron},
      {"ECHO", IAC + WILL + "\x01", IAC + DONT + "\x01"},   {"SGA", IAC + WILL + "\x03", IAC + DONT + "\x03"},
  };
  for (const Case& c : cases) {
    Game game(c.offer + "hi\r\n", IniWith("Telnet", c.key, "0", NegotiatingIni()));
    EXPECT_TRUE(game.Heard(c.refusal)) << c.key;
  }
}

TEST(TelnetSession, UnicodeIsRefusedWhereTheEncodingKeepsSingleBytes) {
  // Without [Display] Encoding the client reads one byte as one character.
  Game game(IAC + WILL + kCharset + "hi\r\n");
  ASSERT_TRUE(game.Heard(IAC + DO + kCharset));
  game.server.Send(Sb(kCharset, "\x01;UTF-8"));
  EXPECT_TRUE(game.Heard(Sb(kCharset, "\x03")));
  EXPECT_EQ(game.session->terminal->gameEncoding.ForSending(), TextCoding::Latin1);
}

TEST(TelnetSession, TheWindowSizeIsSentOnceAResizeHasSettled) {
  Game game(IAC + DO + kNaws + "hi\r\n");
  ASSERT_TRUE(game.Heard(Sb(kNaws, std::string{0, 80, 0, 24})));
  game.server.ClearReceived();
  // A drag of the window's edge: many sizes in a moment, and the last one
  // is what the game hears, once. The classic terminal's fixed layout shows
  // its 23 lines and the newest, however many more rows would fit.
  for (int columns = 81; columns <= 120; ++columns) {
    game.program.view.fits = {30, columns};
    FitTerminal(*game.session);
  }
  const std::string resized = Sb(kNaws, std::string{0, 120, 0, 24});
  ASSERT_TRUE(game.Heard(resized));
  test::PumpFor(2 * kWindowSizeSettleMs);
  EXPECT_EQ(game.server.Received(), resized);
  // The same size again tells the game nothing.
  FitTerminal(*game.session);
  test::PumpFor(2 * kWindowSizeSettleMs);
  EXPECT_EQ(game.server.Received(), resized);
}

// The negotiations of what the client sent, its subnegotiations left out.
std::string NegotiationsOf(const std::string& sent) {
  std::string negotiations;
  for (std::size_t at = 0; at + 2 < sent.size();) {
    if (sent.compare(at, 2, IAC + SB) == 0) {
      at = sent.find(IAC + SE, at) + 2;
      continue;
    }
    negotiations += sent.substr(at, 3);
    at += 3;
  }
  return negotiations;
}

// A game that changes its mind twice in one packet hears every answer: it
// ends believing what the client believes, and the client shows it.
TEST(TelnetSession, AChangeOfMindInOnePacketIsAnsweredInFull) {
  struct Case {
    const char* what;
    std::string offers;
    std::string negotiations;
    bool masked;
  } cases[] = {
      {"echo", IAC + WILL + "\x01" + IAC + WONT + "\x01" + IAC + WILL + "\x01",
       IAC + DO + "\x01" + IAC + DONT + "\x01" + IAC + DO + "\x01", true},
      {"echo given back", IAC + WONT + "\x01" + IAC + WILL + "\x01" + IAC + WONT + "\x01",
       IAC + DO + "\x01" + IAC + DONT + "\x01", false},
      {"window size", IAC + DO + kNaws + IAC + DONT + kNaws + IAC + DO + kNaws,
       IAC + WILL + kNaws + IAC + WONT + kNaws + IAC + WILL + kNaws, false},
      {"GMCP", IAC + WILL + kGmcp + IAC + WONT + kGmcp + IAC + WILL + kGmcp,
       IAC + DO + kGmcp + IAC + DONT + kGmcp + IAC + DO + kGmcp, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game("hi\r\n");
    ASSERT_TRUE(game.Shows("hi"));
    test::PumpFor(2 * kWindowSizeSettleMs);
    // What the engine says to the same offers, before any queue: the game
    // must hear all of it (a window size and a GMCP hello with each agreement).
    TelnetEngine reference(ReadTelnetSettings(*game.session));
    const std::string said = reference.Receive(c.offers).replies;
    ASSERT_EQ(NegotiationsOf(said), c.negotiations);

    game.server.Send(c.offers + "done\r\n");
    ASSERT_TRUE(game.Shows("done"));
    test::PumpFor(100);
    EXPECT_EQ(game.server.Received(), said);
    EXPECT_EQ(game.session->state.connection.typingSecret, c.masked);
    EXPECT_EQ(game.program.view.commandLineMasked, c.masked);
  }
}

// The desktop maximises the window a moment after it is shown, while the
// game already asks for the size: the game hears the size the window then
// has, once, not the one it had a moment before.
TEST(TelnetSession, TheFirstWindowSizeIsTheOneTheWindowIsShownAt) {
  test::LoopbackServer server;
  server.SetGreeting(IAC + DO + kNaws + "hi\r\n");
  test::CoreProgram program(test::ShippedIni());
  program.view.fits = {38, 124};
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(test::PumpUntil([&] { return server.Received().find(IAC + WILL + kNaws) != std::string::npos; }));
  test::PumpFor(kWindowSizeSettleMs / 4);
  program.view.fits = {57, 119};
  FitTerminal(session);
  test::PumpFor(3 * kWindowSizeSettleMs);
  EXPECT_EQ(server.Received(), IAC + WILL + kNaws + Sb(kNaws, std::string{0, 119, 0, 57}));
}

TEST(TelnetSession, VitalsMoveTheGaugesAndFireAnArmedRescue) {
  Game game(IAC + WILL + kGmcp + "hi\r\n");
  ASSERT_TRUE(game.Heard(IAC + DO + kGmcp));
  EXPECT_TRUE(game.Heard(Sb(kGmcp, "Core.Hello {\"client\":\"KELDA Master\",\"version\":\"" KELDA_VERSION "\"}")));
  EXPECT_TRUE(game.Heard(Sb(kGmcp, "Core.Supports.Set [\"Char 1\"]")));
  Session& session = *game.session;
  session.state.health.rescueArmed = true;
  session.state.health.criticalLevel = 30;
  session.state.health.criticalAction = "flee";

  game.server.Send(Sb(kGmcp, R"(Char.Vitals {"hp":80,"maxhp":100,"mp":"12","maxmp":50})"));
  ASSERT_TRUE(test::PumpUntil([&] { return session.state.health.Of(Gauge::Hits).value == 80; }));
  EXPECT_EQ(session.state.health.Of(Gauge::Mana).value, 12);
  EXPECT_EQ(session.state.health.Of(Gauge::Mana).colour, kGaugeOrange) << "12 of the game's 50";
  EXPECT_TRUE(session.state.health.rescueArmed);

  // A field that is not a number moves nothing; a low reading fires the rescue.
  game.server.Send(Sb(kGmcp, R"(char.vitals {"hp":"lots"})") + Sb(kGmcp, R"(Char.Vitals {"hp":20})"));
  EXPECT_TRUE(game.Heard("flee\r\n"));
  EXPECT_EQ(session.state.health.Of(Gauge::Hits).value, 20);
  EXPECT_FALSE(session.state.health.rescueArmed);
  EXPECT_TRUE(game.Shows("Emergency! - flee activated!"));
}

TEST(TelnetSession, TheHashCommandsShowWhatTheGameToldOutOfBand) {
  Game game(IAC + WILL + kGmcp + IAC + WILL + kMssp + "hi\r\n");
  ASSERT_TRUE(game.Heard(IAC + DO + kMssp));
  Session& session = *game.session;
  std::string command = "#gmcp";
  ProcessCommand(session, command);
  EXPECT_TRUE(game.Shows("The game has sent no GMCP message."));
  game.server.Send(Sb(kGmcp, R"(Room.Info {"num":1})") + Sb(kGmcp, R"(Comm.Channel {"chan":"ooc"})") +
                   Sb(kGmcp, R"(room.info {"num":2})") +
                   Sb(kMssp, "\x01NAME\x02Kelda Test\x01PORT\x02" "4000\x02" "4001"));
  ASSERT_TRUE(test::PumpUntil([&] { return session.state.telnet.mssp.size() == 2; }));
  command = "#gmcp";
  ProcessCommand(session, command);
  EXPECT_TRUE(game.Shows(R"(Room.Info {"num":2})"));
  EXPECT_TRUE(game.Shows(R"(Comm.Channel {"chan":"ooc"})"));
  command = "#mssp";
  ProcessCommand(session, command);
  EXPECT_TRUE(game.Shows("NAME: Kelda Test"));
  EXPECT_TRUE(game.Shows("PORT: 4000, 4001"));
  command = "#gmcp Char.Items";
  ProcessCommand(session, command);
  EXPECT_TRUE(game.Shows("The game has sent no GMCP message of Char.Items."));

  // A message past the bound is refused whole, and said so.
  game.server.Send(Sb(kGmcp, "Char.Items {\"list\":\"" + std::string(70000, 'x') + "\"}"));
  EXPECT_TRUE(game.Shows("A GMCP message from the game longer than 64 KiB was refused."));
  command = "#gmcp Char.Items";
  ProcessCommand(session, command);
  EXPECT_TRUE(test::PumpUntil([&] {
    const std::string said = "\rKELDA:-The game has sent no GMCP message of Char.Items.";
    return game.Lines().back().rfind(said, 0) == 0 && game.Lines().size() >= 2 &&
           game.Lines()[game.Lines().size() - 2].rfind("\rKELDA:-A GMCP message", 0) == 0;
  })) << "the refused message was not kept";
}

// Requests past the bound are answered all the same, and the terminal says so.
TEST(TelnetSession, RequestsOverTheBoundAreAnsweredAndSaid) {
  Game game(IAC + DO + kEnviron + IAC + WILL + kCharset + "hi\r\n");
  ASSERT_TRUE(game.Heard(IAC + WILL + kEnviron + IAC + DO + kCharset));
  game.server.Send(Sb(kEnviron, "\x01" + std::string(70000, 'V')) + Sb(kCharset, "\x01;" + std::string(70000, 'C')));
  EXPECT_TRUE(game.Heard(Sb(kEnviron, std::string(1, '\0')) + Sb(kCharset, "\x03")));
  EXPECT_TRUE(game.Shows("An environment request from the game longer than 64 KiB was refused."));
  EXPECT_TRUE(game.Shows("A character set request from the game longer than 64 KiB was refused."));
}

std::string Compressed(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), 6);
  out.resize(size);
  return out;
}

TEST(TelnetSession, ABurstThroughCompressionArrivesWholeAndPlainTextAfterIt) {
  Game game(IAC + WILL + kMccp + "hi\r\n", test::WithLineLog(NegotiatingIni()));
  ASSERT_TRUE(game.Heard(IAC + DO + kMccp));
  std::string burst;
  for (int line = 1; line <= 5000; ++line) burst += "Line " + std::to_string(line) + " of the burst\r\n";
  game.server.Send(Sb(kMccp, "") + Compressed(burst) + "after the stream\r\n");
  ASSERT_TRUE(game.Shows("after the stream"));
  EXPECT_EQ(game.program.Read("log.txt"), "hi\r\n" + burst + "after the stream\r\n");
}

// Under a thousand bytes that inflate to hundreds of thousands of lines: the
// window gets its events between steps, and every line still arrives.
TEST(TelnetSession, ACompressionBombLetsTheWindowRunBetweenSteps) {
  Game game(IAC + WILL + kMccp + "hi\r\n", test::WithLineLog(NegotiatingIni()));
  ASSERT_TRUE(game.Heard(IAC + DO + kMccp));
  std::string bomb;
  for (int line = 0; line < 450000; ++line) bomb += "x\n";
  const std::string packed = Compressed(bomb);
  ASSERT_LT(packed.size(), 1000u) << "within one receive";
  // The lines handed on so far, as the log has them.
  auto logged = [&] {
    const std::string log = game.program.Read("log.txt");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  };
  ASSERT_TRUE(test::PumpUntil([&] { return logged() == 1; }));
  game.server.Send(Sb(kMccp, "") + packed);
  ASSERT_TRUE(test::PumpUntil([&] { return logged() > 1; }));
  EXPECT_LT(logged(), 225000u) << "events waited for the whole bomb";
  EXPECT_TRUE(test::PumpUntil([&] { return logged() == 450001u; }, 60000));
  game.server.Send("after\r\n");
  EXPECT_TRUE(game.Shows("after"));
}

TEST(TelnetSession, ACorruptCompressedStreamIsSaidAndTheConnectionGoesOn) {
  Game game(IAC + WILL + kMccp + "hi\r\n");
  ASSERT_TRUE(game.Heard(IAC + DO + kMccp));
  game.server.Send(Sb(kMccp, "") + "this is not deflate data at all");
  EXPECT_TRUE(game.Heard(IAC + DONT + kMccp));
  ASSERT_TRUE(game.Shows("Compressed output from the game could not be read ("));
  test::PumpFor(100);
  game.server.Send("still here\r\n");
  EXPECT_TRUE(game.Shows("still here"));
  EXPECT_TRUE(game.session->state.connection.connected);
}

TEST(TelnetSession, ANewConnectionForgetsTheTelnetStateOfTheLast) {
  Game game(IAC + WILL + "\x01" + IAC + WILL + kGmcp + "Password: ");
  ASSERT_TRUE(game.Heard(IAC + DO + "\x01"));
  ASSERT_TRUE(test::PumpUntil([&] { return game.session->state.connection.typingSecret; }));
  EXPECT_TRUE(game.program.view.commandLineMasked);
  game.server.Send(Sb(kGmcp, R"(Room.Info {"num":1})"));
  ASSERT_TRUE(test::PumpUntil([&] { return !game.session->state.telnet.gmcp.empty(); }));
  EXPECT_TRUE(game.program.desktop.inputs.empty()) << "the password line rule gives way to the echo";

  StartTelnet(*game.session);
  EXPECT_FALSE(game.session->state.connection.typingSecret);
  EXPECT_FALSE(game.program.view.commandLineMasked);
  EXPECT_TRUE(game.session->state.telnet.gmcp.empty());
  EXPECT_FALSE(game.session->telnet->IsOn(1, TelnetSide::Game));
}

// When the game stops echoing or closes the connection, what was typed
// while the box masked is half a password: it goes with the mask, never shown
// in the clear nor left to go out as a command with its echo, recall and
// history. What the player had typed before the mask came on was seen as
// typed, and stays.
TEST(TelnetSession, OnlyWhatWasTypedWhileMaskedGoesWithTheMask) {
  struct Case {
    const char* what;
    std::string before;       // in the box when the game takes the echo
    std::string whileMasked;  // in the box when it gives it back
    std::string after;        // in the box then
    bool sent = false;        // the masked line went out, and `whileMasked` was typed after it
  } cases[] = {
      {"half a password", "", "hunter", ""},
      {"typed before, nothing while masked", "look at the fountain", "look at the fountain", "look at the fountain"},
      {"typed before and while masked", "look at the fountain", "look at the fountainhunter", "look at the fountain"},
      {"an edit into what was typed before", "look at the fountain", "look at the fhunter", ""},
      {"the masked line sent, then more typed", "s", "s3cond", "", true},
  };
  for (const Case& c : cases) {
    for (const bool closes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (closes ? ", the game gone" : ", the echo given back"));
      Game game("hi\r\n");
      ASSERT_TRUE(game.Shows("hi"));
      game.program.view.SetCommandLine(c.before);
      game.server.Send(IAC + WILL + "\x01" + "Password: ");
      ASSERT_TRUE(test::PumpUntil([&] { return game.program.view.commandLineMasked; }));
      EXPECT_EQ(game.program.view.CommandLine(), c.before) << "the mask changes nothing of what is there";
      if (c.sent) {
        SubmitCommandLine(*game.session);
        ASSERT_TRUE(game.Heard(c.before + "\r\n"));
      }
      game.program.view.SetCommandLine(c.whileMasked);
      if (closes) {
        game.server.CloseClient();
      } else {
        game.server.Send(IAC + WONT + "\x01");
      }
      ASSERT_TRUE(test::PumpUntil([&] { return !game.program.view.commandLineMasked; }));
      EXPECT_EQ(game.program.view.CommandLine(), c.after);
    }
  }
}

}  // namespace
}  // namespace kelda
