// The Automation window, as a player uses it from the keyboard: a trigger
// and an alias added, tried, changed and deleted, each change in its file at
// once.

#include "ui/dialogs/AutomationWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "session/Session.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "ui/MainWindow.h"
#include "ui/Windows.h"

namespace kelda {
namespace {

using test::WindowsOf;

// The second call builds on the text the first one returned; starting again from the default ini
// there would lose the Regex setting.
std::string TodaysIni() {
  std::string ini = test::IniWith("Triggers", "Regex", "1", test::DefaultIni());
  return test::IniWith("Triggers", "KeepCase", "1", ini);
}

// A running program with one trigger in its file and the Automation window opened through the main
// window's action, as a player would open it. The trigger file is written before Start, so that
// the window has one row to show from the beginning.
struct Editor {
  Editor() {
    program.Write("trigger.txt", "orc,kill orc\r\n");
    session = &program.Start();
    WindowsOf(*session).mainWindow->triggersWindowAction->trigger();
    window = WindowsOf(*session).automation;
  }
  // Replaces what the field holds by real key presses. Qt then sends the signals of a user's edit,
  // textEdited among them, which setText would not, so whatever the window does while a player
  // types happens here too.
  static void Type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
  }
  // The rows of a list, each its columns joined by " | ".
  static QStringList Rows(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QStringList columns;
      for (int c = 0; c < list->columnCount(); ++c) columns << list->topLevelItem(i)->text(c);
      rows << columns.join(" | ");
    }
    return rows;
  }
  // Making the row current is what fills the window's fields, so this comes before an edit or a
  // delete. The row counts from 0 and must exist, as topLevelItem gives null for one that does
  // not.
  static void Choose(QTreeWidget* list, int row) {
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(row));
  }

  // Built from the ini text before the constructor's body runs. The two pointers below are set
  // there, and Editor deletes neither of them.
  test::TestProgram program{TodaysIni()};
  Session* session = nullptr;
  AutomationWindow* window = nullptr;
};

TEST(AutomationWindow, ATriggerIsAddedTriedChangedAndDeleted) {
  Editor editor;
  AutomationWindow& w = *editor.window;
  ASSERT_NE(editor.window, nullptr);
  EXPECT_EQ(w.tabs->currentWidget(), w.triggers.page);
  ASSERT_EQ(w.triggers.list->topLevelItemCount(), 1);

  // A pattern that does not compile says so as it is typed.
  QTest::mouseClick(w.triggers.newButton, Qt::LeftButton);
  // The outer parentheses belong to the raw string, not to the pattern. Inside it the group opened
  // before \d+ is never closed, which is the error expected in the result.
  Editor::Type(w.patternField, R"(/^You find (\d+ coins/)");
  EXPECT_TRUE(w.testResult->text().contains("missing closing parenthesis")) << w.testResult->text().toStdString();
  Editor::Type(w.patternField, R"(/^You find (\d+) coins/)");
  Editor::Type(w.testLineField, "You find 42 coins here.");
  // %1 stands for what the first group caught, here the digits "42", and the action typed below
  // uses it in the same way.
  EXPECT_TRUE(w.testResult->text().contains(R"(%1 = "42")")) << w.testResult->text().toStdString();
  Editor::Type(w.testLineField, "You lose 42 coins.");
  EXPECT_TRUE(w.testResult->text().contains("does not")) << w.testResult->text().toStdString();

  Editor::Type(w.actionField, "say found %1, at last");
  Editor::Type(w.groupField, "loot");
  QTest::keyClick(w.groupField, Qt::Key_Return);  // Enter saves
  // A comma divides pattern from action in the file, so an action with a comma of its own is
  // written in quotes. Once that comma is edited out further down, the quotes go too.
  EXPECT_EQ(editor.program.Read("trigger.txt"),
            "orc,kill orc\r\n/^You find (\\d+) coins/,\"say found %1, at last\"\r\n");
  EXPECT_EQ(editor.session->state.triggers.triggerCount, 2);
  // Slots count from 1 while rows count from 0: the new trigger is slot 2 and row 1. Its group is
  // checked here because the line written to trigger.txt does not show it.
  EXPECT_EQ(editor.session->state.triggers.triggerGroups[2], "loot");
  EXPECT_EQ(w.triggers.list->topLevelItemCount(), 2);

  // Changed in its place: the first trigger keeps its line, the second its slot.
  Editor::Choose(w.triggers.list, 1);
  EXPECT_EQ(w.actionField->text(), "say found %1, at last");
  Editor::Type(w.actionField, "say found %1");
  QTest::mouseClick(w.triggers.saveButton, Qt::LeftButton);
  EXPECT_EQ(editor.program.Read("trigger.txt"), "orc,kill orc\r\n/^You find (\\d+) coins/,say found %1\r\n");
  EXPECT_EQ(editor.session->state.triggers.triggerActions[2], "say found %1");

  // Deleting asks first, and No (the default) keeps it.
  Editor::Choose(w.triggers.list, 0);
  // No answer has been queued on the test desktop, so the question gets its default, No, and both
  // triggers stay. The second attempt queues a Yes first.
  QTest::mouseClick(w.triggers.deleteButton, Qt::LeftButton);
  EXPECT_EQ(editor.session->state.triggers.triggerCount, 2);
  editor.program.desktop.messageAnswers = {MessageAnswer::Yes};
  Editor::Choose(w.triggers.list, 0);
  QTest::mouseClick(w.triggers.deleteButton, Qt::LeftButton);
  EXPECT_EQ(editor.program.Read("trigger.txt"), "/^You find (\\d+) coins/,say found %1\r\n");
  EXPECT_EQ(editor.session->state.triggers.triggerCount, 1);
  EXPECT_EQ(w.triggers.list->topLevelItemCount(), 1);
}

