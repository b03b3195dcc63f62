// The game log: the commands that switch it, the choice of its file, and a
// log that is never written anywhere it must not be.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <QAction>
#include <filesystem>

#include "session/Switches.h"
#include "command/Dispatch.h"
#include "files/HtmlLog.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "support/Network.h"
#include "ui/MainWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::ConnectedProgram;
using test::Messages;
using Lines = std::vector<std::string>;

TEST(GameLog, TheCommandsSaySoEvenWhenNothingChangesAndNeverSaveTheSwitch) {
  ConnectedProgram connected;  // logging saved off
  Session& session = *connected.session;
  struct Case {
    const char* typed;
    bool on;
    const char* said;
  } cases[] = {
      {"#logdisabled", false, "Logging disabled."}, {"#LOG", true, "Logging Enabled."},
      {"#logenable", true, "Logging Enabled."},     {"#LogDisable", false, "Logging disabled."},
  };
  for (const Case& c : cases) {
    connected.Type(c.typed);
    EXPECT_EQ(session.state.log.loggingEnabled, c.on) << c.typed;
    EXPECT_EQ(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->loggingSwitch), c.on) << c.typed;
    EXPECT_EQ(Messages(session).back(), c.said) << c.typed;
  }
  EXPECT_EQ(Messages(session).size(), 4u);
  EXPECT_EQ(ReadSetting(session.settings, key::kLoggingSwitch), "0");
}

TEST(GameLog, ChoosingTheFileTakesAnyAnswerAndSwitchesLoggingOn) {
  ConnectedProgram connected;
  Session& session = *connected.session;
  test::ScriptedDesktop& desktop = connected.program.desktop;
  desktop.inputAnswers = {"game.log", ""};

  WindowsOf(session).mainWindow->changeLogFileAction->trigger();
  ASSERT_EQ(desktop.inputs.size(), 1u);
  EXPECT_EQ(desktop.inputs[0].prompt, "Enter the path\\name of log file to append to.");
  EXPECT_EQ(desktop.inputs[0].title, "Set Log File");
  EXPECT_EQ(desktop.inputs[0].offered, "log.txt");
  EXPECT_EQ(session.state.log.logFileName, "game.log");
  EXPECT_EQ(ReadSetting(session.settings, key::kLogFileName), "game.log");
  EXPECT_TRUE(session.state.log.loggingEnabled);
  EXPECT_TRUE(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->loggingSwitch));
  EXPECT_EQ(ReadSetting(session.settings, key::kLoggingSwitch), "0");
  connected.server.Send("logged line\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return connected.program.Read("game.log").find("logged line") == 0; }));
  const std::string logged = connected.program.Read("game.log");

  // A cancel stores the empty name; nothing is logged anywhere, and the
  // program goes on.
  SetLoggingSwitch(session, false);
  WindowsOf(session).mainWindow->changeLogFileAction->trigger();
  EXPECT_EQ(desktop.inputs[1].offered, "game.log");
  EXPECT_EQ(session.state.log.logFileName, "");
  EXPECT_EQ(ReadSetting(session.settings, key::kLogFileName), "");
  EXPECT_TRUE(session.state.log.loggingEnabled);
  EXPECT_EQ(Messages(session), Lines{"Nothing is logged: the log file name is empty."});
  connected.server.Send("lost line\r\n");
  ASSERT_TRUE(connected.WaitForLines(session.state.display.screenLast + 1));
  EXPECT_EQ(connected.program.Read("game.log"), logged);
  EXPECT_EQ(Messages(session).size(), 1u);
}

// The log's safety holds whether it is opened for every record, as of old,
// or kept open between them ([Logging] KeepOpen=1).
class LogSafety : public ::testing::TestWithParam<bool> {
 protected:
  static std::string Ini() { return test::IniWith("Logging", "KeepOpen", GetParam() ? "1" : nullptr, test::DefaultIni()); }
};
INSTANTIATE_TEST_SUITE_P(OpenedPerRecordOrKeptOpen, LogSafety, ::testing::Bool());

