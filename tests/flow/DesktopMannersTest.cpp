// The windows on today's desktops: captions in words, boxes with the
// program's name, Edit Triggers that leaves the game
// window alone and reads trigger.txt again when it changes, help in a window.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>

#include "flow/DesktopManners.h"
#include "flow/MainWindowCommands.h"
#include "session/Session.h"
#include "automation/Triggers.h"
#include "support/Ini.h"
#include "support/Lines.h"
#include "support/Network.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"

namespace kelda {
namespace {

using test::IniWith;
using test::WindowsOf;

// Each IniWith call returns the whole text with one setting changed, so the calls are chained and
// the last result carries all five. Tests that leave this out and start from the default text get
// the older behaviour, which several of them check for contrast.
std::string MannersIni(std::string ini = test::DefaultIni()) {
  ini = IniWith("Display", "Captions", "Words", ini);
  ini = IniWith("Display", "BoxTitle", "KELDA Master", ini);
  ini = IniWith("Display", "PrimarySelection", "1", ini);
  ini = IniWith("Display", "HelpWindow", "1", ini);
  return IniWith("Triggers", "WatchFile", "1", ini);
}

std::string TerminalTitle(const Session& session) {
  QCoreApplication::processEvents();  // the caption is brought up to date once an event is done
  return WindowsOf(session).terminalWindow->SubWindow()->windowTitle().toStdString();
}

// The child window shows the address and the state; the main window adds the BoxTitle name after
// them. The stored status text must stay "End Receive." meanwhile, since with the default settings
// that same text is the caption.
TEST(DesktopManners, CaptionsSayTheGameAndItsConnectionInWords) {
  test::ConnectedProgram connected("Welcome\r\n", MannersIni());
  Session& session = *connected.session;
  const std::string game = connected.server.Address();
  EXPECT_EQ(TerminalTitle(session), game + " - connected");
  EXPECT_EQ(WindowsOf(session).mainWindow->Caption(), game + " - connected - KELDA Master");
  EXPECT_EQ(session.state.display.caption, "End Receive.") << "the status line itself is as ever";

  // The flag is set by hand, and the server's text then gives the program an event after which it
  // renews the caption. The text arrives through the event loop in its own time, so the title is
  // checked repeatedly instead of once.
  session.state.connection.typingSecret = true;
  connected.server.Send("Password: ");
  ASSERT_TRUE(test::PumpUntil([&] { return TerminalTitle(session) == game + " - connected, typing a password"; }));

  // An old kelda.ini: the status line is the caption.
  test::ConnectedProgram old("Welcome\r\n");
  EXPECT_EQ(TerminalTitle(*old.session), "End Receive.");
}

// The order matters: About comes first, and the #notify box after it shows whether About changed
// the title that later boxes get. With the default settings it does change it.
TEST(DesktopManners, BoxesCarryTheProgramsName) {
  test::TestProgram program(MannersIni());
  Session& session = program.Start();
  AboutCommand(session);
  WindowsOf(session).terminalWindow->commandBox->setText("#notify hello");
  QTest::keyClick(WindowsOf(session).terminalWindow->commandBox, Qt::Key_Return);
  ASSERT_EQ(program.desktop.messages.size(), 2u);
  EXPECT_EQ(program.desktop.messages[0].title, "KELDA Master") << "About keeps the title";
  EXPECT_EQ(program.desktop.messages[1].title, "KELDA Master");
}

// Follows one trigger.txt through an unchanged check, an edit, a reload from the menu and a file
// that cannot be opened. Check is called directly, so nothing here waits for a timer.
TEST(DesktopManners, EditTriggersLeavesTheWindowAndAChangedFileIsReadAgain) {
  test::TestProgram program(MannersIni());
  // Written before Start, because the count of 1 is expected as soon as the program is up.
  program.Write("trigger.txt", "rat,kill rat\r\n");
  Session& session = program.Start();
  ASSERT_EQ(session.state.triggers.triggerCount, 1);
  ASSERT_NE(session.triggerFileWatch, nullptr);
  EditTriggersCommand(session);
  EXPECT_FALSE(WindowsOf(session).mainWindow->isMinimized());
  ASSERT_EQ(program.desktop.started.size(), 1u);

  // screenLast is the index of the last line on the screen, so an unchanged value shows that
  // nothing was printed.
  const int linesBefore = session.state.display.screenLast;
  session.triggerFileWatch->Check();
  EXPECT_EQ(session.state.display.screenLast, linesBefore) << "nothing changed, nothing said";
  program.Write("trigger.txt", "rat,kill rat\r\norc,flee\r\n");
  session.triggerFileWatch->Check();
  EXPECT_EQ(session.state.triggers.triggerCount, 2);
  // The notice is looked for in the newest line and gives the count after the reload: the file now
  // has two lines, so 2 triggers.
  EXPECT_NE(session.state.display.screenText[static_cast<std::size_t>(session.state.display.screenLast)].find(
                "KELDA:-trigger.txt changed: 2 triggers read."),
            std::string::npos);

  // A table read again from the menu is the file as it stands: nothing more to say.
  program.Write("trigger.txt", "rat,kill rat\r\n");
  // The reload must also bring the watch up to date. Otherwise the next Check would take the
  // one-line file for a new change and announce it a second time.
  RefreshTriggersCommand(session);
  const int linesAfterRefresh = session.state.display.screenLast;
  session.triggerFileWatch->Check();
  EXPECT_EQ(session.state.display.screenLast, linesAfterRefresh);
  EXPECT_EQ(session.state.triggers.triggerCount, 1);

  // A trigger.txt that is there but cannot be opened (a socket refuses even
  // root) leaves the game running and the table as it was.
  ASSERT_EQ(::unlink(program.Path("trigger.txt").c_str()), 0);
  // The old file had to be unlinked first, since bind refuses a path that already exists. Binding
  // leaves a socket file under the name trigger.txt, and an ordinary open of that fails.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = program.Path("trigger.txt");
  // Strictly less, so that at least one zero byte of the cleared address remains after the copied
  // path to end it.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Closing the listener afterwards does not remove the socket file, so the second Check further
  // down meets the same obstacle.
  EXPECT_NO_THROW(session.triggerFileWatch->Check());
  ::close(listener);
  EXPECT_EQ(session.state.triggers.triggerCount, 1);
  // Entries count from 1: with one trigger in the table, its action is at index 1. A refused read
  // must not clear the table first.
  EXPECT_EQ(session.state.triggers.triggerActions[1], "kill rat");
  EXPECT_EQ(test::Messages(session).back(),
            "trigger.txt cannot be opened (Not a regular file): the triggers stay as they were.");
  const int linesAfterRefusal = session.state.display.screenLast;
  session.triggerFileWatch->Check();
  EXPECT_EQ(session.state.display.screenLast, linesAfterRefusal) << "said once, not every second";
  // The refusal is told among the session's messages, without a box that would stop the player in
  // the middle of a game.
  EXPECT_TRUE(program.desktop.messages.empty());

  // An old kelda.ini: the window gets out of the editor's way, nothing watches.
  test::TestProgram old;
  // With the default settings no watch is made and the pointer stays null, so code that uses it
  // has to allow for that.
  Session& oldSession = old.Start();
  EditTriggersCommand(oldSession);
  EXPECT_TRUE(WindowsOf(oldSession).mainWindow->isMinimized());
  EXPECT_EQ(oldSession.triggerFileWatch, nullptr);
}

// Writes the page before the menu item is used. Finding "Playing" in the plain text proves that
// the page was loaded and its markup read, while the empty opened list proves that the desktop was
// not asked to show it.
TEST(DesktopManners, HelpContentsOpensInAWindowOfTheProgram) {
  test::TestProgram program(MannersIni());
  std::filesystem::create_directories(program.Path("docs"));
  program.Write("docs/kelda.html", "<html><head><title>Help</title></head><body><h1>Playing</h1></body></html>");
  Session& session = program.Start();
  WindowsOf(session).mainWindow->helpContentsAction->trigger();
  QTextBrowser* help = WindowsOf(session).help;
  // Stops the test here if no window was made, as the lines below use the pointer.
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), "KELDA Master Help");
  EXPECT_TRUE(help->toPlainText().contains("Playing"));
  EXPECT_TRUE(program.desktop.opened.empty()) << "no outside viewer";
}

}  // namespace
}  // namespace kelda
