/*
 * Runs a whole program instance through arming, firing and disarming the emergency action that
 * goes off when hit points drop to a set level. Each test starts a TestProgram, arms by the
 * switch, the menu or ArmRescue, and then checks the session state, the stored settings or the
 * screen text, in several cases after feeding prompt text to HealthStage. Answers to the menu's
 * questions are queued before the menu entry is triggered.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "session/Session.h"
#include "automation/Health.h"
#include "automation/Rescue.h"
#include "flow/Incoming.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::TestProgram;

// Returns the flag in the state after checking that the menu's check mark and the window's switch
// show the same. The checks are EXPECTs, so a widget out of step fails the test but the caller
// still gets the flag.
bool Armed(Session& session) {
  bool armed = session.state.health.rescueArmed;
  EXPECT_EQ(WindowsOf(session).mainWindow->rescueAction->isChecked(), armed);
  EXPECT_EQ(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->rescueSwitch), armed);
  return armed;
}

// Counts lines, not occurrences. The text only has to follow the KELDA:- mark directly, so
// "Emergency!" counts a notice whichever action it names.
int Notices(Session& session, const std::string& text) {
  int found = 0;
  for (const std::string& line : session.state.display.screenText) {
    if (line.find("KELDA:-" + text) != std::string::npos) ++found;
  }
  return found;
}

TEST(Rescue, TheSwitchArmsWithTheStoredValuesAndDisarms) {
  TestProgram program;  // [Critical] CriticalLevel 30, CriticalAction rest
  Session& session = program.Start();
  EXPECT_FALSE(Armed(session));
  emit WindowsOf(session).mainWindow->rescueSwitch->clicked();
  EXPECT_TRUE(Armed(session));
  EXPECT_EQ(session.state.health.criticalLevel, 30);
  EXPECT_EQ(session.state.health.criticalAction, "rest");
  EXPECT_TRUE(program.desktop.inputs.empty());
  emit WindowsOf(session).mainWindow->rescueSwitch->clicked();
  EXPECT_FALSE(Armed(session));
}

TEST(Rescue, FiresOnceAtTheLevelAndDisarms) {
  TestProgram program;
  Session& session = program.Start();
  ArmRescue(session);
  // 31 is one above the level of 30 and leaves the rescue armed; 30 itself fires it, so the level
  // is included.
  HealthStage(session, "HP: 31 MP: 50");
  EXPECT_TRUE(Armed(session));
  HealthStage(session, "HP: 30 MP: 50");
  EXPECT_FALSE(Armed(session));
  EXPECT_EQ(Notices(session, "Emergency! - rest activated!"), 1);
  // 12 is below the level too, but firing has disarmed the rescue, so the count stays at 1.
  HealthStage(session, "HP: 12 MP: 50");
  EXPECT_EQ(Notices(session, "Emergency! - rest activated!"), 1);
}

TEST(Rescue, AMisreadZeroDoesNotFire) {
  TestProgram program(IniWith("Critical", "CriticalLevel", "10", DefaultIni()));
  Session& session = program.Start();
  ArmRescue(session);
  HealthStage(session, "HP: 45");
  // 0 is under the level of 10, so a bare comparison would fire here.
  HealthStage(session, "HP: 0");
  EXPECT_TRUE(Armed(session));
}

TEST(Rescue, TheMenuAsksForLevelAndActionAndStoresThem) {
  TestProgram program(IniWith("Critical", "CriticalLevel", "20", DefaultIni()));
  Session& session = program.Start();
  // Answers are taken in the order of the questions, level first. 25.5 becomes 26 rather than
  // being cut to 25, and the second question already quotes the 26.
  program.desktop.inputAnswers = {"25.5", "quaff heal;flee"};
  WindowsOf(session).mainWindow->rescueAction->trigger();
  EXPECT_TRUE(Armed(session));
  ASSERT_EQ(program.desktop.inputs.size(), 2u);
  const test::AskedInput& level = program.desktop.inputs[0];
  EXPECT_EQ(level.prompt,
            "When your hit points (HP:) fall below a certain number, the action you define here will be "
            "sent to the Mud, providing you have set up Kelda Master to monitor your Health status, and "
            "have Triggers enabled. Enter the Critical value for your Hit points (HP:) below ");
  EXPECT_EQ(level.title, "Critical Hit points (HP:) level");
  EXPECT_EQ(level.offered, " 20");
  const test::AskedInput& action = program.desktop.inputs[1];
  EXPECT_EQ(action.prompt, "Enter the action to be performed when hit points are equal to or less than  26%.");
  EXPECT_EQ(action.title, "Critical Hits (HP:) action");
  EXPECT_EQ(action.offered, "rest");
  EXPECT_EQ(session.state.health.criticalLevel, 26);
  EXPECT_EQ(ReadSetting(session.settings, key::kCriticalLevel), "26");
  EXPECT_EQ(ReadSetting(session.settings, key::kCriticalAction), "quaff heal;flee");

  WindowsOf(session).mainWindow->rescueAction->trigger();  // clearing the check mark asks nothing
  EXPECT_FALSE(Armed(session));
  EXPECT_EQ(program.desktop.inputs.size(), 2u);
}

TEST(Rescue, APromptWhileTheMenuAsksDoesNotFireTheOldAction) {
  TestProgram program;  // the stored action is "rest" at 30
  Session& session = program.Start();
  program.desktop.inputAnswers = {"10", "flee"};
  // Feeds a prompt while an input box is open. 5 is below both the stored 30 and the new 10, so
  // firing at this point would leave a notice under either level.
  program.desktop.whileInputOpen = [&](const test::AskedInput&) { HealthStage(session, "HP: 5 MP: 50"); };
  WindowsOf(session).mainWindow->rescueAction->trigger();
  EXPECT_EQ(Notices(session, "Emergency!"), 0);
  EXPECT_TRUE(Armed(session));
  HealthStage(session, "HP: 5 MP: 50");
  EXPECT_EQ(Notices(session, "Emergency! - flee activated!"), 1);
}

TEST(Rescue, CancelledAnswersArmWithLevelZeroAndAnEmptyAction) {
  TestProgram program;
  Session& session = program.Start();
  // Empty answers stand for cancelled boxes: they still replace the stored level and action.
  program.desktop.inputAnswers = {"", ""};
  WindowsOf(session).mainWindow->rescueAction->trigger();
  EXPECT_TRUE(Armed(session));
  EXPECT_EQ(session.state.health.criticalLevel, 0);
  EXPECT_EQ(ReadSetting(session.settings, key::kCriticalLevel), "0");
  EXPECT_EQ(ReadSetting(session.settings, key::kCriticalAction), "");
}

}  // namespace
}  // namespace kelda
