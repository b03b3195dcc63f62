// File > Worlds and the world editor through their real widgets, from the
// keyboard alone: what the list shows and names for screen readers, a world
// added, edited, deleted and connected to, checked by what kelda.ini, the
// keyring and a loopback game hold afterwards.

#include "ui/dialogs/WorldsWindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "flow/Worlds.h"
#include "session/Session.h"
#include "settings/Worlds.h"
#include "support/Ini.h"
#include "support/LoopbackServer.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/Windows.h"
#include "ui/dialogs/WorldEditor.h"

namespace kelda {
namespace {

using test::IniWith;
using test::PumpUntil;
using test::TestProgram;
using test::WindowsOf;

// Starts from the shipped settings and feeds each IniWith result into the next, so the returned
// text holds one complete saved world. The address is the caller's, because the tests pass that of
// their own loopback server. KeepPassword is 1 here, yet nothing is put in the keyring.
std::string WithWorld(const std::string& address) {
  std::string ini = test::ShippedIni();
  ini = IniWith("Worlds", "World1", "Nell's MUSH", ini);
  ini = IniWith("Worlds", "World1Address", address.c_str(), ini);
  ini = IniWith("Worlds", "World1Character", "Nell", ini);
  ini = IniWith("Worlds", "World1Login", "Command", ini);
  ini = IniWith("Worlds", "World1LoginCommand", "connect %n %p", ini);
  return IniWith("Worlds", "World1KeepPassword", "1", ini);
}

// Replaces what a field holds, as a player would with the keyboard. Selecting all first matters in
// a line edit: Delete alone would take one character after the cursor and the new text would mix
// with the old. Other widgets get the same keys without a selection.
void TypeInto(QWidget* box, const QString& text) {
  box->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
}

// Polls for the active modal widget, since the editor may come up only after some events have run.
// The cast gives null for another kind of modal window, so the wait goes on past it. When time
// runs out the result is null, which callers must assert against before they touch a field.
WorldEditor* OpenEditor() {
  WorldEditor* editor = nullptr;
  PumpUntil([&] {
    editor = qobject_cast<WorldEditor*>(QApplication::activeModalWidget());
    return editor != nullptr;
  }, 3000);
  return editor;
}

TEST(WorldsWindow, OpensAtStartListsTheWorldsAndNamesEachControlForScreenReaders) {
  test::LoopbackServer server;
  TestProgram program(WithWorld(server.Address()));
  Session& session = program.Start();
  // [Connection] AskAtStart=1 and a world: the list opens at start.
  WorldsWindow* window = WindowsOf(session).worlds;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->SubWindow()->windowTitle(), "Worlds");
  // The keys act on the list at once, with no Tab or click before them.
  EXPECT_EQ(WindowsOf(session).mainWindow->focusWidget(), window->worldList);
  ASSERT_EQ(window->worldList->count(), 1);
  EXPECT_EQ(window->worldList->item(0)->text(), "Nell's MUSH");
  EXPECT_EQ(window->detailsLabel->text(),
            QString::fromStdString(server.Address()) + ", Nell with connect %n %p; the keyring keeps the password");
  EXPECT_EQ(window->worldList->accessibleName(), "Worlds");
  // An '&' in a button's text marks its Alt key in Qt, so a button without one could not be
  // reached directly from the keyboard.
  for (QPushButton* button : {window->connectButton, window->addButton, window->editButton, window->deleteButton,
                              window->serverButton, window->closeButton}) {
    EXPECT_TRUE(button->text().contains('&')) << button->objectName().toStdString() << " has a key";
  }
  // Escape closes it, and File > Worlds opens it again.
  QTest::keyClick(window->worldList, Qt::Key_Escape);
  // Qt holds a deferred delete back until control returns to an event loop, which does not happen
  // inside this test body. Delivering those events by hand lets the closed window go before its
  // pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(WindowsOf(session).worlds, nullptr);
  WindowsOf(session).mainWindow->worldsAction->trigger();
  ASSERT_NE(WindowsOf(session).worlds, nullptr);
}

// Follows one world all the way: typed into the editor, read back from the settings, its password
// found in the keyring and absent from the ini, and at last used to log in to the loopback server.
TEST(WorldsWindow, AWorldIsAddedFromTheKeyboardAndItsPasswordGoesToTheKeyringAlone) {
  test::LoopbackServer server;
  server.SetGreeting("hi\r\n");
  TestProgram program(test::ShippedIni());
  program.desktop.inputAnswers = {test::ScriptedDesktop::kCancel};  // the server box at start
  Session& session = program.Start();
  WindowsOf(session).mainWindow->worldsAction->trigger();
  WorldsWindow* window = WindowsOf(session).worlds;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->worldList->count(), 0);
  EXPECT_EQ(WindowsOf(session).mainWindow->focusWidget(), window->addButton) << "nothing to choose yet: Add";
  EXPECT_FALSE(window->connectButton->isEnabled());

