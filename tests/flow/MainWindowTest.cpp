#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QScreen>
#include <QThread>
#include <filesystem>
#include <functional>

#include "flow/MainWindowCommands.h"
#include "session/Switches.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "screen/Scrollback.h"
#include "ui/MainWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::ShippedIni;
using test::TestProgram;

// Ties three things together for each listed item: the object name, the caption with its mnemonic,
// and the menu that holds it. Renaming an action or moving it to another menu fails here.
TEST(MainWindow, MenuBarHoldsEveryItemUnderItsNameAndCaption) {
  TestProgram program;
  MainWindow& window = *WindowsOf(program.Start()).mainWindow;
  struct Item {
    const char* menu;
    const char* name;
    const char* caption;
  } items[] = {
      {"&File", "connectAction", "&Connect"},
      {"&File", "changeLogFileAction", "Chan&ge Log File Name"},
      {"&File", "quitAction", "&Quit"},
      {"A&utomation", "editTriggersAction", "Edit T&riggers"},
      {"A&utomation", "refreshTriggersAction", "R&efresh Triggers"},
      {"A&utomation", "editFunctionKeysAction", "Edit &Function keys"},
      {"A&utomation", "sendStartupAction", "Send &Startup Sequence"},
      {"A&utomation", "editStartupAction", "E&dit Startup Sequence"},
      {"A&utomation", "setDefaultEditorAction", "Se&t Default Editor"},
      {"A&utomation", "replayFileAction", "Re&play a file to the Mud"},
      {"A&utomation", "sendCharacterAction", "Send one AS&CII character to Mud"},
      {"S&creen display", "screenSettingsAction", "Change &Screen Settings"},
      {"S&creen display", "showStatusBarAction", "Show Status bar"},
      {"S&witches", "timedActionAction", "Timed Action"},
      {"S&witches", "rescueAction", "Action when Critical (Rescue)"},
      {"S&witches", "alternateCrAction", "Alternate CR Handling"},
      {"&Help", "helpContentsAction", "&Contents"},
      {"&Help", "aboutAction", "&About"},
  };
  for (const Item& item : items) {
    // findChild goes by the Qt object name, so the action must carry its member name as object
    // name; without it the result is null and the test stops.
    auto* action = window.findChild<QAction*>(item.name);
    ASSERT_NE(action, nullptr) << item.name;
    EXPECT_EQ(action->text(), item.caption);
    bool inMenu = false;
    for (QAction* top : window.menuBar()->actions()) {
      // The caption is compared first, so menu() is used only on the entry that matched.
      if (top->text() == item.menu && top->menu()->actions().contains(action)) inMenu = true;
    }
    EXPECT_TRUE(inMenu) << item.name << " under " << item.menu;
  }
  QStringList menus;
  for (QAction* top : window.menuBar()->actions()) menus << top->text();
  // Compares the complete list, so an added, missing or reordered menu fails as well.
  EXPECT_EQ(menus, (QStringList{"&File", "A&utomation", "S&creen display", "S&witches", "Wi&ndow", "&Help"}));
  // Each menu has a mnemonic of its own: Alt+W opens Switches, and only it.
  QSet<QChar> mnemonics;
  // Takes the letter after the ampersand: in "S&witches" it stands at index 1, so the letter is at
  // 2, a w, and "Wi&ndow" gives n. A set drops repeats, so it is as large as the list only when no
  // two menus share a letter.
  for (const QString& menu : menus) mnemonics.insert(menu.at(menu.indexOf('&') + 1).toLower());
  EXPECT_EQ(mnemonics.size(), menus.size());
  EXPECT_TRUE(window.showStatusBarAction->isChecked());
}

TEST(MainWindow, WindowMenuListsTheOpenChildWindows) {
  TestProgram program;
  MainWindow& window = *WindowsOf(program.Start()).mainWindow;
  // Emitting the signal by hand stands for opening the menu, so the entries are read in the state
  // a player would see.
  emit window.windowMenu->aboutToShow();
  QStringList entries;
  for (QAction* action : window.windowMenu->actions()) entries << action->text();
  EXPECT_TRUE(entries.contains("&1 Status")) << entries.join(",").toStdString();
}

