// The command language end to end: lines typed into the real command line,
// function keys and trigger actions, checked by the exact bytes a loopback
// game server receives.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QTest>
#include <algorithm>

#include "automation/Targets.h"
#include "command/WordRefs.h"
#include "command/CommandLine.h"
#include "command/Dispatch.h"
#include "net/Receive.h"
#include "platform/Sockets.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "support/Network.h"
#include "support/RecordingView.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::DefaultIni;
using test::IniWith;
using test::Messages;

// Each call adds one entry to the ini built so far. Passing nullptr for F16 leaves its key out
// altogether, which is not the same as an empty command list.
std::string TestIni() {
  std::string ini = DefaultIni();
  ini = IniWith("Aliases", "walk", ".nnw", ini);
  ini = IniWith("Aliases", "hash", "#foo $1", ini);
  ini = IniWith("Aliases", "quote", "say $1 @1", ini);
  ini = IniWith("Aliases", "empty", "", ini);
  ini = IniWith("FunctionKeys", "F2", "n;;s", ini);
  ini = IniWith("FunctionKeys", "F3", "n ; s", ini);
  ini = IniWith("FunctionKeys", "F4", "/ca bolt @0; kill %tg", ini);
  ini = IniWith("FunctionKeys", "F16", nullptr, ini);
  return ini;
}

// A program connected to a loopback server that opens with one game line. Tests type or run
// commands, then compare everything the server got before a marker line. The default constructor
// uses TestIni; derived fixtures pass their own ini to the other one. `session` is bound from
// `connected`, so `connected` must stay declared first.
class Dispatch : public ::testing::Test {
 protected:
  Dispatch() : Dispatch(TestIni()) {}
  explicit Dispatch(const std::string& ini)
      : connected("The orc hits you\r\n", ini), session(*connected.session) {}

  void SetUp() override {
    ASSERT_TRUE(session.state.connection.connected);
    // The greeting has to be in before a test starts, or it could arrive later and replace the
    // words that references such as @1 quote.
    ASSERT_TRUE(connected.WaitForLines(1));
    // Echo is off so that sent commands do not show among the terminal's lines; the echo test
    // switches it back on.
    session.state.connection.echoSends = false;
  }

  CommandLineBox* Box() { return WindowsOf(session).terminalWindow->commandBox; }
  test::TestProgram& program() { return connected.program; }

  void Type(const std::string& line) { connected.Type(line); }
  // What the server has received once everything before the next marker
  // line has arrived; the marker itself is left out.
  std::string ReceivedBeforeMarker() { return connected.ReceivedBeforeMarker(); }

  ConnectedProgram connected;
  Session& session;
};

// A ";" ends the command before it, so ";" sends one empty line and "n;;" sends n and one empty
// line. A speedwalk sends each character as its own command: ".3n2e" gives 3, n, 2 and e, with no
// repeat counts. Only the first %tg of a command is replaced. An alias that expands to a # command
// runs it, so "/hash bar" sends nothing.
TEST_F(Dispatch, TypedLinesReachTheGameAsTheRulesSay) {
  struct Case {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"look", "look\r\n"},
      {"n;s", "n\r\ns\r\n"},
      {"n; s", "n\r\ns\r\n"},           // the leading blank of the last piece is lost in the word join
      {"n; .ns", "n\r\n.ns\r\n"},       // a blank before the speedwalk character: plain text
      {";", "\r\n"},
      {"n;;", "n\r\n\r\n"},
      {"", "\r\n"},
      {"   ", "\r\n"},
      {"say  two  blanks  ", "say  two  blanks\r\n"},
      {"/ca fireball orc", "cast fireball at orc\r\n"},
      {"/ca fireball", "cast fireball at\r\n"},  // the expansion's trailing blank goes in the word join
      {"/k orc now", "kill orc\r\n"},
      {"/walk", "n\r\nn\r\nw\r\n"},
      {"/hash bar", ""},
      {"/empty", "\r\n"},
      {"/nope", ""},
      {".3n2e", "3\r\nn\r\n2\r\ne\r\n"},
      {".", ""},
      {". n", " \r\nn\r\n"},
      {"kill %tg", "kill man\r\n"},
      {"kill %tg and %tg", "kill man and %tg\r\n"},
      {"#foo bar", ""},
      {"say @greeting", "say Well met\r\n"},
      {"say @undefined now", "say  now\r\n"},
      {"say @@1 100%", "say @1 100%\r\n"},
  };
  for (const Case& c : cases) {
    Type(c.typed);
    EXPECT_EQ(ReceivedBeforeMarker(), c.sent) << "typed '" << c.typed << "'";
  }
}