TEST(AutomationWindow, AnAliasIsAddedChangedAndDeletedAndARefusalIsSaid) {
  Editor editor;
  AutomationWindow& w = *editor.window;
  // The window Editor opened is turned to its aliases page rather than replaced, so w still refers
  // to the one in use.
  WindowsOf(*editor.session).mainWindow->aliasesWindowAction->trigger();
  EXPECT_EQ(w.tabs->currentWidget(), w.aliases.page);
  SettingsStore& settings = editor.session->settings;

  QTest::mouseClick(w.aliases.newButton, Qt::LeftButton);
  Editor::Type(w.aliasNameField, "gg");
  Editor::Type(w.aliasDefinitionField, "say good game");
  QTest::keyClick(w.aliasDefinitionField, Qt::Key_Return);
  EXPECT_EQ(ReadSetting(settings, section::kAliases, "gg"), "say good game");
  EXPECT_TRUE(Editor::Rows(w.aliases.list).contains("gg | say good game")) << Editor::Rows(w.aliases.list).join("; ").toStdString();

  // The filter narrows the list; choosing fills the fields.
  Editor::Type(w.aliases.filter, "gg");
  // The filter hides rows without removing them, so topLevelItemCount still counts them all.
  // Taking away the hidden ones leaves the rows on show, which must be exactly one.
  ASSERT_EQ(w.aliases.list->topLevelItemCount() - [&] {
    int hidden = 0;
    for (int i = 0; i < w.aliases.list->topLevelItemCount(); ++i) hidden += w.aliases.list->topLevelItem(i)->isHidden();
    return hidden;
  }(), 1);
  for (int i = 0; i < w.aliases.list->topLevelItemCount(); ++i) {
    // A hidden row keeps its index, so the one row on show has to be searched for; it need not be
    // row 0.
    if (!w.aliases.list->topLevelItem(i)->isHidden()) Editor::Choose(w.aliases.list, i);
  }
  EXPECT_EQ(w.aliasNameField->text(), "gg");
  Editor::Type(w.aliasDefinitionField, "say gg all");
  QTest::mouseClick(w.aliases.saveButton, Qt::LeftButton);
  EXPECT_EQ(ReadSetting(settings, section::kAliases, "gg"), "say gg all");

  // A name kelda.ini cannot hold is refused, in words, and nothing is written.
  const std::string before = editor.program.Ini();
  QTest::mouseClick(w.aliases.newButton, Qt::LeftButton);
  // In an ini line the first "=" ends the key, so this alias would be read back as "a" with the
  // value "b=say x".
  Editor::Type(w.aliasNameField, "a=b");
  Editor::Type(w.aliasDefinitionField, "say x");
  QTest::mouseClick(w.aliases.saveButton, Qt::LeftButton);
  ASSERT_FALSE(editor.program.desktop.messages.empty());
  EXPECT_FALSE(w.aliases.status->text().isEmpty());
  // The whole file is compared with its text from before, so a partly written entry would show as
  // well.
  EXPECT_EQ(editor.program.Ini(), before);

  editor.program.desktop.messageAnswers = {MessageAnswer::Yes};
  for (int i = 0; i < w.aliases.list->topLevelItemCount(); ++i) {
    if (w.aliases.list->topLevelItem(i)->text(0) == "gg") Editor::Choose(w.aliases.list, i);
  }
  QTest::mouseClick(w.aliases.deleteButton, Qt::LeftButton);
  // "No default" is what ReadSetting returns for a key that is not there, so this shows that the
  // alias is gone from the settings and not merely from the list.
  EXPECT_EQ(ReadSetting(settings, section::kAliases, "gg"), "No default");
}

}  // namespace
}  // namespace kelda