// A click goes by the number in the settings file. "1", "1.0" and " 1 " all count as 1, so the
// click turns triggers off and writes "0". A missing or empty value, "2", "abc" and "1abc" do not,
// so the click turns them on and writes "1".
TEST(MainWindow, TriggersSwitchFollowsTheStoredSetting) {
  struct Case {
    const char* stored;
    bool onAfter;
    const char* written;
  } cases[] = {{nullptr, true, "1"}, {"1", false, "0"}, {"1.0", false, "0"}, {" 1 ", false, "0"},
               {"2", true, "1"},     {"abc", true, "1"}, {"", true, "1"},     {"1abc", true, "1"}};
  for (const Case& c : cases) {
    // A null stored value stands for a setting that is missing from the ini, which is a different
    // case from one that is there but empty.
    TestProgram program(IniWith("Switches", "EnableTriggers", c.stored, DefaultIni()));
    Session& session = program.Start();
    emit WindowsOf(session).mainWindow->triggersSwitch->clicked();
    EXPECT_EQ(session.state.triggers.triggersEnabled, c.onAfter) << (c.stored ? c.stored : "(missing)");
    EXPECT_EQ(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->triggersSwitch), c.onAfter);
    EXPECT_EQ(ReadSetting(session.settings, key::kEnableTriggers), c.written);
  }
}

// Starts with the two sides at odds: the flag is off while the file still says 1. The click
// follows the file, so it turns off what is already off and writes "0". Had it simply reversed the
// flag, triggers would have come on.
TEST(MainWindow, TriggersSwitchEndsWithImageSettingAndFlagAgreeing) {
  TestProgram program(IniWith("Switches", "EnableTriggers", "1", DefaultIni()));
  Session& session = program.Start();
  SetTriggersSwitch(session, false);  // as a hash command does, without saving
  TriggersSwitchClick(session);
  EXPECT_FALSE(session.state.triggers.triggersEnabled);
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->triggersSwitch));
  EXPECT_EQ(ReadSetting(session.settings, key::kEnableTriggers), "0");
}

// Echo starts on and logging starts off, which the ASSERT lines make sure of before the clicks.
// Both save at once, and turning logging on must raise no box.
TEST(MainWindow, EchoAndLoggingSwitchesToggleAndSave) {
  TestProgram program;
  Session& session = program.Start();
  ASSERT_TRUE(session.state.connection.echoSends);
  EchoSwitchClick(session);
  EXPECT_FALSE(session.state.connection.echoSends);
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->echoSwitch));
  EXPECT_EQ(ReadSetting(session.settings, key::kEchoSends), "0");
  EchoSwitchClick(session);
  EXPECT_EQ(ReadSetting(session.settings, key::kEchoSends), "1");

  ASSERT_FALSE(session.state.log.loggingEnabled);
  emit WindowsOf(session).mainWindow->loggingSwitch->clicked();
  EXPECT_TRUE(session.state.log.loggingEnabled);
  EXPECT_TRUE(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->loggingSwitch));
  EXPECT_EQ(ReadSetting(session.settings, key::kLoggingSwitch), "1");
  EXPECT_TRUE(program.desktop.messages.empty());
}

