#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <filesystem>
#include <functional>

#include "flow/MainWindowCommands.h"
#include "session/Session.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "screen/Scrollback.h"
#include "ui/MDIForm1.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::ShippedIni;
using test::TestProgram;

TEST(MainWindow, MenuBarHoldsEveryItemUnderItsNameAndCaption) {
  TestProgram program;
  MDIForm1& window = *WindowsOf(program.Start()).mdiForm1;
  struct Item {
    const char* menu;
    const char* name;
    const char* caption;
  } items[] = {
      {"&File", "MnuItemConnect", "&Connect"},
      {"&File", "mnuLogchgfile", "Chan&ge Log File Name"},
      {"&File", "MnuItemExit", "&Quit"},
      {"A&utomation", "mnuItemEdtrigs", "Edit T&riggers"},
      {"A&utomation", "mnuItemRefTrigs", "R&efresh Triggers"},
      {"A&utomation", "mnuEditUDKs", "Edit &Function keys"},
      {"A&utomation", "mnuSendStartup", "Send &Startup Sequence"},
      {"A&utomation", "MnuEditStartup", "E&dit Startup Sequence"},
      {"A&utomation", "mnuLoggingseted", "Se&t Default Editor"},
      {"A&utomation", "mnuoptreplay", "Re&play a file to the Mud"},
      {"A&utomation", "mnuautosend", "Send one AS&CII character to Mud"},
      {"S&creen display", "mnuItemchgFont", "Change &Screen Settings"},
      {"S&creen display", "mnushowhealth", "Show Status bar"},
      {"S&witches", "mnutimeaction", "Timed Action"},
      {"S&witches", "mnuactcritical", "Action when Critical (Rescue)"},
      {"S&witches", "mnualtcrhandle", "Alternate CR Handling"},
      {"&Help", "mnuHelpContents", "&Contents"},
      {"&Help", "MnuItemAbout", "&About"},
  };
  for (const Item& item : items) {
    auto* action = window.findChild<QAction*>(item.name);
    ASSERT_NE(action, nullptr) << item.name;
    EXPECT_EQ(action->text(), item.caption);
    bool inMenu = false;
    for (QAction* top : window.menuBar()->actions()) {
      if (top->text() == item.menu && top->menu()->actions().contains(action)) inMenu = true;
    }
    EXPECT_TRUE(inMenu) << item.name << " under " << item.menu;
  }
  QStringList menus;
  for (QAction* top : window.menuBar()->actions()) menus << top->text();
  EXPECT_EQ(menus, (QStringList{"&File", "A&utomation", "S&creen display", "S&witches", "&Window", "&Help"}));
  EXPECT_TRUE(window.mnushowhealth->isChecked());
}

TEST(MainWindow, WindowMenuListsTheOpenChildWindows) {
  TestProgram program;
  MDIForm1& window = *WindowsOf(program.Start()).mdiForm1;
  emit window.mnuItemWindow->aboutToShow();
  QStringList entries;
  for (QAction* action : window.mnuItemWindow->actions()) entries << action->text();
  EXPECT_TRUE(entries.contains("&1 Status")) << entries.join(",").toStdString();
}

TEST(MainWindow, TriggersSwitchFollowsTheStoredSetting) {
  struct Case {
    const char* stored;
    bool onAfter;
    const char* written;
  } cases[] = {{nullptr, true, "1"}, {"1", false, "0"}, {"1.0", false, "0"}, {" 1 ", false, "0"},
               {"2", true, "1"},     {"abc", true, "1"}, {"", true, "1"},     {"1abc", true, "1"}};
  for (const Case& c : cases) {
    TestProgram program(IniWith("Switches", "EnableTriggers", c.stored, DefaultIni()));
    Session& session = program.Start();
    emit WindowsOf(session).mdiForm1->Switchtrig->clicked();
    EXPECT_EQ(session.state.triggers.triggersEnabled, c.onAfter) << (c.stored ? c.stored : "(missing)");
    EXPECT_EQ(SwitchShowsOn(*WindowsOf(session).mdiForm1, WindowsOf(session).mdiForm1->Switchtrig), c.onAfter);
    EXPECT_EQ(ReadSetting(session.settings, key::kEnableTriggers), c.written);
  }
}