// Words count from 0: The, orc, hits, you. Numbers up to 255 are references, empty when the line
// has no such word, so @7 and @255 vanish; @256, @-1 and @1e30 stay as text.
TEST_F(Dispatch, WordReferencesQuoteTheLastGameLine) {
  struct Case {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"kill @1", "kill orc\r\n"},
      {"look @0", "look The\r\n"},
      {"say @7 @255 @256 @-1 @1e30", "say   @256 @-1 @1e30\r\n"},
      {"/quote hi", "say hi orc\r\n"},  // references inside an expansion are expanded
      {"/ca @1 @0", "cast orc at The\r\n"},
  };
  for (const Case& c : cases) {
    // Set again for every row, so that each starts from the same words whatever the earlier rows
    // did.
    SplitWords(session, "The orc hits you");
    Type(c.typed);
    EXPECT_EQ(ReceivedBeforeMarker(), c.sent) << "typed '" << c.typed << "'";
  }
}

TEST_F(Dispatch, FunctionKeysRunTheirCommandLists) {
  struct Case {
    Qt::Key key;
    const char* sent;
  } cases[] = {
      {Qt::Key_F1, "look\r\n"},
      {Qt::Key_F2, "n\r\n\r\ns\r\n"},
      {Qt::Key_F3, "n\r\ns\r\n"},  // the blank kept before ";" ends the command, and goes in the join
      {Qt::Key_F16, ""},  // never defined: it runs nothing
      {Qt::Key_F11, "say Hello!\r\n"},
  };
  for (const Case& c : cases) {
    // The box holds text beforehand to show that a function key neither sends nor clears it.
    Box()->setText("typed");
    QTest::keyClick(Box(), c.key);
    EXPECT_EQ(Box()->text(), "typed") << "a function key leaves the command line alone";
    EXPECT_EQ(ReceivedBeforeMarker(), c.sent) << QTest::toString(c.key);
  }
  // References in a key's list are filled in when the key is pressed: @0 is now Goblin, and the
  // manual target Rat goes out in small letters.
  SplitWords(session, "Goblin arrives");
  session.state.targets.manualTarget = "Rat";
  QTest::keyClick(Box(), Qt::Key_F4);
  EXPECT_EQ(ReceivedBeforeMarker(), "cast bolt at Goblin\r\nkill rat\r\n");
}

TEST_F(Dispatch, AnAliasDefinedOnTheCommandLineWorksAtOnceAndIsKept) {
  Type("/gg get gold $1 corpse");
  // Both halves of one typed line use the alias, and the defining line above sent nothing of its
  // own.
  Type("/gg first;/gg second");
  EXPECT_EQ(ReceivedBeforeMarker(), "get gold first corpse\r\nget gold second corpse\r\n");
  EXPECT_NE(connected.program.Ini().find("gg=get gold $1 corpse"), std::string::npos);
  EXPECT_TRUE(Messages(session).empty());
}

TEST_F(Dispatch, EchoShowsEachSentCommandAfterEveryExpansion) {
  session.state.connection.echoSends = true;
  Type("/ca fireball %tg;.ne;#foo");
  EXPECT_EQ(ReceivedBeforeMarker(), "cast fireball at man\r\nn\r\ne\r\n");
  // The echo shows the final text of each command and not the typed line. #foo sends nothing, so
  // it has no echo and only its message; the marker is echoed because it is sent as well.
  EXPECT_EQ(test::LinesOfKind(session, kSend),
            (std::vector<std::string>{"cast fireball at man\r\n", "n\r\n", "e\r\n", "marker-line\r\n"}));
  EXPECT_EQ(Messages(session), std::vector<std::string>{"Command foo  not supported."});
}

