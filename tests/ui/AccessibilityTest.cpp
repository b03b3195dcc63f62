// What a screen reader gets, read through Qt's own accessibility interfaces:
// the terminal's text and its arriving lines on both terminals, the
// switches as check buttons, the gauges with their values, and the keys
// that read the terminal and work the switches.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

#include "flow/MainWindowCommands.h"
#include "flow/Incoming.h"
#include "session/Session.h"
#include "automation/Health.h"
#include "net/Receive.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "speech/SpeechWords.h"
#include "ui/Accessibility.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/TerminalSurface.h"
#include "ui/Windows.h"
#include "ui/dialogs/EditorPicker.h"
#include "ui/dialogs/FunctionKeyDialog.h"
#include "ui/dialogs/ScreenSettingsDialog.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {
namespace {

using test::IniWith;
using test::TestProgram;
using test::WindowsOf;

// The events Qt's accessibility hands on, caught in the program as an
// assistive tool would get them.
class CaughtEvents {
 public:
  // A copy of what an event carried, since Qt lends the event itself only for the length of the
  // handler's call. Fields that an event type has no value for keep their defaults.
  struct Caught {
    QAccessible::Event type;
    // Compared by address in Of(), but also asked for its name in a failure message, so the widget
    // must still be alive when a test reads it.
    QObject* object;
    // Where text went in or where the caret now stands; -1 for an event of another type.
    int position = -1;
    QString text = {};
    // Marks which states changed, not what they changed to: `checked` is set here both when a box
    // is ticked and when it is cleared.
    QAccessible::State changed = {};
  };

  // Tests declare this ahead of their TestProgram: events from the program's start are then
  // caught, and the program is gone before the handler is taken away. Only one may live at a time,
  // because Catch finds it through a single static pointer.
  CaughtEvents() {
    // As a screen reader turns it on: Qt then hands its events on.
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (platform != nullptr) platform->setActive(true);
    // Set before the handler goes in, because Catch uses the pointer without a check.
    current_ = this;
    previous_ = QAccessible::installUpdateHandler(&Catch);
  }
  ~CaughtEvents() {
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (platform != nullptr) platform->setActive(false);
    // The handler goes back before current_ is cleared, so that no event can reach Catch while the
    // pointer is null.
    QAccessible::installUpdateHandler(previous_);
    current_ = nullptr;
  }

  // Picks out the events of one type from one object, in the order they arrived. The result is a
  // copy, so a list taken earlier does not grow; tests ask again after each new batch.
  std::vector<Caught> Of(QAccessible::Event type, const QObject* object) const {
    std::vector<Caught> found;
    for (const Caught& event : events) {
      if (event.type == type && event.object == object) found.push_back(event);
    }
    return found;
  }

  // Open to the tests, which also walk the events of every object, or clear them between two
  // steps.
  std::vector<Caught> events;

 private:
  // A plain function, as Qt's handler type asks, so it reaches the instance through current_. The
  // event's type tells which subclass it is, and that makes the casts below valid. It does not
  // call the handler it replaced.
  static void Catch(QAccessibleEvent* event) {
    Caught caught{event->type(), event->object()};
    if (event->type() == QAccessible::TextInserted) {
      auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
      caught.position = inserted->changePosition();
      caught.text = inserted->textInserted();
    } else if (event->type() == QAccessible::TextCaretMoved) {
      caught.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    } else if (event->type() == QAccessible::StateChanged) {
      caught.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    }
    current_->events.push_back(caught);
  }

  static inline CaughtEvents* current_ = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
};

struct Mode {
  const char* name;
  bool fullColour;
};

// Builds the settings a program starts with: the ones for the chosen terminal, with the announcing
// of lines set on top. "All" is the default here because most of these tests need arriving lines
// to be told as events; a null `announce` stands for the setting being absent.
std::string IniOf(const Mode& mode, const char* announce = "All") {
  std::string ini = mode.fullColour ? test::ShippedIniNotAsking() : test::DefaultIni();
  return IniWith("Accessibility", "Announce", announce, ini);
}

// A missing interface is reported with the object's name but does not stop the test, and null is
// returned. A caller that uses the result at once relies on it being there; one that wants to stop
// cleanly asserts on it first.
QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(found, nullptr) << object->objectName().toStdString();
  return found;
}

QString AllText(QAccessibleTextInterface* text) { return text->text(0, text->characterCount()); }

