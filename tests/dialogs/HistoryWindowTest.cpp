#include "ui/dialogs/HistoryWindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>

#include "session/Session.h"
#include "settings/Settings.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"

namespace kelda {
namespace {

using test::WindowsOf;

using test::TestProgram;

// Starts a program for each test and keeps its history window at hand. The fixture shares its name
// with the header, but the window's own class is History.
class HistoryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Session& started = program.Start();
    session = &started;
    history = WindowsOf(started).history;
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use history
    // without checking it again.
    ASSERT_NE(history, nullptr);
  }

  // Types a line into the command line and presses Enter, as the player does.
  void Submit(const std::string& line) {
    CommandLineBox* box = WindowsOf(*session).terminalWindow->commandBox;
    // A test may have left text in the box, for example by a double-click on a line. Without the
    // clearing, the new keys would be added to it. An empty line comes down to a bare Enter.
    box->clear();
    QTest::keyClicks(box, QString::fromLatin1(line.c_str()));
    QTest::keyClick(box, Qt::Key_Return);
  }

  // Copies the list's texts from top to bottom, oldest line first, so that a test can compare the
  // whole list in one go.
  QStringList Entries() const {
    QStringList entries;
    for (int row = 0; row < history->historyList->count(); ++row) {
      entries << history->historyList->item(row)->text();
    }
    return entries;
  }

  TestProgram program;
  Session* session = nullptr;
  // Belongs to the program's windows, not to the fixture, so it must not be deleted here.
  History* history = nullptr;
};

TEST_F(HistoryWindow, ShowsItsControlsBesideTheTerminal) {
  QMdiSubWindow* frame = history->SubWindow();
  EXPECT_EQ(frame->windowTitle(), "Command History");
  EXPECT_TRUE(frame->isVisible());
  // Qt makes a subwindow a child of the area's viewport, so the area itself is two steps up.
  EXPECT_EQ(frame->parentWidget()->parentWidget(), WindowsOf(*session).mainWindow->mdiArea);
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
  // The two windows must not overlap even by a pixel, as the one in front would cover part of the
  // other.
  EXPECT_FALSE(frame->geometry().intersects(WindowsOf(*session).terminalWindow->SubWindow()->geometry()));

  EXPECT_EQ(history->changeLimitButton->text(), "&Change amount of History");
  EXPECT_EQ(history->hintLabel->text(), "Double-Click on a line to place it on the command line");
  EXPECT_EQ(history->saveButton->text(), "&Append History to History.txt");
  EXPECT_EQ(history->sendButton->text(), "&Do the Command");
  // Top to bottom in their designed order.
  EXPECT_LT(history->changeLimitButton->y(), history->historyList->y());
  EXPECT_LT(history->historyList->y(), history->hintLabel->y());
  EXPECT_LT(history->hintLabel->y(), history->saveButton->y());
  EXPECT_LT(history->saveButton->y(), history->sendButton->y());
  EXPECT_EQ(history->historyList->count(), 0);
}

// Window > Command History with the shipped keys: the terminal takes the
// room the window leaves, and the choice is kept for the next start.
TEST(HistoryWindowShown, TheWindowMenuHidesAndShowsItAndTheChoiceIsKept) {
  // Declared outside the block because it carries the settings from the first run to the second.
  // The block ends the first program before the next one starts.
  std::string ini;
  {
    TestProgram program(test::ShippedIni());
    Session& session = program.Start();
    MainWindow& main = *WindowsOf(session).mainWindow;
    QMdiSubWindow* history = WindowsOf(session).history->SubWindow();
    QMdiSubWindow* terminal = WindowsOf(session).terminalWindow->SubWindow();
    const int workspace = main.mdiArea->viewport()->width();
    ASSERT_TRUE(history->isVisible());
    // Opening the menu would emit this signal. The test emits it itself each time before reading
    // the tick, so that the entry can be brought up to date first.
    emit main.windowMenu->aboutToShow();
    EXPECT_TRUE(main.windowMenu->actions().contains(main.historyAction));
    EXPECT_TRUE(main.historyAction->isChecked());

    main.historyAction->trigger();
    EXPECT_FALSE(history->isVisible());
    EXPECT_EQ(terminal->width(), workspace) << "the terminal takes the whole width";
    EXPECT_EQ(ReadSetting(session.settings, SettingKey{"Display", "ShowHistory"}), "0");
    emit main.windowMenu->aboutToShow();
    EXPECT_FALSE(main.historyAction->isChecked());

    main.historyAction->trigger();
    EXPECT_TRUE(history->isVisible());
    // Shown again, the two windows share the workspace exactly, with neither a gap nor an overlap.
    EXPECT_EQ(terminal->width() + history->width(), workspace);
    EXPECT_EQ(ReadSetting(session.settings, SettingKey{"Display", "ShowHistory"}), "1");
    // Hidden once more so that the saved choice differs from the state the first run began with.
    // Otherwise the second start would look the same whether the choice was kept or not.
    main.historyAction->trigger();
    ini = program.Ini();
  }
  TestProgram again(ini);
  Session& session = again.Start();
  EXPECT_FALSE(WindowsOf(session).history->SubWindow()->isVisible()) << "hidden at the next start";
  EXPECT_EQ(WindowsOf(session).terminalWindow->SubWindow()->width(),
            WindowsOf(session).mainWindow->mdiArea->viewport()->width());
}