TEST_F(Dispatch, TriggerActionsRunAtMost255Commands) {
  RunTriggerAction(session, "n;;s");
  EXPECT_EQ(ReceivedBeforeMarker(), "n\r\n\r\ns\r\n");
  // A ";" at the end adds no empty command, just as on a typed line.
  RunTriggerAction(session, "n;s;");
  EXPECT_EQ(ReceivedBeforeMarker(), "n\r\ns\r\n");

  std::string action;
  std::string expected;
  // Of 300 commands the first 255 go out and the rest are dropped. The limit is for trigger
  // actions: a typed line of 300 commands is sent whole.
  for (int i = 1; i <= 300; ++i) {
    action += "c" + std::to_string(i) + ";";
    if (i <= 255) expected += "c" + std::to_string(i) + "\r\n";
  }
  RunTriggerAction(session, action);
  EXPECT_EQ(ReceivedBeforeMarker(), expected);
}

TEST_F(Dispatch, EveryCommandOfATriggerActionQuotesTheLineThatFiredIt) {
  // Inside a receive, the read after each send returns at once, so the words
  // of the firing line stay for the whole action.
  SplitWords(session, "A troll attacks you");
  // Set by hand to stand for a trigger fired during a receive, and cleared before the test waits
  // for the server's copy.
  session.state.receive.receiving = true;
  RunTriggerAction(session, "say @1;kill @1;flee @4");
  session.state.receive.receiving = false;
  // The line has words 0 to 3, so @4 is empty, yet the blank before it is still sent.
  EXPECT_EQ(ReceivedBeforeMarker(), "say troll\r\nkill troll\r\nflee \r\n");
}

// A MUSH's commands go out as typed: references to nothing stay, a doubled
// sub character gives one anywhere, and an escape sends ";" and itself.
class DispatchForMush : public Dispatch {
 protected:
  // The innermost call runs first, so these settings are laid over TestIni. The doubled
  // backslashes are C++ escapes: the ini holds a single one as the escape character.
  DispatchForMush()
      : Dispatch(IniWith("Commands", "KeepUndefined", "1",
                         IniWith("Commands", "Escape", "\\",
                                 IniWith("FunctionKeys", "F5", "say a\\;b;look",
                                         IniWith("Aliases", "semi", "say x\\;y $1",
                                                 IniWith("Variables", "danger", "#trigoff", TestIni())))))) {}
};

// In "@@@x" the first pair gives one @, and the undefined @x after it stays, so "@@x" goes out. An
// escaped ";" does not cut the command, not even inside an alias parameter: "/ca a\;b c" still has
// two parameters. With two backslashes the first escapes the second, so the ";" after them cuts.
TEST_F(DispatchForMush, CommandsGoOutAsTypedAndDefinedReferencesAsToday) {
  struct Case {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"@emit hi", "@emit hi\r\n"},
      {"say see @here", "say see @here\r\n"},
      {"say @greeting and @1 @9", "say Well met and orc @9\r\n"},
      {"say a@@b @@1 @@@x", "say a@b @1 @@x\r\n"},
      {"say @f16 @f11", "say @f16 say Hello!\r\n"},  // a function key never defined stays as typed
      {"@dig/teleport Rose Garden=Garden\\;g,Out\\;o", "@dig/teleport Rose Garden=Garden;g,Out;o\r\n"},
      {"say a\\\\;look", "say a\\\r\nlook\r\n"},  // an escaped escape character, then a cut
      {"say \\x \\\\x", "say \\x \\x\r\n"},
      {"/semi z\\;w", "say x;y z;w\r\n"},
      {"/ca a\\;b c", "cast a;b at c\r\n"},
      // Game text and variables never become a client command.
      {"@0 x", "#trigoff x\r\n"},
      {"@danger", "#trigoff\r\n"},
      {"\\#trigoff", "\\#trigoff\r\n"},
  };
  for (const Case& c : cases) {
    // Word 0 is a client command on purpose, so the row "@0 x" shows that text from the game is
    // sent and not run.
    SplitWords(session, "#trigoff orc hits you");
    Type(c.typed);
    EXPECT_EQ(ReceivedBeforeMarker(), c.sent) << "typed '" << c.typed << "'";
  }
  // Had any row run #trigoff as a command, the triggers would now be off.
  EXPECT_TRUE(session.state.triggers.triggersEnabled);
  EXPECT_TRUE(Messages(session).empty());

  // The escape works the same way in a function key's list and in a trigger action as on the typed
  // line.
  QTest::keyClick(Box(), Qt::Key_F5);
  EXPECT_EQ(ReceivedBeforeMarker(), "say a;b\r\nlook\r\n");
  RunTriggerAction(session, "say p\\;q;look");
  EXPECT_EQ(ReceivedBeforeMarker(), "say p;q\r\nlook\r\n");
}

