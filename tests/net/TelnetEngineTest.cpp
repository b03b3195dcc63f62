/*
 * Checks the telnet engine as a state machine that takes received bytes and gives back the visible
 * text, the replies to send, the prompt ends and the events, with no socket involved. Most streams
 * go through EveryCut, which feeds them whole and again in pieces, so an expected value holds
 * however the receives fall. Tests that call Ask, SetWindowSize, SetTerminal or GmcpMessage keep
 * one engine through several steps, since its answer depends on what was agreed before. One test
 * uses random streams and takes the older TelnetFilter as its reference.
 */
#include <gtest/gtest.h>

#include <random>

#include "TelnetCuts.h"
#include "net/TelnetFilter.h"

namespace kelda {
namespace {

using namespace telnet;
using K = TelnetEvent::Kind;
using Kinds = std::vector<K>;

// The fixed values reappear in the expected bytes: the version in Core.Hello and CLIENT_VERSION,
// the terminal kind as the second terminal type answer, and 80 by 24 as the bytes 00 50 00 18.
// Changing one here means changing those expectations too.
TelnetSettings Settings() {
  TelnetSettings settings = EveryOption();
  settings.clientVersion = "1.0";
  settings.terminalKind = "XTERM-256COLOR";
  // The flags add up as 1 + 4 + 8 + 256, and the sum goes out as decimal text.
  settings.mtts = kMttsAnsi | kMttsUtf8 | kMtts256Colours | kMttsTrueColour;  // 269
  settings.columns = 80;
  settings.rows = 24;
  return settings;
}

// A repeated request must draw no second answer, or two ends that answer each other's answers
// could go on forever. The engine therefore replies to a change of state, not to a command as
// such.
TEST(TelnetEngine, AnswersEachOptionOncePerState) {
  // The replies are compared byte for byte and in order, the events by their kinds alone. In the
  // case of option 99, the first WILL draws DONT, the second nothing, WONT silently clears the
  // state, and the next WILL draws DONT again; DO concerns the other side and is refused by its
  // own WONT.
  struct Case {
    const char* what;
    std::string received;
    std::string replies;
    Kinds events;
  } cases[] = {
      {"an offer taken up is answered once", Will(kEcho) + Will(kEcho), Do(kEcho), {K::EchoOn}},
      {"the game stops echoing: agreed once", Will(kEcho) + Wont(kEcho) + Wont(kEcho), Do(kEcho) + Dont(kEcho),
       {K::EchoOn, K::EchoOff}},
      {"the client never echoes itself", Do(kEcho) + Do(kEcho), Wont(kEcho), {}},
      {"an unknown option is refused once per state", Will(99) + Will(99) + Wont(99) + Will(99) + Do(99) + Do(99),
       Dont(99) + Dont(99) + Wont(99), {}},
      {"SGA either way, never asked for", Will(kSuppressGoAhead) + Do(kSuppressGoAhead),
       Do(kSuppressGoAhead) + Will(kSuppressGoAhead), {}},
      {"EOR", Will(kEndOfRecord), Do(kEndOfRecord), {}},
      {"the side of an option the client never takes", Will(kWindowSize) + Do(kGmcp) + Do(kCompress2),
       Dont(kWindowSize) + Wont(kGmcp) + Wont(kCompress2), {}},
      {"agreed, stopped by the game, asked again",
       Do(kTerminalType) + Dont(kTerminalType) + Dont(kTerminalType) + Do(kTerminalType),
       Will(kTerminalType) + Wont(kTerminalType) + Will(kTerminalType), {}},
      {"no answer to a refusal of nothing", Wont(kEcho) + Dont(kNewEnviron), "", {}},
      {"a command inside a subnegotiation is no command", Sb(kGmcp, Will(kEcho)), "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TelnetOutput out = EveryCut(Settings(), c.received);
    EXPECT_EQ(out.replies, c.replies);
    EXPECT_EQ(KindsOf(out), c.events);
    // Negotiation must leave no byte in the text, or it would turn up on the player's screen.
    EXPECT_EQ(out.text, "");
  }
}

// Offers of the game are refused with DONT and requests to the client with WONT, so the side
// decides the verb even when both options are merely switched off.
TEST(TelnetEngine, AnOptionSwitchedOffIsRefusedAsAnUnknownOne) {
  TelnetSettings echoOnly;
  echoOnly.echo = true;
  EXPECT_EQ(FeedWhole(echoOnly, Will(kEcho) + Will(kGmcp) + Do(kWindowSize)).replies,
            Do(kEcho) + Dont(kGmcp) + Wont(kWindowSize));
  EXPECT_EQ(FeedWhole(TelnetSettings{}, Will(kEcho)).replies, Dont(kEcho));
}

// With every option off, the engine answers as the filter that refuses them
// all: the same text, the same prompt ends and the same refusals, byte for
// byte, however the receives cut the stream.
TEST(TelnetEngine, WithEveryOptionOffAnswersAsTheRefusingFilter) {
  // The constant seed repeats the same streams on each run with the same library, so the stream
  // number and cut in a failure message are enough to find it again.
  std::mt19937 random(17);
  auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
  // 255 is also the value of IAC, so a command for that option ends in a byte which must be read
  // as the option and not as the start of another command.
  const unsigned char options[] = {kEcho, kSuppressGoAhead, kTerminalType, kEndOfRecord, kWindowSize, kNewEnviron,
                                   kCharset, kMssp, kCompress2, kGmcp, 0, 99, 255};
  const unsigned char verbs[] = {kWILL, kWONT, kDO, kDONT};
  // Pieces need not be well formed. A lone IAC takes the first byte of the next piece as its
  // command, and an opened subnegotiation swallows later pieces until an IAC SE comes or the
  // stream ends.
  auto piece = [&]() -> std::string {
    const unsigned char option = options[pick(std::size(options))];
    switch (pick(11)) {
      case 0: return "text ";
      case 1: return "\r\n";
      case 2: return Byte(kIAC) + Byte(kIAC);
      case 3: case 4: case 5: return Command(verbs[pick(4)], option);
      // The longer payload holds a doubled IAC, which stands for one data byte, and an IAC NOP,
      // which does not close the subnegotiation.
      case 6: return Sb(option, pick(2) ? "" : Byte(kIAC) + Byte(kIAC) + "a" + Byte(kIAC) + Byte(kNOP));
      case 7: return pick(2) ? Ga() : Eor();
      case 8: return Byte(kIAC) + Byte(pick(2) ? kSB : kNOP);
      case 9: return Byte(kIAC);
      default: return Byte(static_cast<unsigned char>(pick(256)));
    }
  };
  for (int stream = 0; stream < 600; ++stream) {
    std::string received;
    // Between 1 and 30 pieces are joined; the count is drawn once, before the loop.
    for (std::size_t count = 1 + pick(30); count > 0; --count) received += piece();
    for (std::size_t cut = 0; cut <= received.size(); ++cut) {
      const std::vector<std::string_view> pieces = CutAt(received, {cut});
      // Both sides start afresh for each cut, since what they remember of earlier negotiations
      // would change the later replies.
      TelnetFilter filter;
      TelnetOutput expected;
      for (std::string_view part : pieces) {
        TelnetOutput one;
        // The filter reports one receive at a time, so its results are joined before they are
        // compared with the engine's for the same pieces.
        one.text = filter.Filter(part, one.replies, one.promptEnds);
        Append(expected, one);
      }
      TelnetEngine engine;
      const TelnetOutput out = Feed(engine, pieces);
      ASSERT_EQ(out.text, expected.text) << "stream " << stream << " cut at " << cut;
      ASSERT_EQ(out.replies, expected.replies) << "stream " << stream << " cut at " << cut;
      ASSERT_EQ(out.promptEnds, expected.promptEnds) << "stream " << stream << " cut at " << cut;
    }
  }
}

// Positions count bytes of the visible text only: "Password: " ends at 10, twelve more bytes up to
// the second line end give 22, "HP 45> " ends at 29 and "\r\nok" at 33. The negotiations between
// them add nothing. Both EOR and GA end a prompt.
TEST(TelnetEngine, EchoAndPromptMarksAreReportedWhereTheyStand) {
  const TelnetOutput out = EveryCut(Settings(), "Password: " + Will(kEcho) + "\r\nWelcome!\r\n" + Wont(kEcho) +
                                                    Will(kEndOfRecord) + "HP 45> " + Eor() + "\r\nok" + Ga());
  EXPECT_EQ(out.text, "Password: \r\nWelcome!\r\nHP 45> \r\nok");
  EXPECT_EQ(out.replies, Do(kEcho) + Dont(kEcho) + Do(kEndOfRecord));
  EXPECT_EQ(out.promptEnds, (std::vector<std::size_t>{29, 33}));
  ASSERT_EQ(KindsOf(out), (Kinds{K::EchoOn, K::EchoOff, K::PromptsMarked}));
  EXPECT_EQ(out.events[0].at, 10u);
  EXPECT_EQ(out.events[1].at, 22u);
  EXPECT_EQ(out.events[2].at, 29u) << "once, at the first mark";
}

// Ask returns whether it changed anything, and puts what must go out at once into the output.
// While an answer is due, the opposite wish is only remembered, so that the two ends cannot lose
// track of which request an answer belongs to.
TEST(TelnetEngine, ARequestOfTheClientIsQueuedWhileAnAnswerIsDue) {
  TelnetEngine engine(Settings());
  TelnetOutput out;
  EXPECT_TRUE(engine.Ask(kWindowSize, TelnetSide::Ours, true, out));
  EXPECT_FALSE(engine.Ask(kWindowSize, TelnetSide::Ours, true, out)) << "already asked";
  EXPECT_TRUE(engine.Ask(kWindowSize, TelnetSide::Ours, false, out)) << "a change of mind waits for the answer";
  EXPECT_FALSE(engine.Ask(kWindowSize, TelnetSide::Ours, false, out)) << "already queued";
  EXPECT_EQ(out.replies, Will(kWindowSize));
  // No window size goes out between the agreement and the withdrawal, as the client no longer
  // wants the option by then.
  EXPECT_EQ(engine.Receive(Do(kWindowSize)).replies, Wont(kWindowSize)) << "agreed, then the queued change";
  EXPECT_EQ(engine.Receive(Dont(kWindowSize)).replies, "");
  EXPECT_FALSE(engine.IsOn(kWindowSize, TelnetSide::Ours));

  // Taking the change back before the answer: the option simply goes on.
  out = {};
  EXPECT_TRUE(engine.Ask(kWindowSize, TelnetSide::Ours, true, out));
  EXPECT_TRUE(engine.Ask(kWindowSize, TelnetSide::Ours, false, out));
  // This third call cancels the queued change, so the DO that follows finds nothing more to undo
  // and the 80 by 24 report is sent.
  EXPECT_TRUE(engine.Ask(kWindowSize, TelnetSide::Ours, true, out));
  EXPECT_EQ(engine.Receive(Do(kWindowSize)).replies, Sb(kWindowSize, std::string("\0\x50\0\x18", 4)));
  EXPECT_TRUE(engine.IsOn(kWindowSize, TelnetSide::Ours));

  // The game's echo switched off from here; a game answering a refusal with
  // an offer is not answered again.
  TelnetEngine echoing(Settings());
  echoing.Receive(Will(kEcho));
  out = {};
  EXPECT_TRUE(echoing.Ask(kEcho, TelnetSide::Game, false, out));
  EXPECT_EQ(out.replies, Dont(kEcho));
  // The event comes with the request itself, without waiting for the game's WONT.
  EXPECT_EQ(KindsOf(out), (Kinds{K::EchoOff}));
  // The offer counts as the reply to DONT and settles the option as off; answering it could start
  // a loop.
  EXPECT_EQ(echoing.Receive(Will(kEcho)).replies, "");
  EXPECT_FALSE(echoing.IsOn(kEcho, TelnetSide::Game));

  TelnetEngine off{TelnetSettings{}};
  EXPECT_FALSE(off.Ask(kWindowSize, TelnetSide::Ours, true, out)) << "switched off: never asked";
  EXPECT_FALSE(off.Ask(kEcho, TelnetSide::Game, false, out)) << "off already";
}

// SetWindowSize returns the bytes to send, or nothing when the option is not agreed or the size is
// unchanged. Widths and heights are two bytes each, high byte first, and the strings are given
// their length because they contain zero bytes.
TEST(TelnetEngine, WindowSizeIsSentOnAgreementAndWhenItChanges) {
  const std::string eighty = Sb(kWindowSize, std::string("\0\x50\0\x18", 4));
  EXPECT_EQ(EveryCut(Settings(), Do(kWindowSize)).replies, Will(kWindowSize) + eighty);

  TelnetEngine engine(Settings());
  EXPECT_EQ(engine.SetWindowSize(100, 30), "") << "not agreed yet: kept for later";
  // The size kept before the agreement is reported, not the 80 by 24 of the settings: 100 is 0x64
  // and 30 is 0x1e.
  EXPECT_EQ(engine.Receive(Do(kWindowSize)).replies, Will(kWindowSize) + Sb(kWindowSize, std::string("\0\x64\0\x1e", 4)));
  EXPECT_EQ(engine.SetWindowSize(100, 30), "") << "unchanged";
  struct Case {
    int columns, rows;
    std::string payload;
  } sizes[] = {
      {132, 50, std::string("\0\x84\0\x32", 4)},
      {255, 255, std::string("\0\xff\xff\0\xff\xff", 6)},  // IAC doubled
      {0x1FF, 0xFF00, std::string("\x01\xff\xff\xff\xff\0", 6)},
      {70000, -5, std::string("\xff\xff\xff\xff\0\0", 6)},  // beyond two bytes: the largest they hold
  };
  // The frame is spelled out by hand because the payloads already carry their doubled IACs. For
  // 0x1FF the bytes 01 FF become 01 FF FF; 70000 is held to 65535 and -5 to 0.
  for (const Case& c : sizes) {
    EXPECT_EQ(engine.SetWindowSize(c.columns, c.rows),
              Byte(kIAC) + Byte(kSB) + Byte(kWindowSize) + c.payload + Byte(kIAC) + Byte(kSE))
        << c.columns << "x" << c.rows;
  }
  EXPECT_EQ(engine.Receive(Dont(kWindowSize)).replies, Wont(kWindowSize));
  EXPECT_EQ(engine.SetWindowSize(90, 20), "") << "the game no longer wants it";
  // The size set while the option was off is the one reported on the new agreement: 90 is 0x5a, 20
  // is 0x14.
  EXPECT_EQ(engine.Receive(Do(kWindowSize)).replies, Will(kWindowSize) + Sb(kWindowSize, std::string("\0\x5a\0\x14", 4)));
}

// Each request moves one step on: client name, terminal kind, then the MTTS number. A further
// request repeats the last answer, which is how the game learns that the list has ended.
TEST(TelnetEngine, TerminalTypeAnswersTheCycleAndRepeatsItsLast) {
  const std::string send = Sb(kTerminalType, Byte(kSend));
  auto is = [](std::string_view name) { return Sb(kTerminalType, Byte(kIs) + std::string(name)); };
  const TelnetOutput out = EveryCut(Settings(), Do(kTerminalType) + send + send + send + send);
  EXPECT_EQ(out.replies, Will(kTerminalType) + is("KELDA-MASTER") + is("XTERM-256COLOR") + is("MTTS 269") + is("MTTS 269"));

  TelnetEngine engine(Settings());
  engine.Receive(Do(kTerminalType) + send + send);
  EXPECT_EQ(engine.SetTerminal("DUMB", 0), "");
  // The answer is built from the present terminal when asked, so a change made midway through the
  // cycle shows in the steps still to come.
  EXPECT_EQ(engine.Receive(send).replies, is("MTTS 0")) << "what the terminal shows now";
  EXPECT_EQ(engine.Receive(Dont(kTerminalType) + Do(kTerminalType) + send + send).replies,
            Wont(kTerminalType) + Will(kTerminalType) + is("KELDA-MASTER") + is("DUMB"))
      << "agreed afresh, the cycle starts afresh";

  EXPECT_EQ(FeedWhole(Settings(), send).replies, "") << "never asked for before agreement";
  // IS is an answer, not a request, so the engine agrees to the option and says nothing more.
  EXPECT_EQ(FeedWhole(Settings(), Do(kTerminalType) + Sb(kTerminalType, Byte(kIs) + "VT100")).replies, Will(kTerminalType));
}

// A variable goes back under the type it was asked by, VAR or USERVAR, and one the client does not
// know is named without a value. A type byte with no name after it asks for everything of that
// type, yet adds nothing already answered. A type byte inside a name is escaped again in the
// answer.
TEST(TelnetEngine, NewEnvironAnswersOnlyItsFourVariables) {
  const std::string var = Byte(kEnvVar), value = Byte(kEnvValue), user = Byte(kEnvUserVar), esc = Byte(kEnvEsc);
  const std::string all = var + "CLIENT_NAME" + value + "KELDA-MASTER" + var + "CLIENT_VERSION" + value + "1.0" + var +
                          "CHARSET" + value + "ISO-8859-1" + var + "MTTS" + value + "269";
  struct Case {
    const char* what;
    std::string asked;
    std::string answer;
  } cases[] = {
      {"everything", "", all},
      {"every VAR", var, all},
      {"named, one not known", var + "CLIENT_NAME" + var + "USER", var + "CLIENT_NAME" + value + "KELDA-MASTER" + var + "USER"},
      {"as USERVAR", user + "MTTS" + user, user + "MTTS" + value + "269"},
      {"asked twice, answered once", var + "MTTS" + var + "MTTS", var + "MTTS" + value + "269"},
      {"escapes in a name", var + "A" + esc + var + "B", var + "A" + esc + var + "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TelnetOutput out = EveryCut(Settings(), Do(kNewEnviron) + Sb(kNewEnviron, Byte(kSend) + c.asked));
    EXPECT_EQ(out.replies, Will(kNewEnviron) + Sb(kNewEnviron, Byte(kIs) + c.answer));
  }

  // A game that asked hears what changes later.
  TelnetEngine engine(Settings());
  EXPECT_EQ(engine.SetTerminal("ANSI", kMttsAnsi), "") << "not asked yet";
  engine.Receive(Do(kNewEnviron) + Sb(kNewEnviron, Byte(kSend)));
  // Only the variable that changed is sent: 1 + 4 gives MTTS 5, while the terminal's name is none
  // of the four.
  EXPECT_EQ(engine.SetTerminal("ANSI", kMttsAnsi | kMttsUtf8), Sb(kNewEnviron, Byte(kInfo) + var + "MTTS" + value + "5"));
  // Accepting UTF-8 changes CHARSET as well, so one receive yields the agreement, the acceptance
  // and then the INFO.
  EXPECT_EQ(engine.Receive(Will(kCharset) + Sb(kCharset, "\x01;UTF-8")).replies,
            Do(kCharset) + Sb(kCharset, "\x02UTF-8") + Sb(kNewEnviron, Byte(kInfo) + var + "CHARSET" + value + "UTF-8"));
}

// The byte after the request code is the separator, whichever it is: a semicolon, a blank or a bar
// in these cases. The acceptance repeats the name in the game's own spelling, while the event
// gives "UTF-8" for both spellings.
TEST(TelnetEngine, CharsetTakesUtf8WhenOfferedAndAllowed) {
  TelnetSettings latin1 = Settings();
  latin1.utf8Allowed = false;
  const std::string accepted = "\x02", rejected = "\x03";
  struct Case {
    const char* what;
    TelnetSettings settings;
    std::string request;
    std::string answer;
  } cases[] = {
      {"among others", Settings(), "\x01;ISO-8859-1;UTF-8;US-ASCII", accepted + "UTF-8"},
      {"in any letter case, named as offered", Settings(), "\x01 utf-8", accepted + "utf-8"},
      {"with translation tables offered", Settings(), "\x01[TTABLE]\x01|UTF-8|", accepted + "UTF-8"},
      {"none the client reads", Settings(), "\x01;ISO-8859-1;KOI8-R", rejected},
      {"UTF-8 not allowed", latin1, "\x01;UTF-8", rejected},
      {"an empty request", Settings(), "\x01", rejected},
      {"a translation table", Settings(), "\x04\x01;table", "\x05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TelnetOutput out = EveryCut(c.settings, Will(kCharset) + Sb(kCharset, c.request));
    EXPECT_EQ(out.replies, Do(kCharset) + Sb(kCharset, c.answer));
    const bool agreed = c.answer[0] == accepted[0];
    EXPECT_EQ(KindsOf(out), agreed ? Kinds{K::CharsetAgreed} : Kinds{});
    if (agreed) {
      EXPECT_EQ(out.events[0].text, "UTF-8");
    }
  }
  // Agreement on either side of the option is enough for a request to be answered.
  EXPECT_EQ(FeedWhole(Settings(), Do(kCharset) + Sb(kCharset, "\x01;UTF-8")).replies, Will(kCharset) + Sb(kCharset, "\x02UTF-8"))
      << "asked for the client's side";
  EXPECT_EQ(FeedWhole(Settings(), Sb(kCharset, "\x01;UTF-8")).replies, "") << "not agreed: not answered";
}

TEST(TelnetEngine, MsspVariablesAreReadWithAllTheirValues) {
  // The literals are split after some escapes because a hex escape takes in every hex digit that
  // follows: "\x02" joined to "23" would be read as one escape. The text before the first variable
  // mark is skipped, PORT keeps both values in order, and EMPTY is kept with none.
  const TelnetOutput out = EveryCut(
      Settings(), Will(kMssp) + Sb(kMssp, "junk\x01NAME\x02" "Discworld\x01PORT\x02" "23\x02" "4242\x01" "EMPTY") + "Hi");
  EXPECT_EQ(out.replies, Do(kMssp));
  ASSERT_EQ(KindsOf(out), (Kinds{K::Mssp}));
  EXPECT_EQ(out.events[0].variables,
            (std::vector<MsspVariable>{{"NAME", {"Discworld"}}, {"PORT", {"23", "4242"}}, {"EMPTY", {}}}));
  EXPECT_EQ(out.text, "Hi");
}

// The hello and the supported modules follow the agreement at once, before any message of the
// game. The second message stands at 2 because "ok" is the only text before it.
TEST(TelnetEngine, GmcpSaysHelloAndHandsOnEachMessage) {
  const TelnetOutput out = EveryCut(Settings(), Will(kGmcp) + Sb(kGmcp, "Char.Vitals {\"hp\":10}") + "ok" +
                                                    Sb(kGmcp, "Core.Ping") + Sb(kGmcp, "Comm.Channel \"\xff\xff\""));
  EXPECT_EQ(out.replies, Do(kGmcp) + Sb(kGmcp, "Core.Hello {\"client\":\"KELDA Master\",\"version\":\"1.0\"}") +
                             Sb(kGmcp, "Core.Supports.Set [\"Char 1\"]"));
  ASSERT_EQ(KindsOf(out), (Kinds{K::Gmcp, K::Gmcp, K::Gmcp}));
  EXPECT_EQ(out.events[0].text, "Char.Vitals {\"hp\":10}");
  EXPECT_EQ(out.events[1].text, "Core.Ping");
  EXPECT_EQ(out.events[1].at, 2u);
  EXPECT_EQ(out.events[2].text, "Comm.Channel \"\xff\"");
  EXPECT_EQ(out.text, "ok");

  TelnetEngine engine(Settings());
  EXPECT_EQ(engine.GmcpMessage("Core.Ping", ""), "") << "not agreed";
  engine.Receive(Will(kGmcp));
  // With no data the message is the bare name, without a trailing blank.
  EXPECT_EQ(engine.GmcpMessage("Core.Ping", ""), Sb(kGmcp, "Core.Ping"));
  EXPECT_EQ(engine.GmcpMessage("X", "\"\xff\""), Sb(kGmcp, "X \"\xff\xff\"")) << "IAC doubled";
}

// The bound counts the payload without the option byte: "Core.Ok1" has 8 bytes and passes,
// "Core.Ok12" has 9 and is dropped. Nothing of it is handed on cut short, and the text after it is
// unharmed.
TEST(TelnetEngine, ASubnegotiationOverTheBoundIsDroppedWhole) {
  TelnetSettings settings = Settings();
  settings.longestSubnegotiation = 8;
  const TelnetOutput out = EveryCut(settings, Will(kGmcp) + Sb(kGmcp, "Core.Ok1") + Sb(kGmcp, "Core.Ok12") + "text");
  ASSERT_EQ(KindsOf(out), (Kinds{K::Gmcp, K::SubnegotiationDropped}));
  EXPECT_EQ(out.events[0].text, "Core.Ok1") << "at the bound: kept";
  EXPECT_EQ(out.events[1].option, kGmcp);
  EXPECT_EQ(out.text, "text");

  // One that never ends shows nothing and keeps nothing beyond the bound.
  TelnetEngine engine(settings);
  engine.Receive(Will(kGmcp) + Byte(kIAC) + Byte(kSB) + Byte(kGmcp));
  // About a million bytes arrive in separate receives, so the state of being over the bound must
  // last from one to the next until IAC SE ends it.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(engine.Receive(std::string(1024, 'x')).text, "");
  const TelnetOutput end = engine.Receive(Byte(kIAC) + Byte(kSE) + "after");
  EXPECT_EQ(end.text, "after");
  EXPECT_EQ(KindsOf(end), (Kinds{K::SubnegotiationDropped}));
}

// A request over the bound is not read, but still answered, as its
// standard wants every request answered: refused, or with no variables.
TEST(TelnetEngine, ARequestOverTheBoundIsStillAnswered) {
  TelnetSettings settings = Settings();
  settings.longestSubnegotiation = 8;
  const std::string var = Byte(kEnvVar);
  // The first payload byte decides whether an answer is due, so it has to be known even for a
  // dropped payload. The first request does offer UTF-8 but is refused, as its list goes unread.
  struct Case {
    const char* what;
    std::string stream;
    std::string replies;
  } cases[] = {
      {"a character set request", Will(kCharset) + Sb(kCharset, "\x01;UTF-8;ISO-8859-1"),
       Do(kCharset) + Sb(kCharset, "\x03")},
      {"a translation table", Do(kCharset) + Sb(kCharset, "\x04\x01;table;more"), Will(kCharset) + Sb(kCharset, "\x05")},
      {"an environment request", Do(kNewEnviron) + Sb(kNewEnviron, Byte(kSend) + var + "CLIENT_NAME" + var + "MTTS"),
       Will(kNewEnviron) + Sb(kNewEnviron, Byte(kIs))},
      {"an environment answer is no request", Do(kNewEnviron) + Sb(kNewEnviron, Byte(kIs) + var + "CLIENT_NAME"),
       Will(kNewEnviron)},
      {"the character set agreed is no request", Will(kCharset) + Sb(kCharset, "\x02UTF-8-LONG-NAME"), Do(kCharset)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TelnetOutput out = EveryCut(settings, c.stream + "text");
    EXPECT_EQ(out.replies, c.replies);
    // The drop is the single event; no character set is reported as agreed.
    EXPECT_EQ(KindsOf(out), Kinds{K::SubnegotiationDropped});
    EXPECT_EQ(out.text, "text");
  }
}

}  // namespace
}  // namespace kelda