TEST(HistoryWindowShown, OnASmallWindowItGivesWayToTheTerminal) {
  TestProgram program(test::ShippedIni());
  Session& session = program.Start();
  MainWindow& main = *WindowsOf(session).mainWindow;
  QMdiSubWindow* history = WindowsOf(session).history->SubWindow();
  QMdiSubWindow* terminal = WindowsOf(session).terminalWindow->SubWindow();
  // Leaves a maximized state, if there is one, so that the sizes set below apply to the window.
  main.showNormal();
  // Small, large and small again, so that both the return of the history window and its giving way
  // a second time are covered.
  for (QSize size : {QSize(640, 480), QSize(1280, 960), QSize(640, 480)}) {
    main.resize(size);
    // The resize reaches the inner windows through events, so these must run before any geometry
    // is read.
    QCoreApplication::processEvents();
    const QSize area = main.mdiArea->viewport()->size();
    emit main.windowMenu->aboutToShow();
    // The tick shows what the player chose, not what is on the screen. At 640 wide the window is
    // hidden and the entry stays ticked, with its caption giving the reason.
    EXPECT_TRUE(main.historyAction->isChecked()) << "still the player's choice";
    if (size.width() == 640) {
      EXPECT_FALSE(history->isVisible());
      EXPECT_EQ(terminal->width(), area.width());
      EXPECT_EQ(main.historyAction->text(), "Command &History (no room at this size)");
      continue;
    }
    ASSERT_TRUE(history->isVisible());
    // The window sits against the right edge over the full height and takes a quarter of the width
    // at most. The terminal gets all the rest.
    EXPECT_EQ(history->geometry(), QRect(area.width() - history->width(), 0, history->width(), area.height()));
    EXPECT_LE(history->width(), area.width() / 4);
    EXPECT_EQ(terminal->width(), area.width() - history->width());
    // Every button whole, inside the window.
    History& window = *WindowsOf(session).history;
    for (QWidget* button : {static_cast<QWidget*>(window.changeLimitButton), static_cast<QWidget*>(window.saveButton),
                            static_cast<QWidget*>(window.sendButton)}) {
      EXPECT_TRUE(window.rect().contains(button->geometry())) << button->objectName().toStdString();
      // The hint is the least width the button needs for its caption, so a narrower one would cut
      // the text.
      EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->objectName().toStdString();
    }
    EXPECT_EQ(main.historyAction->text(), "Command &History");
  }
}

TEST_F(HistoryWindow, AKeldaIniOfOldShowsItAtItsDesignedSizeAndTheMenuHidesIt) {
  QMdiSubWindow* frame = history->SubWindow();
  // Taken before any hiding. Being hidden and shown must bring the window back at this size.
  const QSize designed = frame->size();
  MainWindow& main = *WindowsOf(*session).mainWindow;
  main.historyAction->trigger();
  EXPECT_FALSE(frame->isVisible());
  main.historyAction->trigger();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->size(), designed);
}