TEST(MainWindow, TriggersSwitchEndsWithImageSettingAndFlagAgreeing) {
  TestProgram program(IniWith("Switches", "EnableTriggers", "1", DefaultIni()));
  Session& session = program.Start();
  SetTriggersSwitch(session, false);  // as a hash command does, without saving
  TriggersSwitchClick(session);
  EXPECT_FALSE(session.state.triggers.triggersEnabled);
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mdiForm1, WindowsOf(session).mdiForm1->Switchtrig));
  EXPECT_EQ(ReadSetting(session.settings, key::kEnableTriggers), "0");
}

TEST(MainWindow, EchoAndLoggingSwitchesToggleAndSave) {
  TestProgram program;
  Session& session = program.Start();
  ASSERT_TRUE(session.state.connection.echoSends);
  EchoSwitchClick(session);
  EXPECT_FALSE(session.state.connection.echoSends);
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mdiForm1, WindowsOf(session).mdiForm1->SwitchEcho));
  EXPECT_EQ(ReadSetting(session.settings, key::kEchoSends), "0");
  EchoSwitchClick(session);
  EXPECT_EQ(ReadSetting(session.settings, key::kEchoSends), "1");

  ASSERT_FALSE(session.state.log.loggingEnabled);
  emit WindowsOf(session).mdiForm1->SwitchLog->clicked();
  EXPECT_TRUE(session.state.log.loggingEnabled);
  EXPECT_TRUE(SwitchShowsOn(*WindowsOf(session).mdiForm1, WindowsOf(session).mdiForm1->SwitchLog));
  EXPECT_EQ(ReadSetting(session.settings, key::kLoggingSwitch), "1");
  EXPECT_TRUE(program.desktop.messages.empty());
}

TEST(MainWindow, AwayTurnsTriggersOnWithoutSavingThem) {
  TestProgram program(IniWith("Switches", "EnableTriggers", "0", DefaultIni()));
  Session& session = program.Start();
  emit WindowsOf(session).mdiForm1->SwitchAway->clicked();
  EXPECT_TRUE(session.state.commandLine.awayMode);
  EXPECT_TRUE(SwitchShowsOn(*WindowsOf(session).mdiForm1, WindowsOf(session).mdiForm1->SwitchAway));
  EXPECT_TRUE(session.state.triggers.triggersEnabled);
  EXPECT_TRUE(SwitchShowsOn(*WindowsOf(session).mdiForm1, WindowsOf(session).mdiForm1->Switchtrig));
  EXPECT_EQ(ReadSetting(session.settings, key::kEnableTriggers), "0");

  emit WindowsOf(session).mdiForm1->SwitchAway->clicked();
  EXPECT_FALSE(session.state.commandLine.awayMode);
  EXPECT_FALSE(SwitchShowsOn(*WindowsOf(session).mdiForm1, WindowsOf(session).mdiForm1->SwitchAway));
  EXPECT_TRUE(session.state.triggers.triggersEnabled);
}

TEST(MainWindow, AlternateCrIsTheCheckMarkAndIsNeverSaved) {
  TestProgram program;
  Session& session = program.Start();
  const std::string before = program.Ini();
  WindowsOf(session).mdiForm1->mnualtcrhandle->trigger();
  EXPECT_TRUE(AlternateCrHandling(session));
  WindowsOf(session).mdiForm1->mnualtcrhandle->trigger();
  EXPECT_FALSE(AlternateCrHandling(session));
  EXPECT_EQ(program.Ini(), before);
}

