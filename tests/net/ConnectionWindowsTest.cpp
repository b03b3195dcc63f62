// The connection's life as the windows show it: the server box, File >
// Reconnect, and the close box while a game is connected.

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "session/Session.h"
#include "flow/Startup.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/ConnectBox.h"

namespace kelda {
namespace {

using test::IniWith;
using test::LoopbackServer;
using test::PumpUntil;
using test::TestProgram;
using test::WindowsOf;

std::string ConnectionIni(const char* askOnClose) {
  // Only AskOnClose differs between the tests. With the server box on, Start returns before the
  // connection is made, so they have to wait for it.
  std::string ini = IniWith("Connection", "ServerBox", "1", test::DefaultIni());
  ini = IniWith("Connection", "StayOpen", "1", ini);
  return IniWith("Connection", "AskOnClose", askOnClose, ini);
}

TEST(ConnectBox, OneFieldOffersTheLastServerAndListsTheRecentOnes) {
  // The offered server is deliberately none of the recent ones: the field must show it although
  // the list has no such entry.
  ConnectBox box(nullptr, "tls://mud.example.org:4000", {"a.example.org:23", "[2001:db8::7]:4000"});
  ASSERT_EQ(box.server->count(), 2);
  EXPECT_EQ(box.server->itemText(0), "a.example.org:23");
  EXPECT_EQ(box.server->itemText(1), "[2001:db8::7]:4000");
  EXPECT_EQ(box.Server(), "tls://mud.example.org:4000");
  EXPECT_EQ(box.server->accessibleName(), "Server (host:port)");
  // Choosing from the list replaces the offered text. The brackets keep the colons of an IPv6
  // address apart from the one before the port.
  box.server->setCurrentIndex(1);
  EXPECT_EQ(box.Server(), "[2001:db8::7]:4000");
  // Typed text counts over the entry chosen just before, although that one is still in the list.
  box.server->lineEdit()->setText("other.example.org:5000");
  EXPECT_EQ(box.Server(), "other.example.org:5000");
  // The default button of a dialog is the one that Enter presses, so a typed server can be
  // confirmed from the keyboard.
  EXPECT_TRUE(box.connectButton->isDefault());
}

TEST(ConnectBox, TheFirstEnterConnectsToTheServerOfferedOrTyped) {
  // Neither server is one of the recent ones, and one of those begins as
  // both do, which a completion would take for what was meant.
  const std::vector<std::string> recent = {"[::1]:5002", "127.0.0.1:50011"};
  {
    ConnectBox box(nullptr, "127.0.0.1:5001", recent);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(box.server->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.Server(), "127.0.0.1:5001");
  }
  // Typed, with the recent server it begins offered under the field: Enter
  // takes what was typed, or the offer once the player has gone down to it.
  for (bool down : {false, true}) {
    SCOPED_TRACE(down);
    ConnectBox box(nullptr, "", recent);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::keyClicks(box.server->lineEdit(), "127.0.0.1:5001");
    QAbstractItemView* offers = box.server->completer()->popup();
    ASSERT_TRUE(offers->isVisible());
    if (down) QTest::keyClick(offers, Qt::Key_Down);
    QTest::keyClick(offers, Qt::Key_Return);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.Server(), down ? "127.0.0.1:50011" : "127.0.0.1:5001");
  }
}

TEST(FileMenu, ReconnectConnectsAgainToTheLastServerWithItsShortcut) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  TestProgram program(ConnectionIni("1"));
  Session& session = program.Start(server.Address());
  ASSERT_TRUE(PumpUntil([&] { return session.state.connection.connected; }));
  MainWindow& window = *WindowsOf(session).mainWindow;
  EXPECT_EQ(window.reconnectAction->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  window.reconnectAction->trigger();
  ASSERT_TRUE(PumpUntil([&] { return server.Connections() == 2 && session.state.connection.connected; }));
  EXPECT_TRUE(program.desktop.inputs.empty());
}

TEST(CloseBox, AsksWhileAGameIsConnectedOnlyWithAskOnClose) {
  LoopbackServer server;
  server.SetGreeting("hi\r\n");
  {
    TestProgram program(ConnectionIni("1"));
    Session& session = program.Start(server.Address());
    ASSERT_TRUE(PumpUntil([&] { return session.state.connection.connected; }));
    MainWindow& window = *WindowsOf(session).mainWindow;
    program.desktop.messageAnswers = {MessageAnswer::No};
    EXPECT_FALSE(window.close());
    EXPECT_EQ(program.desktop.MessageTexts(), std::vector<std::string>{"Are you sure you want to leave?"});
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(session.state.connection.connected);
    // Yes leaves as File > Quit does. Called directly: the end of the
    // program must not unwind through Qt's event code.
    program.desktop.messageAnswers = {MessageAnswer::Yes};
    EXPECT_THROW(MayCloseMainWindow(session), test::ProgramEnded);
  }
  {
    // Not connected: nothing to ask.
    TestProgram program(ConnectionIni("1"));
    Session& session = program.Start();
    EXPECT_TRUE(MayCloseMainWindow(session));
    EXPECT_TRUE(program.desktop.messages.empty());
  }
  {
    // A kelda.ini without the key: the close box closes at once.
    LoopbackServer another;
    another.SetGreeting("hi\r\n");
    TestProgram program(test::DefaultIni());
    Session& session = program.Start(another.Address());
    ASSERT_TRUE(session.state.connection.connected);
    EXPECT_TRUE(MayCloseMainWindow(session));
    EXPECT_TRUE(program.desktop.messages.empty());
  }
}

}  // namespace
}  // namespace kelda