TEST_P(LogSafety, ANameThatCannotBeWrittenIsSaidOnceAndNothingElseIsEverWritten) {
  ConnectedProgram connected("Welcome\r\n", Ini());
  Session& session = *connected.session;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("folder");
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"pipe", "Not a regular file"},
      {"folder", "Is a directory"},
      {"/dev/null", "Not a regular file"},
      {"./kelda.ini", "It is the settings file kelda.ini"},
      // Start-up would take it for the settings file at the next start.
      {"KELDA.INI", "It is the settings file kelda.ini"},
  };
  for (const Case& c : cases) {
    const std::size_t before = Messages(session).size();
    connected.program.desktop.inputAnswers = {c.name};
    WindowsOf(session).mainWindow->changeLogFileAction->trigger();
    EXPECT_TRUE(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->loggingSwitch)) << c.name;
    for (const char* line : {"[Evil]\r\n", "key=1\r\n"}) {
      connected.server.Send(line);
      EXPECT_TRUE(connected.WaitForLines(session.state.display.screenLast + 1)) << c.name;
    }
    const Lines said = Messages(session);
    EXPECT_EQ(Lines(said.begin() + static_cast<long>(before), said.end()),
              Lines{std::string("Nothing is logged while the log file ") + c.name + " cannot be written (" +
                    c.reason + ")."});
  }
  EXPECT_EQ(connected.program.Ini().find("[Evil]"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("KELDA.INI"));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
}

// How many of the program's open files are `path`.
int OpenHandlesOf(const std::string& path) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == path) ++count;
  }
  return count;
}