// Away needs the triggers, so it turns them on for the session while the file keeps its "0". The
// next start therefore goes by the player's own choice again.
TEST(MainWindow, AwayTurnsTriggersOnWithoutSavingThem) {
  TestProgram program(IniWith("Switches", "EnableTriggers", "0", DefaultIni()));
  Session& session = program.Start();
  emit WindowsOf(session).mainWindow->awaySwitch->clicked();
  EXPECT_TRUE(session.state.commandLine.awayMode);
  EXPECT_TRUE(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->awaySwitch));
  EXPECT_TRUE(session.state.triggers.triggersEnabled);
  EXPECT_TRUE(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->triggersSwitch));
  EXPECT_EQ(ReadSetting(session.settings, key::kEnableTriggers), "0");

  emit WindowsOf(session).mainWindow->awaySwitch->clicked();
  EXPECT_FALSE(session.state.commandLine.awayMode);
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mainWindow, WindowsOf(session).mainWindow->awaySwitch));
  // Leaving away mode does not put the triggers back to what they were; they stay on until
  // something else turns them off.
  EXPECT_TRUE(session.state.triggers.triggersEnabled);
}

TEST(MainWindow, AlternateCrIsTheCheckMarkAndIsNeverSaved) {
  TestProgram program;
  Session& session = program.Start();
  // Keeps the whole ini text, so the comparison at the end catches a write under any key, not just
  // an expected one.
  const std::string before = program.Ini();
  WindowsOf(session).mainWindow->alternateCrAction->trigger();
  EXPECT_TRUE(AlternateCrHandling(session));
  WindowsOf(session).mainWindow->alternateCrAction->trigger();
  EXPECT_FALSE(AlternateCrHandling(session));
  EXPECT_EQ(program.Ini(), before);
}

// The panel is hidden as one piece, and Qt reports a child as not visible while its parent is
// hidden. That is why the panel is asked isHidden, its own state, and the controls inside it are
// asked isVisible.
TEST(MainWindow, ShowStatusBarHidesTheWholePanel) {
  TestProgram program;
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  window.showStatusBarAction->trigger();
  EXPECT_TRUE(window.statusPanel->isHidden());
  EXPECT_FALSE(window.showStatusBarAction->isChecked());
  EXPECT_FALSE(window.triggersSwitch->isVisible());
  EXPECT_FALSE(window.Hits->isVisible());
  EXPECT_FALSE(window.linkDeadButton->isVisible());
  window.showStatusBarAction->trigger();
  EXPECT_FALSE(window.statusPanel->isHidden());
  EXPECT_TRUE(window.showStatusBarAction->isChecked());
  EXPECT_TRUE(window.linkDeadButton->isVisible());
}

// ProgramEnded is thrown where the program would end, and passes through the emit back to the
// test. The flag and the message must both be set before that, as nothing runs after it.
TEST(MainWindow, LinkDeadButtonSaysSoAndEnds) {
  TestProgram program;
  Session& session = program.Start();
  EXPECT_THROW(emit WindowsOf(session).mainWindow->linkDeadButton->clicked(), test::ProgramEnded);
  EXPECT_TRUE(session.state.connection.linkDeadRequested);
  EXPECT_EQ(program.desktop.MessageTexts(), std::vector<std::string>{"Going LinkDead at Request of User"});
}

// With the default settings About leaves a new title in appTitle, with a space at its end, and the
// next box must carry it exactly. The LinkDead box serves as that next box.
TEST(MainWindow, AboutChangesTheApplicationTitle) {
  TestProgram program;
  Session& session = program.Start();
  WindowsOf(session).mainWindow->aboutAction->trigger();
  ASSERT_EQ(program.desktop.messages.size(), 1u);
  EXPECT_NE(program.desktop.messages[0].text.find("KELDA Master for Windows 95"), std::string::npos);
  EXPECT_NE(program.desktop.messages[0].text.find(KELDA_VERSION), std::string::npos);
  EXPECT_EQ(session.state.appTitle, "KELDA Master for Windows 95 ");
  // Set by hand, so that the command can be called directly without going through the button.
  session.state.connection.linkDeadRequested = true;
  EXPECT_THROW(GoLinkDeadClick(session), test::ProgramEnded);
  EXPECT_EQ(program.desktop.messages.back().title, "KELDA Master for Windows 95 ");
}

