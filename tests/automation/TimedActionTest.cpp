/*
 * Checks how the once-a-minute function key is switched on and off. The menu asks for a key from 1
 * to 16 and stores it, while the switch toggles without a question; both act on the same state
 * flag, widgets and MinuteTimer, which On compares after each step. The tests look at whether the
 * timer is active and do not wait for it to run out.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include "session/Session.h"
#include "automation/TimedAction.h"
#include "settings/Settings.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::TestProgram;

// The state flag, check mark, switch and running timer have to agree. The interval is checked in
// the off state too: 60000 milliseconds, one minute.
bool On(Session& session) {
  MainWindow& window = *WindowsOf(session).mainWindow;
  bool on = session.state.timedAction.timerEnabled;
  EXPECT_EQ(window.timedActionAction->isChecked(), on);
  EXPECT_EQ(SwitchShowsOn(*WindowsOf(session).mainWindow, window.timerSwitch), on);
  EXPECT_EQ(session.MinuteTimer->isActive(), on);
  EXPECT_EQ(session.MinuteTimer->interval(), 60000);
  return on;
}

bool SaidNoKey(Session& session) {
  for (const std::string& line : session.state.display.screenText) {
    if (line.find("KELDA:-No key defined - Disabling timer.") != std::string::npos) return true;
  }
  return false;
}

TEST(TimedAction, TheMenuAsksForTheKeyAndSwitchesOn) {
  TestProgram program;  // [FunctionKeys] Timer 1
  Session& session = program.Start();
  EXPECT_FALSE(On(session));
  // 4.5 is accepted and becomes key 4, in the state and in the settings.
  program.desktop.inputAnswers = {"4.5"};
  WindowsOf(session).mainWindow->timedActionAction->trigger();
  ASSERT_EQ(program.desktop.inputs.size(), 1u);
  EXPECT_EQ(program.desktop.inputs[0].prompt,
            "Select a Number from 1-16 that equates to the Function key you would like executed once per minute.");
  EXPECT_EQ(program.desktop.inputs[0].title, "Select a Function Key(1-16)");
  EXPECT_EQ(program.desktop.inputs[0].offered, " 1");
  EXPECT_TRUE(On(session));
  EXPECT_EQ(session.state.timedAction.timedActionKey, 4);
  EXPECT_EQ(ReadSetting(session.settings, key::kTimerKey), "4");

  WindowsOf(session).mainWindow->timedActionAction->trigger();  // clearing the check mark asks nothing
  EXPECT_FALSE(On(session));
  EXPECT_EQ(program.desktop.inputs.size(), 1u);
}

TEST(TimedAction, AKeyOutside1To16SwitchesOff) {
  // A new program for each answer keeps a message left by an earlier one from satisfying
  // SaidNoKey.
  for (const char* answer : {"0", "17", "abc", "", "99999"}) {
    TestProgram program;
    Session& session = program.Start();
    program.desktop.inputAnswers = {answer};
    WindowsOf(session).mainWindow->timedActionAction->trigger();
    // Triggering the entry sets its check mark, so a refused key has to clear it again for On to
    // agree.
    EXPECT_FALSE(On(session)) << answer;
    EXPECT_TRUE(SaidNoKey(session)) << answer;
    EXPECT_EQ(ReadSetting(session.settings, key::kTimerKey), "1") << answer;
  }
}

TEST(TimedAction, TheSwitchTogglesWithoutAsking) {
  TestProgram program;
  Session& session = program.Start();
  emit WindowsOf(session).mainWindow->timerSwitch->clicked();
  EXPECT_TRUE(On(session));
  emit WindowsOf(session).mainWindow->timerSwitch->clicked();
  EXPECT_FALSE(On(session));
  EXPECT_TRUE(program.desktop.inputs.empty());
}

}  // namespace
}  // namespace kelda
