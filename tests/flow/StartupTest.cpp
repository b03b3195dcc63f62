/*
 * Checks how the program starts from its ini file and what state, windows and messages result.
 * Each case builds ini text, usually by altering one key of the default, hands it to a test
 * program with its own folder and recording desktop, and starts it. A normal start yields the
 * session, whose state, stored settings and windows are then inspected. A refused start is run
 * through a separate call that returns the exit code. The session belongs to that test program, so
 * a table-driven case builds a fresh one per row.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QGroupBox>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "session/Switches.h"
#include "session/Session.h"
#include "flow/Startup.h"
#include "net/ReceiveTimers.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::TestProgram;

// Passing false leaves the folder without a settings file, so the start must end with exit code 1
// and a single message. The main window object exists by then but must not have been shown.
TEST(Startup, RefusesToRunWithoutSettings) {
  TestProgram program("", false);
  EXPECT_EQ(program.StartExpectingEnd(), 1);
  // The count is asserted, not just expected, because the next lines index the first message.
  ASSERT_EQ(program.desktop.messages.size(), 1u);
  EXPECT_EQ(program.desktop.messages[0].text,
            "Unable to continue - File " + program.folder + "/kelda.ini not found");
  EXPECT_EQ(program.desktop.messages[0].title, "KELDA Master for Win95");
  EXPECT_FALSE(WindowsOf(*program.session).mainWindow->isVisible());
}

// In these cases the file is found but refused before its content counts. The message repeats the
// name as spelled on disk, Kelda.ini, whereas the message for an absent file says kelda.ini.
TEST(Startup, RefusesASettingsFileThatIsNoRegularFileOrTooLarge) {
  struct Case {
    // The callable returns void because ASSERT_EQ leaves the enclosing function with a plain
    // return.
    std::function<void(const std::string& path)> make;
    const char* reason;
  } cases[] = {
      // A FIFO would hang the start, a link to /dev/zero fill the memory.
      {[](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "Not a regular file"},
      {[](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }, "Not a regular file"},
      {[](const std::string& path) {
         std::ofstream(path) << DefaultIni();
         // Truncating upwards extends the file with zero bytes to 67108865, one byte over the
         // limit. It begins with valid settings, so size alone is the ground for refusal.
         ASSERT_EQ(::truncate(path.c_str(), (64 << 20) + 1), 0);
       },
       "Larger than 64 MB"},
  };
  for (const Case& c : cases) {
    TestProgram program("", false);
    c.make(program.Path("Kelda.ini"));
    EXPECT_EQ(program.StartExpectingEnd(), 1);
    EXPECT_EQ(program.desktop.MessageTexts(),
              std::vector<std::string>{"Unable to continue - File " + program.folder + "/Kelda.ini cannot be read (" +
                                       c.reason + ")"});
  }
}

// A player's kelda.ini that says a section twice: the keys under the second
// do nothing, and the terminal says so once, at start-up, with the line.
TEST(Startup, SaysOnceWhatTheSettingsFileSaysTwice) {
  std::string ini = test::WithoutPlayRules(DefaultIni());
  // The new line goes in front of the existing one, so 23 becomes the Port that counts and 4000
  // the repeat to be reported.
  ini.insert(ini.find("Port=4000"), "Port=23\n");
  ini += "[Triggers]\nKeepCase=1\n[Switches]\nLogging=1\n";
  auto lineOf = [&](const std::string& text) {
    return std::to_string(std::count(ini.begin(), ini.begin() + static_cast<long>(ini.rfind(text)), '\n') + 1);
  };
  TestProgram program(ini);
  Session& session = program.Start();
  const std::string said = "kelda.ini says [Mud] Port again at line " + lineOf("Port=4000") +
                           " (not read: the first one counts); [Triggers] again at line " + lineOf("[Triggers]") +
                           " (its keys are not read: move them into the first [Triggers]); [Switches] again at line " +
                           lineOf("[Switches]") + " (its keys are not read: move them into the first [Switches]).";
  EXPECT_EQ(test::Messages(session), std::vector<std::string>{said});
  // Both keys were set to 1 only under the repeated sections, so false shows that those were
  // skipped.
  EXPECT_FALSE(session.state.rules.keepCase);
  EXPECT_FALSE(session.state.log.loggingEnabled);
  // Not said again when the file is read again.
  WriteSetting(session.settings, "Mud", "Mudname", "10.0.0.2");
  ReadSetting(session.settings, "Mud", "Port");
  EXPECT_EQ(test::Messages(session), std::vector<std::string>{said});
}

// The write must land in the file that was found, under its own spelling, and not in a second one
// with a lower-case name.
TEST(Startup, FindsTheSettingsFileWhateverItsCase) {
  TestProgram program("", false);
  program.Write("KELDA.INI", DefaultIni());
  Session& session = program.Start();
  EXPECT_EQ(session.settings.iniPath, program.folder + "/KELDA.INI");
  WriteSetting(session.settings, "Mud", "Port", "23");
  EXPECT_NE(program.Read("KELDA.INI").find("Port=23"), std::string::npos);
}

TEST(Startup, ReadsTheDefaultSettingsIntoTheState) {
  TestProgram program;
  Session& session = program.Start();
  const SharedState& state = session.state;
  EXPECT_EQ(state.connection.lineEnd, "\r\n");
  EXPECT_EQ(state.commandLine.historyLimit, 50);
  EXPECT_EQ(state.timedAction.timedActionKey, 1);
  EXPECT_EQ(state.log.logFileName, "log.txt");
  EXPECT_EQ(state.commandLine.commandChar, "#");
  EXPECT_EQ(state.commandLine.aliasChar, "/");
  EXPECT_EQ(state.commandLine.aliasSubChar, "$");
  EXPECT_EQ(state.commandLine.aliasSubCharPair, "$$");
  EXPECT_EQ(state.commandLine.incomingSubChar, "@");
  EXPECT_EQ(state.commandLine.incomingSubCharPair, "@@");
  EXPECT_EQ(state.commandLine.speedwalkChar, ".");
  EXPECT_EQ(state.targets.targetSubChar, "%tg");
  EXPECT_EQ(state.display.ansiHandling, 1);
  EXPECT_EQ(state.targets.watchList[1], "is here.");
  EXPECT_EQ(state.targets.watchList[4], "No default");
  EXPECT_EQ(state.palette[9], 0x0000FFu);
  EXPECT_EQ(state.palette[6], 0x808000u);
  EXPECT_EQ(state.panelGrey, 0xC0C0C0u);
  EXPECT_EQ(state.display.linesPerScreen, 23);
  EXPECT_FALSE(state.connection.autoConnect);
  EXPECT_TRUE(state.triggers.triggersEnabled);
  EXPECT_TRUE(state.connection.echoSends);
  EXPECT_FALSE(state.log.loggingEnabled);
  // The three flags share one expectation, so a failure doesn't tell which of them was on.
  EXPECT_FALSE(state.commandLine.awayMode || state.timedAction.timerEnabled || state.health.rescueArmed);
}

// A null value removes the key, and a missing key reads as the text "No default". Cut to one
// character that gives "N" for speedwalk, while "!!" gives "!" and an empty value stays empty. The
// target setting is the exception: it is kept whole, as its default "%tg" needs.
TEST(Startup, CommandCharactersAreTheFirstCharacterOfTheirSettings) {
  std::string ini = IniWith("SpeedWalk", "char", nullptr, DefaultIni());
  ini = IniWith("Alias", "char", "", ini);
  ini = IniWith("Commands", "subchar", "!!", ini);
  ini = IniWith("Targetting", "SubChar", nullptr, ini);
  TestProgram program(ini);
  Session& session = program.Start();
  EXPECT_EQ(session.state.commandLine.speedwalkChar, "N");
  EXPECT_EQ(session.state.commandLine.aliasChar, "");
  EXPECT_EQ(session.state.commandLine.commandChar, "!");
  EXPECT_EQ(session.state.targets.targetSubChar, "No default");
}

// Missing and empty differ: a missing key yields log.txt and is stored in the settings, while an
// empty value is respected and left as it is.
TEST(Startup, TheLogFileNameDefaultIsWrittenBackOnlyWhenMissing) {
  {
    TestProgram program(IniWith("Logging", "LogFileName", nullptr, DefaultIni()));
    Session& session = program.Start();
    EXPECT_EQ(session.state.log.logFileName, "log.txt");
    EXPECT_EQ(ReadSetting(session.settings, key::kLogFileName), "log.txt");
  }
  {
    TestProgram program(IniWith("Logging", "LogFileName", "", DefaultIni()));
    Session& session = program.Start();
    EXPECT_EQ(session.state.log.logFileName, "");
    EXPECT_EQ(ReadSetting(session.settings, key::kLogFileName), "");
  }
}

// Values are judged as numbers, so "1.0" and "-1" switch on, while plain text, an empty value and
// a missing key count as zero. The switch drawn in the main window must agree with the state.
TEST(Startup, StoredSwitchesAreOnWhenTheirNumberIsNotZero) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"2", true}, {"1.0", true}, {"-1", true}, {"abc", false},
               {"0", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    TestProgram program(IniWith("Switches", "EnableTriggers", c.value, DefaultIni()));
    Session& session = program.Start();
    EXPECT_EQ(session.state.triggers.triggersEnabled, c.on) << (c.value ? c.value : "(missing)");
    EXPECT_EQ(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->triggersSwitch), c.on);
  }
}

// The startup mode keeps its fraction, while the carriage return setting is reduced to on or off,
// so 3 means on.
TEST(Startup, ReadsTheStartupModeAndAlternateCr) {
  std::string ini = IniWith("Startup", "SendStartupSequence", "1.5", DefaultIni());
  ini = IniWith("Switches", "AlternateCRHandling", "3", ini);
  TestProgram program(ini);
  Session& session = program.Start();
  EXPECT_DOUBLE_EQ(session.state.replay.startupMode, 1.5);
  EXPECT_TRUE(AlternateCrHandling(session));
}

// The list index equals the number in the key name. Gaps don't end the reading: with 2 and 3
// removed, 5 and 255 still arrive. The lower-case watch255 also shows that key case is ignored.
TEST(Startup, TheWatchListReadsAll255Keys) {
  std::string ini = IniWith("Targetting", "Watch2", nullptr, DefaultIni());
  ini = IniWith("Targetting", "Watch3", nullptr, ini);
  ini = IniWith("Targetting", "Watch5", "flees", ini);
  ini = IniWith("Targetting", "watch255", "last", ini);
  TestProgram program(ini);
  Session& session = program.Start();
  EXPECT_EQ(session.state.targets.watchList[2], "No default");
  EXPECT_EQ(session.state.targets.watchList[4], "No default");
  EXPECT_EQ(session.state.targets.watchList[5], "flees");
  EXPECT_EQ(session.state.targets.watchList[255], "last");
}

// Bad values fall back one by one instead of stopping the start. The huge timer number and the
// ansi text become 0, 1e30 lines become 23, 5000 nines still count as not zero, and the
// non-numeric bytes count as off.
TEST(Startup, GarbageSettingsStillStart) {
  std::string ini =
      "\x01\x7f\xff garbage without equals\n"
      "[FUNCTIONKEYS]\ntimer=99999999\n"
      "[display]\nansihandling=text\nLINESPERSCREEN=1e30\nFontSize=huge\n"
      "[Switches]\nEnableTriggers=" + std::string(5000, '9') + "\nechosends=\x80\x81\n" +
      "[Commands]\nsubchar=\xa7x\n";
  TestProgram program(ini);
  Session& session = program.Start();
  EXPECT_EQ(session.state.timedAction.timedActionKey, 0);
  EXPECT_EQ(session.state.display.ansiHandling, 0);
  EXPECT_EQ(session.state.display.linesPerScreen, 23);
  EXPECT_TRUE(session.state.triggers.triggersEnabled);
  EXPECT_FALSE(session.state.connection.echoSends);
  // The character is a single byte here: of the two bytes a7 and x only the first is kept.
  EXPECT_EQ(session.state.commandLine.commandChar, "\xa7");
  // The replacement for the unusable line count is also what the settings now return, not just
  // what the state holds.
  EXPECT_EQ(ReadSetting(session.settings, "Display", "LinesPerScreen"), "23");
}

TEST(Startup, OpensTheMainWindowWithTheTerminal) {
  TestProgram program;
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  // The trigger load leaves its outcome in the caption.
  EXPECT_EQ(window.Caption(), "No Trigger.txt file in current directory");
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isMaximized());
  // Asserted because the following lines dereference the pointer.
  ASSERT_NE(WindowsOf(session).terminalWindow, nullptr);
  EXPECT_TRUE(WindowsOf(session).terminalWindow->SubWindow()->isVisible());
  EXPECT_EQ(WindowsOf(session).terminalWindow->SubWindow()->windowTitle(), "Status");
  EXPECT_TRUE(window.statusPanel->isVisible());
  EXPECT_TRUE(window.ManualTarget->isChecked());
  EXPECT_FALSE(window.AutoTarget->isChecked());
  EXPECT_EQ(window.CharacterStatus->objectName(), "CharacterStatus");
  EXPECT_FALSE(session.receiveTimers->Reader.isActive());
  EXPECT_FALSE(session.MinuteTimer->isActive());
  // The interval of 60000 ms, one minute, is already set although the timer isn't running yet.
  EXPECT_EQ(session.MinuteTimer->interval(), 60000);
  // In Qt isHidden reports an explicit hide, whereas isVisible would also be false merely because
  // a parent isn't shown.
  EXPECT_TRUE(window.switchOnPicture->isHidden());
  EXPECT_TRUE(window.switchOffPicture->isHidden());
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mainWindow, window.awaySwitch));
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mainWindow, window.timerSwitch));
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mainWindow, window.rescueSwitch));
}

TEST(Startup, QuitAsksBeforeEndingTheProgram) {
  TestProgram program;
  Session& session = program.Start();
  // Answers are queued before the question is asked. After No the program must still be running,
  // which the second half of the test relies on.
  program.desktop.messageAnswers = {MessageAnswer::No};
  WindowsOf(session).mainWindow->quitAction->trigger();
  ASSERT_EQ(program.desktop.messages.size(), 1u);
  EXPECT_EQ(program.desktop.messages[0].text, "Are you sure you want to leave?");
  EXPECT_EQ(program.desktop.messages[0].title, "Disconnect from Mud and Quit");
  EXPECT_EQ(program.desktop.messages[0].buttons, MessageButtons::YesNo);

  program.desktop.messageAnswers = {MessageAnswer::Yes};
  // Ending the program shows up here as an exception. Calling the command directly keeps it from
  // passing through Qt's signal delivery, which doesn't support exceptions leaving a slot.
  EXPECT_THROW(QuitCommand(session), test::ProgramEnded);
  // The two messages are the question answered No and the one answered Yes.
  EXPECT_EQ(program.desktop.messages.size(), 2u) << "quitting shows no message of its own";
}

}  // namespace
}  // namespace kelda
