// Command files fed to the game (PLAY, READ, the replay menu), the startup
// sequence and the single character, by the bytes the loopback game receives
// and the lines the terminal shows.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <thread>

#include "automation/Rescue.h"
#include "flow/Automation.h"
#include "automation/TimedAction.h"
#include "command/Dispatch.h"
#include "command/Replay.h"
#include "net/ReceiveTimers.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "support/Network.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::DefaultIni;
using test::IniWith;
using test::Messages;
using Lines = std::vector<std::string>;

TEST(CutReplayCommands, ACrEndsACommandAndWhatFollowsTheLastIsNeverUsed) {
  struct Case {
    const char* text;
    Lines commands;
  } cases[] = {
      {"a\r\nb\r\nc\r\n", {"a", "\nb", "\nc"}},
      {"a\rb\rc\r", {"a", "b", "c"}},
      {"a\r\nb\r\nc", {"a", "\nb"}},
      {"a\r\r\nb\r", {"a", "", "\nb"}},
      {"no line end", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CutReplayCommands(c.text), c.commands) << c.text;
}

TEST(CutReplayCommands, WithAnyLineEndEachLineIsACommandTheLastOneToo) {
  struct Case {
    const char* text;
    Lines commands;
  } cases[] = {
      {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},
      {"a\nb\nc", {"a", "b", "c"}},
      {"a\rb\r\nc\n", {"a", "b", "c"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\n\r", {"a", ""}},  // LF then CR: two line ends
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CutReplayCommands(c.text, true), c.commands) << c.text;
}

class Replay : public ::testing::Test {
 protected:
  Replay() : Replay(DefaultIni()) {}
  explicit Replay(const std::string& ini) : connected("Welcome\r\n", ini), session(*connected.session) {}

  void SetUp() override {
    ASSERT_TRUE(connected.WaitForLines(1));
    session.state.connection.echoSends = false;
  }

  test::TestProgram& program() { return connected.program; }
  test::ScriptedDesktop& desktop() { return connected.program.desktop; }
  void Type(const std::string& line) { connected.Type(line); }
  std::string ReceivedBeforeMarker() { return connected.ReceivedBeforeMarker(); }
  void WaitForPauses() { ASSERT_TRUE(connected.WaitForPauses()); }
  // #play, #read and the menu's replay, each of f.txt.
  std::vector<std::function<void()>> EveryWayOfReplaying() {
    return {
        [this] { Type("#play f.txt"); },
        [this] { Type("#read f.txt"); },
        [this] {
          desktop().inputAnswers = {"f.txt"};
          WindowsOf(session).mainWindow->replayFileAction->trigger();
        },
    };
  }

  ConnectedProgram connected;
  Session& session;
};

TEST_F(Replay, EveryWayOfReplayingSendsTheFileAsItStandsAndEndsItsLastLine) {
  struct Case {
    const char* file;
    const char* sent;
  } cases[] = {
      {"a\r\nb\r\nc\r\n", "a\nb\nc\r\n"},     // the last command gets the line end it lacked
      {"a\r\nb\r\nc\r\n\r\n", "a\nb\nc\n"},  // a file ending with an empty line ends it itself
      {"a\rb\rc\r", "abc\r\n"},              // CR only: run together, and ended
      {"a\r\nb\r\nc", "a\nb\r\n"},           // a last line without a line end is never sent
      {"\r\r", ""},                        // nothing sent, nothing to end
  };
  for (const Case& c : cases) {
    program().Write("f.txt", c.file);
    for (const auto& replay : EveryWayOfReplaying()) {
      replay();
      EXPECT_EQ(ReceivedBeforeMarker(), c.sent) << c.file;
      EXPECT_EQ(session.state.replay.replayDepth, 0);
    }
  }
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(test::LinesOfKind(session, kSend).front(), "File f.txt has been played.");
}

TEST_F(Replay, PlayEchoesEachPieceAsItWentOut) {
  session.state.connection.echoSends = true;
  program().Write("f.txt", "a\r\nb\r\n");
  Type("#play f.txt");
  EXPECT_EQ(test::LinesOfKind(session, kSend), (Lines{"a", "\nb", "File f.txt has been played."}));
}

TEST_F(Replay, ReadRunsTheCommandsOfTheFile) {
  // With CR LF line ends only the first command can be a hash command; the
  // others begin with their LF and go to the game as text.
  program().Write("crlf.txt", "#echo first\r\n#echo second\r\n");
  program().Write("cr.txt", "#echo one\r/k orc\r.ne\r#echo two\r");
  Type("#read crlf.txt;#read cr.txt;#read missing.txt");
  EXPECT_EQ(ReceivedBeforeMarker(), "\n#echo second\r\nkill orcne\r\n");
  EXPECT_EQ(Messages(session), (Lines{"first", "File crlf.txt has been played.", "one", "two",
                                      "File cr.txt has been played.", "File missing.txt cannot be found."}));
  // READ shows the (empty) text that the replay gives back as a sent line.
  EXPECT_EQ(test::LinesOfKind(session, kSend), (Lines{"", "", ""}));
}

TEST_F(Replay, ReplaysNestAtMost16DeepAndAnInnerOneHandsBackAsItFoundIt) {
  program().Write("self.txt", "#read self.txt\r");
  Type("#read self.txt");
  Lines said = Messages(session);
  ASSERT_EQ(said.size(), 17u);
  EXPECT_EQ(said[0], "File self.txt not played: files may replay one another at most 16 deep.");
  for (std::size_t i = 1; i < said.size(); ++i) EXPECT_EQ(said[i], "File self.txt has been played.");
  EXPECT_EQ(session.state.replay.replayDepth, 0);

  // Each file ends the line its own last command left open; one that sent
  // nothing leaves the outer file's line as it found it.
  program().Write("outer.txt", "#read inner.txt\rafter\r");
  program().Write("inner.txt", "in\r");
  program().Write("quiet.txt", "look\r#read echo.txt\rafter\r");
  program().Write("echo.txt", "#echo hi\r");
  Type("#read outer.txt;#read quiet.txt;typed");
  EXPECT_EQ(ReceivedBeforeMarker(), "in\r\nafter\r\nlookafter\r\ntyped\r\n");
}

TEST_F(Replay, OneReplayPlaysABoundedAmountInAllAndSaysWhenTheBoundStopsIt) {
  // Three times itself, 16 deep, would be 43 million replays.
  program().Write("fan.txt", "#read fan.txt\r#read fan.txt\r#read fan.txt\r");
  Type("#read fan.txt");
  const std::string stopped =
      "File fan.txt not played, and the replay stops: one replay plays at most 1000 files and 64 MB, with every "
      "file it replays.";
  Lines said = Messages(session);
  EXPECT_EQ(std::count(said.begin(), said.end(), stopped), 1);
  EXPECT_EQ(said.back(), stopped);
  EXPECT_EQ(session.state.replay.replayDepth, 0);

  // Bytes count too: a file may read a big one only so often. The next
  // replay starts a count of its own, and the program goes on.
  const int big = ::open("big.txt", O_WRONLY | O_CREAT, 0600);
  ASSERT_EQ(::ftruncate(big, 40 << 20), 0);  // no CR: no commands, but 40 MB to read
  ::close(big);
  program().Write("twice.txt", "#read big.txt\r#read big.txt\rafter\r");
  Type("#read twice.txt;typed");
  said = Messages(session);
  EXPECT_EQ(Lines(said.end() - 2, said.end()),
            (Lines{"File big.txt has been played.",
                   "File big.txt not played, and the replay stops: one replay plays at most 1000 files and 64 MB, "
                   "with every file it replays."}));
  EXPECT_EQ(ReceivedBeforeMarker(), "typed\r\n");
}

TEST_F(Replay, WhatFiresWhileAFilePlaysEndsItsOwnCommands) {
  program().Write("trigger.txt", "troll,flee\r\n");
  WindowsOf(session).mainWindow->refreshTriggersAction->trigger();
  ArmRescue(session);  // at 30 hit points, rest
  desktop().inputAnswers = {"pw"};
  program().Write("f.txt", "look\r#pause 0.3\r");

  // The game's lines come while the file pauses after its first command.
  std::string command = "#read f.txt";
  ProcessCommand(session, command);
  connected.server.Send("HP: 10\r\nA troll attacks\r\nPassword:\r\n");
  WaitForPauses();
  EXPECT_EQ(ReceivedBeforeMarker(), "lookrest\r\nflee\r\npw\r\n");

  MinuteTimerTick(session);
  EXPECT_EQ(ReceivedBeforeMarker(), "look\r\n");
}

TEST_F(Replay, TheMinuteThatComesWhileAFilePausesEndsItsOwnCommands) {
  program().Write("f.txt", "#pause 0.5\rafter\r");
  QTimer::singleShot(100, [this] { MinuteTimerTick(session); });
  Type("#read f.txt");
  WaitForPauses();
  EXPECT_EQ(ReceivedBeforeMarker(), "look\r\nafter\r\n");
}

TEST_F(Replay, WhatThePlayerTypesWhileAFilePausesGoesOutWholeAndAlone) {
  program().Write("f.txt", "#pause 0.5\rafter\r");
  CommandLineBox* box = WindowsOf(session).terminalWindow->commandBox;
  QTimer::singleShot(100, [box] {
    // The line that started the pause has left the command line already.
    QTest::keyClicks(box, "typed");
    QTest::keyClick(box, Qt::Key_Return);
  });
  Type("#read f.txt");
  WaitForPauses();
  EXPECT_EQ(ReceivedBeforeMarker(), "typed\r\nafter\r\n");
}

TEST_F(Replay, ReplayingRefusesWhatIsNoRegularFile) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("folder");
  Type("#play pipe;#read folder;#play");
  EXPECT_EQ(test::LinesOfKind(session, kSend), (Lines{"File pipe cannot be found.", "", "File  cannot be found."}));
  EXPECT_EQ(Messages(session), Lines{"File folder cannot be found."});

  desktop().inputAnswers = {"pipe", ""};
  WindowsOf(session).mainWindow->replayFileAction->trigger();
  WindowsOf(session).mainWindow->replayFileAction->trigger();
  ASSERT_EQ(desktop().inputs.size(), 2u);
  EXPECT_EQ(desktop().inputs[0].prompt, "Enter the name and path of the text file you wish to send");
  EXPECT_EQ(desktop().inputs[0].title, "Replay a Text file to Mud");
  EXPECT_EQ(desktop().inputs[0].offered, "startup.txt");
  ASSERT_EQ(desktop().messages.size(), 2u);
  EXPECT_EQ(desktop().messages[0].text, "File pipe cannot be found.");
  EXPECT_EQ(desktop().messages[0].title, session.state.appTitle);
  EXPECT_EQ(desktop().messages[1].text, "File  cannot be found.");
  EXPECT_EQ(ReceivedBeforeMarker(), "");
}

TEST_F(Replay, ACommandFileLargerThan64MBIsRefusedWithAMessage) {
  const int big = ::open("big.txt", O_WRONLY | O_CREAT, 0600);
  ASSERT_EQ(::ftruncate(big, (64 << 20) + 1), 0);
  ::close(big);
  const std::string refused = "File big.txt not played: it is larger than 64 MB.";
  Type("#play big.txt;#read big.txt;#type big.txt");
  EXPECT_EQ(test::LinesOfKind(session, kSend), (Lines{refused, ""}));
  desktop().inputAnswers = {"big.txt"};
  WindowsOf(session).mainWindow->replayFileAction->trigger();
  EXPECT_EQ(desktop().MessageTexts(), Lines{refused});
  WriteSetting(session.settings, key::kStartupSequenceFile, "big.txt");
  WindowsOf(session).mainWindow->sendStartupAction->trigger();
  EXPECT_EQ(Messages(session), (Lines{refused, "File big.txt not shown: it is larger than 64 MB.",
                                      "Unable to send startup sequence - file big.txt is larger than 64 MB"}));
  EXPECT_EQ(ReceivedBeforeMarker(), "");
}

TEST_F(Replay, OneCharacterGoesOutByItsCode) {
  struct Case {
    const char* answer;
    std::string sent;
  } cases[] = {
      {"27", "\x1b\r\n"}, {" 65 ", "A\r\n"}, {"0", std::string("\0\r\n", 3)}, {"", ""}, {"256", ""},
      {"-1", ""},         {"2.5", ""},       {"abc", ""},                     {"1e2", ""},
  };
  std::size_t refused = 0;
  for (const Case& c : cases) {
    desktop().inputAnswers = {c.answer};
    WindowsOf(session).mainWindow->sendCharacterAction->trigger();
    EXPECT_EQ(ReceivedBeforeMarker(), c.sent) << c.answer;
    if (c.sent.empty()) {
      ++refused;
      EXPECT_EQ(Messages(session).back(),
                std::string("Nothing sent: '") + c.answer + "' is not a whole number from 0 to 255.");
    }
  }
  EXPECT_EQ(Messages(session).size(), refused);
  EXPECT_EQ(desktop().inputs[0].prompt, "Enter a value from 0-255 to pass to the Mud");
  EXPECT_EQ(desktop().inputs[0].title, "PF Key Simulation");
  EXPECT_EQ(desktop().inputs[0].offered, "255");
}

class ReplayAnyLineEnd : public Replay {
 protected:
  ReplayAnyLineEnd() : Replay(IniWith("Replay", "AnyLineEnd", "1", DefaultIni())) {}
};

TEST_F(ReplayAnyLineEnd, EveryWayOfReplayingSendsEachLineAsACommandOfItsOwn) {
  struct Case {
    const char* file;
    const char* sent;
  } cases[] = {
      {"a\nb\nc", "a\r\nb\r\nc\r\n"},  // written on this system, no line end after the last
      {"a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n"},
      {"a\rb\rc\r", "a\r\nb\r\nc\r\n"},
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},  // a blank line is a blank command
      {"", ""},
  };
  for (const Case& c : cases) {
    program().Write("f.txt", c.file);
    for (const auto& replay : EveryWayOfReplaying()) {
      replay();
      EXPECT_EQ(ReceivedBeforeMarker(), c.sent) << c.file;
    }
  }
  EXPECT_TRUE(desktop().messages.empty());
}

TEST_F(ReplayAnyLineEnd, ReadRunsEveryLineAsATypedCommand) {
  program().Write("f.txt", "#echo one\n/ca bolt orc\n#echo two");
  Type("#read f.txt");
  EXPECT_EQ(ReceivedBeforeMarker(), "cast bolt at orc\r\n");
  EXPECT_EQ(Messages(session), (Lines{"one", "two", "File f.txt has been played."}));
}

class StartupSequence : public ::testing::Test {
 protected:
  // Starts the program connected, with `mode` and the startup file there.
  Session& Start(const char* mode, const std::string& greeting = "Welcome\r\n",
                 std::deque<std::string> answers = {}) {
    program = std::make_unique<test::TestProgram>(
        IniWith("Startup", "SendStartupSequence", mode, IniWith("Switches", "EchoSends", "0", DefaultIni())));
    program->Write("startup.txt", "north, east\r\n\"say a, b\"\r\n#echo ready\r\n");
    program->desktop.inputAnswers = std::move(answers);
    server.SetGreeting(greeting);
    // At connect the read after each command waits for the game's answer.
    server.SetResponder([](const std::string&) { return std::string("ok\r\n"); });
    return program->Start(server.Address());
  }
  bool ServerHas(const std::string& text) {
    return test::PumpUntil([&] { return server.Received() == text; });
  }

  test::LoopbackServer server;
  std::unique_ptr<test::TestProgram> program;
};

TEST_F(StartupSequence, RunsAtConnectEachFieldAsATypedCommand) {
  Session& session = Start("1");
  EXPECT_TRUE(ServerHas("north\r\neast\r\nsay a, b\r\n"));
  EXPECT_EQ(Messages(session), Lines{"ready"});
}

TEST_F(StartupSequence, RunsAfterThePasswordInMode2) {
  Start("2", "Password: ", {"pw"});
  EXPECT_TRUE(ServerHas("pw\r\nnorth\r\neast\r\nsay a, b\r\n"));
}

TEST_F(StartupSequence, RunsFromTheMenuAndSaysWhenItsFileIsMissing) {
  Session& session = Start("0");
  test::PumpFor(100);
  EXPECT_EQ(server.Received(), "");
  WindowsOf(session).mainWindow->sendStartupAction->trigger();
  EXPECT_TRUE(ServerHas("north\r\neast\r\nsay a, b\r\n"));
  EXPECT_EQ(program->desktop.Pointer(), MousePointer::Default);

  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  WriteSetting(session.settings, key::kStartupSequenceFile, "pipe");
  WindowsOf(session).mainWindow->sendStartupAction->trigger();
  WriteSetting(session.settings, key::kStartupSequenceFile, "gone.txt");
  WindowsOf(session).mainWindow->sendStartupAction->trigger();
  EXPECT_EQ(Messages(session), (Lines{"ready", "Unable to send startup sequence - couldn't find file pipe",
                                      "Unable to send startup sequence - couldn't find file gone.txt"}));
}

// With any kelda.ini: a file written on this system, without a line end
// after its last line, runs every line.
TEST_F(StartupSequence, AFileOfThisSystemRunsEveryLine) {
  Session& session = Start("0");
  program->Write("startup.txt", "north\n#echo ready\neast");
  WindowsOf(session).mainWindow->sendStartupAction->trigger();
  EXPECT_TRUE(ServerHas("north\r\neast\r\n"));
  EXPECT_EQ(Messages(session), Lines{"ready"});
}

TEST_F(StartupSequence, TheMenuOpensItsFileInTheEditor) {
  Session& session = Start("0");
  WindowsOf(session).mainWindow->editStartupAction->trigger();
  ASSERT_EQ(program->desktop.started.size(), 1u);
  EXPECT_EQ(program->desktop.started[0].arguments, (Lines{session.state.editor.editorPath, "startup.txt"}));
}

}  // namespace
}  // namespace kelda