TEST_F(HistoryWindow, SubmittedLinesAreListedAndSelected) {
  Submit("look");
  Submit("  n;s  ");
  Submit("");
  // Spaces at the ends are dropped before listing, but the line is not split at its semicolon. An
  // empty submission gets a row of its own and, as the newest, is the selected one.
  EXPECT_EQ(Entries(), (QStringList{"look", "n;s", ""}));
  EXPECT_EQ(history->historyList->currentRow(), 2);
}

TEST_F(HistoryWindow, TheListSettlesAtTheLimitPlusOneAndNeverShrinksByMore) {
  for (int i = 1; i <= 52; ++i) Submit("line " + std::to_string(i));
  ASSERT_EQ(history->historyList->count(), 51);
  EXPECT_EQ(Entries().front(), "line 2");
  EXPECT_EQ(Entries().back(), "line 52");

  session->state.commandLine.historyLimit = 10;
  Submit("line 53");
  EXPECT_EQ(history->historyList->count(), 51);
  EXPECT_EQ(Entries().front(), "line 3");
}

TEST_F(HistoryWindow, DoubleClickPutsALineOnTheCommandLineAndDoSubmitsIt) {
  Submit("kill orc");
  Submit("look");
  QListWidget* box = history->historyList;
  QListWidgetItem* first = box->item(0);
  QRect place = box->visualItemRect(first);
  // The row's rectangle is in the viewport's coordinates, so the clicks go to the viewport and not
  // to the list. The single click comes first, as it does in a real double-click.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, place.center());
  QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, place.center());
  EXPECT_EQ(WindowsOf(*session).terminalWindow->commandBox->text(), "kill orc");
  EXPECT_EQ(box->count(), 2) << "a double-click submits nothing";

  QTest::mouseClick(history->sendButton, Qt::LeftButton);
  EXPECT_EQ(Entries(), (QStringList{"kill orc", "look", "kill orc"}));
  EXPECT_EQ(WindowsOf(*session).terminalWindow->commandBox->text(), "");
  // Slot 1 of the recall buffer holds the newest line, so the line sent by the button is
  // remembered like one entered by hand.
  EXPECT_EQ(session->state.commandLine.recallBuffer[1], "kill orc");
}

TEST_F(HistoryWindow, ChangingTheAmountAcceptsOneToAThousand) {
  // The number at the start of the answer counts and the rest is ignored, so " 7 lines" gives 7
  // and "1e2" gives 100. The range is checked before rounding: 1000.4 and 0.9 are refused although
  // they would round to 1000 and 1. Halves go to the even number, so 2.5 gives 2 and 3.5 gives 4.
  struct Case {
    const char* answer;
    int limitAfter;  // 0: refused
  } cases[] = {
      {"", 0}, {"0", 0},      {"1001", 0}, {"1000.4", 0}, {"-5", 0}, {"x", 0},  {"0.9", 0},
      {"1", 1}, {"1000", 1000}, {"2.5", 2}, {"3.5", 4},   {" 7 lines", 7},       {"1e2", 100},
  };
  for (const Case& c : cases) {
    // An accepted answer changes the limit, so each case starts from 50 again. The prompt and the
    // offered value compared below both quote that number.
    session->state.commandLine.historyLimit = 50;
    program.desktop.messages.clear();
    program.desktop.inputs.clear();
    program.desktop.inputAnswers = {c.answer};
    QTest::mouseClick(history->changeLimitButton, Qt::LeftButton);
    ASSERT_EQ(program.desktop.inputs.size(), 1u);
    EXPECT_EQ(program.desktop.inputs[0].prompt,
              "Enter the new number of lines to be saved as history. Current history is set to 50. "
              "Maximum is 1000.");
    EXPECT_EQ(program.desktop.inputs[0].title, "Change History Value");
    EXPECT_EQ(program.desktop.inputs[0].offered, " 50");
    if (c.limitAfter == 0) {
      EXPECT_EQ(program.desktop.MessageTexts(), std::vector<std::string>{"You're being silly."}) << c.answer;
      // A refused answer leaves the old limit in force as well as showing the message.
      EXPECT_EQ(session->state.commandLine.historyLimit, 50) << c.answer;
    } else {
      EXPECT_TRUE(program.desktop.messages.empty()) << c.answer;
      EXPECT_EQ(session->state.commandLine.historyLimit, c.limitAfter) << c.answer;
    }
  }
}

