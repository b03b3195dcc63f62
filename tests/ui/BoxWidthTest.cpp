// The real desktop's boxes are wide enough for their titles, whatever their
// text: the window manager cuts a title the box is too narrow for.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QTimer>
#include <functional>

#include "ui/BoxWidth.h"
#include "ui/QtDesktop.h"

namespace kelda {
namespace {

// Opens a box through the desktop and measures it once it shows; closes it.
int ShownWidth(const std::function<void()>& open) {
  int width = -1;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    width = box->width();
    static_cast<QDialog*>(box)->reject();
  });
  open();
  return width;
}

TEST(BoxWidth, EveryBoxIsWideEnoughForItsTitle) {
  QtDesktop desktop;
  // What any title bar needs at the least: the title in bold and three
  // buttons of a line's height.
  QFont bold = QApplication::font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  auto least = [&](const char* title) { return metrics.horizontalAdvance(title) + 3 * metrics.height(); };

  const char* quitTitle = "Disconnect from Mud and Quit";
  EXPECT_GE(ShownWidth([&] {
              desktop.MessageBox("Are you sure you want to leave?", quitTitle, MessageButtons::YesNo,
                                 MessageIcon::None);
            }),
            least(quitTitle));
  const char* targetTitle = "Manual Target Selection";
  EXPECT_GE(ShownWidth([&] { desktop.InputBoxOrCancel("Target?", targetTitle, "Man", false); }), least(targetTitle));
  EXPECT_GE(ShownWidth([&] { desktop.InputBoxOrCancel("Password", targetTitle, "", true); }), least(targetTitle));
  EXPECT_GE(ShownWidth([&] { desktop.ServerBoxOrCancel("", {}, {}); }), least("Connect"));

  // A long text still makes a box wider than its title asks.
  const std::string longText(400, 'x');
  EXPECT_GT(ShownWidth([&] { desktop.MessageBox(longText, "Note", MessageButtons::Ok, MessageIcon::None); }),
            TitleBarWidth("Note"));
}

}  // namespace
}  // namespace kelda