// Holds no program of its own: each test makes its CaughtEvents first and the program second, and
// a member here would be built before either.
class EveryTerminal : public ::testing::TestWithParam<Mode> {};

TEST_P(EveryTerminal, TextHoldsTheLinesInOrderWithoutSequences) {
  CaughtEvents caught;
  TestProgram program(IniOf(GetParam()));
  Session& session = program.Start();
  TerminalSurface* surface = WindowsOf(session).terminalWindow->terminalSurface;
  QAccessibleInterface* terminal = Accessible(surface);
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->role(), QAccessible::Terminal);
  EXPECT_TRUE(terminal->state().readOnly);
  EXPECT_TRUE(terminal->state().multiLine);
  QAccessibleTextInterface* text = terminal->textInterface();
  ASSERT_NE(text, nullptr);
  // The terminal may already hold text from the program's start, so the expected position is
  // measured and not taken to be 0.
  const int before = text->characterCount();

  // One batch of received lines, as the receive path cuts them.
  ProcessIncoming(session, {"\n\x1b[1;31mThe orc\x1b[0m hits you.\r", "\nYou flee \x1b[32mnorth\x1b[0m.\r",
                            "\nHP: 75>"});
  // The insertion is told only once the event loop has had its turn, so the events are looked at
  // after this.
  QCoreApplication::processEvents();
  // The line ends and colour sequences of the input are gone, and the lines are joined by single
  // newlines with none at the end: 17 + 1 + 15 + 1 + 7 = 41 characters.
  const QString lines = "The orc hits you.\nYou flee north.\nHP: 75>";
  EXPECT_TRUE(AllText(text).endsWith(lines)) << AllText(text).toStdString();
  EXPECT_FALSE(AllText(text).contains(QChar(0x1B)));

  std::vector<CaughtEvents::Caught> inserted = caught.Of(QAccessible::TextInserted, surface);
  ASSERT_EQ(inserted.size(), 1u);
  EXPECT_EQ(inserted[0].position, before);
  // The newline that parts the new lines from older text belongs to the insertion. With text
  // already there the event carries 42 characters, and in an empty terminal 41.
  EXPECT_EQ(inserted[0].text, (before > 0 ? "\n" : "") + lines);
  // What the event says and what the interface holds must agree, since a reader may use either
  // one.
  EXPECT_EQ(text->text(inserted[0].position, text->characterCount()), inserted[0].text);

  // The next batch is one event of its own, at the end, however many
  // receives it took.
  const int end = text->characterCount();
  ProcessIncoming(session, {"\nThe orc dies.\r"});
  ProcessIncoming(session, {"\nYou win.\r"});
  QCoreApplication::processEvents();
  inserted = caught.Of(QAccessible::TextInserted, surface);
  ASSERT_EQ(inserted.size(), 2u);
  EXPECT_EQ(inserted[1].position, end);
  EXPECT_EQ(inserted[1].text, "\nThe orc dies.\nYou win.");

  // A line reads as a line.
  int start = 0;
  int stop = 0;
  // `end` was the length before the last batch, so the seven characters of "HP: 75>" stand at end
  // - 7 to end - 1, and end - 3 falls on its 7. Trimmed, because a line's boundary may take in its
  // newline.
  EXPECT_EQ(text->textAtOffset(end - 3, QAccessible::LineBoundary, &start, &stop).trimmed(), "HP: 75>");
}