class DispatchWithoutCommandCharacters : public Dispatch {
 protected:
  DispatchWithoutCommandCharacters()
      : Dispatch(IniWith("Commands", "subchar", "",
                         IniWith("SpeedWalk", "char", "", IniWith("Alias", "char", "", TestIni())))) {}
};

TEST_F(DispatchWithoutCommandCharacters, EveryCommandIsPlainText) {
  // The ";" still cuts the line into four, but each piece goes out as it stands: no expansion, no
  // speedwalk, and no message about #foo.
  Type("/ca fireball orc;.ne;#foo;/empty");
  EXPECT_EQ(ReceivedBeforeMarker(), "/ca fireball orc\r\n.ne\r\n#foo\r\n/empty\r\n");
  EXPECT_TRUE(Messages(session).empty());
}

TEST_F(Dispatch, ManyCommandsAndLongLinesGoOutWhole) {
  std::string line;
  std::string expected;
  for (int i = 1; i <= 300; ++i) {
    line += (i > 1 ? ";c" : "c") + std::to_string(i);
    expected += "c" + std::to_string(i) + "\r\n";
  }
  // The long lines are put in with setText and submitted by a real Return, so they take the usual
  // path without a key event for each character.
  Box()->setText(QString::fromLatin1(line.c_str()));
  QTest::keyClick(Box(), Qt::Key_Return);
  EXPECT_EQ(ReceivedBeforeMarker(), expected);

  const std::string word(10000, 'x');
  Box()->setText(QString::fromStdString(word));
  QTest::keyClick(Box(), Qt::Key_Return);
  EXPECT_EQ(ReceivedBeforeMarker(), word + "\r\n");

  std::string words;
  std::string kept;
  for (int i = 1; i <= 300; ++i) {
    // Every word is followed by a blank, so the line ends in one; the expected text has none there
    // because the word join drops it.
    words += "w" + std::to_string(i) + " ";
    kept += (i > 1 ? " w" : "w") + std::to_string(i);
  }
  Box()->setText(QString::fromLatin1(words.c_str()));
  QTest::keyClick(Box(), Qt::Key_Return);
  EXPECT_EQ(ReceivedBeforeMarker(), kept + "\r\n");

  const std::string walk = "." + std::string(300, 'n');
  Box()->setText(QString::fromLatin1(walk.c_str()));
  QTest::keyClick(Box(), Qt::Key_Return);
  std::string steps;
  for (int i = 0; i < 300; ++i) steps += "n\r\n";
  EXPECT_EQ(ReceivedBeforeMarker(), steps);
}

