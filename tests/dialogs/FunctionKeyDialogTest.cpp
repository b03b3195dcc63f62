// The function-key editor driven through its real widgets, checked by what
// kelda.ini holds afterwards and by what the keys send to a loopback game.

#include "ui/dialogs/FunctionKeyDialog.h"
#include "flow/Automation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "session/Session.h"
#include "automation/TimedAction.h"
#include "platform/TextRules.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/Network.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::DefaultIni;
using test::IniWith;
using test::TestProgram;

// Opens the editor through the menu action, as the player does, and hands back the session's own
// window. The check is an EXPECT because ASSERT needs a function returning void. The reference
// dies once the editor has been closed and FinishClosing has run.
FunctionKeyDialog& OpenEditor(Session& session) {
  WindowsOf(session).mainWindow->editFunctionKeysAction->trigger();
  EXPECT_NE(WindowsOf(session).functionKeys, nullptr);
  return *WindowsOf(session).functionKeys;
}

// Closing a window leaves its deletion waiting in Qt's event queue, and no event loop runs in
// these tests. The null receiver delivers the waiting deletions of every object, so the checks
// that follow see the state after the window is really gone.
void FinishClosing() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Asks the session's settings instead of the editor, so it still works after the window has
// closed. Number 5 reads the entry F5.
std::string StoredKey(Session& session, int number) {
  return ReadSetting(session.settings, section::kFunctionKeys, "F" + Decimal(number));
}

// Types into a box as the player does, in place of what it holds.
void TypeInto(QLineEdit* box, const QString& text) {
  // Select and Delete come before the typing so that an empty text also counts: with nothing to
  // type, the box still ends up empty instead of keeping its old definition.
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(box, c.toLatin1());
    } else {
      // A key the test keyboard has no code for, typing its character.
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

class FunctionKeyEditor : public ::testing::Test {
 protected:
  // Start hands back a reference to a session that belongs to program, so the pointer is good for
  // as long as the fixture lives.
  void SetUp() override { session = &program.Start(); }
  TestProgram program;  // the shipped kelda.ini: F1 to F12 defined, F13 to F16 not
  Session* session = nullptr;
};

TEST_F(FunctionKeyEditor, ShowsSixteenKeysInTwoColumnsWithTheStoredDefinitions) {
  // The start of the program may have changed the pointer too. Clearing the record here leaves
  // just the changes made by the opening, one hourglass and one return to the default.
  program.desktop.pointerChanges.clear();
  FunctionKeyDialog& editor = OpenEditor(*session);
  EXPECT_EQ(program.desktop.pointerChanges,
            (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));

  QMdiSubWindow* frame = editor.SubWindow();
  EXPECT_EQ(frame->windowTitle(), "Define Function Keys");
  EXPECT_TRUE(frame->isVisible());
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowSystemMenuHint);
  // Equal smallest and largest sizes mean the player cannot resize the window.
  EXPECT_EQ(frame->minimumSize(), frame->maximumSize());

  // Indexed by key number less one. The last four keys have no entry in the shipped file, so their
  // boxes show the text given for a missing value.
  const char* shipped[] = {"look", "score", "kill %tg", "rest", "n", "s", "e", "w",
                           "u",    "d",     "say Hello!", "help", "No default", "No default",
                           "No default", "No default"};
  for (int number = 1; number <= kFunctionKeyCount; ++number) {
    QString name = "F" + QString::number(number);
    EXPECT_EQ(editor.KeyFrame(number)->title(), name);
    EXPECT_EQ(editor.KeyFrame(number)->objectName(), "keyFrame" + QString::number(number));
    EXPECT_EQ(editor.F(number)->objectName(), name);
    EXPECT_EQ(editor.F(number)->parentWidget(), editor.KeyFrame(number));
    EXPECT_EQ(editor.F(number)->text().toStdString(), shipped[number - 1]);
    // F1 to F8 down the left column, F9 to F16 down the right.
    QRect place = editor.KeyFrame(number)->geometry();
    // Each right-hand key is compared with the one eight lower, so F11 must stand level with F3
    // and wholly to its right. For F1 to F8 this is the key's own frame and goes unused.
    QRect left = editor.KeyFrame(number <= 8 ? number : number - 8)->geometry();
    if (number > 8) {
      EXPECT_GT(place.left(), left.right());
      EXPECT_EQ(place.top(), left.top());
    }
    // F1 and F9 head their columns. F9 has to be left out because the key numbered before it, F8,
    // is at the foot of the other column.
    if (number != 1 && number != 9) {
      EXPECT_GT(place.top(), editor.KeyFrame(number - 1)->geometry().bottom());
    }
  }
  EXPECT_EQ(editor.doneButton->text(), "&Done");
  EXPECT_EQ(editor.cancelButton->text(), "&Cancel");
  EXPECT_GT(editor.doneButton->y(), editor.KeyFrame(8)->geometry().bottom());
  EXPECT_LT(editor.doneButton->x(), editor.KeyFrame(1)->geometry().center().x());
  EXPECT_GT(editor.cancelButton->x(), editor.KeyFrame(9)->geometry().center().x());

  // The player can type F1's new definition at once.
  EXPECT_EQ(WindowsOf(*session).mainWindow->focusWidget(), editor.F(1));
  // The whole definition is selected on opening, which is why the keys typed next replace it
  // instead of being added to its end.
  EXPECT_EQ(editor.F(1)->selectedText(), "look");
  QTest::keyClicks(editor.F(1), "flee");
  EXPECT_EQ(editor.F(1)->text(), "flee");

  // Tab runs down the left column, then the right, then the buttons.
  std::vector<QWidget*> order;
  for (int number = 1; number <= kFunctionKeyCount; ++number) order.push_back(editor.F(number));
  order.push_back(editor.doneButton);
  order.push_back(editor.cancelButton);
  // Qt's focus chain holds every widget, also the frames that Tab passes over, so the walk skips
  // on to the next one that takes Tab. The last button is compared with nothing, as no wrap-around
  // is checked here.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    QWidget* next = order[i]->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString();
  }
}