TEST_P(EveryTerminal, TheKeyboardReadsLineByLineAndGoesBack) {
  CaughtEvents caught;
  TestProgram program(IniOf(GetParam()));
  Session& session = program.Start();
  Windows& windows = WindowsOf(session);
  TerminalWindow& terminalWindow = *windows.terminalWindow;
  ProcessIncoming(session, {"\nfirst line\r", "\nsecond line\r", "\nthird line\r"});
  QCoreApplication::processEvents();
  QAccessibleTextInterface* text = Accessible(terminalWindow.terminalSurface)->textInterface();
  TerminalReader& reader = *windows.accessibility->reader;

  EXPECT_EQ(windows.accessibility->readTerminal->shortcut(), QKeySequence("Ctrl+Shift+T"));
  // Reading starts with the caret on the newest line, and the surface keeps the focus for as long
  // as reading lasts.
  windows.accessibility->readTerminal->trigger();
  ASSERT_TRUE(reader.Reading());
  EXPECT_TRUE(terminalWindow.terminalSurface->keepsFocus);
  // Asks for the caret's position on each call, so the same lambda serves before and after a key
  // has moved it.
  auto lineAtCaret = [&] {
    int start = 0;
    int end = 0;
    return text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed();
  };
  EXPECT_EQ(lineAtCaret(), "third line");
  QTest::keyClick(terminalWindow.terminalSurface, Qt::Key_Up);
  EXPECT_EQ(lineAtCaret(), "second line");
  // Stops the test when no caret event came, as back() on an empty list is undefined.
  ASSERT_FALSE(caught.Of(QAccessible::TextCaretMoved, terminalWindow.terminalSurface).empty());
  EXPECT_EQ(caught.Of(QAccessible::TextCaretMoved, terminalWindow.terminalSurface).back().position, text->cursorPosition());

  // Shift selects, as the mouse does: the terminal copies what is selected.
  QTest::keyClick(terminalWindow.terminalSurface, Qt::Key_End, Qt::ShiftModifier);
  // Up left the caret at the start of its line, so Shift+End takes in the whole of "second line".
  ASSERT_EQ(text->selectionCount(), 1);
  int from = 0;
  int to = 0;
  text->selection(0, &from, &to);
  EXPECT_EQ(text->text(from, to), "second line");
  EXPECT_EQ(terminalWindow.SelectedText(), "second line");

  QTest::keyClick(terminalWindow.terminalSurface, Qt::Key_Escape);
  EXPECT_FALSE(reader.Reading());
  EXPECT_FALSE(terminalWindow.terminalSurface->keepsFocus);

  // A letter typed while reading goes to the command line.
  windows.accessibility->readTerminal->trigger();
  // The key both ends the reading and is passed on, so the first letter of a command is not lost.
  QTest::keyClick(terminalWindow.terminalSurface, Qt::Key_N, Qt::NoModifier);
  EXPECT_FALSE(reader.Reading());
  EXPECT_EQ(terminalWindow.commandBox->text(), "n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, EveryTerminal, ::testing::Values(Mode{"Classic", false}, Mode{"Full", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Announce, OnlyAllTellsArrivingLines) {
  // Null leaves the setting out, which counts as not announcing. The last row shows that neither
  // letter case nor blanks around the word matter.
  struct Case {
    const char* stored;
    std::size_t events;
  } cases[] = {{nullptr, 0}, {"None", 0}, {"none", 0}, {"All", 1}, {" all ", 1}};
  for (const Case& c : cases) {
    CaughtEvents caught;
    TestProgram program(IniOf({"Classic", false}, c.stored));
    Session& session = program.Start();
    TerminalSurface* surface = WindowsOf(session).terminalWindow->terminalSurface;
    QAccessibleTextInterface* text = Accessible(surface)->textInterface();
    ProcessIncoming(session, {"\nA wolf howls.\r"});
    QCoreApplication::processEvents();
    EXPECT_EQ(caught.Of(QAccessible::TextInserted, surface).size(), c.events) << (c.stored ? c.stored : "(missing)");
    // The setting governs only the events: the text can be read through the interface in every
    // case.
    EXPECT_TRUE(AllText(text).endsWith("A wolf howls.")) << (c.stored ? c.stored : "(missing)");
  }
}

TEST(Switches, AreCheckButtonsNamedForWhatTheySwitch) {
  CaughtEvents caught;
  TestProgram program;
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  struct Case {
    ImageButton* image;
    const char* name;
  } cases[] = {{window.triggersSwitch, "Triggers"}, {window.loggingSwitch, "Logging"}, {window.echoSwitch, "Echo sends"},
               {window.timerSwitch, "Timer"},   {window.awaySwitch, "Away"},   {window.rescueSwitch, "Rescue"}};
  for (const Case& c : cases) {
    QAccessibleInterface* image = Accessible(c.image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->role(), QAccessible::CheckBox) << c.name;
    EXPECT_EQ(image->text(QAccessible::Name), c.name);
    EXPECT_TRUE(image->state().checkable) << c.name;
    // Compared with what the window itself shows, because the switches need not all start in the
    // same position.
    EXPECT_EQ(image->state().checked, SwitchShowsOn(window, c.image)) << c.name;
  }

  // Toggled through the interface as a reader does: the state follows, and
  // the change is told.
  QAccessibleInterface* echo = Accessible(window.echoSwitch);
  // Kept as a plain bool before the toggle; state() is asked again afterwards to get the new
  // value.
  const bool wasOn = echo->state().checked;
  echo->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_NE(echo->state().checked, wasOn);
  EXPECT_EQ(session.state.connection.echoSends, !wasOn);
  std::vector<CaughtEvents::Caught> told = caught.Of(QAccessible::StateChanged, window.echoSwitch);
  ASSERT_FALSE(told.empty());
  // Says that the checked state is what changed; the direction was checked above against wasOn.
  EXPECT_TRUE(told.back().changed.checked);

  // AWAY turns triggers on: both report it.
  AwaySwitchClick(session);
  EXPECT_TRUE(Accessible(window.awaySwitch)->state().checked);
  EXPECT_TRUE(Accessible(window.triggersSwitch)->state().checked);

  QAccessibleInterface* linkDead = Accessible(window.linkDeadButton);
  // A plain button and not a check box: it carries out an action and has no on or off to report.
  EXPECT_EQ(linkDead->role(), QAccessible::Button);
  EXPECT_EQ(linkDead->text(QAccessible::Name), "Go link-dead");
}

TEST(Switches, MenuItemsWorkThemFromTheKeyboard) {
  TestProgram program;
  Session& session = program.Start();
  Windows& windows = WindowsOf(session);
  Accessibility& access = *windows.accessibility;
  MainWindow& window = *windows.mainWindow;
  for (QAction* item : {access.triggers, access.logging, access.echoSends, access.away, access.autoTarget,
                        access.manualTarget}) {
    EXPECT_TRUE(window.switchesMenu->actions().contains(item)) << item->text().toStdString();
  }

  const bool echo = session.state.connection.echoSends;
  access.echoSends->trigger();
  EXPECT_EQ(session.state.connection.echoSends, !echo);
  // The session, the menu item and the picture in the window must all show the same value after
  // one trigger.
  EXPECT_EQ(access.echoSends->isChecked(), !echo);
  EXPECT_EQ(SwitchShowsOn(window, window.echoSwitch), !echo);

  access.away->trigger();
  EXPECT_TRUE(access.away->isChecked());
  EXPECT_TRUE(access.triggers->isChecked());

  access.autoTarget->trigger();
  EXPECT_EQ(session.state.targets.selected, TargetOption::Auto);
  EXPECT_TRUE(access.autoTarget->isChecked());
  // The two target items exclude each other, so choosing one must clear the other.
  EXPECT_FALSE(access.manualTarget->isChecked());
  EXPECT_EQ(Accessible(window.AutoTarget)->text(QAccessible::Name), "Automatic target Auto");
  EXPECT_TRUE(Accessible(window.AutoTarget)->state().checked);
}

TEST(Gauges, AreNamedWithTheirValue) {
  TestProgram program;  // LeftMax 100, CenterMax 100, RightMax 50
  Session& session = program.Start();
  MainWindow& window = *WindowsOf(session).mainWindow;
  // Before the first reading the name says so, instead of giving a 0 that would sound like a real
  // value.
  EXPECT_EQ(Accessible(window.Hits)->text(QAccessible::Name), "HP no reading yet");
  // One status line feeds all three gauges; each is then named with its own maximum, so CR 20
  // reads "of 50" while the others read "of 100".
  ParseHealth(session, "HP: 75 MP: 30 CR: 20");
  EXPECT_EQ(Accessible(window.Hits)->text(QAccessible::Name), "HP 75 of 100");
  EXPECT_EQ(Accessible(window.Mana)->text(QAccessible::Name), "MP 30 of 100");
  EXPECT_EQ(Accessible(window.Carry)->text(QAccessible::Name), "CR 20 of 50");
  // With no maximum to compare with, the "of" part is left out.
  EXPECT_EQ(GaugeWords(Gauge::Hits, GaugeState{std::int16_t{7}, 0}, 0), "HP 7");
}

// The widgets of a window that take the keyboard, in the order Tab visits
// them.
std::vector<QWidget*> TabOrder(QWidget* window) {
  std::vector<QWidget*> order;
  QWidget* first = nullptr;
  // Qt's focus chain is a ring, so the walk ends on coming back to the window, or to the first
  // widget seen should the ring not pass through the window.
  for (QWidget* next = window->nextInFocusChain(); next != window && next != first; next = next->nextInFocusChain()) {
    if (first == nullptr) first = next;
    // The chain also holds widgets Tab skips, so only enabled descendants with the Tab focus bit
    // count.
    if (window->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled()) order.push_back(next);
  }
  return order;
}

QStringList Names(const std::vector<QWidget*>& widgets) {
  QStringList names;
  for (QWidget* widget : widgets) {
    // On this desktop Qt names a drop-down list by the choice it shows and
    // leaves its own name to the name it was given.
    names << (qobject_cast<QComboBox*>(widget) ? widget->accessibleName()
                                                : QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name));
  }
  return names;
}