TEST_P(LogSafety, TheLogIsHeldOpenOnlyWhenKeptOpenAndLetGoWhenLoggingStops) {
  ConnectedProgram connected("Welcome\r\n", Ini());
  Session& session = *connected.session;
  SetLoggingSwitch(session, true);
  connected.server.Send("logged\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return connected.program.Read("log.txt") == "logged\r\n\r\n"; }));
  EXPECT_EQ(OpenHandlesOf(connected.program.Path("log.txt")), GetParam() ? 1 : 0);
  SetLoggingSwitch(session, false);
  EXPECT_EQ(OpenHandlesOf(connected.program.Path("log.txt")), 0);
}

// A log kept open is let go once the player has renamed, deleted or replaced
// it: the next batch finds the name as a record opened afresh would, and
// the rules of every file written hold for what is found there.
TEST(KeptLog, ARenamedDeletedOrReplacedLogIsNoticedAtTheNextBatch) {
  ConnectedProgram connected("Welcome\r\n", test::IniWith("Logging", "KeepOpen", "1",
                                                           test::IniWith("Switches", "Logging", "1", test::DefaultIni())));
  Session& session = *connected.session;
  auto logged = [&](const std::string& text) {
    return test::PumpUntil([&] { return connected.program.Read("log.txt") == text; });
  };
  auto received = [&](const char* line) {
    connected.server.Send(line);
    return connected.WaitForLines(session.state.display.screenLast + 1);
  };
  ASSERT_TRUE(logged("Welcome\r\n\r\n"));

  std::filesystem::rename("log.txt", "evening.txt");
  ASSERT_TRUE(received("renamed\r\n"));
  EXPECT_TRUE(logged("renamed\r\n\r\n"));
  EXPECT_EQ(connected.program.Read("evening.txt"), "Welcome\r\n\r\n");

  std::filesystem::remove("log.txt");
  ASSERT_TRUE(received("deleted\r\n"));
  EXPECT_TRUE(logged("deleted\r\n\r\n"));

  const std::string settings = connected.program.Ini();
  std::filesystem::remove("log.txt");
  std::filesystem::create_symlink("kelda.ini", "log.txt");
  ASSERT_TRUE(received("[Evil]\r\n"));
  EXPECT_EQ(connected.program.Ini(), settings);
  std::filesystem::remove("log.txt");
  ASSERT_EQ(::mkfifo("log.txt", 0600), 0);
  ASSERT_TRUE(received("piped\r\n"));
  std::filesystem::remove("log.txt");
  ASSERT_TRUE(received("back\r\n"));
  EXPECT_TRUE(logged("KELDA:- Logging resumed: 2 records not written.\r\nback\r\n\r\n"));
  EXPECT_EQ(Messages(session),
            (Lines{"Nothing is logged while the log file log.txt cannot be written (It is the settings file kelda.ini).",
                   "Logging to log.txt resumed: 2 records not written."}));
}

// The kernel's limit on the size of a file that this process writes: a write
// that reaches it stops part way and fails, as on a full disk, with no disk
// to fill and no rights needed.
class FileSizeLimit {
 public:
  // Lowers only the soft limit. An ordinary process may raise that again up to the hard limit,
  // which is what lets Lift restore the saved values. The limit covers every regular file the
  // process writes, not just the log, so keep the scope that holds it short.
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { Lift(); }
  void Lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_P(LogSafety, AFullDiskLosesWholeRecordsSaysSoOnceAndTheLogSaysWhereItResumed) {
  ConnectedProgram connected("Welcome\r\n", Ini());
  Session& session = *connected.session;
  SetLoggingSwitch(session, true);
  auto logged = [&](const std::string& text) {
    return test::PumpUntil([&] { return connected.program.Read("log.txt") == text; });
  };
  const std::string full = "Nothing is logged while the log file log.txt cannot be written (File too large).";
  connected.server.Send("before\r\n");
  ASSERT_TRUE(logged("before\r\n\r\n"));

  {
    // Room for part of the next record only.
    FileSizeLimit limit(std::string("before\r\n\r\n").size() + 5);
    for (const char* line : {"Disk line 0\r\n", "Disk line 1\r\n", "Disk line 2\r\n"}) {
      connected.server.Send(line);
      ASSERT_TRUE(connected.WaitForLines(session.state.display.screenLast + 1));
    }
    EXPECT_EQ(connected.program.Read("log.txt"), "before\r\n\r\n");
    EXPECT_EQ(Messages(session), Lines{full});
  }

  const std::string resumed = "before\r\n\r\nKELDA:- Logging resumed: 3 records not written.\r\nAFTER FREE one\r\n\r\n";
  connected.server.Send("AFTER FREE one\r\n");
  EXPECT_TRUE(logged(resumed));
  connected.server.Send("two\r\n");
  EXPECT_TRUE(logged(resumed + "two\r\n\r\n"));
  EXPECT_EQ(Messages(session), (Lines{full, "Logging to log.txt resumed: 3 records not written."}));
}

TEST_P(LogSafety, AFolderForALogIsSaidAtOnceAndLoggingResumesOnceItIsGone) {
  ConnectedProgram connected("Welcome\r\n", Ini());
  Session& session = *connected.session;
  std::filesystem::create_directory("game.log");
  connected.program.desktop.inputAnswers = {"game.log"};
  WindowsOf(session).mainWindow->changeLogFileAction->trigger();
  connected.server.Send("lost\r\n");
  ASSERT_TRUE(connected.WaitForLines(session.state.display.screenLast + 1));
  std::filesystem::remove("game.log");
  connected.server.Send("kept\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return !connected.program.Read("game.log").empty(); }));
  EXPECT_EQ(connected.program.Read("game.log"), "KELDA:- Logging resumed: 1 record not written.\r\nkept\r\n\r\n");
  EXPECT_EQ(Messages(session),
            (Lines{"Nothing is logged while the log file game.log cannot be written (Is a directory).",
                   "Logging to game.log resumed: 1 record not written."}));
}

}  // namespace
}  // namespace kelda

namespace kelda {
namespace {

// Switches logging on in the settings, so the log runs from the first line the server sends.
// Commands are logged in both formats; the format and the timestamps are left to the caller.
std::string ReadableLogIni(const char* format, const char* timestamps) {
  return test::IniWith(
      "Logging", "Format", format,
      test::IniWith("Logging", "Commands", "1",
                    test::IniWith("Logging", "Timestamps", timestamps,
                                  test::IniWith("Switches", "Logging", "1", test::DefaultIni()))));
}

bool Logged(ConnectedProgram& connected, const std::string& text) {
  return test::PumpUntil([&] { return connected.program.Read("log.txt") == text; });
}

TEST(ReadableLog, PlainTextWithTheTimeAndTheCommandsButNeverASecret) {
  ConnectedProgram connected("Welcome\r\n", ReadableLogIni("Plain", "1"));
  Session& session = *connected.session;
  // Waits for the greeting before the clock is changed, so that it is logged with the starting
  // time 00:00:00.
  ASSERT_TRUE(Logged(connected, "[00:00:00] Welcome\r\n"));
  connected.program.desktop.clock.tm_hour = 21;
  connected.program.desktop.clock.tm_min = 5;
  connected.program.desktop.clock.tm_sec = 9;

  connected.server.Send("\x1b[1;31mRed\x1b[0m text\r\nline \x1b[38;5;209mtwo\r\n");
  std::string log = "[00:00:00] Welcome\r\n[21:05:09] Red text\r\n[21:05:09] line two\r\n";
  ASSERT_TRUE(Logged(connected, log));
  // The typed line is cut at the semicolon and logged as two commands, each with its own time and
  // > mark.
  connected.Type("look;n");
  log += "[21:05:09] > look\r\n[21:05:09] > n\r\n";
  ASSERT_TRUE(Logged(connected, log));

  // What the player types while the game hides it, and the password box's
  // answer, are sent but never logged.
  session.state.connection.typingSecret = true;
  connected.Type("hidden1");
  ASSERT_TRUE(connected.WaitForServer("hidden1\r\n"));
  session.state.connection.typingSecret = false;
  // Queued before the server sends its prompt, because the prompt is what opens the password box.
  connected.program.desktop.inputAnswers = {"hidden2"};
  connected.server.Send("Password:\r\n");
  ASSERT_TRUE(connected.WaitForServer("hidden2\r\n"));
  connected.Type("after");
  log += "[21:05:09] Password:\r\n[21:05:09] > after\r\n";
  EXPECT_TRUE(Logged(connected, log));
}

// One web page: its head with the first record, then every line in the
// colours the terminal shows, a colour carried from line to line, and the
// sent commands marked.
TEST(ReadableLog, HtmlIsOnePageInTheTerminalsColours) {
  ConnectedProgram connected("Welcome & <hi>\r\n", ReadableLogIni("Html", "0"));
  const std::string head = HtmlHead();
  ASSERT_TRUE(Logged(connected, head + "<div><span style=\"color:#c8c8c8\">Welcome &amp; &lt;hi&gt;</span></div>\n"));
  // 1;31 gives bold red, and 0;32 resets the bold and turns to green. The green lasts over the
  // empty line to the third, which sets no colour itself. The lone byte e9 is read as Latin-1 and
  // written to the page as UTF-8, c3 a9.
  connected.server.Send("\x1b[1;31mRed\x1b[0;32m green\r\n\r\nstill\xe9\r\n");
  std::string log = head +
                    "<div><span style=\"color:#c8c8c8\">Welcome &amp; &lt;hi&gt;</span></div>\n"
                    "<div><span style=\"color:#ff6060;font-weight:bold\">Red</span>"
                    "<span style=\"color:#3db83d\"> green</span></div>\n"
                    "<div><br></div>\n"
                    "<div><span style=\"color:#3db83d\">still\xc3\xa9</span></div>\n";
  ASSERT_TRUE(Logged(connected, log)) << connected.program.Read("log.txt");
  connected.Type("say \"hi\"");
  EXPECT_TRUE(Logged(connected, log + "<div class=\"sent\">&gt; say &quot;hi&quot;</div>\n"));
}

// No control character but tab reaches a readable log, game line or sent
// command, the C1 ones (CSI is 0x9B) included. A line is read in UTF-8 where
// it is valid UTF-8, so a byte of a character there ("€" holds 0x82) is no
// control.
TEST(ReadableLog, HoldsNoControlCharacterButTab) {
  const std::string received =
      "CSI \x9b" "31mred\r\n"          // Latin-1: the byte 0x9B
      "caf\xc3\xa9 \xc2\x9b" "2J\r\n"  // UTF-8: U+009B
      "euro \xe2\x82\xac\r\n"
      "tab\there\x85 bell\x07\r\n";    // NEL and BEL
  // A function key may hold a colour sequence.
  const std::string command = "say \x1b[31mhi\x07\x9b" "1m there";
  const std::string plain = "CSI 31mred\r\ncaf\xc3\xa9 2J\r\neuro \xe2\x82\xac\r\ntab\there bell\r\n";
  auto div = [](const std::string& text) { return "<div><span style=\"color:#c8c8c8\">" + text + "</span></div>\n"; };
  const struct {
    const char* format;
    std::string greeting;
    std::string lines;
    std::string sent;
  } formats[] = {
      {"Plain", "Welcome\r\n", plain, "> say hi1m there\r\n"},
      {"Html", HtmlHead() + div("Welcome"),
       div("CSI 31mred") + div("caf\xc3\xa9 2J") + div("euro \xe2\x82\xac") + div("tab\there bell"),
       "<div class=\"sent\">&gt; say hi1m there</div>\n"},
  };
  for (const auto& format : formats) {
    SCOPED_TRACE(format.format);
    ConnectedProgram connected("Welcome\r\n", ReadableLogIni(format.format, "0"));
    ASSERT_TRUE(Logged(connected, format.greeting));
    connected.server.Send(received);
    ASSERT_TRUE(Logged(connected, format.greeting + format.lines)) << connected.program.Read("log.txt");
    std::string typed = command;
    ProcessCommand(*connected.session, typed);
    EXPECT_TRUE(Logged(connected, format.greeting + format.lines + format.sent)) << connected.program.Read("log.txt");
  }
}

// The safety of the log holds for the web page too: a folder for a name is
// said at once, and the page that can be written again starts with its head
// and says where its gap is.
TEST_P(LogSafety, AnHtmlLogThatCannotBeWrittenLosesWholeRecordsAndSaysWhere) {
  ConnectedProgram connected(
      "Welcome\r\n", test::IniWith("Logging", "KeepOpen", GetParam() ? "1" : nullptr, ReadableLogIni("Html", "0")));
  Session& session = *connected.session;
  std::filesystem::create_directory("game.html");
  connected.program.desktop.inputAnswers = {"game.html"};
  WindowsOf(session).mainWindow->changeLogFileAction->trigger();
  connected.server.Send("lost\r\n");
  ASSERT_TRUE(connected.WaitForLines(session.state.display.screenLast + 1));
  std::filesystem::remove("game.html");
  connected.server.Send("kept\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return !connected.program.Read("game.html").empty(); }));
  EXPECT_EQ(connected.program.Read("game.html"),
            HtmlHead() + "<div class=\"note\">KELDA:- Logging resumed: 1 record not written.</div>\n"
                         "<div><span style=\"color:#c8c8c8\">kept</span></div>\n");
  EXPECT_EQ(Messages(session).front(),
            "Nothing is logged while the log file game.html cannot be written (Is a directory).");
}

}  // namespace
}  // namespace kelda
