/*
 * Checks what becomes of the bytes a game sends, from telnet filtering and line assembly to the
 * screen, the log, the word list and the password box. The end-to-end tests connect a whole
 * program to a loopback server, send text through it and pump events until the screen, log.txt or
 * the server's received bytes show the result. Sends are waited for one at a time where the log
 * matters, since texts sent close together can be read as one receive and share a record. Proving
 * that something does not happen takes a fixed stretch of pumping instead. The TelnetFilter tests
 * call the filter directly and keep one filter across calls, because its state carries over.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <algorithm>

#include "command/WordRefs.h"
#include "flow/Incoming.h"
#include "session/Session.h"
#include "net/LineAssembler.h"
#include "net/Receive.h"
#include "net/TelnetFilter.h"
#include "platform/Sockets.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "support/RecordingView.h"
#include "support/Surface.h"
#include "terminal/SurfaceRuns.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::DefaultIni;
using test::IniWith;
using Lines = std::vector<std::string>;

// The default settings with the log switched on; tests that read log.txt start from these or from
// a line log.
std::string LoggingIni() { return IniWith("Switches", "Logging", "1", DefaultIni()); }

TEST(Receive, ReceivedTextBecomesWholeLines) {
  // The first argument is what the server sends on connecting. The lines are compared with no
  // further wait, so this relies on the greeting being received by the time the constructor
  // returns.
  ConnectedProgram connected("abc\r\ndef\r\n", LoggingIni());
  EXPECT_EQ(connected.Lines(), (Lines{"abc", "def"}));
}

// The log of old: a record for each receive, holding the lines it completed
// as the game sent them, line ends included, with the blanks at its two ends
// trimmed and a CR LF after it. A line is logged once it is whole, in the
// record of the receive that ends it.
TEST(Receive, TheLogOfOldHasARecordForEachReceiveOfWholeLines) {
  ConnectedProgram connected("abc\r\ndef\r\n", LoggingIni());
  // Two lines with their own ends, then the CR LF that closes the record: both came in one
  // receive, so there is one extra line end, not two.
  std::string log = "abc\r\ndef\r\n\r\n";
  EXPECT_EQ(connected.program.Read("log.txt"), log);
  // The cases run on from one another. "half a" is missing from the first record because it has no
  // end yet, and it opens the second one. The blanks after "line" stay because they are inside the
  // record, not at its end. A lone CR completes its line at once, so the LF that follows in the
  // next receive adds no empty line to the screen but is still logged, at the head of that record.
  const struct {
    const char* received;
    const char* record;
  } receives[] = {
      {"  indented\r\nhalf a", "indented\r\n\r\n"},
      {" line  \n\rlf cr\n\r", "half a line  \n\rlf cr\n\r\r\n"},
      {"lone cr\r", "lone cr\r\r\n"},
      {"\nits partner\r\n", "\nits partner\r\n\r\n"},
  };
  for (const auto& receive : receives) {
    // Taken before the send, so that the wait below is for a line this send completes.
    const int shown = connected.session->state.display.screenLast;
    connected.server.Send(receive.received);
    ASSERT_TRUE(connected.WaitForLines(shown + 1));
    log += receive.record;
    // The log has to match before the next text goes out, or two receives could merge into one
    // record. The match also comes soon enough for "half a" to be continued before the quiet
    // period would hand it on as a line of its own.
    EXPECT_TRUE(test::PumpUntil([&] { return connected.program.Read("log.txt") == log; })) << receive.received;
  }
  EXPECT_EQ(connected.Lines(), (Lines{"abc", "def", "  indented", "half a line  ", "lf cr", "lone cr", "its partner"}));
}

// A game that has never marked a prompt: what waits without a line end is
// shown after a moment and handed to the stages and the log after a longer
// quiet; from then on it is a line of its own.
TEST(Receive, AnUnmarkedPromptIsShownAndThenHandedOnOnceTheGameIsQuiet) {
  ConnectedProgram connected("first\r\n", LoggingIni());
  auto logged = [&](const std::string& log) {
    return test::PumpUntil([&] { return connected.program.Read("log.txt") == log; });
  };
  connected.server.Send("second\r\nprompt> ");
  // Waiting on the log rather than the screen matters, as the prompt is shown before it is handed
  // on. Its record has lost the trailing blank and has one CR LF, the record's own, since the game
  // has sent no line end for it.
  ASSERT_TRUE(logged("first\r\n\r\nsecond\r\n\r\nprompt>\r\n"));
  EXPECT_EQ(connected.Lines(), (Lines{"first", "second", "prompt> "}));
  // Its line end adds nothing; what follows it on the same line is a line of its own.
  connected.server.Send("\r\nnext\r\nHP: 9> ");
  // The prompt's late line end opens the record of the receive that brought it, which gives the
  // empty line between "prompt>" and "next" in the log, though the screen shows none.
  ASSERT_TRUE(logged("first\r\n\r\nsecond\r\n\r\nprompt>\r\n\r\nnext\r\n\r\nHP: 9>\r\n"));
  connected.server.Send("you are hit\r\n");
  // No line end came between "HP: 9> " and this text. Had the two been joined, the count would
  // stop at five and the wait would fail.
  ASSERT_TRUE(connected.WaitForLines(6));
  EXPECT_EQ(connected.Lines(), (Lines{"first", "second", "prompt> ", "next", "HP: 9> ", "you are hit"}));
  EXPECT_TRUE(logged("first\r\n\r\nsecond\r\n\r\nprompt>\r\n\r\nnext\r\n\r\nHP: 9>\r\nyou are hit\r\n\r\n"));
}

TEST(Receive, AlternateCrEndsLinesAtCrAndDropsLf) {
  std::string ini = IniWith("Switches", "AlternateCRHandling", "1", LoggingIni());
  // The LF after "abc" is dropped and the CR behind it ends the line, so LF CR makes one line end
  // here and no empty line.
  ConnectedProgram connected("abc\n\rdef\r", ini);
  EXPECT_EQ(connected.Lines(), (Lines{"abc", "def"}));
  connected.server.Send("one\ntwo\r");
  ASSERT_TRUE(connected.WaitForLines(3));
  EXPECT_EQ(connected.Lines()[2], "onetwo") << "a lone LF disappears";
  EXPECT_TRUE(test::PumpUntil([&] { return connected.program.Read("log.txt") == "abc\r\ndef\r\n\r\nonetwo\r\n\r\n"; }))
      << "the log of old has the line ends as they were rewritten";
}

TEST(Receive, ABlankPromptIsNotShownButItsLineIs) {
  ConnectedProgram connected("   ", LoggingIni());
  // Outlasts both quiet periods, the one for showing and the one for handing on, so an empty
  // screen and log mean the blanks were held back and not merely late.
  test::PumpFor(kUnmarkedPromptQuietMs + 2 * kPromptQuietMs);
  EXPECT_EQ(connected.session->state.display.screenLast, 0);
  EXPECT_EQ(connected.program.Read("log.txt"), "");
  connected.server.Send("\r\n");
  ASSERT_TRUE(connected.WaitForLines(1));
  EXPECT_EQ(connected.Lines(), (Lines{"   "})) << "the game's blanks are its own";
  // The record is "   " with its CR LF. Trimming leaves the line end alone, and the record's own
  // CR LF follows it.
  EXPECT_TRUE(test::PumpUntil([&] { return connected.program.Read("log.txt") == "\r\n\r\n"; }))
      << "the log of old trims them";
}

TEST(Receive, EveryLineOfABlockIsKept) {
  std::string block;
  // Each lone CR ends a line, so the greeting holds 300 lines of one letter. Screen slots count
  // from 1, which makes screenLast the number of lines shown.
  for (int i = 0; i < 300; ++i) block += "a\r";
  ConnectedProgram connected(block);
  EXPECT_EQ(connected.session->state.display.screenLast, 300);
}

TEST(Receive, WordsOfTheLastLineAreKept) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += "w" + std::to_string(i) + " ";
  ConnectedProgram connected("The orc hits you\r\n");
  // A reference into the session, so the checks after SplitWords see the new words without
  // fetching them again.
  const LineWords& words = connected.session->state.words.lineWords;
  EXPECT_EQ(words.Word(0), "The");
  EXPECT_EQ(words.Word(3), "you");
  EXPECT_EQ(words.Word(4), "");

  // The line has 300 words, w0 to w299, of which the first 255 are kept. The last index in use is
  // therefore 254, and asking for 255 gives an empty string, just as index 4 did for the four-word
  // line.
  SplitWords(*connected.session, line);
  EXPECT_EQ(words.Count(), 255u);
  EXPECT_EQ(words.Word(254), "w254");
  EXPECT_EQ(words.Word(255), "");
}

TEST(Receive, APasswordPromptAsksAndSendsSecretly) {
  test::LoopbackServer server;
  server.SetGreeting("Password: ");
  test::TestProgram program(IniWith("Switches", "Logging", "1", DefaultIni()));
  // The answer is queued before Start connects, because the greeting itself is the prompt and the
  // box can open as soon as it is read. ConnectedProgram connects while it is being built and
  // would leave no moment for this.
  program.desktop.inputAnswers = {"s3cret"};
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(test::PumpUntil([&] { return server.Received() == "s3cret\r\n"; }));

  ASSERT_EQ(program.desktop.inputs.size(), 1u);
  const test::AskedInput& asked = program.desktop.inputs[0];
  EXPECT_EQ(asked.prompt, "Enter Your Password");
  EXPECT_EQ(asked.title, "Password requested");
  EXPECT_EQ(asked.offered, "");
  EXPECT_TRUE(asked.secret);
  // With echoing off, the search of the screen below would prove nothing. It has to be on for the
  // password's absence to show that secret text is kept out of the echo.
  ASSERT_TRUE(session.state.connection.echoSends);
  for (int slot = 1; slot <= session.state.display.screenLast; ++slot) {
    EXPECT_EQ(session.state.display.screenText[slot].find("s3cret"), std::string::npos);
  }
  EXPECT_EQ(program.Read("log.txt").find("s3cret"), std::string::npos);
  EXPECT_EQ(WindowsOf(session).terminalWindow->Caption(), "End Receive.");
}

// The rule the cases pin down: once trailing blanks are set aside, the line must end in
// "password:", in either case of letters. So "Your PASSWORD: " asks, while "passwords: 3" and
// "Password:x" do not.
TEST(Receive, OnlyALineEndingInPasswordColonAsks) {
  struct Case {
    const char* line;
    bool asks;
  } cases[] = {{"Password: ", true},       {"Your PASSWORD: ", true},  {"password:", true},
               {"passwords: 3", false},    {"password", false},        {"say my Password: is safe", false},
               {"Password:x", false},      {"", false}};
  for (const Case& c : cases) EXPECT_EQ(AsksForPassword(c.line), c.asks) << c.line;
  // From the game, a whole line as much as a prompt without a line end.
  for (const char* sent : {"Password: ", "Password:\r\n"}) {
    ConnectedProgram connected(sent);
    EXPECT_TRUE(test::PumpUntil([&] { return connected.program.desktop.inputs.size() == 1; })) << sent;
  }
  ConnectedProgram says("Bob says 'my Password: is safe'\r\n");
  // Waits out the quiet periods before concluding that no box opened, since a question could
  // otherwise still be on its way.
  test::PumpFor(kUnmarkedPromptQuietMs + 2 * kPromptQuietMs);
  EXPECT_TRUE(says.program.desktop.inputs.empty());
}

TEST(Receive, NoCaptionEverShowsThePassword) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  // Recording starts before the prompt is sent, so the captions of the whole exchange are
  // gathered.
  test::RecordingView recorder(session);
  std::vector<std::string>& captions = recorder.captions;
  connected.program.desktop.inputAnswers = {"hunter2"};
  connected.server.Send("Password:\r\n");
  ASSERT_TRUE(connected.WaitForServer("hunter2\r\n"));
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(captions.empty());
  for (const std::string& caption : captions) EXPECT_EQ(caption.find("hunter2"), std::string::npos) << caption;
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Sending Password"), captions.end());
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Password sent."), captions.end());
}

TEST(Receive, NothingIsReceivedWhileThePasswordBoxIsOpen) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  // Stays at -1 until the callback has run; screenLast is 0 or more, so the wait below can tell
  // the two apart.
  int linesWhileOpen = -1;
  // Runs while the box is open and pumps events itself, so the program gets its chance to receive
  // the new line. The count is taken after that, still inside the callback.
  connected.program.desktop.whileInputOpen = [&](const test::AskedInput&) {
    connected.server.Send("arrived meanwhile\r\n");
    test::PumpFor(2200);  // several Reader ticks, the idle receive among them
    linesWhileOpen = session.state.display.screenLast;
  };
  connected.server.Send("Password:\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return linesWhileOpen >= 0; }));
  // The box asks once the batch's stages are done, so the prompt is shown
  // above it; what arrives meanwhile waits.
  EXPECT_EQ(linesWhileOpen, 2) << "nothing is received while the box is open";
  ASSERT_TRUE(connected.WaitForLines(3));
  EXPECT_EQ(connected.Lines()[1], "Password:");
  EXPECT_EQ(connected.Lines()[2], "arrived meanwhile");
}

// Receives until nothing is left waiting, as the Reader would over many ticks.
void Drain(Session& session) {
  unsigned long waiting = 0;
  for (int i = 0; i < 1000; ++i) {
    test::PumpFor(5);
    session.sockets->ioctlsocket(static_cast<std::int16_t>(session.state.connection.mudSocket), wsa::kFIONREAD,
                                 &waiting);
    if (waiting == 0) return;
    ReceiveData(session);
  }
}

TEST(Receive, HostileBytesKeepTheProgramRunning) {
  ConnectedProgram connected("hi\r\n");
  Session& session = *connected.session;
  // The length is given because the text holds NULs: 3 + 1 + 2 + 1 + 4 letters and NULs and the CR
  // LF make 13. Without it the string would stop after "nul".
  std::string nasty("nul\0in\0line\r\n", 13);
  // Stops at 254, since 255 introduces a telnet command and would swallow what follows it.
  for (int byte = 128; byte < 255; ++byte) nasty += static_cast<char>(byte);
  nasty += "\r\n\x1b[ no m here\r\n" + std::string(100000, 'x') + "\r\ncut in the mid";
  connected.server.Send(nasty);
  test::PumpFor(50);
  Drain(session);
  test::PumpFor(3 * kPromptQuietMs);  // the last part is shown
  Lines lines = connected.Lines();
  // At least six: "hi", the NUL line, the high bytes, the broken escape sequence, one or more
  // pieces of the x line, and the unfinished end.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1], std::string("nul\0in\0line", 11));
  EXPECT_EQ(lines[2].size(), 127u) << "the bytes 128 to 254";
  std::size_t xs = 0;
  // No other line holds an 'x', so the sum over all lines counts the long line wherever it was
  // cut.
  for (const std::string& line : lines) xs += static_cast<std::size_t>(std::count(line.begin(), line.end(), 'x'));
  EXPECT_EQ(xs, 100000u) << "a line longer than any real one is cut, none of it lost";
  for (const std::string& line : lines) EXPECT_LE(line.size(), LineAssembler::kLongestLine);
  EXPECT_EQ(lines.back(), "cut in the mid");
}

TEST(Receive, ALineOfTheLongestLengthIsShownAndLoggedOnce) {
  ConnectedProgram connected("hi\r\n", test::WithLineLog(DefaultIni()));
  const std::string longest(LineAssembler::kLongestLine, 'x');
  connected.server.Send(longest + "\r\nnext\r\n");
  ASSERT_TRUE(connected.WaitForLines(3));
  // An unwanted empty line would already satisfy the wait for three lines. Pumping on lets a
  // fourth arrive, so that the size check can catch it.
  test::PumpFor(50);
  Lines lines = connected.Lines();
  ASSERT_EQ(lines.size(), 3u) << "no empty line after the longest one";
  EXPECT_TRUE(lines[1] == longest);
  EXPECT_EQ(lines[2], "next");
  EXPECT_TRUE(connected.program.Read("log.txt") == "hi\r\n" + longest + "\r\nnext\r\n");
}

TEST(TelnetFilter, RemovesCommandsAndRefusesEveryOption) {
  TelnetFilter filter;
  std::string replies;
  const std::string offers =
      "\xff\xfb\x19\xff\xfd\x19\xff\xfd\x03\xff\xfd\x18\xff\xfd\x1f\xff\xfd\x27\xff\xfb\x2a\xff\xfd\x2a";
  // Each 0xfb offer is refused with 0xfe and each 0xfd with 0xfc, in the order they came. Option
  // 0x19 is offered both ways and so gets two answers.
  EXPECT_EQ(filter.Filter(offers + "Welcome\r\n", replies), "Welcome\r\n");
  EXPECT_EQ(replies,
            "\xff\xfe\x19\xff\xfc\x19\xff\xfc\x03\xff\xfc\x18\xff\xfc\x1f\xff\xfc\x27\xff\xfe\x2a\xff\xfc\x2a");

  // Filter appends to replies and does not empty it, so it is cleared here to leave just the new
  // answers.
  replies.clear();
  EXPECT_EQ(filter.Filter("\xff\xfd\x19HP: 45\xff\xf9", replies), "HP: 45") << "asked again: no second answer";
  EXPECT_EQ(replies, "");
  // Neither command is answered, but the second one makes the filter forget its refusal of option
  // 3, which the next call depends on.
  EXPECT_EQ(filter.Filter("\xff\xfc\x19\xff\xfe\x03", replies), "") << "WONT and DONT are never answered";
  EXPECT_EQ(replies, "");
  EXPECT_EQ(filter.Filter("\xff\xfd\x03", replies), "") << "after DONT a new DO is answered afresh";
  EXPECT_EQ(replies, "\xff\xfc\x03");
}

TEST(TelnetFilter, KeepsEscapedBytesAndStateAcrossReceives) {
  TelnetFilter filter;
  std::string replies;
  EXPECT_EQ(filter.Filter("a\xff\xff" "b", replies), "a\xff" "b");
  // The command begun here is finished over the next two calls, and its one answer is the reply
  // checked at the end. The block opened by 0xff 0xfa is likewise cut, in the middle of its
  // closing pair, and none of its bytes reach the text.
  EXPECT_EQ(filter.Filter("c\xff", replies), "c");
  EXPECT_EQ(filter.Filter("\xfb", replies), "");
  EXPECT_EQ(filter.Filter("\x01" "d\xff\xfa\x18\x01\xff", replies), "d");
  EXPECT_EQ(filter.Filter("\xf0" "e\xff\xf1\xff\xef" "f", replies), "ef");
  EXPECT_EQ(replies, "\xff\xfe\x01");
  // Without 0xff ahead of it, 0xfe is an ordinary byte.
  EXPECT_EQ(filter.Filter("plain text \x80\xfe\r\n", replies), "plain text \x80\xfe\r\n");
}

TEST(Receive, TelnetCommandsNeverReachTheScreenAndAreRefused) {
  ConnectedProgram connected("\xff\xfb\x01\xff\xfd\x18Welcome\r\nHP: 45 \xff\xf9\r\n", LoggingIni());
  // The line end after the GA belongs to the prompt already shown, so there are two lines and not
  // a third, empty one.
  EXPECT_EQ(connected.Lines(), (Lines{"Welcome", "HP: 45 "})) << "GA shows the prompt at once";
  EXPECT_TRUE(connected.WaitForServer("\xff\xfe\x01\xff\xfc\x18"));
  EXPECT_EQ(connected.program.Read("log.txt"), "Welcome\r\nHP: 45 \r\n\r\n");
}

TEST(Receive, AReceiveOfTelnetCommandsAloneWritesNoLogRecord) {
  ConnectedProgram connected("hi\r\n", LoggingIni());
  connected.server.Send("\xff\xf9");
  // The pause keeps these bytes in a receive of their own; merged with later text they would not
  // test an empty receive.
  test::PumpFor(100);
  connected.server.Send("\xff\xfd\x18");
  ASSERT_TRUE(connected.WaitForServer("\xff\xfc\x18"));
  connected.server.Send("\xff");
  test::PumpFor(100);
  // Completes the command whose first byte came alone before the pause, so just "end" is left as
  // text.
  connected.server.Send("\xfd\x18" "end\r\n");
  ASSERT_TRUE(connected.WaitForLines(2));
  EXPECT_EQ(connected.program.Read("log.txt"), "hi\r\n\r\nend\r\n\r\n");
}

}  // namespace
}  // namespace kelda

namespace kelda {
namespace {

TEST(Receive, GameColoursReachTheTerminal) {
  test::ConnectedProgram connected("plain \x1b[1;31mred\x1b[0;0m back\r\n");
  const auto& palette = connected.session->state.palette;
  std::vector<test::ColouredText> runs = test::ColouredRuns(*connected.session->surface);
  // At least three, because the surface may hold further runs after the greeting; the first three
  // are compared. The escape sequences are in none of their texts, and the blank before "back"
  // already has the default colour again.
  ASSERT_GE(runs.size(), 3u);
  EXPECT_EQ(runs[0], (test::ColouredText{"plain ", palette[0]}));
  EXPECT_EQ(runs[1], (test::ColouredText{"red", palette[4]}));
  EXPECT_EQ(runs[2], (test::ColouredText{" back", palette[0]}));
}

}  // namespace
}  // namespace kelda