TEST(MainWindow, ShowStatusBarHidesTheWholePanel) {
  TestProgram program;
  Session& session = program.Start();
  MDIForm1& window = *WindowsOf(session).mdiForm1;
  window.mnushowhealth->trigger();
  EXPECT_TRUE(window.Picture1->isHidden());
  EXPECT_FALSE(window.mnushowhealth->isChecked());
  EXPECT_FALSE(window.Switchtrig->isVisible());
  EXPECT_FALSE(window.Hits->isVisible());
  EXPECT_FALSE(window.GoLinkDead->isVisible());
  window.mnushowhealth->trigger();
  EXPECT_FALSE(window.Picture1->isHidden());
  EXPECT_TRUE(window.mnushowhealth->isChecked());
  EXPECT_TRUE(window.GoLinkDead->isVisible());
}

TEST(MainWindow, LinkDeadButtonSaysSoAndEnds) {
  TestProgram program;
  Session& session = program.Start();
  EXPECT_THROW(emit WindowsOf(session).mdiForm1->GoLinkDead->clicked(), test::ProgramEnded);
  EXPECT_TRUE(session.state.connection.linkDeadRequested);
  EXPECT_EQ(program.desktop.MessageTexts(), std::vector<std::string>{"Going LinkDead at Request of User"});
}

TEST(MainWindow, AboutChangesTheApplicationTitle) {
  TestProgram program;
  Session& session = program.Start();
  WindowsOf(session).mdiForm1->MnuItemAbout->trigger();
  ASSERT_EQ(program.desktop.messages.size(), 1u);
  EXPECT_NE(program.desktop.messages[0].text.find("KELDA Master for Windows 95"), std::string::npos);
  EXPECT_NE(program.desktop.messages[0].text.find(KELDA_VERSION), std::string::npos);
  EXPECT_EQ(session.state.appTitle, "KELDA Master for Windows 95 ");
  session.state.connection.linkDeadRequested = true;
  EXPECT_THROW(GoLinkDeadClick(session), test::ProgramEnded);
  EXPECT_EQ(program.desktop.messages.back().title, "KELDA Master for Windows 95 ");
}

TEST(MainWindow, HelpOpensTheShippedPageInTheDesktopViewer) {
  TestProgram program;
  Session& session = program.Start();
  WindowsOf(session).mdiForm1->mnuHelpContents->trigger();
  EXPECT_TRUE(program.desktop.opened.empty());
  ASSERT_EQ(program.desktop.messages.size(), 1u) << "a missing help page is reported";
  EXPECT_NE(program.desktop.messages[0].text.find(program.folder + "/docs/kelda.html"), std::string::npos);

  std::filesystem::create_directory(program.Path("docs"));
  program.Write("docs/kelda.html", "<html></html>");
  WindowsOf(session).mdiForm1->mnuHelpContents->trigger();
  EXPECT_EQ(program.desktop.opened, std::vector<std::string>{program.folder + "/docs/kelda.html"});
  EXPECT_EQ(program.desktop.messages.size(), 1u);

  program.desktop.openResult = false;
  WindowsOf(session).mdiForm1->mnuHelpContents->trigger();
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
QImage PaintedAfresh(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

void LetThePaintsRun() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QThread::msleep(5);
  }
}

// A part of a window that was not painted again after a resize keeps what
// it showed before: stale text, a black strip, a missing scroll bar.
TEST(MainWindow, EveryWindowIsPaintedAfreshAfterEveryResizeMaximiseAndRestore) {
  const int flashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);  // a blinking caret would differ from one moment to the next
  for (const std::string& ini : {ShippedIni(), DefaultIni()}) {
    TestProgram program(ini);
    Session& session = program.Start();
    MDIForm1& window = *WindowsOf(session).mdiForm1;
    for (int i = 0; i < 60; ++i) PrintToScreen(session, "line " + std::to_string(i), kRecv);
    LetThePaintsRun();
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
      LetThePaintsRun();
      EXPECT_TRUE(OnScreen(window) == PaintedAfresh(window)) << step.step << (ini == DefaultIni() ? " (classic)" : "");
    }
  }
  QApplication::setCursorFlashTime(flashTime);
}

}  // namespace
}  // namespace kelda
