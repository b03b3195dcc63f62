/*
 * Checks how a target name gets into a command and where that name comes from. The marker in a
 * command gives way to the name in force, in lower case, and a game line with a watched phrase
 * renames the automatic option. A click on the manual option asks for a name through the test
 * desktop, which answers from inputAnswers and records the question in inputs. Settings are read
 * from ini text handed over before Start, so a case with other settings needs its own program.
 */
#include "automation/Targets.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

#include <QApplication>

#include "support/Ini.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::TestProgram;

// Clicks the option's round indicator: a short caption leaves the middle of
// the button outside what it answers to.
void ClickOption(QRadioButton* option) {
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

TEST(Targets, StartsWithTheManualTargetMan) {
  TestProgram program;
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  EXPECT_TRUE(window.ManualTarget->isChecked());
  EXPECT_FALSE(window.AutoTarget->isChecked());
  // The option starts out as "Man", yet the command gets "man": only the text put into a command
  // is lowered, not the caption.
  EXPECT_EQ(SubstituteTarget(session, "kill %tg"), "kill man");
}

// The marker is found without regard to case, and three characters are cut from where it starts,
// however long it is. In "kill %t!now" the marker "%t" starts at 5, so "%t!" goes. An empty marker
// matches at 0: "kil" goes and "l it" is left behind "orc". A missing key makes the fallback text
// "No default" the marker, of which only "No " is cut.
TEST(Targets, TheMarkerIsReplacedOnceByThreeCharacters) {
  struct Case {
    const char* marker;  // [Targetting] SubChar; null: missing
    const char* text;
    const char* result;
  } cases[] = {
      {"%tg", "kill %tg now", "kill orc now"},
      {"%tg", "kill %tg %tg", "kill orc %tg"},
      {"%tg", "kill %TG", "kill orc"},
      {"%tg", "kill %t", "kill %t"},
      {"%tg", "%tg", "orc"},
      {"%t", "kill %t!now", "kill orcnow"},     // a shorter marker loses the next character too
      {"%tgt", "kill %tgt now", "kill orct now"},  // a longer one leaves its last behind
      {"", "kill it", "orcl it"},                // an empty marker is found at the start
      {nullptr, "kill No default", "kill orcdefault"},
  };
  for (const Case& c : cases) {
    TestProgram program(IniWith("Targetting", "SubChar", c.marker, DefaultIni()));
    Session& session = program.Start();
    session.state.targets.manualTarget = "Orc";
    EXPECT_EQ(SubstituteTarget(session, c.text), c.result) << c.text;
  }
}

TEST(Targets, TheTargetInForceFollowsTheSelection) {
  TestProgram program;
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  session.state.targets.autoTarget = "Goblin";
  session.state.targets.manualTarget = "Troll";
  EXPECT_EQ(SubstituteTarget(session, "kill %tg"), "kill troll");
  ClickOption(window.AutoTarget);
  EXPECT_TRUE(window.AutoTarget->isChecked());
  EXPECT_EQ(SubstituteTarget(session, "kill %tg"), "kill goblin");
  // Deselecting the automatic option does not select the manual one. With neither checked, the
  // substitution falls back on the manual name.
  SelectAutoTarget(session, false);
  EXPECT_FALSE(window.AutoTarget->isChecked());
  EXPECT_FALSE(window.ManualTarget->isChecked());
  EXPECT_EQ(SubstituteTarget(session, "kill %tg"), "kill troll");
  EXPECT_TRUE(program.desktop.inputs.empty());
}

// The phrase matches in any case, but the word before it is kept as written, even with a colour
// sequence in front; a line end before it is dropped. Without a word there, the caption stays
// "Auto".
TEST(Targets, WatchedPhrasesPickTheWordBeforeThem) {
  struct Case {
    const char* line;
    const char* target;
  } cases[] = {
      {"A big orc is here.", "orc"},
      {"Orc is here.", "Orc"},
      {"\nA goblin arrives from the north.", "goblin"},
      {"\nOrc is here.", "Orc"},
      {"is here. at the start", "Auto"},
      {"A rat IS HERE.", "rat"},
      {"  troll    attacks you!", "troll"},
      {"\x1b[31mOgre is here.", "\x1b[31mOgre"},
      {"Nothing watched here", "Auto"},
      {"A Bat&Ball arrives from the sky", "Bat&Ball"},
  };
  for (const Case& c : cases) {
    // A line without a candidate leaves the caption alone, so in a shared program a name picked
    // earlier would spoil the "Auto" cases.
    TestProgram program;
    Session& session = program.Start();
    WatchForTargets(session, c.line);
    EXPECT_EQ(TargetCaption(WindowsOf(session).mainWindow->AutoTarget), c.target) << c.line;
  }
}

TEST(Targets, OnlyTheFirstWatchedPhraseFoundCountsAndAMissingWatchEndsTheList) {
  std::string ini = IniWith("Targetting", "Watch1", "here", DefaultIni());
  ini = IniWith("Targetting", "Watch2", "arrives", ini);
  // Null takes the key out, and the list is read only up to this gap: Watch4 is not reached, and
  // "A bear attacks" leaves "wolf" standing.
  ini = IniWith("Targetting", "Watch3", nullptr, ini);
  ini = IniWith("Targetting", "Watch4", "attacks", ini);
  TestProgram program(ini);
  Session& session = program.Start();
  // "here" comes first in the list: its empty candidate wins over "arrives".
  WatchForTargets(session, "here a wolf arrives");
  EXPECT_EQ(TargetCaption(WindowsOf(session).mainWindow->AutoTarget), "Auto");
  WatchForTargets(session, "A wolf arrives");
  EXPECT_EQ(TargetCaption(WindowsOf(session).mainWindow->AutoTarget), "wolf");
  WatchForTargets(session, "A bear attacks");
  EXPECT_EQ(TargetCaption(WindowsOf(session).mainWindow->AutoTarget), "wolf");
}

TEST(Targets, ClickingManualAsksForTheNewTarget) {
  TestProgram program;
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  SelectAutoTarget(session, true);
  program.desktop.inputAnswers = {"Dragon", ""};
  ClickOption(window.ManualTarget);
  ASSERT_EQ(program.desktop.inputs.size(), 1u);
  EXPECT_EQ(program.desktop.inputs[0].prompt, "Enter the name of the new Target to be used with Triggers");
  EXPECT_EQ(program.desktop.inputs[0].title, "Manual Target Selection");
  EXPECT_EQ(program.desktop.inputs[0].offered, "Man");
  EXPECT_TRUE(window.ManualTarget->isChecked());
  EXPECT_FALSE(window.AutoTarget->isChecked());
  EXPECT_EQ(TargetCaption(window.ManualTarget), "Dragon");
  EXPECT_EQ(SubstituteTarget(session, "kill %tg"), "kill dragon");

  // Cancelling empties the manual target.
  ClickOption(window.ManualTarget);
  EXPECT_EQ(program.desktop.inputs[1].offered, "Dragon");
  EXPECT_EQ(TargetCaption(window.ManualTarget), "");
  // The empty name replaces the marker while the blanks on both sides stay, hence two in a row.
  EXPECT_EQ(SubstituteTarget(session, "kill %tg now"), "kill  now");
}

TEST(Targets, AfterATargetClickTypingGoesToTheCommandLine) {
  TestProgram program;
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  window.activateWindow();
  QWidget* commandLine = WindowsOf(session).terminalWindow->commandBox;
  // Qt reports a focus widget only while a window of the program is active, so the checks below
  // depend on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  program.desktop.inputAnswers = {"Dragon"};
  ClickOption(window.ManualTarget);
  EXPECT_EQ(QApplication::focusWidget(), commandLine);
  ClickOption(window.AutoTarget);
  EXPECT_EQ(QApplication::focusWidget(), commandLine);
}

TEST(Targets, CaptionsShowAnAmpersandAsItIs) {
  TestProgram program;
  Session& session = program.Start();
  QRadioButton* option = WindowsOf(session).mainWindow->AutoTarget;
  SetTargetCaption(option, "R&D && co");
  EXPECT_EQ(TargetCaption(option), "R&D && co");
  // Qt takes a lone & in a button's text as a shortcut mark and draws && as one, so the caption is
  // stored with each & doubled.
  EXPECT_EQ(option->text(), "R&&D &&&& co");
}

}  // namespace
}  // namespace kelda