TEST(Dialogs, EveryFieldIsNamedAndTabGoesInReadingOrder) {
  TestProgram program;
  Session& session = program.Start();
  Windows& windows = WindowsOf(session);
  EditFunctionKeysCommand(windows);
  ChangeScreenSettingsCommand(windows);
  SetDefaultEditorCommand(windows);
  QCoreApplication::processEvents();

  QStringList keys;
  for (int number = 1; number <= 16; ++number) keys << QString("F%1").arg(number);
  struct Case {
    QWidget* window;
    QStringList names;  // what Tab visits, in order
  } cases[] = {
      {windows.functionKeys, keys + QStringList{"Done", "Cancel"}},
      {windows.screenSettings,
       {"Font", "Size", "Bold", "Italic", "Underline", "Strikethru", "ANSI Support", "# of lines per screen",
        "Okay"}},
      {windows.editorPicker, {"Drive", "Folders", "Programs in the folder", "Set Editor to:"}},
      {windows.history, {"Change amount of History", "Command history", "Append History to History.txt",
                         "Do the Command"}},
  };
  for (const Case& c : cases) {
    // TabOrder uses the window without a check, so a missing one ends the test here.
    ASSERT_NE(c.window, nullptr);
    // Whole lists are compared: a field that is unnamed, missing, extra or out of order fails
    // alike.
    EXPECT_EQ(Names(TabOrder(c.window)), c.names) << c.window->objectName().toStdString();
  }
}

}  // namespace
}  // namespace kelda