TEST_F(FunctionKeyEditor, DoneWithoutChangesStoresAllSixteenKeys) {
  // Focus starts away from the command line, so the last check shows that closing the editor moves
  // it there and does not merely give it back to the widget that had it.
  WindowsOf(*session).terminalWindow->scrollBar->setFocus();
  FunctionKeyDialog& editor = OpenEditor(*session);
  program.desktop.pointerChanges.clear();
  QTest::mouseClick(editor.doneButton, Qt::LeftButton);
  EXPECT_EQ(program.desktop.pointerChanges,
            (std::vector<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
  const std::string ini = program.Ini();
  // These four had no line in the file before. Done stores what every box shows, changed or not,
  // so the text for a missing value becomes a real entry.
  for (int number = 13; number <= 16; ++number) {
    EXPECT_NE(ini.find("F" + Decimal(number) + "=No default\n"), std::string::npos) << number;
  }
  EXPECT_NE(ini.find("F1=look\n"), std::string::npos);
  EXPECT_NE(ini.find("F12=help\n"), std::string::npos);

  // The session forgets the editor at once, before Qt deletes it. Which window is active and where
  // the focus is are looked at after the deletion.
  EXPECT_EQ(WindowsOf(*session).functionKeys, nullptr);
  FinishClosing();
  EXPECT_EQ(WindowsOf(*session).mainWindow->mdiArea->activeSubWindow(), WindowsOf(*session).terminalWindow->SubWindow());
  EXPECT_EQ(WindowsOf(*session).mainWindow->focusWidget(), WindowsOf(*session).terminalWindow->commandBox);
}

TEST_F(FunctionKeyEditor, DoneStoresEveryDefinitionSoThatItReadsBackAsTyped) {
  // The second text is what the player types, the third the exact line in the file. Spaces at the
  // ends, or quotes around the whole text, call for an extra pair of double quotes, since reading
  // takes one pair off: ""quoted"" comes back as "quoted". Quotes inside a text, as for F6, need
  // none.
  struct Case {
    int key;
    const char* typed;
    const char* line;  // in kelda.ini
  } cases[] = {
      {1, "", "F1="},
      {2, "n;;s", "F2=n;;s"},
      {3, "  kill orc ", "F3=\"  kill orc \""},
      {4, "\"quoted\"", "F4=\"\"quoted\"\""},
      {5, "'single'", "F5=\"'single'\""},
      {6, "say \"hi\" there", "F6=say \"hi\" there"},
      {7, "caf\xe9", "F7=caf\xe9"},
  };
  FunctionKeyDialog& editor = OpenEditor(*session);
  // Byte e9 becomes the single character é here, which TypeInto sends as a key event carrying its
  // text, since it is not ASCII.
  for (const Case& c : cases) TypeInto(editor.F(c.key), QString::fromLatin1(c.typed));
  QTest::mouseClick(editor.doneButton, Qt::LeftButton);
  const std::string ini = program.Ini();
  for (const Case& c : cases) {
    // Both the value read back and the raw line are compared. A round trip alone would also pass
    // if writing and reading shared the same mistake.
    EXPECT_EQ(StoredKey(*session, c.key), c.typed) << c.key;
    EXPECT_NE(ini.find(std::string(c.line) + "\n"), std::string::npos) << c.line;
  }
}

TEST_F(FunctionKeyEditor, ABoxHoldsOnlyWhatTheSettingsKeep) {
  FunctionKeyDialog& editor = OpenEditor(*session);
  // The box takes 254 characters and drops the other 46, so what the player sees is what will be
  // stored, with nothing cut off later.
  TypeInto(editor.F(1), QString(300, 'x'));
  EXPECT_EQ(editor.F(1)->text(), QString(254, 'x'));
  TypeInto(editor.F(2), QString::fromUtf8("say 5€"));
  EXPECT_EQ(editor.F(2)->text(), "say 5");
  // The selection matters: a refused insert must leave the selected text in place too, so the box
  // keeps its old definition instead of going empty.
  editor.F(3)->selectAll();
  editor.F(3)->insert("n\ns");  // a pasted line break
  EXPECT_EQ(editor.F(3)->text(), "kill %tg");
  QTest::mouseClick(editor.doneButton, Qt::LeftButton);
  EXPECT_EQ(StoredKey(*session, 1), std::string(254, 'x'));
  EXPECT_EQ(StoredKey(*session, 2), "say 5");
}

TEST_F(FunctionKeyEditor, CancelAfterEditsStoresNothingAndTheNextOpeningShowsTheStoredKeys) {
  // The whole file is compared later, so a write to any key or section would show, not just one to
  // F1 or F16.
  const std::string before = program.Ini();
  FunctionKeyDialog& editor = OpenEditor(*session);
  TypeInto(editor.F(1), "flee");
  editor.F(16)->clear();
  QTest::mouseClick(editor.cancelButton, Qt::LeftButton);
  EXPECT_EQ(program.Ini(), before);
  EXPECT_EQ(WindowsOf(*session).functionKeys, nullptr);
  FinishClosing();
  EXPECT_EQ(WindowsOf(*session).mainWindow->focusWidget(), WindowsOf(*session).terminalWindow->commandBox);

  FunctionKeyDialog& again = OpenEditor(*session);
  EXPECT_EQ(again.F(1)->text(), "look");
  EXPECT_EQ(again.F(16)->text(), "No default");
}

TEST_F(FunctionKeyEditor, OpeningAgainKeepsTheUnsavedEdits) {
  FunctionKeyDialog& editor = OpenEditor(*session);
  TypeInto(editor.F(2), "score;inventory");
  program.desktop.pointerChanges.clear();
  // A second use of the menu item must find the open window. The same address and an empty pointer
  // record together show that the boxes were not filled again from the settings.
  EXPECT_EQ(&OpenEditor(*session), &editor);
  EXPECT_EQ(editor.F(2)->text(), "score;inventory");
  EXPECT_TRUE(program.desktop.pointerChanges.empty()) << "nothing is read again";
}

TEST_F(FunctionKeyEditor, EnterPressesDoneAndEscapeCancels) {
  FunctionKeyDialog& editor = OpenEditor(*session);
  TypeInto(editor.F(5), "north");
  QTest::keyClick(editor.F(5), Qt::Key_Escape);
  EXPECT_EQ(WindowsOf(*session).functionKeys, nullptr);
  // F5 ships as "n", so finding it again shows that the typed "north" was dropped. The second half
  // makes the same edit and keeps it.
  EXPECT_EQ(StoredKey(*session, 5), "n");
  FinishClosing();

  FunctionKeyDialog& again = OpenEditor(*session);
  TypeInto(again.F(5), "north");
  QTest::keyClick(again.F(5), Qt::Key_Return);
  EXPECT_EQ(WindowsOf(*session).functionKeys, nullptr);
  EXPECT_EQ(StoredKey(*session, 5), "north");
}

TEST(FunctionKeyEditorLive, AStoredKeyIsInForceAtTheNextKeyPressAndTheNextTimedAction) {
  test::ConnectedProgram connected;
  Session& session = *connected.session;
  ASSERT_TRUE(connected.WaitForLines(1));
  FunctionKeyDialog& editor = OpenEditor(session);
  TypeInto(editor.F(5), "say one; say two");
  TypeInto(editor.F(6), "");
  QTest::mouseClick(editor.doneButton, Qt::LeftButton);
  FinishClosing();

  connected.server.ClearReceived();
  CommandLineBox* box = WindowsOf(session).terminalWindow->commandBox;
  QTest::keyClick(box, Qt::Key_F5);
  QTest::keyClick(box, Qt::Key_F6);  // an empty definition runs nothing
  QTest::keyClick(box, Qt::Key_F7);
  // F7 still sends its shipped "e" and serves as the end mark. Whatever F6 sent would have to
  // arrive before it, so the exact comparison below would catch it. The F5 line is split at the
  // semicolon and the space after it is dropped.
  ASSERT_TRUE(connected.WaitForServer("say two\r\ne\r\n"));
  EXPECT_EQ(connected.server.Received(), "say one\r\nsay two\r\ne\r\n");

  connected.server.ClearReceived();
  // Selects F5 as the timed action. The tick is called directly, so the test need not wait for the
  // timer.
  session.state.timedAction.timedActionKey = 5;
  MinuteTimerTick(session);
  ASSERT_TRUE(connected.WaitForServer("say two\r\n"));
  EXPECT_EQ(connected.server.Received(), "say one\r\nsay two\r\n");
}

// A key never defined shows the missing-value text "No default" in the
// editor, and Done stores that text; the key still runs nothing, pressed or
// as the timed action.
TEST(FunctionKeyEditorLive, AKeyWithoutADefinitionRunsNothingBeforeOrAfterDone) {
  test::ConnectedProgram connected;  // F1 to F12 defined, F13 to F16 not
  Session& session = *connected.session;
  ASSERT_TRUE(connected.WaitForLines(1));
  CommandLineBox* box = WindowsOf(session).terminalWindow->commandBox;
  connected.server.ClearReceived();
  // F13 is pressed first so that F1's "look" closes the exchange. If F13 sent anything, it would
  // stand in front of "look" in the text received.
  QTest::keyClick(box, Qt::Key_F13);
  QTest::keyClick(box, Qt::Key_F1);
  ASSERT_TRUE(connected.WaitForServer("look\r\n"));
  EXPECT_EQ(connected.server.Received(), "look\r\n");

  FunctionKeyDialog& editor = OpenEditor(session);
  ASSERT_EQ(editor.F(14)->text(), "No default");
  QTest::mouseClick(editor.doneButton, Qt::LeftButton);
  FinishClosing();
  // From here on the missing-value text is a stored definition like any other, so the presses
  // below show that it is still not sent to the game as a command.
  ASSERT_EQ(StoredKey(session, 14), "No default");

  connected.server.ClearReceived();
  QTest::keyClick(box, Qt::Key_F14);
  session.state.timedAction.timedActionKey = 15;
  MinuteTimerTick(session);
  EXPECT_EQ(connected.ReceivedBeforeMarker(), "");
}

}  // namespace
}  // namespace kelda
