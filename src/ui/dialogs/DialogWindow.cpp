/*
 * Gives the settings windows their panel colours and font, their place in the workspace and their
 * handling of Enter, Escape and closing. A derived window calls MakeSubWindow before it can be
 * shown or closed, since that call sets subWindow_, and UseKeys to name the buttons that
 * keyPressEvent clicks. Closing runs the derived class's Forget and then returns the focus to the
 * command line.
 */
#include "ui/dialogs/DialogWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>

#include "session/Session.h"
#include "ui/MainWindow.h"
#include "ui/TerminalWindow.h"
#include "ui/Windows.h"

namespace kelda {

QFont DialogFont() {
  QFont font("DejaVu Sans");
  font.setPointSizeF(8.25);
  font.setBold(true);
  return font;
}

void UsePanelLook(QWidget* window, const Session& session) {
  window->setAutoFillBackground(true);
  QPalette grey = window->palette();
  grey.setColor(QPalette::Window, QColor(static_cast<QRgb>(session.state.panelGrey)));
  grey.setColor(QPalette::Button, QColor(static_cast<QRgb>(session.state.panelGrey)));
  window->setPalette(grey);
  window->setFont(DialogFont());
}

void ShowInWorkspace(Windows& windows, QMdiSubWindow* window, bool besideTerminal) {
  QMdiArea* area = windows.mainWindow->mdiArea;
  const QSize workspace = area->viewport()->size();
  QSize free = workspace - window->size();
  QPoint place(std::max(0, free.width() / 2), std::max(0, free.height() / 2));
  if (besideTerminal && windows.terminalWindow != nullptr) {
    const QRect terminal = windows.terminalWindow->SubWindow()->frameGeometry();
    // QRect::right() is the last column inside the rectangle, so + 1 gives the first free one. A
    // terminal 640 wide at x = 0 has right() 639; a window 300 wide then goes to x = 640 if the
    // workspace is at least 940 wide, and otherwise keeps the centred place.
    if (terminal.right() + 1 + window->width() <= workspace.width()) {
      place = QPoint(terminal.right() + 1, std::max(0, terminal.top()));
    }
  }
  window->move(place);
  window->show();
  area->setActiveSubWindow(window);
}

void BackToCommandLine(Windows& windows) {
  TerminalWindow* terminal = windows.terminalWindow;
  if (terminal == nullptr) return;
  windows.mainWindow->mdiArea->setActiveSubWindow(terminal->SubWindow());
  terminal->commandBox->setFocus();
}

DialogWindow::DialogWindow(Windows& windows, const char* name)
    : QWidget(nullptr), windows_(windows), session_(windows.session) {
  setObjectName(name);
  UsePanelLook(this, session_);
}

void DialogWindow::MakeSubWindow(QMdiArea* area, const QString& caption, bool closeBox) {
  Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  subWindow_ = area->addSubWindow(this, flags);
  subWindow_->setObjectName(objectName() + "Window");
  subWindow_->setWindowTitle(caption);
  subWindow_->setAttribute(Qt::WA_DeleteOnClose);
}

// `enter` must not be null, but `escape` may be: Escape then closes the subwindow. This is no
// QDialog, so setDefault alone would not make Enter press the button; keyPressEvent does that.
void DialogWindow::UseKeys(QPushButton* enter, QPushButton* escape) {
  enter_ = enter;
  escape_ = escape;
  enter->setDefault(true);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (enter_ != nullptr) enter_->click();
      return;
    case Qt::Key_Escape:
      if (escape_ != nullptr) {
        escape_->click();
      } else {
        subWindow_->close();
      }
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  Forget();
  BackToCommandLine(windows_);
}

}  // namespace kelda
