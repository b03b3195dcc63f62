// A login typed by hand in the real command line: masked from the first
// letter of its password on, on screen and for a screen reader, and kept
// masked in the history window and its file.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "session/Session.h"
#include "support/Ini.h"
#include "support/TestProgram.h"
#include "ui/TerminalWindow.h"
#include "ui/Windows.h"
#include "ui/dialogs/HistoryWindow.h"

namespace kelda {
namespace {

TEST(TypedLogin, IsMaskedFromItsPasswordOnWhileTypedAndKeptMasked) {
  test::TestProgram program(test::ShippedIni());
  Session& session = program.Start();
  QLineEdit* box = test::WindowsOf(session).terminalWindow->commandBox;
  box->setFocus();
  QTest::keyClicks(box, "connect Nell ");
  EXPECT_EQ(box->echoMode(), QLineEdit::Normal) << "no password yet";
  QTest::keyClicks(box, "l");
  EXPECT_EQ(box->echoMode(), QLineEdit::Password);
  QTest::keyClicks(box, "antern7");
  QAccessibleInterface* line = QAccessible::queryAccessibleInterface(box);
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->text(QAccessible::Value).contains("lantern7")) << line->text(QAccessible::Value).toStdString();
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(box->text(), "");
  EXPECT_EQ(box->echoMode(), QLineEdit::Normal);

  QListWidget* history = test::WindowsOf(session).history->historyList;
  ASSERT_GT(history->count(), 0);
  EXPECT_EQ(history->item(history->count() - 1)->text(), "connect Nell ********");
  test::WindowsOf(session).history->saveButton->click();
  EXPECT_EQ(program.Read("history.txt").find("lantern7"), std::string::npos);
  EXPECT_NE(program.Read("history.txt").find("connect Nell ********"), std::string::npos);

  // Other commands are shown as typed.
  QTest::keyClicks(box, "say connect Nell lantern7");
  EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
}

}  // namespace
}  // namespace kelda