TEST_F(HistoryWindow, AppendingWritesEveryLineWithCrLfAndSaysHowMany) {
  QTest::mouseClick(history->saveButton, Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(program.Path("history.txt"))) << "an empty list writes nothing";
  EXPECT_TRUE(program.desktop.messages.empty());

  // Text already in the file must survive, which shows that saving appends and does not replace.
  program.Write("history.txt", "older\r\n");
  Submit("look");
  Submit("n;s");
  Submit("say hi");
  // Moves the selection off the newest line, so the check for row 2 at the end shows that saving
  // puts it back on the last line.
  history->historyList->setCurrentRow(0);
  // Every click writes the whole list again. Two clicks with three lines each add six lines after
  // the older one.
  QTest::mouseClick(history->saveButton, Qt::LeftButton);
  QTest::mouseClick(history->saveButton, Qt::LeftButton);
  EXPECT_EQ(program.Read("history.txt"),
            "older\r\nlook\r\nn;s\r\nsay hi\r\nlook\r\nn;s\r\nsay hi\r\n");
  EXPECT_EQ(program.desktop.MessageTexts(),
            (std::vector<std::string>{"3 Lines written to file history.txt",
                                      "3 Lines written to file history.txt"}));
  EXPECT_EQ(history->historyList->currentRow(), 2);
  EXPECT_EQ(program.desktop.Pointer(), MousePointer::Default);
}

// With text read and sent as UTF-8, a typed accent is listed as typed, and
// history.txt gets the bytes that went out.
TEST(HistoryWindowCoding, ALineIsListedAsTypedAndSavedAsSent) {
  TestProgram program(test::IniWith("Display", "Encoding", "Auto", test::DefaultIni()));
  Session& session = program.Start();
  CommandLineBox* box = WindowsOf(session).terminalWindow->commandBox;
  // Set directly because the euro sign is beyond the Latin-1 characters that Submit can pass on.
  box->setText(QString::fromUtf8("say 5 \u20ac, caf\u00e9"));
  QTest::keyClick(box, Qt::Key_Return);
  History& history = *WindowsOf(session).history;
  ASSERT_EQ(history.historyList->count(), 1);
  EXPECT_EQ(history.historyList->item(0)->text(), QString::fromUtf8("say 5 \u20ac, caf\u00e9"));
  QTest::mouseClick(history.saveButton, Qt::LeftButton);
  // The file holds the UTF-8 bytes, three for the euro sign and two for the é, while the list
  // above shows the characters.
  EXPECT_EQ(program.Read("history.txt"), "say 5 \xe2\x82\xac, caf\xc3\xa9\r\n");
  // Emitted in place of a real double-click. The text must come back as characters, not as the
  // bytes written to the file.
  emit history.historyList->itemDoubleClicked(history.historyList->item(0));
  EXPECT_EQ(box->text(), QString::fromUtf8("say 5 \u20ac, caf\u00e9"));
}

TEST_F(HistoryWindow, AFileThatCannotBeWrittenIsReportedAndNothingClaimed) {
  Submit("look");
  // Each case holds a function because both obstacles use the same name, so one can be set up only
  // when the other has gone.
  struct Case {
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {[this] { std::filesystem::create_directory(program.Path("history.txt")); }, "Is a directory"},
      // A FIFO would hold the window until something read it.
      {[this] { ASSERT_EQ(::mkfifo(program.Path("history.txt").c_str(), 0600), 0); }, "Not a regular file"},
  };
  for (const Case& c : cases) {
    c.make();
    program.desktop.messages.clear();
    QTest::mouseClick(history->saveButton, Qt::LeftButton);
    // The one message gives the reason. No count of lines written may appear beside it.
    EXPECT_EQ(program.desktop.MessageTexts(),
              std::vector<std::string>{std::string("The history was not saved: history.txt could not be written (") +
                                       c.reason + ")."});
    EXPECT_EQ(program.desktop.Pointer(), MousePointer::Default);
    // Clears the way for the next case, since mkfifo fails when the name is taken. An empty
    // directory can be removed by the same call.
    std::filesystem::remove(program.Path("history.txt"));
  }
}

}  // namespace
}  // namespace kelda