  QTest::keyClick(window->addButton, Qt::Key_Return);  // Enter adds, with nothing to connect to
  // The key click returns while the editor is still open, which is what lets the test go on and
  // fill it in.
  WorldEditor* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  // Brackets and an equals sign have a meaning in an ini file, so this name shows that such
  // characters come back unchanged from ReadWorlds.
  TypeInto(editor->nameField, "Tiny [MUX] = fun");
  TypeInto(editor->addressField, QString::fromStdString(server.Address()));
  TypeInto(editor->characterField, "Nell");
  editor->loginBox->setFocus();
  // End picks the last entry of the box. The checks below rely on that entry being the login
  // command, so an entry added after it would break this step.
  QTest::keyClick(editor->loginBox, Qt::Key_End);  // a login command
  EXPECT_TRUE(editor->loginCommandField->isEnabled());
  EXPECT_EQ(editor->loginCommandField->text(), "connect %n %p");
  EXPECT_FALSE(editor->passwordField->isEnabled()) << "only kept when Keep is ticked";
  EXPECT_TRUE(editor->passwordHint->isVisibleTo(editor));
  // Space toggles the box, and the password field opens only because it was unticked before.
  QTest::keyClick(editor->keepBox, Qt::Key_Space);
  ASSERT_TRUE(editor->passwordField->isEnabled());
  TypeInto(editor->passwordField, "lantern7");
  // A screen reader hears the password field as one, never its text.
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(editor->passwordField);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(QAccessible::Name), "Password");
  EXPECT_FALSE(field->text(QAccessible::Value).contains("lantern7"));
  TypeInto(editor->afterLoginField, "look;+who");
  QTest::keyClick(editor->afterLoginField, Qt::Key_Return);

  // The keyring is written asynchronously. Waiting for Pending() to be 0 is not enough, as that
  // also holds before a write is queued, so something must have been kept as well.
  PumpUntil([&] { return program.secrets->Pending() == 0 && !program.secrets->kept.empty(); });
  const std::vector<World> worlds = ReadWorlds(session.settings);
  ASSERT_EQ(worlds.size(), 1u);
  EXPECT_EQ(worlds[0].name, "Tiny [MUX] = fun");
  EXPECT_EQ(worlds[0].login, LoginKind::Command);
  EXPECT_EQ(worlds[0].afterLogin, "look;+who");
  EXPECT_TRUE(worlds[0].keepPassword);
  EXPECT_EQ(program.secrets->kept[PasswordKey(worlds[0])], "lantern7");
  EXPECT_EQ(program.Ini().find("lantern7"), std::string::npos);
  ASSERT_EQ(window->worldList->count(), 1);
  // The new world is the current row, so Enter on the list below connects to it without any moving
  // about.
  EXPECT_EQ(window->worldList->currentItem()->text(), "Tiny [MUX] = fun");

  // Enter on the list connects and logs in.
  window->worldList->setFocus();
  QTest::keyClick(window->worldList, Qt::Key_Return);
  // "connect %n %p" becomes "connect Nell lantern7", and "look;+who" is cut at the semicolon into
  // two lines. Searching for all three as one string also checks their order and that nothing
  // comes between them.
  ASSERT_TRUE(PumpUntil([&] { return server.Received().find("connect Nell lantern7\r\nlook\r\n+who\r\n") !=
                                     std::string::npos; }, 10000))
      << server.Received();
}

TEST(WorldsWindow, TheEditorSaysWhatIsWrongAndEditingAndDeletingKeepTheList) {
  test::LoopbackServer server;
  TestProgram program(WithWorld(server.Address()));
  Session& session = program.Start();
  WorldsWindow* window = WindowsOf(session).worlds;
  ASSERT_NE(window, nullptr);

  // The list has one world and it is already current, so Edit needs no choice first.
  QTest::keyClick(window->editButton, Qt::Key_Space);
  WorldEditor* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->nameField->text(), "Nell's MUSH");
  EXPECT_TRUE(editor->keepBox->isChecked());
  EXPECT_TRUE(editor->passwordField->placeholderText().contains("kept in the keyring"));
  // A host without a port is refused on saving, and the editor must survive that: the next steps
  // correct the address in the same window.
  TypeInto(editor->addressField, "mud.example.org");
  QTest::keyClick(editor->saveButton, Qt::Key_Space);
  ASSERT_FALSE(program.desktop.messages.empty());
  EXPECT_NE(program.desktop.messages.back().text.find("has no port"), std::string::npos)
      << program.desktop.messages.back().text;
  EXPECT_TRUE(editor->isVisible()) << "the editor stays open with what was typed";
  TypeInto(editor->addressField, "mud.example.org:4000");
  TypeInto(editor->nameField, "Renamed");
  QTest::keyClick(editor->saveButton, Qt::Key_Space);
  // Still one world: saving an edit changes the entry in place, where a second entry would mean
  // that the rename had added a world.
  ASSERT_EQ(ReadWorlds(session.settings).size(), 1u);
  EXPECT_EQ(ReadWorlds(session.settings)[0].name, "Renamed");
  EXPECT_EQ(window->worldList->currentItem()->text(), "Renamed");

  // Delete asks first; No keeps it, Yes deletes it.
  program.desktop.messageAnswers = {MessageAnswer::No};
  window->worldList->setFocus();
  QTest::keyClick(window->worldList, Qt::Key_Delete);
  EXPECT_EQ(program.desktop.messages.back().text, "Delete the world Renamed?");
  // Asking must not touch the settings by itself; the world goes only after the Yes below.
  EXPECT_EQ(ReadWorlds(session.settings).size(), 1u);
  program.desktop.messageAnswers = {MessageAnswer::Yes};
  // The first try used the Delete key on the list, this one uses the button, so both ways are seen
  // to reach the deletion.
  QTest::keyClick(window->deleteButton, Qt::Key_Space);
  EXPECT_TRUE(ReadWorlds(session.settings).empty());
  EXPECT_EQ(window->worldList->count(), 0);
  // With the last world gone the window is back to having nothing to connect to.
  EXPECT_FALSE(window->connectButton->isEnabled());
}

}  // namespace
}  // namespace kelda