namespace kelda {
namespace {

// After Enter nothing but the command line claims the focus (the history
// list makes the command its current entry), and a masked command line
// tells what is typed as its mask, never the letters.
TEST(Focus, StaysOnTheCommandLineAfterEnterAndASecretIsToldMasked) {
  CaughtEvents caught;
  TestProgram program;
  Session& session = program.Start();
  Windows& windows = WindowsOf(session);
  TerminalWindow& terminalWindow = *windows.terminalWindow;
  windows.mainWindow->show();
  terminalWindow.commandBox->setFocus();
  QTest::keyClicks(terminalWindow.commandBox, "look");
  QTest::keyClick(terminalWindow.commandBox, Qt::Key_Return);
  QCoreApplication::processEvents();
  // Shows that Enter was really handled and the command reached the history; otherwise the loop
  // below could pass with nothing having happened.
  ASSERT_EQ(windows.history->historyList->count(), 1);
  for (const CaughtEvents::Caught& event : caught.events) {
    // A claim to the focus can come as a Focus event or as a change of the focused state; anything
    // else is passed over.
    if (event.type != QAccessible::Focus && !(event.type == QAccessible::StateChanged && event.changed.focused)) continue;
    EXPECT_EQ(event.object, terminalWindow.commandBox) << event.object->objectName().toStdString();
  }

  // Drops the events of typing "look", which was told in plain letters and would fail the check
  // for masked text.
  caught.events.clear();
  // As the game taking over the echo does it.
  session.state.connection.typingSecret = true;
  session.view->MaskCommandLine(true);
  QTest::keyClicks(terminalWindow.commandBox, "hunter2");
  std::vector<CaughtEvents::Caught> typed = caught.Of(QAccessible::TextInserted, terminalWindow.commandBox);
  // Without this the loop would pass when no typing was told at all.
  ASSERT_FALSE(typed.empty());
  for (const CaughtEvents::Caught& event : typed) {
    // The typed word has only small letters and a digit, so any one of its characters told in the
    // clear matches the pattern.
    EXPECT_FALSE(event.text.contains(QRegularExpression("[a-z0-9]"))) << event.text.toStdString();
  }
  QAccessibleInterface* box = Accessible(terminalWindow.commandBox);
  EXPECT_TRUE(box->state().passwordEdit);
  // The value is a second way to the text, apart from the events, and must not give away the word
  // either.
  EXPECT_FALSE(box->text(QAccessible::Value).contains("hunter2"));
}

}  // namespace
}  // namespace kelda