// ProcessCommand takes its argument by reference and changes it, so a caller cannot count on its
// text afterwards. An alias leaves its expansion, even if that was a speedwalk, while a # command
// or an unknown alias leaves an empty string.
TEST_F(Dispatch, TheCallersCommandIsLeftAsEachPathLeavesIt) {
  struct Case {
    const char* command;
    const char* after;
  } cases[] = {
      {"look", "look"},
      {"  look  ", "look "},
      {"   ", "   \r\n"},
      {"/ca fireball orc", "cast fireball at orc"},
      {"/walk", ".nnw"},
      {"#foo", ""},
      {"/nope", ""},
      {"kill %tg", "kill man"},
  };
  for (const Case& c : cases) {
    std::string command = c.command;
    ProcessCommand(session, command);
    EXPECT_EQ(command, c.after) << "'" << c.command << "'";
  }
  std::string raw = "look";
  // With LineEnd::None no CR LF follows, so the last "look" in the expected bytes ends without
  // one. #foo and /nope add nothing to them.
  ProcessCommand(session, raw, LineEnd::None);
  EXPECT_EQ(raw, "look");
  EXPECT_EQ(ReceivedBeforeMarker(),
            "look\r\nlook \r\n   \r\ncast fireball at orc\r\nn\r\nn\r\nw\r\nkill man\r\nlook");
}

TEST_F(Dispatch, CaptionsTellWhereACommandGot) {
  // Collects the captions of both commands in one list, hence the clear between them.
  test::RecordingView recorder(session);
  std::vector<std::string>& captions = recorder.captions;
  std::string command = "#foo";
  ProcessCommand(session, command);
  EXPECT_EQ(captions.front(), "Sending data...");
  // Nothing was sent for #foo, so the caption returns to the server's address instead of reporting
  // a finished send.
  EXPECT_EQ(captions.back(), "127.0.0.1:" + std::to_string(connected.server.Port()));

  captions.clear();
  command = "look";
  ProcessCommand(session, command);
  EXPECT_EQ(captions.front(), "Sending data...");
  EXPECT_EQ(captions.back(), "Send complete.") << "the send reads nothing itself";
  // The answer is read once the command's events are done.
  QCoreApplication::processEvents();
  // The receive has to start directly after the finished send, so the caption next to it is
  // checked and not just any later one.
  auto complete = std::find(captions.begin(), captions.end(), "Send complete.");
  ASSERT_NE(complete, captions.end());
  EXPECT_EQ(*std::next(complete), "Receiving....");
  EXPECT_EQ(captions.back(), "End Receive.");
  EXPECT_EQ(program().desktop.Pointer(), MousePointer::Default);
}

TEST_F(Dispatch, ASecondFailedSendClosesTheConnectionAndTheProgramGoesOn) {
  // The socket is gone from under the connection, so both attempts are
  // refused. (A game that only reads slowly is no failure: its commands wait.)
  session.sockets->closesocket(static_cast<std::int16_t>(session.state.connection.mudSocket));
  test::RecordingView recorder(session);
  std::vector<std::string>& captions = recorder.captions;
  // Longer than what the captions show of it: they quote only a shortened command.
  std::string command = "ffffffffffff";
  ProcessCommand(session, command);
  ASSERT_EQ(program().desktop.MessageTexts(),
            std::vector<std::string>{" 10038: Unable to continue socket may be closed "});
  auto failed = std::find(captions.begin(), captions.end(), "send ffffffffff retry returned-1");
  ASSERT_NE(failed, captions.end());
  // The caption directly before the retry belongs to the first attempt, which shows that the
  // command was tried exactly once more.
  EXPECT_EQ(*std::prev(failed), "send ffffffffff returned  10038");
  EXPECT_FALSE(session.state.connection.connected) << "nothing more goes out on the closed socket";

  // A later command is not sent, and says so, without another box.
  command = "look";
  ProcessCommand(session, command);
  // Still the one box from the failed send; the refused command is reported as a line in the
  // terminal.
  EXPECT_EQ(program().desktop.messages.size(), 1u);
  EXPECT_EQ(Messages(session).back(), "Not sent, there is no connection: look");
}

}  // namespace
}  // namespace kelda