// Goes through three states in order: no page, a page that opens, and a viewer that fails. The
// messages add up over the test, so the counts are 1, still 1, then 2.
TEST(MainWindow, HelpOpensTheShippedPageInTheDesktopViewer) {
  TestProgram program;
  Session& session = program.Start();
  WindowsOf(session).mainWindow->helpContentsAction->trigger();
  EXPECT_TRUE(program.desktop.opened.empty());
  ASSERT_EQ(program.desktop.messages.size(), 1u) << "a missing help page is reported";
  // The message must name the full path, so that the player can see where the page was expected.
  EXPECT_NE(program.desktop.messages[0].text.find(program.folder + "/docs/kelda.html"), std::string::npos);

  std::filesystem::create_directory(program.Path("docs"));
  program.Write("docs/kelda.html", "<html></html>");
  WindowsOf(session).mainWindow->helpContentsAction->trigger();
  EXPECT_EQ(program.desktop.opened, std::vector<std::string>{program.folder + "/docs/kelda.html"});
  EXPECT_EQ(program.desktop.messages.size(), 1u);

  program.desktop.openResult = false;
  WindowsOf(session).mainWindow->helpContentsAction->trigger();
  EXPECT_EQ(program.desktop.messages.size(), 2u) << "a viewer that cannot start is reported";
}

}  // namespace
}  // namespace kelda

namespace kelda {
namespace {

// What the window shows on the screen (its backing store, which the
// offscreen screen hands out) against what painting it afresh gives.
QImage OnScreen(QWidget& window) {
  return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
// grab() has the window and its children painted into a new pixmap, whatever the screen holds.
// Both pictures are turned into the same pixel format, so that a difference means different
// content and not a different way of storing it.
QImage PaintedAfresh(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// One pass is not enough, since handling a resize can post further layout and paint events. Ten
// rounds with 5 ms between them give these at least 50 ms to arrive and be handled.
void LetThePaintsRun() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
}

// A part of a window that was not painted again after a resize keeps what
// it showed before: stale text, a black strip, a missing scroll bar.
TEST(MainWindow, EveryWindowIsPaintedAfreshAfterEveryResizeMaximiseAndRestore) {
  // The flash time belongs to the whole application, not to one window, so the old value is kept
  // and put back at the end for the tests that follow.
  const int flashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);  // a blinking caret would differ from one moment to the next
  // Runs all the steps for the shipped settings and again for the default ones, each in a new
  // program. A failure with the second is marked "(classic)".
  for (const std::string& ini : {ShippedIni(), DefaultIni()}) {
    TestProgram program(ini);
    Session& session = program.Start();
    MainWindow& window = *WindowsOf(session).mainWindow;
    // Fills the terminal with numbered lines, so that a strip left over from an earlier size shows
    // up as different pixels instead of blank on blank.
    for (int i = 0; i < 60; ++i) PrintToScreen(session, "line " + std::to_string(i), kRecv);
    LetThePaintsRun();
    // The order is part of the test: every step starts from the size the one before it left. The
    // first leaves any maximised state, so that the resize to 900x600 acts on a normal window, and
    // maximising is then tried from two different normal states.
    const struct {
      const char* step;
      std::function<void()> run;
    } steps[] = {
        {"restore", [&] { window.showNormal(); }},
        {"resize to 900x600", [&] { window.resize(900, 600); }},
        {"maximise", [&] { window.showMaximized(); }},
        {"restore again", [&] { window.showNormal(); }},
        {"maximise again", [&] { window.showMaximized(); }},
    };
    for (const auto& step : steps) {
      step.run();
      // Without this wait the screen would still hold the picture from before the step, and the
      // comparison would fail for a window that repaints properly.
      LetThePaintsRun();
      // Compares every pixel of the two pictures, size included. The result goes in as a plain
      // bool, so a failure names the step and the settings.
      EXPECT_TRUE(OnScreen(window) == PaintedAfresh(window)) << step.step << (ini == DefaultIni() ? " (classic)" : "");
    }
  }
  QApplication::setCursorFlashTime(flashTime);
}

}  // namespace
}  // namespace kelda
