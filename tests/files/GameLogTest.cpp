// The game log: the commands that switch it, the choice of its file, and a
// log that is never written anywhere it must not be.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <filesystem>

#include "app/MDIForm1.h"
#include "app/MainWindowCommands.h"
#include "command/Lines.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Network.h"

namespace kelda {
namespace {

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
    EXPECT_EQ(session.state.loggingEnabled, c.on) << c.typed;
    EXPECT_EQ(SwitchShowsOn(session, session.mdiForm1->SwitchLog), c.on) << c.typed;
    EXPECT_EQ(Messages(session).back(), c.said) << c.typed;
  }
  EXPECT_EQ(Messages(session).size(), 4u);
  EXPECT_EQ(ReadSetting(session, key::kLoggingSwitch), "0");
}

TEST(GameLog, ChoosingTheFileTakesAnyAnswerAndSwitchesLoggingOn) {
  ConnectedProgram connected;
  Session& session = *connected.session;
  test::ScriptedDesktop& desktop = connected.program.desktop;
  desktop.inputAnswers = {"game.log", ""};

  session.mdiForm1->mnuLogchgfile->trigger();
  ASSERT_EQ(desktop.inputs.size(), 1u);
  EXPECT_EQ(desktop.inputs[0].prompt, "Enter the path\\name of log file to append to.");
  EXPECT_EQ(desktop.inputs[0].title, "Set Log File");
  EXPECT_EQ(desktop.inputs[0].offered, "log.txt");
  EXPECT_EQ(session.state.logFileName, "game.log");
  EXPECT_EQ(ReadSetting(session, key::kLogFileName), "game.log");
  EXPECT_TRUE(session.state.loggingEnabled);
  EXPECT_TRUE(SwitchShowsOn(session, session.mdiForm1->SwitchLog));
  EXPECT_EQ(ReadSetting(session, key::kLoggingSwitch), "0");
  connected.server.Send("logged line\r\n");
  ASSERT_TRUE(test::PumpUntil([&] { return connected.program.Read("game.log").find("logged line") == 0; }));
  const std::string logged = connected.program.Read("game.log");

  // A cancel stores the empty name; nothing is logged anywhere, and the
  // program goes on.
  SetLoggingSwitch(session, false);
  session.mdiForm1->mnuLogchgfile->trigger();
  EXPECT_EQ(desktop.inputs[1].offered, "game.log");
  EXPECT_EQ(session.state.logFileName, "");
  EXPECT_EQ(ReadSetting(session, key::kLogFileName), "");
  EXPECT_TRUE(session.state.loggingEnabled);
  connected.server.Send("lost line\r\n");
  ASSERT_TRUE(connected.WaitForLines(session.state.screenLast + 1));
  EXPECT_EQ(connected.program.Read("game.log"), logged);
  EXPECT_TRUE(Messages(session).empty());
}

TEST(GameLog, OnlyARegularFileOtherThanTheSettingsIsEverWritten) {
  ConnectedProgram connected;
  Session& session = *connected.session;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("folder");
  SetLoggingSwitch(session, true);
  int line = 0;
  for (const char* name : {"pipe", "folder", "/dev/null"}) {
    session.state.logFileName = name;
    connected.server.Send("line " + std::to_string(++line) + "\r\n");
    EXPECT_TRUE(connected.WaitForLines(session.state.screenLast + 1)) << name;
  }

  // Choosing the settings file for the log is said at once; the log never
  // writes it.
  connected.program.desktop.inputAnswers = {"./kelda.ini"};
  session.mdiForm1->mnuLogchgfile->trigger();
  EXPECT_EQ(Messages(session), Lines{"Nothing will be logged: ./kelda.ini is the settings file kelda.ini."});
  const std::string settings = connected.program.Ini();
  connected.server.Send("[Evil]\r\nkey=1\r\n");
  EXPECT_TRUE(connected.WaitForLines(session.state.screenLast + 2));
  EXPECT_EQ(connected.program.Ini(), settings);
}

}  // namespace
}  // namespace kelda
