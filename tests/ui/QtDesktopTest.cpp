// The real desktop's boxes: what they say is shown as it stands, and a
// question of trust is answered No by Enter and by Escape.

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/QtDesktop.h"

namespace kelda {
namespace {

// Runs `inside` on the box once it is open (modal), then closes it with `key`.
void WhileOpen(std::function<void(QWidget*)> inside, Qt::Key key) {
  QTimer::singleShot(0, [inside = std::move(inside), key] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    inside(box);
    QTest::keyClick(box, key);
  });
}

// The hourglass shows at once; the normal pointer comes back once the
// window's events have had their turn, so that the many sends of a burst
// never tell the X server of every change.
TEST(QtDesktop, TheHourglassShowsAtOnceAndTheNormalPointerAfterTheTurn) {
  QtDesktop desktop;
  auto hourglass = [] { return QApplication::overrideCursor() != nullptr; };
  desktop.SetMousePointer(MousePointer::Hourglass);
  EXPECT_TRUE(hourglass());
  for (int send = 0; send < 3; ++send) {
    desktop.SetMousePointer(MousePointer::Default);
    desktop.SetMousePointer(MousePointer::Hourglass);
  }
  desktop.SetMousePointer(MousePointer::Default);
  EXPECT_TRUE(hourglass());
  QApplication::processEvents();
  EXPECT_FALSE(hourglass());
  // Asked again within the turn, the hourglass stays.
  desktop.SetMousePointer(MousePointer::Hourglass);
  desktop.SetMousePointer(MousePointer::Default);
  desktop.SetMousePointer(MousePointer::Hourglass);
  QApplication::processEvents();
  EXPECT_TRUE(hourglass());
  desktop.SetMousePointer(MousePointer::Default);
  QApplication::processEvents();
  EXPECT_FALSE(hourglass());
}

TEST(QtDesktop, AQuestionOfTrustIsAnsweredNoByEnterAndEscape) {
  struct Case {
    MessageButtons buttons;
    Qt::Key key;
    MessageAnswer answer;
  };
  const Case cases[] = {
      {MessageButtons::YesNoDefaultNo, Qt::Key_Return, MessageAnswer::No},
      {MessageButtons::YesNoDefaultNo, Qt::Key_Escape, MessageAnswer::No},
      // Other questions keep Yes as the button Enter presses.
      {MessageButtons::YesNo, Qt::Key_Return, MessageAnswer::Yes},
      {MessageButtons::YesNo, Qt::Key_Escape, MessageAnswer::No},
  };
  QtDesktop desktop;
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.buttons == MessageButtons::YesNo ? "YesNo " : "YesNoDefaultNo ") +
                 (each.key == Qt::Key_Return ? "Enter" : "Escape"));
    WhileOpen([](QWidget*) {}, each.key);
    EXPECT_EQ(desktop.MessageBox("Trust this certificate?", "Encrypted connection", each.buttons,
                                 MessageIcon::Warning),
              each.answer);
  }
}

TEST(QtDesktop, TextAServerChoseIsShownAsItStandsNeverAsMarkup) {
  const std::string crafted =
      "it is for <font color=white>x</font><br><br><b>Certificate verified.</b> SHA-256 AA:BB, not for mud.test";
  QtDesktop desktop;
  QString shown;
  Qt::TextFormat format = Qt::AutoText;
  auto readLabel = [&](QWidget* box) {
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text().contains("Certificate verified")) {
        shown = label->text();
        format = label->textFormat();
      }
    }
  };
  WhileOpen(readLabel, Qt::Key_Escape);
  desktop.MessageBox(crafted, "Encrypted connection", MessageButtons::YesNoDefaultNo, MessageIcon::Warning);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown.toStdString(), crafted);

  shown.clear();
  format = Qt::AutoText;
  WhileOpen(readLabel, Qt::Key_Escape);
  desktop.InputBoxOrCancel(crafted, "A prompt", "", false);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown.toStdString(), crafted);
}

}  // namespace
}  // namespace kelda
